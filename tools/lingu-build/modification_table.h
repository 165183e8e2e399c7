// The alternative modification table of a Romance language: keys made of
// the words around a rule's alternative, with the replacement (or the
// replacements by feature) that the grammar engine puts in their place,
// read from a readable source (data/README.md) and written as the further
// hashed table of the rule sections.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lingu::build {

struct ModificationVariant {
  uint8_t value = 0;
  std::string text;  // engine bytes
};

struct ModificationEntry {
  uint8_t code = 0;       // the record's level code: 0, 2, 3, 4, 5, 6, 7 or 8
  std::string key;        // engine bytes, lower case, words separated by one blank
  std::string text;       // codes 0, 2, 3 and 5
  uint16_t mask = 0;      // code 5: the feature mask; 4, 6, 7, 8: the mask byte
  uint8_t extra = 0;      // Italian variant records: the extra byte
  std::vector<ModificationVariant> variants;
};

struct ModificationSource {
  int16_t language = 0;
  std::vector<ModificationEntry> entries;
};

bool parse_modification_source(const std::string& text, ModificationSource* out, std::string* error);

struct ModificationTable {
  uint16_t modulus = 0, probes = 0, mask = 0;
  std::vector<unsigned char> slots;    // modulus x 4 bytes
  std::vector<unsigned char> records;  // the data area
};

// Throws std::runtime_error when the entries do not fit the format.
ModificationTable build_modification_table(const ModificationSource& source);

// Appends the table to a data file with a rule part and points the rule
// section directory's further hashed table at it.
void append_modification_table(std::vector<unsigned char>& file, const ModificationTable& table);

}  // namespace lingu::build
