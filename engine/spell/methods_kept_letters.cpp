// Correction methods 2 and 7: the beginnings that keep the word's first
// letters up to the pass's ending level and differ in the next one (level 0:
// a different first letter in one of three patterns).
#include "engine/spell/correction_common.h"
#include "engine/spell/correction_methods.h"

using namespace lingu::LINGU_INSTANCE_NS;

int32_t SFcor2qd(const unsigned char* word, SfContext* context, SfState* state) {
  if (word == nullptr || context == nullptr || state == nullptr) return 10;
  BeginningScan scan(context, state);
  if (!scan.usable()) return 10;
  int length = method_word_length(word, state);
  int w[5];
  for (int i = 0; i < 5; ++i) w[i] = letter_at(word, length, i);
  int level = state->endingLevel;
  unsigned char lead[2];
  unsigned char key[4];
  // The lead pairs are in ascending order: the order tests confine the walk
  // to the lead pairs that begin like the word. Level 0 lists no beginning
  // with the word's first letter, and only beginnings whose second letter is
  // one of the word's first three (its entries are compared with those).
  auto pick = [&](unsigned char first, unsigned char second) {
    if (level > 0) {
      const unsigned char pair[2] = {first, second};
      return pick_of(lead_place(level, pair, w));
    }
    if (first == w[0]) return LeadPick::kSkip;
    return second == w[0] || second == w[1] || second == w[2] ? LeadPick::kTake : LeadPick::kSkip;
  };
  for (int i = scan.next_lead(1, pick); i > 0 && scan.open_lead(i, lead); i = scan.next_lead(i + 1, pick)) {
    // A lead pair's entries come in ascending order of their third letter
    // (then their fourth): past the highest third letter an entry may have,
    // none of the pair's later entries can be listed.
    int highestThird = w[2];
    if (level == 0) {
      highestThird = -1;
      if (lead[1] == w[0]) highestThird = w[1];
      if (lead[1] == w[1] && w[2] > highestThird) highestThird = w[2];
      if (lead[0] == w[1] && lead[1] == w[2] && w[3] > highestThird) highestThird = w[3];
    }
    const bool bounded = level == 0 || level >= 3;
    while (scan.next_entry(key)) {
      if (bounded && key[2] > highestThird) break;
      int k = key_length(key);
      if (level >= 3 && key[2] != w[2]) continue;
      if (level >= 4 && key[3] != w[3]) continue;
      if (level == 2 && key[2] == w[2]) continue;
      if (level == 0) {
        bool lacksFirst = key[1] == w[0] && key[2] == w[1] && key[3] == w[2];
        bool replacedFirst = key[1] == w[1] && key[2] == w[2] && (key[3] == w[3] || k == 3);
        bool extraInFront = key[0] == w[1] && key[1] == w[2] && key[2] == w[3] && key[3] == w[4];
        if (!lacksFirst && !replacedFirst && !extraInFront) {
          if (key[1] == w[0] || key[1] == w[1] || key[1] == w[2]) continue;
          break;  // no entry of this lead pair can pass
        }
      }
      if (test_and_list(context, state, key, k, word, length, state->keyBudgets) ==
          KeyOutcome::kListFull)
        return 10;
    }
  }
  return 10;
}
