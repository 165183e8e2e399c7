// Candidate comparisons. The brute-force comparison searches the same kinds
// of edit as the key comparison over whole words, with a fifth limit on the
// difference in length; swaps and reversals are taken greedily in a loop and
// retried once without them when the greedy path dead-ends. Offsets into the
// buffers handed in keep every read inside them, and a step counter bounds
// the search.
#include "engine/spell/brute_compare.h"

#include <cstring>

#include "engine/spell/correction_common.h"
#include "engine/support/text.h"

namespace {

using namespace lingu::LINGU_INSTANCE_NS;

struct BruteSearch {
  const SfContext* ctx;
  const SfState* state;
  const FragmentTable* fragments;
  const unsigned char* candidate;  // as handed in
  const unsigned char* word;       // as handed in
  int wholeCandidate;              // the state's candidateLength
  int wholeWord;                   // the state's wordLength
  int32_t steps;
  const MatchIndex* matches;       // the open index of the state's list, or `own` once built
  MatchIndex* own;                 // null when `matches` is the open index
};

const MatchIndex& matches_of(BruteSearch& s) {
  if (s.matches == nullptr) {
    s.own->build(s.state, *s.fragments);
    s.matches = s.own;
  }
  return *s.matches;
}

bool brute_fits(BruteSearch& s, int co, int cl, int wo, int wl, int e, int v, int c, int r, int d);

// One step deeper in the search. Lengths further apart than d (or below 0)
// end brute_fits at its first step: that step is counted here, as brute_fits
// counts it, without the call.
inline __attribute__((always_inline)) bool descend(BruteSearch& s, int co, int cl, int wo, int wl, int e, int v,
                                                   int c, int r, int d) {
  if (wl >= 0 && cl >= 0 && (cl > wl ? cl - wl : wl - cl) <= d)
    return brute_fits(s, co, cl, wo, wl, e, v, c, r, d);
  if (s.steps < kComparisonSteps) ++s.steps;
  return false;
}

// Remaining candidate: cl letters from offset co; remaining word: wl from wo.
bool brute_fits(BruteSearch& s, int co, int cl, int wo, int wl, int e, int v, int c, int r, int d) {
  bool greedy = true;
  int taken = 0;
  for (;;) {
    if (s.steps >= kComparisonSteps) return false;
    ++s.steps;
    // The letters from the offsets, read through pointers of their own: the
    // searches below leave the buffers as they are, and the offsets change
    // only before the next round of this loop.
    const unsigned char* const candidateHere = s.candidate + co;
    const unsigned char* const wordHere = s.word + wo;
    auto C = [candidateHere](int i) { return candidateHere[i]; };
    auto W = [wordHere](int i) { return wordHere[i]; };
    bool dead = false;
    int p = 0;
    if (wl < 0 || cl < 0) {
      dead = true;
    } else if ((cl > wl ? cl - wl : wl - cl) > d) {
      dead = true;
    } else {
      if (cl > 0 && wl > 0)
        while (p < cl && p < wl && C(p) == W(p)) ++p;
      if (p == cl && p == wl) return true;
      bool candidateWhole = cl == s.wholeCandidate;
      bool wordWhole = wl == s.wholeWord;
      if (e == 0) {
        // Only free edits can help: look whether one could apply here.
        bool hope = ((p >= wl || C(p) == W(p + 1)) && (p >= cl || C(p + 1) == W(p))) ||
                    (candidateWhole && p == 0) || (co + p > 0 && C(p) == C(p - 1)) ||
                    (!wordWhole && wo + p > 0 && W(p) == W(p - 1)) ||
                    (wordWhole && (p == 0 || (wo + p > 0 && W(p) == W(p - 1))));
        if (!hope) dead = true;
      }
      if (!dead) {
        // Replace a letter.
        if (e != 0 && p < cl && p < wl) {
          if (v != 0 && is_vowel(s.ctx, C(p)) && is_vowel(s.ctx, W(p))) {
            if (descend(s, co + p + 1, cl - p - 1, wo + p + 1, wl - p - 1, e - 1, v - 1, c, r, d))
              return true;
          } else if (c != 0) {
            if (descend(s, co + p + 1, cl - p - 1, wo + p + 1, wl - p - 1, e - 1, v, c - 1, r, d))
              return true;
          }
        }
        // Greedy swaps and reversals, consumed in place.
        if (greedy && s.state->method != 4) {
          if (cl > p + 1 && wl > p + 1 && C(p) == W(p + 1) && C(p + 1) == W(p)) {
            co += p + 2, wo += p + 2, cl -= p + 2, wl -= p + 2, taken += p + 2;
            continue;
          }
          if (cl > p + 2 && wl > p + 2 && C(p) == W(p + 2) && C(p + 1) == W(p + 1) &&
              C(p + 2) == W(p)) {
            co += p + 3, wo += p + 3, cl -= p + 3, wl -= p + 3, taken += p + 3;
            continue;
          }
        }
        // A letter too many in the candidate.
        if (p < cl) {
          bool doubled = !(candidateWhole && p == 0) && co + p > 0 && C(p) == C(p - 1);
          if (doubled) {
            if (descend(s, co + p + 1, cl - p - 1, wo + p, wl - p, e, v, c, r, d - 1)) return true;
          } else if (e != 0 && v != 0 && is_vowel(s.ctx, C(p))) {
            if (descend(s, co + p + 1, cl - p - 1, wo + p, wl - p, e - 1, v - 1, c, r, d - 1))
              return true;
          } else if (e != 0 && c != 0) {
            if (descend(s, co + p + 1, cl - p - 1, wo + p, wl - p, e - 1, v, c - 1, r, d - 1))
              return true;
          }
        }
        // A letter too many in the word.
        if (p < wl) {
          bool doubled = !(wordWhole && p == 0) && wo + p > 0 && W(p) == W(p - 1);
          if (doubled) {
            if (descend(s, co + p, cl - p, wo + p + 1, wl - p - 1, e, v, c, r, d - 1)) return true;
          } else if (e != 0 && v != 0 && is_vowel(s.ctx, W(p))) {
            if (descend(s, co + p, cl - p, wo + p + 1, wl - p - 1, e - 1, v - 1, c, r, d - 1))
              return true;
          }
          if (e != 0 && c != 0) {
            if (descend(s, co + p, cl - p, wo + p + 1, wl - p - 1, e - 1, v, c - 1, r, d - 1))
              return true;
          }
        }
        // Replace a fragment of the word by its known replacement.
        if (e != 0 && r != 0 && !matches_empty(s.state)) {
          const MatchIndex& matches = matches_of(s);
          int from = 0;
          int to = 0;
          matches.range(wl - p, wl, &from, &to);
          // Read once: the loop's calls leave the table as it is.
          const FragmentTable fragments = *s.fragments;
          for (int at = from; at < to; ++at) {
            const FragmentMatch m{matches.fromEnd[at], matches.record[at]};
            int q = wl - m.fromEnd;
            if (q < 0) continue;
            if (q > p) break;
            const unsigned char* replacement = fragments.replacement(m.record);
            if (q >= cl || replacement[0] != candidateHere[q]) continue;
            int rl = fragments.replacement_length(m.record);
            int fl = fragments.fragment_length(m.record);
            bool same = true;
            for (int j = 1; same && j < rl; ++j) same = q + j < cl && replacement[j] == C(q + j);
            if (!same) continue;
            int place = wordWhole && q == 0 ? 4 : (q + fl == wl ? 1 : 2);
            if (!place_allowed(s.ctx, s.state, m.record, place)) continue;
            if (descend(s, co + q + rl, cl - q - rl, wo + q + fl, wl - q - fl, e - 1, v, c, r - 1,
                           d))
              return true;
          }
        }
        dead = true;
      }
    }
    // A dead end: retry once without the greedy steps taken at this level.
    if (!greedy || taken == 0) return false;
    co -= taken, wo -= taken, cl += taken, wl += taken;
    greedy = false;
    taken = 0;
  }
}

// Whether no path of edits within the limits can turn the candidate into
// the word, judged by the letters alone: a stretch the two share, a swap or
// a reversal leave the letters each holds alike; every other edit makes
// them differ in at most two letters (a replacement), one (a letter
// dropped, doubled or not) or the letters a listed replacement consumes
// and produces (a match whose replacement begins with a byte the candidate
// does not hold takes no part). At most e replacements, fragments and
// dropped letters that do not repeat the letter before them, at most r
// fragments; at most d letters dropped, and only a letter that repeats the
// one before it in the candidate or the word is dropped without using up e
// (each such place once). Only for limits that count down to 0 (a negative
// limit never runs out).
bool too_far_apart(const MatchIndex& index, const unsigned char* candidate, int cl, int wl, int e, int r,
                   int d) {
  if (e < 0 || r < 0 || d < 0 || cl < 0 || cl > kSfMaxWord || wl != index.wordLength) return false;
  uint8_t letters[256];
  std::memcpy(letters, index.wordLetters, sizeof letters);
  int shared = 0;
  int doubles = index.wordDoubles;
  int usable = 0;  // the most letters a match the candidate can take part in changes
  for (int i = 0; i < cl; ++i) {
    uint8_t& n = letters[candidate[i]];
    if (n != 0) {
      --n;
      ++shared;
    }
    if (i > 0 && candidate[i] == candidate[i - 1]) ++doubles;
    if (index.widestFrom[candidate[i]] > usable) usable = index.widestFrom[candidate[i]];
  }
  const int differing = cl + wl - 2 * shared;
  const int fragments = e < r ? e : r;
  const int widest = usable > 2 ? usable : 2;
  // A dropped letter that uses up e makes the two differ in one letter,
  // where a replacement for the same e makes them differ in two.
  const int freeDrops = d < doubles ? d : doubles;
  return differing > freeDrops + 2 * (e - fragments) + widest * fragments;
}

}  // namespace

int32_t SFcorbru(const SfContext* context, const SfState* state, const unsigned char* candidate,
                 int16_t cl, const unsigned char* word, int16_t wl, int16_t e, int16_t v, int16_t c,
                 int16_t r, int16_t d) {
  if (context == nullptr || state == nullptr || candidate == nullptr || word == nullptr) return 0;
  const MatchIndex* open = active_match_index(state);
  const FragmentTable fragments = fragments_of(context, state, open);
  auto fits = [&](MatchIndex* own) {
    BruteSearch search{context, state, &fragments, candidate, word, state->candidateLength,
                       state->wordLength, 0, open, own};
    return brute_fits(search, 0, cl, 0, wl, e, v, c, r, d) ? 1 : 0;
  };
  // An open index serves the search; only without one is a 3.6 KB index of
  // its own set up, and read only when a fragment is tried.
  if (open != nullptr) {
    if (open->word == word && too_far_apart(*open, candidate, cl, wl, e, r, d)) return 0;
    return fits(nullptr);
  }
  MatchIndex own;
  return fits(&own);
}

int32_t SFcorbr8(const SfContext* context, const SfState* state, const unsigned char* candidate,
                 int16_t cl, const unsigned char* word, int16_t wl) {
  if (context == nullptr || state == nullptr || candidate == nullptr || word == nullptr) return 0;
  if (wl < 0 || cl < 0) return 0;
  int p = 0;
  while (p < cl && p < wl && candidate[p] == word[p]) ++p;
  // One listed fragment of the word replaced.
  FragmentTable fragments(context, state);
  MatchCursor matches(state, fragments);
  FragmentMatch m{};
  while (matches.next(&m)) {
    int q = wl - m.fromEnd;
    if (q < 0) continue;
    if (q > p) break;
    int rl = fragments.replacement_length(m.record);
    int fl = fragments.fragment_length(m.record);
    if (q + rl > cl || q + fl > wl) continue;
    if (SLstrncmp(candidate + q, fragments.replacement(m.record), static_cast<uint32_t>(rl)) != 0)
      continue;
    if (SLstrcmp(candidate + q + rl, word + q + fl) == 0) return 1;
  }
  // One letter too many in the word.
  if (cl == wl - 1) {
    int i = 0;
    int j = 0;
    while (i <= wl) {
      if (i == wl && j == cl) return 1;
      if (i < wl && j < cl && word[i] == candidate[j]) {
        ++i, ++j;
      } else if (i == j) {
        ++i;
      } else {
        break;
      }
    }
  }
  // Equal when full stops are ignored.
  int i = 0;
  int j = 0;
  while (i <= wl) {
    if (i == wl && j == cl) return 1;
    int wc = i < wl ? word[i] : 0;
    int cc = j < cl ? candidate[j] : 0;
    if (i < wl && j < cl && wc == cc) {
      ++i, ++j;
    } else if (j < cl && cc == '.') {
      ++j;
    } else if (i < wl && wc == '.') {
      ++i;
    } else {
      return 0;
    }
  }
  return 0;
}
