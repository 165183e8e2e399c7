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

#include "tools/lingu-build/hyphenation_liang.h"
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

// What keep_changes_off_seams found and wrote.
struct SeamFacts {
  std::size_t seams = 0;      // list places where the patterns break behind a rule's letters
  std::size_t keys = 0;       // keys whose rule now changes only the places it reaches
  std::size_t entries = 0;    // entries written in place of those keys' rules
  std::size_t unreached = 0;  // other list places no context tells from a seam
};

// A rule's letters that end a part of a compound (Back-ofen, Stock-ente: the
// patterns break right behind "ck") are broken there, not changed. Under each
// key (the rule's letters and a vowel) that stands at such a seam in a word
// of `words` (engine set, any case), the entry that changes every word is
// replaced by one entry per other list place, with the shortest context that
// no seam's context begins with; a word that none of them reaches keeps the
// split patterns' breaks. The contexts fit `spec`'s window and margins.
SeamFacts keep_changes_off_seams(const std::vector<SpellingChange>& changes,
                                 const std::vector<std::string>& words, const LiangHyphenator& tex,
                                 int16_t language, const HyphenationFileSpec& spec,
                                 std::map<uint32_t, std::vector<HyphenationEntry>>& blocks);

}  // namespace lingu::build
