// Correction method 8, for words of at most four letters: the beginnings that
// the word becomes with abbreviation dots added or removed, with one letter
// dropped, or with a fragment at its first or second letter replaced, and
// every beginning of the word itself.
#include "engine/spell/correction_common.h"
#include "engine/spell/correction_methods.h"

using namespace lingu::LINGU_INSTANCE_NS;

namespace {

// The word with the fragment at p (fl letters) replaced by `replacement`
// (rl letters), as far as `out` reaches; answers its length.
int replaced_word(const unsigned char* word, int length, int p, int fl,
                  const unsigned char* replacement, int rl, unsigned char* out, int room) {
  int n = 0;
  for (int i = 0; i < p && n < room; ++i) out[n++] = word[i];
  for (int i = 0; i < rl && n < room; ++i) out[n++] = replacement[i];
  for (int i = p + fl; i < length && n < room; ++i) out[n++] = word[i];
  return n;
}

bool fragment_test(const unsigned char key[4], int n, const unsigned char* word, int length,
                   const SfState* state, const FragmentTable& fragments) {
  MatchCursor pairs(state, fragments);
  FragmentMatch m{};
  while (pairs.next(&m)) {
    int p = length - m.fromEnd;
    if (p != 0 && p != 1) return false;
    if (p == 1 && key[0] != word[0]) return false;
    unsigned char target[8];
    int t = replaced_word(word, length, p, fragments.fragment_length(m.record),
                          fragments.replacement(m.record), fragments.replacement_length(m.record),
                          target, static_cast<int>(sizeof target));
    bool fits = true;
    for (int j = p; j < n && fits; ++j) fits = j < t && key[j] == target[j];
    if (fits) return true;
  }
  return false;
}

// The word is the beginning with one letter more.
bool deletion_test(const unsigned char key[4], int n, const unsigned char* word, int length) {
  if (length != n + 1) return false;
  int i = 0;
  int j = 0;
  bool skipped = false;
  for (;;) {
    if (j == n) return true;
    if (i < length && word[i] == key[j]) {
      ++i, ++j;
    } else if (!skipped && i < length) {
      skipped = true;
      ++i;
    } else {
      return false;
    }
  }
}

// The beginning is a beginning of the word once dots are ignored on either
// side; the word's NUL counts as an ordinary byte.
bool dot_test(const unsigned char key[4], int n, const unsigned char* word, int length) {
  int i = 0;
  int j = 0;
  while (j < n) {
    int wc = i < length ? word[i] : 0;
    if (wc == key[j]) {
      if (i >= length) return false;
      ++i, ++j;
    } else if (wc == '.') {
      ++i;
    } else if (key[j] == '.') {
      ++j;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

int32_t SFcor8qd(const unsigned char* word, SfContext* context, SfState* state) {
  if (word == nullptr || context == nullptr || state == nullptr) return 10;
  int length = method_word_length(word, state);
  FragmentTable fragments(context, state);
  ByteSet firsts;
  ByteSet seconds;
  firsts.add(letter_at(word, length, 0));
  firsts.add(letter_at(word, length, 1));
  seconds.add(letter_at(word, length, 1));
  seconds.add(letter_at(word, length, 2));
  seconds.add('.');
  MatchCursor build(state, fragments);
  FragmentMatch m{};
  while (build.next(&m)) {
    int p = length - m.fromEnd;
    if (p != 0 && p != 1) break;
    const unsigned char* replacement = fragments.replacement(m.record);
    if (p == 0) {
      firsts.add(replacement[0]);
      int fl = fragments.fragment_length(m.record);
      seconds.add(fragments.replacement_length(m.record) == 1 ? (fl <= length ? word[fl] : 0)
                                                             : replacement[1]);
    } else {
      firsts.add(letter_at(word, length, 0));
      seconds.add(replacement[0]);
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
      int n = key_length(key);
      bool accepted = fragment_test(key, n, word, length, state, fragments) ||
                      deletion_test(key, n, word, length) || dot_test(key, n, word, length);
      if (accepted && !list_key(state, key)) return 10;
    }
  }
  return 10;
}
