// Correction method 3: the beginnings that the word's first letters become
// when one known fragment found at its first or second letter is replaced.
#include "engine/spell/correction_common.h"
#include "engine/spell/correction_methods.h"

using namespace lingu::LINGU_INSTANCE_NS;

namespace {

// How a beginning fares against one match at position s.
enum class Trial { kFits, kFails, kDropEntry };

Trial try_match(const unsigned char key[4], int k, const unsigned char* word, int length, int s,
                const unsigned char* replacement, int rl, int fl, bool* touched) {
  if (s == 1 && key[0] != word[0]) return Trial::kDropEntry;
  int j = 0;
  while (j < rl && s + j < k && key[s + j] == replacement[j]) {
    *touched = true;
    ++j;
  }
  if (s + j >= k) return Trial::kFits;  // the key ends within the agreeing replacement
  if (j < rl) return Trial::kFails;
  // The whole replacement agreed; the rest of the key must be the word's.
  for (int p = s + rl; p < k; ++p)
    if (key[p] != letter_at(word, length, p - rl + fl)) return Trial::kFails;
  return Trial::kFits;
}

}  // namespace

int32_t SFcor3qd(const unsigned char* word, SfContext* context, SfState* state) {
  if (word == nullptr || context == nullptr || state == nullptr) return 10;
  int length = method_word_length(word, state);
  FragmentTable fragments(context, state);
  int wordLength = state->wordLength;
  {
    MatchCursor first(state, fragments);
    FragmentMatch m{};
    if (first.next(&m) && wordLength - m.fromEnd > 1) return 10;
  }
  // Possible first and second letters of a proposal.
  ByteSet firsts;
  ByteSet seconds;
  MatchCursor build(state, fragments);
  FragmentMatch m{};
  while (build.next(&m)) {
    int s = wordLength - m.fromEnd;
    if (s >= 2) break;
    const unsigned char* replacement = fragments.replacement(m.record);
    if (s == 0) {
      firsts.add(replacement[0]);
      int fl = fragments.fragment_length(m.record);
      seconds.add(fragments.replacement_length(m.record) == 1 ? (fl <= length ? word[fl] : 0)
                                                             : replacement[1]);
    } else if (s == 1) {
      firsts.add(word[0]);
      seconds.add(replacement[0]);
    }
  }
  // The matches every beginning is tried against, in list order: those
  // before the first at the third letter or later.
  struct Try {
    uint8_t s;
    uint8_t record;
    uint8_t rl;
    uint8_t fl;
  };
  constexpr int kMostTrials = kSfFragmentMatchBytes / 2;  // the pairs the list can hold
  Try trials[kMostTrials];
  int trialCount = 0;
  {
    MatchCursor tries(state, fragments);
    while (trialCount < kMostTrials && tries.next(&m)) {
      int s = wordLength - m.fromEnd;
      if (s >= 2) break;
      if (s < 0) continue;
      trials[trialCount++] = {static_cast<uint8_t>(s), static_cast<uint8_t>(m.record),
                              static_cast<uint8_t>(fragments.replacement_length(m.record)),
                              static_cast<uint8_t>(fragments.fragment_length(m.record))};
    }
  }
  BeginningScan scan(context, state);
  if (!scan.usable()) return 10;
  unsigned char lead[2];
  unsigned char key[4];
  auto pick = [&](unsigned char first, unsigned char second) {
    return firsts.has[first] && seconds.has[second] ? LeadPick::kTake : LeadPick::kSkip;
  };
  for (int i = scan.next_lead(1, pick); i > 0 && scan.open_lead(i, lead); i = scan.next_lead(i + 1, pick)) {
    while (scan.next_entry(key)) {
      int k = key_length(key);
      bool touched = false;
      bool accepted = false;
      bool dropped = false;
      for (int t = 0; t < trialCount && !accepted && !dropped; ++t) {
        const Try& trial = trials[t];
        Trial outcome = try_match(key, k, word, length, trial.s, fragments.replacement(trial.record), trial.rl,
                                  trial.fl, &touched);
        if (outcome == Trial::kFits) accepted = true;
        if (outcome == Trial::kDropEntry) dropped = true;
      }
      if (dropped) continue;
      if (!accepted) {
        if (touched) continue;
        break;  // nothing of this lead pair agrees with a replacement
      }
      if (k == 4) {
        if (!list_key(state, key)) return 10;
      } else if (test_and_list(context, state, key, k, word, length, state->keyBudgets) ==
                 KeyOutcome::kListFull) {
        return 10;
      }
    }
  }
  return 10;
}
