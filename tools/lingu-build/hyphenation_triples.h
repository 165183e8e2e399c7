// Compounds of the German traditional spelling that write two of three equal
// consonants before a vowel (Schiffahrt = Schiff + Fahrt) and take the third
// back at the break (Schiff-fahrt). The words are found in the word list;
// each gets a spelling-change entry under the letters around its break, with
// as much context as keeps every other word of the list (and the changed
// spellings themselves) out of it.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tools/lingu-build/hyphenation_writer.h"

namespace lingu::build {

// One word of the list that changes at a break: the word in lower case and
// the letters before the break (the first part, ending in the doubled letter).
struct ThreeLetterBreak {
  std::string word;
  int at = 0;
  bool operator==(const ThreeLetterBreak&) const = default;
};

// The list's words (engine set, any case) that are a capitalised word of the
// list whose first part is a listed noun ending in a doubled consonant and
// whose last part, with that consonant again in front, is a listed noun of at
// least four letters, before a vowel; an inflected form of a listed word that
// does not split so is left out, as are the words in `excluded` (lower case)
// and words where the letters after the doubled ones are a word of their own.
std::vector<ThreeLetterBreak> find_three_letter_breaks(const std::vector<std::string>& words,
                                                       int16_t language,
                                                       const std::set<std::string>& excluded);

// Adds the entries for `found` to `blocks` for a file laid out as `spec`
// (its window and margins); `words` are the list's words. Answers how many
// of the words got an entry: a word whose context within the window does
// not tell it from another word's is left without.
std::size_t add_three_letter_breaks(const std::vector<ThreeLetterBreak>& found,
                                    const std::vector<std::string>& words, int16_t language,
                                    const HyphenationFileSpec& spec,
                                    std::map<uint32_t, std::vector<HyphenationEntry>>& blocks);

}  // namespace lingu::build
