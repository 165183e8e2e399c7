// The host's interfaces of the linguistic services: spell checking,
// hyphenation and the thesaurus, by Locale and by language number.
#pragma once

#include <cstdint>

#include "host/interfaces/dictionary.h"
#include "host/interfaces/results.h"
#include "host/runtime/interface.h"
#include "host/runtime/locale.h"
#include "host/runtime/sequence.h"
#include "host/runtime/strings.h"

// A base for the services that work by Locale. A class that implements two of them, such as
// XSpellChecker and XHyphenator, gets this base twice, yet a single getLocales override answers
// for both.
class XSupportedLocales : public XInterface {
 public:
  // Queries compare numbers exactly and know nothing of inheritance: an object that answers to
  // XSpellChecker answers to this number only if its queryInterface lists it too.
  static Qid getQid() { return 0x150; }
  virtual Sequence<Locale> getLocales() = 0;
  virtual bool hasLocale(const Locale& locale) = 0;
};

// The counterpart by language number; it is unrelated to XSupportedLocales by type, so neither
// converts to the other.
class XSupportedLanguages : public XInterface {
 public:
  static Qid getQid() { return 0x151; }
  virtual Sequence<int16_t> getLanguages() = 0;
  virtual bool hasLanguage(int16_t language) = 0;
  virtual HqString getLanguageIdentifier(int16_t language) = 0;
};

class XSpellChecker : public XSupportedLocales {
 public:
  static Qid getQid() { return 0x152; }
  virtual void setDictionaryList(const XDictionaryListRef& list) = 0;
  virtual XDictionaryListRef getDictionaryList() = 0;
  virtual bool isValid(const HqString& word, const Locale& locale) = 0;
  // Returns a reference that can be empty; test is() before reading alternatives from it.
  virtual XSpellAlternativesRef spell(const HqString& word, const Locale& locale) = 0;
};
using XSpellCheckerRef = Ref<XSpellChecker>;

// Repeats the methods of XSpellChecker with a number for the language. A class offering both needs
// an override for each isValid and spell, while one pair of dictionary list methods fills both.
class XSpellChecker1 : public XSupportedLanguages {
 public:
  static Qid getQid() { return 0x153; }
  virtual void setDictionaryList(const XDictionaryListRef& list) = 0;
  virtual XDictionaryListRef getDictionaryList() = 0;
  virtual bool isValid(const HqString& word, int16_t language) = 0;
  virtual XSpellAlternativesRef spell(const HqString& word, int16_t language) = 0;
};
using XSpellChecker1Ref = Ref<XSpellChecker1>;

class XHyphenator : public XSupportedLocales {
 public:
  static Qid getQid() { return 0x154; }
  virtual void setDictionaryList(const XDictionaryListRef& list) = 0;
  virtual XDictionaryListRef getDictionaryList() = 0;
  virtual XHyphenatedWordRef hyphenate(const HqString& word, const Locale& locale,
                                       int16_t maxLeading) = 0;
  virtual XAlternativeSpellingRef queryAlternativeSpelling(const HqString& word, const Locale& locale,
                                                           int16_t index) = 0;
};
using XHyphenatorRef = Ref<XHyphenator>;

class XHyphenator1 : public XSupportedLanguages {
 public:
  static Qid getQid() { return 0x155; }
  virtual void setDictionaryList(const XDictionaryListRef& list) = 0;
  virtual XDictionaryListRef getDictionaryList() = 0;
  // Language and maxLeading are both int16_t, so exchanged arguments compile without complaint; in
  // XHyphenator the Locale prevents that.
  virtual XHyphenatedWordRef hyphenate(const HqString& word, int16_t language, int16_t maxLeading) = 0;
  // The same holds for language and index here.
  virtual XAlternativeSpellingRef queryAlternativeSpelling(const HqString& word, int16_t language,
                                                           int16_t index) = 0;
};
using XHyphenator1Ref = Ref<XHyphenator1>;

// Like XThesaurus, this exists by Locale only; there is no variant by language number in this
// header.
class XPossibleHyphensSupplier : public XSupportedLocales {
 public:
  static Qid getQid() { return 0x156; }
  virtual XPossibleHyphensRef createPossibleHyphens(const HqString& word, const Locale& locale) = 0;
};
using XPossibleHyphensSupplierRef = Ref<XPossibleHyphensSupplier>;

class XMeaning : public XInterface {
 public:
  static Qid getQid() { return 0x157; }
  virtual HqString getMeaning() = 0;
  virtual Sequence<HqString> querySynonyms() = 0;
};
using XMeaningRef = Ref<XMeaning>;

class XThesaurus : public XSupportedLocales {
 public:
  static Qid getQid() { return 0x158; }
  // The first of two steps: each meaning returned is an object, and its synonyms are asked for
  // separately with querySynonyms.
  virtual Sequence<XMeaningRef> queryMeanings(const HqString& word, const Locale& locale) = 0;
};
using XThesaurusRef = Ref<XThesaurus>;
