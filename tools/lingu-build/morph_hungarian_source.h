// The readable sources of a Hungarian or Polish morph data file: the rows of
// the two byte matrices (stem classes and categories, ending classes,
// categories and masks), the compatibility of classes, and the stems, middle
// morphemes and endings, in UTF-8 (see data/README.md).
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace lingu::build {

enum class MorphLanguage { kHungarian, kPolish };

struct MorphStemRow {
  uint8_t cls;
  uint16_t category;
};
struct MorphEndingRow {
  uint8_t cls;
  uint16_t category;
  uint16_t mask;
};

// One database entry: the word in the module's internal letter codes and
// its information bytes.
struct MorphEntry {
  std::string word;
  std::vector<unsigned char> info;
  bool operator<(const MorphEntry& o) const;
  bool operator==(const MorphEntry& o) const { return word == o.word && info == o.info; }
};

struct MorphSource {
  MorphLanguage language = MorphLanguage::kHungarian;
  std::vector<MorphStemRow> stemRows;
  std::vector<MorphEndingRow> endingRows;
  std::map<std::string, uint16_t> stemRowNames;
  std::map<std::string, uint16_t> endingRowNames;
  // Allowed (left class, right class) pairs of each compatibility matrix:
  // [0] for left morphemes without bit 15, [1] with it.
  std::set<std::pair<uint8_t, uint8_t>> match[2];
  std::vector<MorphEntry> stems;
  std::vector<MorphEntry> middles;
  std::vector<MorphEntry> endings;  // words reversed, as the file stores them
};

// The module's internal letter code of a Unicode character in the language,
// or 0 when it has none (ASCII stays itself).
uint8_t morph_internal_code(MorphLanguage language, uint32_t codePoint);
// UTF-8 to internal codes; false when a character has no code.
bool morph_to_internal(MorphLanguage language, const std::string& utf8, std::string& out);
// Internal codes back to UTF-8 (for messages and the data check).
std::string morph_to_utf8(MorphLanguage language, const std::string& internal);

// Adds one source text to `source`; throws std::runtime_error with the line
// number on a malformed line.
void parse_morph_source(const std::string& text, const std::string& name, MorphSource& source);

// Adds a stem entry of a named row (the Polish importer's way in).
void add_morph_stem(MorphSource& source, const std::string& internalWord, uint16_t row);
void add_morph_ending(MorphSource& source, const std::string& internalWord, uint16_t row);

}  // namespace lingu::build
