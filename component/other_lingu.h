// The add-in selection service: lists the add-ins that the add-in wrapper
// found, what each offers, selects one and hands it a word. It keeps no
// state of its own; which add-in answers the services' requests is decided
// by the option OtherLinguIndex.
#pragma once

#include "component/frame.h"
#include "component/o_wrapper.h"
#include "host/interfaces/other_lingu.h"
#include "host/interfaces/service_info.h"

class OtherLingu : public XOtherLingu2, public XServiceInfo, public HqWeakObject {
 public:
  static constexpr const char16_t* kImplementationName = u"quelmar.lingu.OtherLingu";
  static constexpr const char16_t* kServiceName = u"com.zel.vorn.linguistic.OtherLingu";

  OtherLingu();
  HQ_WEAK_OBJECT_FORWARDS;

  int16_t getCount() override;
  HqString getIdentifier(int16_t index) override;
  bool hasOptionDialog(int16_t index) override;
  bool hasSpellChecker(int16_t index) override;
  bool hasHyphenator(int16_t index) override;
  bool hasThesaurus(int16_t index) override;
  void selectLinguisticByIndex(int16_t index) override;
  int16_t getSelectedLinguisticIndex() override;
  int32_t startOptionDialog(int32_t window) override;
  XHyphenatorRef getHyphenator() override;
  XSpellCheckerRef getSpellChecker() override;
  XThesaurusRef getThesaurus() override;
  int16_t addWord(int32_t number, const HqString& word, int16_t language) override;

  HqString getImplementationName() override;
  bool supportsService(const HqString& name) override;
  Sequence<HqString> getSupportedServiceNames() override;
  static Sequence<HqString> getSupportedServiceNames_Static();
  Sequence<XTypeClassRef> getIdlClasses() override;
  static XTypeClassRef getStaticIdlClass();

 protected:
  ~OtherLingu() override;

 private:
  O_Wrapper& wrapper_;
};

XInterfaceRef OtherLingu_CreateInstance(const XMultiServiceFactoryRef& serviceManager);
bool OtherLingu_writeRegEntry(const XRegistryKeyIfc* key);
XInterfaceIfc OtherLingu_getFactory(const char16_t* implementationName,
                                    const XMultiServiceFactoryIfc* serviceManager,
                                    const XRegistryKeyIfc* registryKey);
