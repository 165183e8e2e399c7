// The affix table of a language: the endings and leading parts that the rule
// engine cuts off a word to find the stems its rules name ("revert*" for
// "reverted"), read from a readable source (data/grammar/*.affixes, described
// in data/README.md) and written as the hashed table the word-form derivation
// probes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lingu::build {

struct AffixEntry {
  std::string text;      // as the lowered word ends (or begins)
  bool leading = false;  // a leading part, else an ending
  uint8_t flags = 0;     // bits 16, 32 and 64: the groups predicates 28, 84 and 136 test
};

bool parse_affix_source(const std::string& text, std::vector<AffixEntry>* out, std::string* error);

struct AffixTable {
  uint16_t header[3] = {0, 0, 0};  // entry count (the modulus), probe limit, step mask
  std::vector<unsigned char> entries;  // modulus x 3 bytes: u16 key, flag byte
};

// Throws std::runtime_error when the affixes do not fit the format.
AffixTable build_affix_table(const std::vector<AffixEntry>& affixes);

// Appends the table to a data file with a rule part and points the rule
// section directory at it.
void append_affix_table(std::vector<unsigned char>& file, const AffixTable& table);

// The key and slot hash of an affix: the word hash over its characters, read
// from the last one backwards for an ending, from the first for a leading part.
void affix_hash(const AffixEntry& affix, uint16_t* key, uint16_t* slotHash);

}  // namespace lingu::build
