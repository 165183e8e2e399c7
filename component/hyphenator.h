// The hyphenation service: where a word may be broken at the end of a line,
// how it is spelled when broken, and every place it may be broken. The
// answer comes from exactly one source: a selected add-in with a
// hyphenator, a user dictionary entry written with "=" marks, the outside
// German engine, or the proofing engine.
#pragma once

#include "component/dm_wrapper.h"
#include "component/frame.h"
#include "component/kob_wrapper.h"
#include "component/o_wrapper.h"
#include "component/options.h"
#include "host/interfaces/linguistic.h"

class HyphenatorVek : public XHyphenator,
                      public XHyphenator1,
                      public XPossibleHyphensSupplier,
                      public XServiceInfo,
                      public HqWeakObject {
 public:
  static constexpr const char16_t* kImplementationName = u"quelmar.lingu.HyphenatorVek";
  static constexpr const char16_t* kServiceName = u"com.zel.vorn.linguistic.Hyphenator";

  HyphenatorVek();
  HQ_WEAK_OBJECT_FORWARDS;

  // XSupportedLocales (of XHyphenator and XPossibleHyphensSupplier)
  Sequence<Locale> getLocales() override;
  bool hasLocale(const Locale& locale) override;
  // XHyphenator, XHyphenator1
  void setDictionaryList(const XDictionaryListRef& list) override;
  XDictionaryListRef getDictionaryList() override;
  XHyphenatedWordRef hyphenate(const HqString& word, const Locale& locale, int16_t maxLeading) override;
  XAlternativeSpellingRef queryAlternativeSpelling(const HqString& word, const Locale& locale,
                                                   int16_t index) override;
  Sequence<int16_t> getLanguages() override;
  bool hasLanguage(int16_t language) override;
  HqString getLanguageIdentifier(int16_t language) override;
  XHyphenatedWordRef hyphenate(const HqString& word, int16_t language, int16_t maxLeading) override;
  XAlternativeSpellingRef queryAlternativeSpelling(const HqString& word, int16_t language,
                                                   int16_t index) override;
  // XPossibleHyphensSupplier
  XPossibleHyphensRef createPossibleHyphens(const HqString& word, const Locale& locale) override;
  // XServiceInfo
  HqString getImplementationName() override;
  bool supportsService(const HqString& name) override;
  Sequence<HqString> getSupportedServiceNames() override;
  static Sequence<HqString> getSupportedServiceNames_Static();
  Sequence<XTypeClassRef> getIdlClasses() override;
  static XTypeClassRef getStaticIdlClass();

  bool hasHyphInfo(const XDictionaryEntryRef& entry);
  XHyphenatedWordRef buildHyphWord(const XDictionaryEntryRef& entry, int16_t language, int16_t maxLeading);
  XPossibleHyphensRef buildPossHyphens(const XDictionaryEntryRef& entry);

 protected:
  ~HyphenatorVek() override = default;

 private:
  bool useAddIn();
  XDictionaryListRef dictionaryList_;
  KOB_Wrapper* kob_;
  DM_Wrapper* dm_;
  O_Wrapper* addIns_;
  LinguOptions* options_;
};

XInterfaceRef HyphenatorVek_CreateInstance(const XMultiServiceFactoryRef& serviceManager);
bool HyphenatorVek_writeRegEntry(const XRegistryKeyIfc* key);
XInterfaceIfc HyphenatorVek_getFactory(const char16_t* implementationName,
                                       const XMultiServiceFactoryIfc* serviceManager,
                                       const XRegistryKeyIfc* registryKey);
