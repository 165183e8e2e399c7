// The outside German engine's wrapper: the one way into the engine's calls
// (host/dm-engine) for spelling, hyphenation and synonyms of German and
// Swiss German, which the engine answers alike. It owns the engine's word
// cache.
//
// The engine counts as installed when the host finds both of its data
// files, "dt40.bin" and "dhco40", on the data path. When it is not, the
// services send German to the proofing engine, as with the pre-reform
// option on.
//
// Every answer of the engine is read with bounds: short texts, proposal
// records without an end, break arrays longer than their buffer and breaks
// outside the word give no result or are dropped, never a read past what
// the engine holds.
#pragma once

#include <cstdint>

#include "component/spell_cache.h"
#include "component/thesaurus_sources.h"
#include "host/interfaces/results.h"
#include "host/tools/string.h"

class AlternativeSpelling;

class DM_Wrapper : private OutsideGermanThesaurus {
 public:
  static DM_Wrapper& GetOrCreate();
  DMSpellCache& GetSpellCache() { return cache_; }
  bool IsInstalled() const { return installed_; }
  const HqString& GetSuppLangIdentifier(int16_t language);

  // -1 correct (or the engine gave no result: see LastCheckFailed), 2
  // listed as wrong, 3 capitalisation, 4 spelling.
  int16_t GetSpellFailure(const String& word, int16_t language);
  // True when the last spell test gave no result (the engine failed, or the
  // word does not fit its buffer); such a word must not be cached.
  bool LastCheckFailed() const { return lastCheckFailed_; }
  // Runs the spell test again, with proposals, whatever check says; null
  // when the word is correct.
  XSpellAlternativesRef GetProposals(const String& word, int16_t language, bool check);

  XHyphenatedWordRef Hyphenate(const String& word, int16_t language, int16_t maxLeading);
  XAlternativeSpellingRef QueryAlternativeSpelling(const String& word, int16_t language, int16_t index);
  XPossibleHyphensRef GetPossibleHyphens(const String& word, int16_t language);

  Sequence<XMeaningRef> GetMeanings(const String& word, short language) override;
  Sequence<HqString> GetSynonyms(const String& word, short language, const String& meaning) override;

  // The alternative spelling of a break of type 2, 3 (the character
  // inserted after the break), 4 (the letter at the break dropped) or 6 (the
  // letter at the break replaced by the character); null for other types
  // and for a break that would leave the word.
  static AlternativeSpelling* BuildAltSpelling(const String& word, int position, int type, char character);
  static String GetMeaningPart(const String& entry);
  static String GetSynonymPart(const String& entry);
  static Sequence<HqString> GetDefSynonyms(const String& text);

  // The engine's buffer size, passed with every call.
  static constexpr int kBufferSize = 40;

 private:
  DM_Wrapper();
  int16_t RunSpellTest(const String& word, bool proposals);
  // Runs the engine's hyphenation of the word for every break; false when
  // it gave no result.
  bool RunHyphenation(const String& word);

  DMSpellCache cache_;
  HqString identifier_;
  bool installed_ = false;
  bool lastCheckFailed_ = false;
};

// German and Swiss German go to the outside engine when it is installed
// and the pre-reform rules are not asked for.
bool UsesOutsideGermanEngine(int16_t language, bool germanPreReform);
