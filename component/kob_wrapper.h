// The one process-wide driver of the proofing engine for the services:
// the engine application opened once, a language's database opened when
// its status is first asked for, one word block for every word call, and
// the spell test, proposals, hyphenation and changed spellings on it.
// Every member takes the KOB mutex; callers hold the lingu mutex first.
#pragma once

#include <atomic>
#include <cstdint>

#include "component/spell_cache.h"
#include "engine/proof/call_blocks.h"
#include "host/interfaces/results.h"
#include "host/runtime/sequence.h"
#include "host/tools/string.h"

class LinguOptions;

// The row of the engine's language table, or -1.
int16_t GetKobLanguagePos(int16_t language);
// The row of the language status table, or -1.
int16_t GetKobLangStatusPos(int16_t language);

// Break positions in a hyphen mask: bit k (the most significant bit of the
// first u32 is k = 0, of the second k = 32) means a break after letter k + 1.
namespace kobmask {
int16_t GetNextHyphenPos(int16_t from, const uint32_t* mask);
int16_t GetPreviousHyphenPos(int16_t from, const uint32_t* mask);
void GetHyphenPositions(Sequence<int16_t>& list, const uint32_t* mask);
// The merge of two ascending lists; duplicates kept, b's element first.
Sequence<int16_t> SeqMergeSorted(const Sequence<int16_t>& a, const Sequence<int16_t>& b);
// Whether a break of the word at position is the break at which its
// spelling changes: the changed spelling's mark, or -1.
int16_t GetAltSpellingPos(int16_t position, const String& word, const String& changed,
                          const uint32_t* changedMask);
XAlternativeSpellingRef BuildAltSpelling(int16_t position, const String& word, int16_t hyphenPosition,
                                         const String& changed);
XPossibleHyphensRef BuildPossibleHyphens(const String& word, const uint32_t* mask, const String& changed,
                                         const uint32_t* changedMask);
}  // namespace kobmask

class KOB_Wrapper {
 public:
  static constexpr int kRows = 22;
  static constexpr int kWordBuffer = 64;
  static constexpr int16_t kNotProbed = 0x5555;

  static KOB_Wrapper& GetOrCreate();
  KOBSpellCache& GetSpellCache() { return cache_; }

  int16_t CheckPotLangStatus(int16_t language);
  bool IsSuppLang(int16_t language);
  const Sequence<int16_t>& GetSuppLang();
  const HqString& GetSuppLangIdentifier(int16_t language);

  // Loads the word (cut to 63 bytes) into the word block; the last result.
  int32_t PrepareWord(const String& word, int16_t language);
  // -1 correct (or the engine could not tell: see LastCheckFailed), 3 a
  // capitalisation error, 4 a spelling error.
  int16_t GetSpellFailure(const String& word, int16_t language);
  // Null when the word is not wrong; with check false the answer of the
  // preceding GetSpellFailure of the same word is used.
  XSpellAlternativesRef GetProposals(const String& word, int16_t language, bool check);
  // True when the last spell test failed in the engine (class 220 or 230):
  // the word counted as correct without being known to be.
  bool LastCheckFailed() const { return lastCheckFailed_; }
  void ResetCheckFailed() { lastCheckFailed_ = false; }
  int32_t LastResult() const { return lastResult_; }

  XHyphenatedWordRef Hyphenate(const String& word, int16_t language, int16_t maxLeading);
  XAlternativeSpellingRef QueryAlternativeSpelling(const String& word, int16_t language, int16_t index);
  XPossibleHyphensRef GetPossibleHyphens(const String& word, int16_t language);

 private:
  KOB_Wrapper();
  int32_t OpenApp();
  int32_t OpenDB(uint16_t row);
  bool SetSpec(_SLFSPEC*& spec, const char* file, int pathKey);
  // Prepares the word and runs the hyphenation call; false on a class
  // other than 0. changed receives the changed spelling (empty when none).
  bool RunHyphenation(const String& word, int16_t language, String& changed);
  XSpellAlternativesRef BuildProposals(const String& word, int16_t language);

  KOBSpellCache cache_;
  _PR_DB_IO* databases_[kRows] = {};
  _SLFSPEC* specs_[kRows][4] = {};
  _PR_APP_IO* app_ = nullptr;
  _PR_WORD_IO* wordBlock_ = nullptr;
  uint8_t dbIds_[kRows];
  unsigned char wordBuffer_[kWordBuffer] = {};
  int32_t lastResult_ = 0;
  uint8_t appId_ = 255;
  bool lastCheckFailed_ = false;
  LinguOptions& options_;
  Sequence<int16_t> supported_;
  // The language IsSuppLang last found supported (no language, which is
  // always supported, at first).
  std::atomic<int16_t> lastSupported_{255};
  HqString identifier_;
};
