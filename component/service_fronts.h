// The language-number fronts of spell checking and hyphenation: each makes
// its service by service name (with the one-instance factories, the
// process's SpellChecker and HyphenatorVek) and forwards every call to it,
// through its language-number interface when it offers one, otherwise
// through its Locale interface.
#pragma once

#include <memory>

#include "component/frame.h"
#include "component/spell_cache.h"
#include "host/interfaces/linguistic.h"

// Spelling by language number. Which of the members below are used depends on what the constructor
// finds: with a language-number interface calls go straight through, otherwise they pass a Locale
// conversion and the word cache.
class SpellChecker1 : public XSpellChecker1, public XServiceInfo, public HqWeakObject {
 public:
  // Used for registration, for the factory and for getImplementationName, so the three agree.
  static constexpr const char16_t* kImplementationName = u"quelmar.lingu.SpellChecker1";
  static constexpr const char16_t* kServiceName = u"com.zel.vorn.linguistic.SpellChecker1";

  SpellChecker1();
  HQ_WEAK_OBJECT_FORWARDS;
  Sequence<int16_t> getLanguages() override;
  bool hasLanguage(int16_t language) override;
  HqString getLanguageIdentifier(int16_t language) override;
  void setDictionaryList(const XDictionaryListRef& list) override;
  XDictionaryListRef getDictionaryList() override;
  bool isValid(const HqString& word, int16_t language) override;
  XSpellAlternativesRef spell(const HqString& word, int16_t language) override;
  HqString getImplementationName() override;
  bool supportsService(const HqString& name) override;
  Sequence<HqString> getSupportedServiceNames() override;
  // Static, because registration and the factory need the names before an instance exists.
  static Sequence<HqString> getSupportedServiceNames_Static();
  Sequence<XTypeClassRef> getIdlClasses() override;
  static XTypeClassRef getStaticIdlClass();

 protected:
  // Protected, so outside code can neither delete an instance directly nor put one on the stack.
  ~SpellChecker1() override = default;

 private:
  // Stays set even when languageSpeller_ is in use, but is then not called.
  XSpellCheckerRef speller_;
  XSpellChecker1Ref languageSpeller_;
  std::unique_ptr<KOBSpellCache> cache_;  // only on the Locale path
  // Set once in the constructor. True guarantees that languageSpeller_ is set; false guarantees
  // that cache_ is, but speller_ may still be null.
  bool hasLanguageInterface_ = false;
};

// Hyphenation by language number, plus possible hyphens by Locale. It keeps no results, so it has
// no state that a dictionary change could make stale.
class Hyphenator1 : public XHyphenator1, public XPossibleHyphensSupplier, public XServiceInfo, public HqWeakObject {
 public:
  static constexpr const char16_t* kImplementationName = u"quelmar.lingu.Hyphenator1";
  static constexpr const char16_t* kServiceName = u"com.zel.vorn.linguistic.Hyphenator1";

  Hyphenator1();
  HQ_WEAK_OBJECT_FORWARDS;
  Sequence<int16_t> getLanguages() override;
  bool hasLanguage(int16_t language) override;
  HqString getLanguageIdentifier(int16_t language) override;
  void setDictionaryList(const XDictionaryListRef& list) override;
  XDictionaryListRef getDictionaryList() override;
  XHyphenatedWordRef hyphenate(const HqString& word, int16_t language, int16_t maxLeading) override;
  XAlternativeSpellingRef queryAlternativeSpelling(const HqString& word, int16_t language,
                                                   int16_t index) override;
  // These three come from XPossibleHyphensSupplier and take Locales as they are, whichever path
  // the other methods use.
  Sequence<Locale> getLocales() override;
  bool hasLocale(const Locale& locale) override;
  XPossibleHyphensRef createPossibleHyphens(const HqString& word, const Locale& locale) override;
  HqString getImplementationName() override;
  bool supportsService(const HqString& name) override;
  Sequence<HqString> getSupportedServiceNames() override;
  static Sequence<HqString> getSupportedServiceNames_Static();
  Sequence<XTypeClassRef> getIdlClasses() override;
  static XTypeClassRef getStaticIdlClass();

 protected:
  ~Hyphenator1() override = default;

 private:
  // May return null; the caller must hold the linguistic mutex.
  XPossibleHyphensSupplierRef supplier();
  XHyphenatorRef hyphenator_;
  XHyphenator1Ref languageHyphenator_;
  // False does not mean that hyphenator_ is set: with no service both references are null and the
  // methods give empty answers.
  bool hasLanguageInterface_ = false;
};

// Passed to the factory as the function that makes an instance. Its signature is therefore fixed,
// although the manager is not used.
XInterfaceRef SpellChecker1_CreateInstance(const XMultiServiceFactoryRef& serviceManager);
bool SpellChecker1_writeRegEntry(const XRegistryKeyIfc* key);
XInterfaceIfc SpellChecker1_getFactory(const char16_t* implementationName,
                                       const XMultiServiceFactoryIfc* serviceManager,
                                       const XRegistryKeyIfc* registryKey);
// The same three entry points for the hyphenator; keep both sets alike.
XInterfaceRef Hyphenator1_CreateInstance(const XMultiServiceFactoryRef& serviceManager);
bool Hyphenator1_writeRegEntry(const XRegistryKeyIfc* key);
XInterfaceIfc Hyphenator1_getFactory(const char16_t* implementationName,
                                     const XMultiServiceFactoryIfc* serviceManager,
                                     const XRegistryKeyIfc* registryKey);
