// The add-in wrapper: the linguistic add-in libraries that the options may
// select in place of the built-in checkers. No add-ins are found yet, so
// every index has neither speller nor hyphenator.
#pragma once

#include <cstdint>

#include "host/interfaces/results.h"
#include "host/tools/string.h"

class O_Wrapper {
 public:
  static O_Wrapper& GetOrCreate();
  bool HasSpellChecker(int16_t index) const;
  bool HasHyphenator(int16_t index) const;
  bool IsSuppLang(int16_t language) const;
  void SetActive(int16_t index);
  int16_t GetSpellFailure(const String& word, int16_t language);
  XSpellAlternativesRef GetProposals(const String& word, int16_t language, bool check);
  XHyphenatedWordRef Hyphenate(const String& word, int16_t language, int16_t maxLeading);
  XAlternativeSpellingRef QueryAlternativeSpelling(const String& word, int16_t language, int16_t index);
  XPossibleHyphensRef GetPossibleHyphens(const String& word, int16_t language);

 private:
  O_Wrapper() = default;
  int16_t active_ = -1;
};
