// Entries in the spelling a word takes where a line breaks it (German in
// the traditional spelling: Zucker broken as Zuk-ker, Schiffahrt as
// Schiff-fahrt). Each is flagged as such a spelling and carries its one
// break, so that the word layer accepts "Zuk-ker" written with a soft hyphen
// at that break, gives the word's ordinary spelling back, and tells a
// hyphen written elsewhere from the word's own break.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/lingu-build/hyphenation_changes.h"
#include "tools/lingu-build/hyphenation_liang.h"
#include "tools/lingu-build/hyphenation_triples.h"
#include "tools/lingu-build/lexicon_entries.h"

namespace lingu::build {

// Attribute byte 4 bit 7: the entry is a spelling at a break.
inline constexpr uint8_t kAtBreakBit = 0x80;
// The break of such an entry is stored as the letters before it, 1 to 31.
inline constexpr int kMaxBreakMark = 31;

struct BreakSpellingFacts {
  std::size_t ruleSpellings = 0;   // from a rule of the source (ck: k-k)
  std::size_t threeLetters = 0;    // two of three equal letters written
  std::size_t alreadyListed = 0;   // spellings the list holds as words of their own
  std::size_t beyondMark = 0;      // breaks after the 31st letter, left out
};

// Adds to `entries` one entry per break at which an entry's spelling
// changes: where the written letters of a rule follow a letter and stand
// before a vowel, unless the patterns (`tex`) break the word right behind
// them (a seam: Stock-ente), and where a word
// is one of `threes` (the list's words written with two of three equal
// letters, `find_three_letter_breaks`). The new entry has the entry's
// capitals and dialects, attribute byte 4 bit 7 and its break as mark; a
// break that leaves fewer than `leftMin` or `rightMin` letters on a side is
// no break. Sort the entries again afterwards.
BreakSpellingFacts add_break_spellings(const std::vector<SpellingChange>& rules,
                                       const std::vector<ThreeLetterBreak>& threes,
                                       const LiangHyphenator& tex, int leftMin, int rightMin,
                                       std::vector<LexiconEntry>& entries, int16_t language);

}  // namespace lingu::build
