// The Finnish morph file as the builder holds it before writing: main-lexicon
// records and stems, intermediate-lexicon spellings, divider rules (endings)
// and modifier rules (stem changes). Letters are the module's plain letters
// (upper case, '[' for Ä, '\' for Ö, ']' for Å); feature sets are member lists.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lingu::build {

using MemberList = std::vector<int>;

struct FinnishRecord {
  std::string ending;  // at most 4 plain letters
  uint8_t a[3];
};

struct FinnishStem {
  std::string stem;    // plain letters, in word order
  uint16_t record;
  uint32_t capitalMap; // written when the record's A2 has 0x20
};

struct FinnishSpelling {
  std::string spelling;  // plain letters, 1 to 20
  MemberList features;   // members 0..79
};

// One ending of the divider rules: the node that closes it carries the action.
struct FinnishEnding {
  std::string text;        // converted letters in word order; empty for the root
  MemberList condition;    // the expectation set must meet it (members 0..63)
  MemberList letters1;     // letter codes allowed before the boundary (0..47)
  MemberList letters2;     // letter codes allowed before those
  MemberList continuation; // 0: no stem look-up; others: the next expectations
  MemberList features;     // the ending's features (0..111)
  uint16_t kind;           // boundary slot
};

struct FinnishChange {
  std::string key;         // the stem's last letters (1 to 6 plain letters)
  int8_t drop;
  int8_t lengthCondition;
  int8_t stemOffset;
  uint8_t code;
  uint8_t mode;
  std::string replacement; // at most 4 plain letters
  MemberList condition;
  MemberList modeSet;
};

struct FinnishMorphData {
  std::vector<FinnishRecord> records;
  std::vector<FinnishStem> stems;
  std::vector<FinnishSpelling> spellings;
  std::vector<FinnishEnding> endings;
  std::vector<FinnishChange> changes;
};

// Writes the morph file; answers false with a message when the data does not
// fit the format (counts, 16-bit section lengths, 11-bit chain links, table
// indexes of one byte).
bool write_finnish_morph(const FinnishMorphData& data, std::vector<unsigned char>& out, std::string& error);

}  // namespace lingu::build
