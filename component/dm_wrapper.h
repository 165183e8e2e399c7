// The outside German engine's wrapper. The engine is not installed here: its
// data files are not on the data path, so the wrapper says so and the
// services send German to the proofing engine, as with the pre-reform
// option on.
#pragma once

#include <cstdint>

#include "component/spell_cache.h"
#include "host/interfaces/results.h"
#include "host/tools/string.h"

class DM_Wrapper {
 public:
  static DM_Wrapper& GetOrCreate();
  DMSpellCache& GetSpellCache() { return cache_; }
  bool IsInstalled() const { return installed_; }
  const HqString& GetSuppLangIdentifier(int16_t language);
  int16_t GetSpellFailure(const String& word, int16_t language);
  XSpellAlternativesRef GetProposals(const String& word, int16_t language, bool check);
  XHyphenatedWordRef Hyphenate(const String& word, int16_t language, int16_t maxLeading);
  XAlternativeSpellingRef QueryAlternativeSpelling(const String& word, int16_t language, int16_t index);
  XPossibleHyphensRef GetPossibleHyphens(const String& word, int16_t language);

 private:
  DM_Wrapper();
  DMSpellCache cache_;
  HqString identifier_;
  bool installed_ = false;
};

// German and Swiss German go to the outside engine when it is installed
// and the pre-reform rules are not asked for.
bool UsesOutsideGermanEngine(int16_t language, bool germanPreReform);
