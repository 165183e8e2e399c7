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
  for (int i = 1; scan.open_lead(i, lead); ++i) {
    // The lead pairs are in ascending order: the order tests confine the
    // walk to the lead pairs that begin like the word.
    if (level > 0) {
      const LeadPlace place = lead_place(level, lead, w);
      if (place == LeadPlace::kSkip) continue;
      if (place == LeadPlace::kPast) return 10;
    } else if (lead[0] == w[0]) {
      continue;  // level 0 lists no beginning with the word's first letter
    }
    while (scan.next_entry(key)) {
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
