// Key comparison: a depth-first search over the edits of the correction
// design (replace a letter, swap two, reverse three, drop a letter on either
// side, replace a known fragment), limited by four budgets. Positions are
// kept as offsets into the buffers handed in, so nothing is read outside
// them; a step counter keeps the search small whatever the budgets are.
#include "engine/spell/key_compare.h"

#include "engine/spell/correction_common.h"

namespace {

using namespace lingu::LINGU_INSTANCE_NS;

struct KeySearch {
  const SfContext* ctx;
  const SfState* state;
  const FragmentTable* fragments;
  const unsigned char* key;   // the key buffer as handed in
  const unsigned char* word;  // the word as handed in
  int wholeWord;              // the state's wordLength: the word's whole length
  int32_t steps;
  const MatchIndex* matches;  // the open index of the state's list, or `own` once built
  MatchIndex* own;            // null when `matches` is the open index
};

const MatchIndex& matches_of(KeySearch& s) {
  if (s.matches == nullptr) {
    s.own->build(s.state, *s.fragments);
    s.matches = s.own;
  }
  return *s.matches;
}

bool key_fits(KeySearch& s, int ko, int kl, int wo, int wl, int e, int v, int c, int r);

// key_fits with no edit left (e 0), without the call: the step is counted
// as key_fits counts it, and the answer is its answer, that the rest of the
// key follows the word as it stands. Most searches end in such a step.
inline __attribute__((always_inline)) bool key_fits_unedited(KeySearch& s, int ko, int kl, int wo, int wl) {
  if (s.steps >= kComparisonSteps) return false;
  ++s.steps;
  if (kl < 1) return true;
  const unsigned char* const keyHere = s.key + ko;
  const unsigned char* const wordHere = s.word + wo;
  int p = 0;
  if (wl >= 1)
    while (p < kl && p < wl && keyHere[p] == wordHere[p]) ++p;
  const unsigned char b = keyHere[p];
  if (b != ' ' && p >= kl) return true;
  return b == ' ' && p == wl;
}

// One step deeper in the search.
inline __attribute__((always_inline)) bool descend(KeySearch& s, int ko, int kl, int wo, int wl, int e, int v,
                                                   int c, int r) {
  if (e == 0) return key_fits_unedited(s, ko, kl, wo, wl);
  return key_fits(s, ko, kl, wo, wl, e, v, c, r);
}

// Remaining key: kl letters from offset ko; remaining word: wl letters from wo.
bool key_fits(KeySearch& s, int ko, int kl, int wo, int wl, int e, int v, int c, int r) {
  if (s.steps >= kComparisonSteps) return false;
  ++s.steps;
  if (kl < 1) return true;
  // The letters from the offsets, read through pointers of their own: the
  // searches below leave the buffers as they are.
  const unsigned char* const keyHere = s.key + ko;
  const unsigned char* const wordHere = s.word + wo;
  auto K = [keyHere](int i) { return keyHere[i]; };
  auto W = [wordHere](int i) { return wordHere[i]; };
  int p = 0;
  if (wl >= 1)
    while (p < kl && p < wl && K(p) == W(p)) ++p;
  unsigned char b = K(p);
  if (b != ' ' && p >= kl) return true;  // the key is matched; the word may go on
  if (b == ' ' && p == wl) return true;  // a short key matches where the word ends too
  if (e == 0) return false;

  // Replace a letter.
  if (p < kl && p < wl) {
    if (v != 0 && is_vowel(s.ctx, K(p)) && is_vowel(s.ctx, W(p))) {
      if (descend(s, ko + p + 1, kl - p - 1, wo + p + 1, wl - p - 1, e - 1, v - 1, 0, r))
        return true;
    } else if (c != 0) {
      if (descend(s, ko + p + 1, kl - p - 1, wo + p + 1, wl - p - 1, 0, v, c - 1, r)) return true;
    }
  }
  // Swap two neighbours.
  if (p + 1 < kl && p + 1 < wl && K(p) == W(p + 1) && K(p + 1) == W(p)) {
    if (descend(s, ko + p + 2, kl - p - 2, wo + p + 2, wl - p - 2, e, v, c, r)) return true;
  }
  // Reverse three.
  if (p + 2 < kl && p + 2 < wl && K(p) == W(p + 2) && K(p + 1) == W(p + 1) && K(p + 2) == W(p)) {
    if (descend(s, ko + p + 3, kl - p - 3, wo + p + 3, wl - p - 3, e, v, c, r)) return true;
  }
  // A letter too many in the key.
  if (p < kl) {
    bool doubled = ko + p > 0 && K(p) == K(p - 1);
    if (doubled) {
      if (descend(s, ko + p + 1, kl - p - 1, wo + p, wl - p, e, v, 0, r)) return true;
    } else if (v != 0 && is_vowel(s.ctx, K(p))) {
      if (descend(s, ko + p + 1, kl - p - 1, wo + p, wl - p, e - 1, v - 1, 0, r)) return true;
    } else if (c != 0) {
      if (descend(s, ko + p + 1, kl - p - 1, wo + p, wl - p, 0, v, c - 1, r)) return true;
    }
  }
  // A letter too many in the word.
  if (p < wl) {
    bool atWordStart = wl == s.wholeWord && p == 0;
    bool doubled = !atWordStart && wo + p > 0 && W(p) == W(p - 1);
    if (doubled) {
      if (descend(s, ko + p, kl - p, wo + p + 1, wl - p - 1, e, v - 1, 0, r)) return true;
    } else if (v != 0 && is_vowel(s.ctx, W(p))) {
      if (descend(s, ko + p, kl - p, wo + p + 1, wl - p - 1, e - 1, v - 1, 0, r)) return true;
    } else if (c != 0) {
      if (descend(s, ko + p, kl - p, wo + p + 1, wl - p - 1, 0, v, c - 1, r)) return true;
    }
  }
  // Replace a fragment of the word by its known replacement.
  if (r == 0 || matches_empty(s.state)) return false;
  const MatchIndex& matches = matches_of(s);
  int from = 0;
  int to = 0;
  matches.range(wl - p, wl, &from, &to);
  // Read once: the loop's calls leave the table as it is.
  const FragmentTable fragments = *s.fragments;
  for (int at = from; at < to; ++at) {
    const FragmentMatch m{matches.fromEnd[at], matches.record[at]};
    int q = wl - m.fromEnd;
    if (q < 0 || q > p) continue;
    const unsigned char* replacement = fragments.replacement(m.record);
    if (replacement[0] != keyHere[q]) continue;
    int rl = fragments.replacement_length(m.record);
    int fl = fragments.fragment_length(m.record);
    int compared = kl - q < rl ? kl - q : rl;
    bool same = true;
    if (compared >= 2 && compared <= 4)
      for (int j = 1; j < compared && same; ++j) same = replacement[j] == K(q + j);
    if (!same) continue;
    int place = wl == s.wholeWord && q == 0 ? 4 : (q + fl == wl ? 1 : 2);
    if (!place_allowed(s.ctx, s.state, m.record, place)) continue;
    if (descend(s, ko + q + rl, kl - q - rl, wo + q + fl, wl - q - fl, e - 1, v, 0, r - 1))
      return true;
  }
  return false;
}

// True when no fit can exist because too many of the key's letters are not
// among the word's: every key letter a fit does not take from the word is
// made by an edit that uses up one of e (a letter replaced, a letter too
// many in the key), by a fragment (one of e, at most its replacement's
// letters, and only one whose replacement begins with a letter of the key),
// or, for a letter the same as the one before it in the key, by nothing.
// A budget below 0 is never used up and a blank in the key may end a fit
// early: neither is judged. The search stays the judge of every other key.
bool too_few_shared(const MatchIndex& matches, const SfState* state, const unsigned char* key, int kl,
                    const unsigned char* word, int wl, int e, int r) {
  if (e < 0 || kl < 1 || kl > 4 || matches.word != word || matches.wordLength != wl) return false;
  int missing = 0;
  int longest = 1;  // the most key letters one edit makes
  for (int i = 0; i < kl; ++i) {
    const unsigned char letter = key[i];
    if (letter == ' ') return false;
    if (matches.longestFrom[letter] > longest) longest = matches.longestFrom[letter];
    if (i > 0 && letter == key[i - 1]) continue;
    // The word's letters of this kind that earlier key letters took.
    int taken = 0;
    for (int j = 0; j < i; ++j)
      if (key[j] == letter && !(j > 0 && key[j - 1] == letter)) ++taken;
    if (taken >= matches.wordLetters[letter]) ++missing;
  }
  if (missing <= e) return false;
  const int fragments = r == 0 || matches_empty(state) ? 0 : (r > 0 && r < e ? r : e);
  return missing > (e - fragments) + longest * fragments;
}

}  // namespace

namespace lingu::LINGU_INSTANCE_NS {

int32_t key_fit_answer(const SfContext* context, const SfState* state, const unsigned char* key, int kl,
                       const unsigned char* word, int wl, int e, int v, int c, int r) {
  const MatchIndex* open = active_match_index(state);
  if (open != nullptr && too_few_shared(*open, state, key, kl, word, wl, e, r)) return 11;
  const FragmentTable fragments = fragments_of(context, state, open);
  auto fits = [&](MatchIndex* own) {
    KeySearch search{context, state, &fragments, key, word, state->wordLength, 0, open, own};
    return key_fits(search, 0, kl, 0, wl, e, v, c, r) ? 10 : 11;
  };
  // An open index serves the search; only without one is a 3.6 KB index of
  // its own set up, and read only when a fragment is tried.
  if (open != nullptr) return fits(nullptr);
  MatchIndex own;
  return fits(&own);
}

}  // namespace lingu::LINGU_INSTANCE_NS

int32_t SFcorqbr(const SfContext* context, const SfState* state, const unsigned char* key,
                 int16_t kl, const unsigned char* word, int16_t wl, int16_t e, int16_t v, int16_t c,
                 int16_t r) {
  if (context == nullptr || state == nullptr || key == nullptr || word == nullptr) return 11;
  return lingu::LINGU_INSTANCE_NS::key_fit_answer(context, state, key, kl, word, wl, e, v, c, r);
}
