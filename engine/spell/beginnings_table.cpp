// Correction method 1 over the word-beginning table: the beginnings that
// differ from the word's first letters by one typing error (two letters
// swapped, a letter doubled, dropped or added).
#include "engine/spell/correction_common.h"
#include "engine/spell/correction_methods.h"

using namespace lingu::LINGU_INSTANCE_NS;

// Answers 10 in every case, including a full list, so the caller learns of candidates only through
// the state. The first five letters are compared with keys of up to four.
int32_t SFcor1qd(const unsigned char* word, SfContext* context, SfState* state) {
  if (word == nullptr || context == nullptr || state == nullptr) return 10;
  BeginningScan scan(context, state);
  if (!scan.usable()) return 10;
  int length = method_word_length(word, state);
  int w[5];
  for (int i = 0; i < 5; ++i) w[i] = letter_at(word, length, i);
  unsigned char lead[2];
  unsigned char key[4];
  // Lead pairs (w1, w0), (w0, w0), (w0, w1) and (w0, w2).
  auto pick = [&](unsigned char first, unsigned char second) {
    // Lets the scan pass over leads that no single error explains, without opening them.
    const bool usable = (first == w[1] && second == w[0] && w[1] != w[0]) ||
                        (first == w[0] && (second == w[0] || second == w[1] || second == w[2]));
    return usable ? LeadPick::kTake : LeadPick::kSkip;
  };
  for (int i = scan.next_lead(1, pick); i > 0 && scan.open_lead(i, lead); i = scan.next_lead(i + 1, pick)) {
    // More than one of these can hold, as when the first two letters are equal, so every tail test
    // below is tried until one fits.
    bool swapped = lead[0] == w[1] && lead[1] == w[0] && w[1] != w[0];
    bool doubledFirst = lead[0] == w[0] && lead[1] == w[0];
    bool kept = lead[0] == w[0] && lead[1] == w[1];
    bool skipped = lead[0] == w[0] && lead[1] == w[2];
    if (!swapped && !doubledFirst && !kept && !skipped) continue;
    while (scan.next_entry(key)) {
      int k = key_length(key);
      int t0 = key[2];
      int t1 = key[3];
      auto tail = [&](int a, int b) { return t0 == a && t1 == b; };
      bool fits = false;
      // For "form" the lead is "of": the tail "rm" fits, and so does a key of just these two
      // letters.
      if (swapped) {
        fits = (k == 2) || tail(w[2], w[3]) || (k == 3 && t0 == w[2]) || tail(w[3], w[4]);
      }
      if (!fits && doubledFirst) fits = tail(w[1], w[2]);
      if (!fits && kept) {
        // For "form" the lead "fo" accepts the tails "or", "rr", "rm" and "mr", among others: a
        // doubled letter, the unchanged word and a swap.
        fits = tail(w[1], w[2]) || tail(w[2], w[2]) || tail(w[2], w[3]) || tail(w[2], w[4]) ||
               tail(w[3], w[2]) || tail(w[3], w[4]);
      }
      // For "form" the lead "fr" with tail "om" gives "from", the second and third letters
      // swapped.
      if (!fits && skipped) fits = tail(w[1], w[3]) || (k == 3 && t0 == w[1]) || tail(w[3], w[4]);
      if (!fits) continue;
      if (test_and_list(context, state, key, k, word, length, state->keyBudgets) ==
          KeyOutcome::kListFull)
        return 10;
    }
  }
  return 10;
}
