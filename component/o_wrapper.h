// The add-in wrapper: finds the add-in libraries in the "addin" folders of
// three path settings, loads each once to learn what it offers and then
// holds one of them, through which it answers the spell checker, the
// hyphenator, the thesaurus and the meanings whenever the options select
// an add-in. Every operation holds the lingu mutex.
//
// Only libraries that nobody but the user or root can have changed are
// loaded (see host/tools/trusted_library.h); a refused file keeps its place
// in the lists with capability 0, so the indexes of OtherLinguIndex stay
// stable, and its reason is kept for whoever lists the add-ins.
#pragma once

#include <cstdint>
#include <vector>

#include "component/o_impl.h"
#include "component/options.h"
#include "host/interfaces/linguistic.h"
#include "host/interfaces/results.h"
#include "host/tools/string.h"

// Capability bits of an add-in.
constexpr uint8_t kAddinSpellChecker = 1;
constexpr uint8_t kAddinThesaurus = 2;
constexpr uint8_t kAddinHyphenator = 4;
constexpr uint8_t kAddinOptionDialog = 8;

// Bounds on what is read of an add-in's answers.
constexpr size_t kAddinMaxProposals = 25;
constexpr size_t kAddinMaxMeanings = 100;
constexpr size_t kAddinMaxSynonyms = 100;
constexpr size_t kAddinMaxListText = 255;       // bytes of one text of a list
constexpr size_t kAddinMaxListBytes = 64 * 1024;  // bytes of a whole list

class O_Wrapper {
 public:
  // The process's wrapper, made on first use and never destroyed.
  static O_Wrapper& GetOrCreate();
  // Searches the add-in folders of the current path settings and examines
  // every add-in found (the process's wrapper is made by GetOrCreate; tests
  // make their own).
  O_Wrapper();
  virtual ~O_Wrapper();
  O_Wrapper(const O_Wrapper&) = delete;
  O_Wrapper& operator=(const O_Wrapper&) = delete;

  bool SetActive(int16_t index);
  HqString GetIdentifier(int16_t index);
  bool HasOptionDialog(int16_t index);
  bool HasSpellChecker(int16_t index);
  bool HasHyphenator(int16_t index);
  bool HasThesaurus(int16_t index);
  bool IsSuppLang(int16_t language);
  int32_t StartOptionDialog(int32_t ignored);
  int16_t AddWord(int32_t ignored, const String& word, int16_t language);
  int16_t GetSpellFailure(const String& word, int16_t language);
  XSpellAlternativesRef GetProposals(const String& word, int16_t language, bool ignored);
  XPossibleHyphensRef GetPossibleHyphens(const String& word, int16_t language);
  XHyphenatedWordRef Hyphenate(const String& word, int16_t language, int16_t maxLeading);
  XAlternativeSpellingRef QueryAlternativeSpelling(const String& word, int16_t language,
                                                   int16_t index);
  Sequence<XMeaningRef> GetMeanings(const String& word, int16_t language);
  // The texts of the meanings that GetMeanings makes its objects of.
  Sequence<HqString> GetMeaningTexts(const String& word, int16_t language);
  Sequence<HqString> GetSynonyms(const String& word, int16_t language, const String& meaning);
  XSpellCheckerRef GetSpellChecker() { return nullptr; }
  XHyphenatorRef GetHyphenator() { return nullptr; }
  XThesaurusRef GetThesaurus() { return nullptr; }

  // One position per '=' of the text (the word with '=' after each break):
  // the position in the word of the last letter before that break. Values
  // that do not lie in the word are dropped.
  static Sequence<int16_t> GetOrigHyphPos(const String& word, const String& text);

  // The number of add-ins found and the index last made active (-1: none).
  int16_t GetCount();
  int16_t GetActiveIndex();
  // The full path of an add-in, and why it was refused (empty when it was
  // not); empty outside the lists.
  String GetPath(int16_t index);
  String GetRefusal(int16_t index);

  // How a meaning object is made of a meaning's text, the word and its
  // language; set by the thesaurus. Without it GetMeanings answers no
  // objects.
  using MeaningFactory = XMeaningRef (*)(const HqString& meaning, const String& word,
                                         int16_t language);
  static void SetMeaningFactory(MeaningFactory factory);

 private:
  void SearchForOtherLingu(const String& setting);
  bool InRange(int16_t index) const;
  bool HasCapability(int16_t index, uint8_t bit);
  // Loads the held add-in and tells it the language; false when nothing
  // could be loaded.
  bool Prepare(int16_t language);

  O_Impl impl_;
  ZqStrings paths_;
  ZqStrings names_;
  LinguOptions& options_;
  int16_t activeIndex_ = -1;
  std::vector<uint8_t> flags_;
  ZqStrings refusals_;
};
