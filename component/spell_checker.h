// The spell checker service: whether a word is correct in a language and,
// when it is not, why and what to write instead. It routes each word to the
// proofing engine, the outside German engine or a selected add-in, in front
// of them the engines' word caches, behind them the user dictionaries of
// the dictionary list and the spell options.
#pragma once

#include "component/dm_wrapper.h"
#include "component/frame.h"
#include "component/kob_wrapper.h"
#include "component/o_wrapper.h"
#include "component/options.h"
#include "host/interfaces/linguistic.h"

class DicList;

class SpellChecker : public XSpellChecker, public XSpellChecker1, public XServiceInfo, public HqWeakObject {
 public:
  static constexpr const char16_t* kImplementationName = u"quelmar.lingu.SpellChecker";
  static constexpr const char16_t* kServiceName = u"com.zel.vorn.linguistic.SpellChecker";

  SpellChecker();
  HQ_WEAK_OBJECT_FORWARDS;

  // XSupportedLocales, XSpellChecker
  Sequence<Locale> getLocales() override;
  bool hasLocale(const Locale& locale) override;
  void setDictionaryList(const XDictionaryListRef& list) override;
  XDictionaryListRef getDictionaryList() override;
  bool isValid(const HqString& word, const Locale& locale) override;
  XSpellAlternativesRef spell(const HqString& word, const Locale& locale) override;
  // XSupportedLanguages, XSpellChecker1
  Sequence<int16_t> getLanguages() override;
  bool hasLanguage(int16_t language) override;
  HqString getLanguageIdentifier(int16_t language) override;
  bool isValid(const HqString& word, int16_t language) override;
  XSpellAlternativesRef spell(const HqString& word, int16_t language) override;
  // XServiceInfo
  HqString getImplementationName() override;
  bool supportsService(const HqString& name) override;
  Sequence<HqString> getSupportedServiceNames() override;
  static Sequence<HqString> getSupportedServiceNames_Static();
  Sequence<XTypeClassRef> getIdlClasses() override;
  static XTypeClassRef getStaticIdlClass();

  bool isValid_Impl(const HqString& word, int16_t language, bool checkDictionaries);
  // isValid(word, language) for a caller that has made the word's 8-bit
  // form already (`text`, what SpellText makes of it, which succeeded): the
  // same answer without converting the word again.
  bool isValidSpellText(const HqString& word, const String& text, int16_t language);
  bool isValidInAny(const HqString& word, const Sequence<int16_t>& languages);
  XSpellAlternativesRef spell_Impl(const HqString& word, int16_t language, bool checkDictionaries);
  XSpellAlternativesRef spellInAny(const HqString& word, const Sequence<int16_t>& languages,
                                   int16_t preferred);

 protected:
  ~SpellChecker() override = default;

 private:
  // Empties the word caches when an option that decides which words are
  // correct has changed since the last call.
  void flushOnOptionChange();
  // isValid_Impl once the language is served and the word's 8-bit form made.
  bool judgeSpellText(const HqString& word, const String& text, int16_t language, bool checkDictionaries);

  XDictionaryListRef dictionaryList_;
  DicList* ownList_ = nullptr;  // dictionaryList_ when it is the component's own
  KOB_Wrapper& kob_;
  DM_Wrapper& dm_;
  O_Wrapper& addIns_;
  LinguOptions& options_;
};

// The proposals of first, then of second, at most 40; the word, language
// and failure type of first.
XSpellAlternativesRef MergeProposals(XSpellAlternativesRef& first, XSpellAlternativesRef& second);

// The 8-bit form of a word for the checkers (encoding 9, 0x92 as "'");
// false when the word holds a character the encoding lacks, or U+0000: such
// a word is answered as in an unsupported language.
bool SpellText(const HqString& word, String& text);
// The same for one character: its byte in `out`; false when it has none.
bool SpellChar(char16_t c, char& out);

XInterfaceRef SpellChecker_CreateInstance(const XMultiServiceFactoryRef& serviceManager);
bool SpellChecker_writeRegEntry(const XRegistryKeyIfc* key);
XInterfaceIfc SpellChecker_getFactory(const char16_t* implementationName,
                                      const XMultiServiceFactoryIfc* serviceManager,
                                      const XRegistryKeyIfc* registryKey);
