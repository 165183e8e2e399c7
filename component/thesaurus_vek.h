// The thesaurus service: the meanings of a word in a locale, each a Meaning
// that answers its synonyms, and the locales that have a thesaurus. German
// goes to the outside German engine when that is installed and
// IsGermanPreReform is off; everything else to the built-in thesaurus.
#pragma once

#include "component/frame.h"
#include "component/lingu_wrapper.h"
#include "component/options.h"
#include "host/interfaces/linguistic.h"
#include "host/interfaces/service_info.h"

class ThesaurusVek : public XThesaurus, public XServiceInfo, public HqWeakObject {
 public:
  static constexpr const char16_t* kImplementationName = u"quelmar.lingu.ThesaurusVek";
  static constexpr const char16_t* kServiceName = u"com.zel.vorn.linguistic.Thesaurus";

  ThesaurusVek();
  HQ_WEAK_OBJECT_FORWARDS;
  Sequence<Locale> getLocales() override;
  bool hasLocale(const Locale& locale) override;
  Sequence<XMeaningRef> queryMeanings(const HqString& word, const Locale& locale) override;
  HqString getImplementationName() override;
  bool supportsService(const HqString& name) override;
  Sequence<HqString> getSupportedServiceNames() override;
  static Sequence<HqString> getSupportedServiceNames_Static();
  Sequence<XTypeClassRef> getIdlClasses() override;
  static XTypeClassRef getStaticIdlClass();

  unsigned char HasLanguage(short language);

 protected:
  ~ThesaurusVek() override = default;

 private:
  lingu::component::LinguWrapper holder_;
  LinguOptions& options_;
};

XInterfaceRef ThesaurusVek_CreateInstance(const XMultiServiceFactoryRef& serviceManager);
bool ThesaurusVek_writeRegEntry(const XRegistryKeyIfc* key);
XInterfaceIfc ThesaurusVek_getFactory(const char16_t* implementationName,
                                      const XMultiServiceFactoryIfc* serviceManager,
                                      const XRegistryKeyIfc* registryKey);
