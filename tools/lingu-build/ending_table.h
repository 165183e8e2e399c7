// The ending table of a language: word endings with the ending that replaces
// them and the subtype of rule class 10 that reports it, read from a readable
// source (data/grammar/*.endings, described in data/README.md) and written as
// the hashed table the grammar engine looks endings up in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lingu::build {

struct EndingEntry {
  std::string ending;       // as the lowered word ends
  std::string replacement;
  uint8_t subtype = 0;      // of class 10
};

bool parse_ending_source(const std::string& text, std::vector<EndingEntry>* out, std::string* error);

struct EndingTable {
  uint16_t header[3] = {0, 0, 0};  // modulus, probes beyond the first, step mask
  std::vector<unsigned char> slots;    // modulus x 4 bytes
  std::vector<unsigned char> records;
};

// Throws std::runtime_error when the endings do not fit the format.
EndingTable build_ending_table(const std::vector<EndingEntry>& entries);

// Appends the table to a data file with a rule part and points the rule
// section directory at it.
void append_ending_table(std::vector<unsigned char>& file, const EndingTable& table);

// The key and slot hash of an ending, as the engine extends them from the
// last character leftwards.
void ending_hash(const std::string& ending, uint16_t* key, uint16_t* slotHash);

}  // namespace lingu::build
