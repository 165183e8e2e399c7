// Spelling changes at a break (German "ck" written "k-k"): a readable
// source (data/hyphenation/LANG.changes) turned into the hyphenation file's
// spelling-change entries. The lookup finds such an entry under the three
// letters around a split (the two letters of the rule and the next one),
// builds the changed word and hyphenates it again.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tools/lingu-build/hyphenation_writer.h"

namespace lingu::build {

struct SpellingChange {
  std::string written;  // two letters, engine set
  std::string broken;   // the letters at the break, without the '-'
  int breakAfter = 1;   // letters of `broken` before the break
};

// What the source says of words written with two of three equal letters.
struct ThreeLetterSettings {
  bool derive = false;               // "three-letters": find them in the list
  std::set<std::string> excluded;    // "not WORD ...": never such a word (lower case, engine set)
};

// Lines "WRITTEN BROKEN" ('#' comments, blank lines), BROKEN holding one '-'.
// WRITTEN has two letters. With `threes`, also the lines "three-letters" and
// "not WORD ...". False with a message naming the line.
bool parse_spelling_changes(const std::string& text, const std::string& name, int16_t language,
                            std::vector<SpellingChange>& changes, std::string& error,
                            ThreeLetterSettings* threes = nullptr);

// Adds one spelling-change entry per rule and following vowel of the
// language (every small vowel of its set) to `blocks`, under the key of the
// rule's two letters and that vowel.
void add_spelling_changes(const std::vector<SpellingChange>& changes, int16_t language,
                          std::map<uint32_t, std::vector<HyphenationEntry>>& blocks);

}  // namespace lingu::build
