// Correction method 6: the beginnings whose first letter is another vowel
// (when the word begins with one) or that begin with the replacement of a
// fragment found at the word's first letter, kept to the pass's ending level
// and checked under the pass's brute-force limits.
#include "engine/spell/correction_common.h"
#include "engine/spell/correction_methods.h"

using namespace lingu::LINGU_INSTANCE_NS;

// Gathers the possible first and second letters of a proposal in two sets, walks the lead pairs
// that both sets admit, and tries each beginning under them. A beginning passes either by the
// vowel swap alone or by agreeing with a fragment's replacement, and then goes to test_and_list
// with the pass's limits. The letter sets must be complete before the scan starts, since pick
// reads them for every lead pair. Each path answers 10, so proposals show only in the state.
int32_t SFcor6qd(const unsigned char* word, SfContext* context, SfState* state) {
  if (word == nullptr || context == nullptr || state == nullptr) return 10;
  int length = method_word_length(word, state);
  int w[3];
  for (int i = 0; i < 3; ++i) w[i] = letter_at(word, length, i);
  FragmentTable fragments(context, state);
  int wordLength = state->wordLength;
  bool vowelFirst = is_vowel(context, w[0]);
  {
    MatchCursor first(state, fragments);
    FragmentMatch m{};
    // Without a leading vowel, only a fragment at the first letter can yield proposals.
    if (first.next(&m) && wordLength - m.fromEnd >= 1 && !vowelFirst) return 10;
  }
  ByteSet firsts;
  ByteSet seconds;
  auto add_vowels_but = [&](ByteSet& set, int except) {
    for (int b = 0; b < 256; ++b)
      if (b != except && is_vowel(context, b)) set.add(b);
  };
  if (vowelFirst) {
    add_vowels_but(firsts, w[0]);
    seconds.add(w[1]);
  }
  MatchCursor build(state, fragments);
  FragmentMatch m{};
  while (build.next(&m)) {
    if (wordLength - m.fromEnd != 0) break;
    const unsigned char* replacement = fragments.replacement(m.record);
    int fl = fragments.fragment_length(m.record);
    firsts.add(replacement[0]);
    // With a one-letter fragment, a vowel right after it may change too.
    if (fl == 1 && is_vowel(context, w[1])) add_vowels_but(seconds, w[1]);
    // A one-letter replacement is followed by the word's letter after the fragment: fl 2 gives
    // word[2].
    seconds.add(fragments.replacement_length(m.record) == 1 ? (fl <= length ? word[fl] : 0)
                                                           : replacement[1]);
  }
  BeginningScan scan(context, state);
  if (!scan.usable()) return 10;
  int level = state->endingLevel;
  // Shifted by one: limits[0] is bruteLimits[1].
  const int16_t limits[4] = {state->bruteLimits[1], state->bruteLimits[2], state->bruteLimits[3],
                             state->bruteLimits[4]};
  unsigned char lead[2];
  unsigned char key[4];
  auto pick = [&](unsigned char first, unsigned char second) {
    if (level > 0) {
      const unsigned char pair[2] = {first, second};
      const LeadPick p = pick_of(lead_place(level, pair, w));
      if (p != LeadPick::kTake) return p;
    }
    return firsts.has[first] && seconds.has[second] ? LeadPick::kTake : LeadPick::kSkip;
  };
  for (int i = scan.next_lead(1, pick); i > 0 && scan.open_lead(i, lead); i = scan.next_lead(i + 1, pick)) {
    while (scan.next_entry(key)) {
      int k = key_length(key);
      // A replacement may start with the word's own letters, so such keys can turn up here.
      if (level == 0 && key[0] == w[0] && key[1] == w[1] && key[2] == w[2]) continue;
      bool test = vowelFirst && is_vowel(context, key[0]);
      if (!test) {
        bool touched = false;
        bool dropped = false;
        // A fresh cursor for each key, because the walk uses it up.
        MatchCursor tries(state, fragments);
        while (!test && !dropped && tries.next(&m)) {
          int s = wordLength - m.fromEnd;
          if (s >= 2) break;
          if (s < 0) continue;
          if (s == 1 && key[0] != w[0]) {
            dropped = true;
            break;
          }
          const unsigned char* replacement = fragments.replacement(m.record);
          int rl = fragments.replacement_length(m.record);
          int j = 0;
          while (j < rl && s + j < k && key[s + j] == replacement[j]) {
            touched = true;
            ++j;
          }
          // For replacement "ph" at s 0, key "pha" passes with j 2, and key "p" passes because it
          // ends first.
          if (j == rl || s + j >= k) test = true;
        }
        if (dropped) continue;
        if (!test) {
          if (touched) continue;
          // Leaves this lead pair only; the outer loop goes on to the next.
          break;
        }
      }
      if (test_and_list(context, state, key, k, word, length, limits) == KeyOutcome::kListFull)
        return 10;
    }
  }
  return 10;
}
