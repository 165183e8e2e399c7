// The punctuation rules of a language: a readable source (data/grammar/
// *.punctuation, described in data/README.md) assembled into the punctuation
// section: the pair table of mark classes, the triple rows, the rule records
// with their alternative and filler templates, the mark list of brackets and
// quotes and the nest table that governs their matching.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lingu::build {

struct PunctuationRecord {
  uint8_t ruleClass = 0;
  uint8_t subtype = 0;
  uint16_t marks = 0;  // flagged marks, third span, references (see the reader)
  std::vector<std::string> alternatives;  // at most 3
  std::vector<std::string> fillers;       // at most 6
  bool operator==(const PunctuationRecord&) const = default;
};

struct PunctuationSource {
  // pair[a][b]: record index + 1, or 0.
  uint16_t pair[23][23] = {};
  // Triple entries: (a, b, c) with c = 23 for "no third mark".
  struct Triple {
    int a, b, c;
    uint16_t record;  // index + 1
  };
  std::vector<Triple> triples;
  struct Mark {
    uint32_t type;
    uint8_t action;  // 1 opens, 2 closes
    uint8_t kind;
  };
  std::vector<Mark> marks;
  // nest[state][kind]: 0x8000 | new state, a record index + 1, or 0.
  std::vector<std::vector<uint16_t>> nest;
  std::vector<PunctuationRecord> records;
};

// Parses a punctuation source; false with a message naming the line.
bool parse_punctuation_source(const std::string& text, PunctuationSource* out,
                              std::string* error);

// The section: one variant (0, the general one) with its 6-byte header and
// body. Throws std::runtime_error when the tables do not fit the format.
std::vector<unsigned char> build_punctuation_section(const PunctuationSource& source);

// Appends a section to a language data file that carries a rule part and
// points the rule section directory at it.
void append_punctuation_section(std::vector<unsigned char>& file,
                                const std::vector<unsigned char>& section);

// The mark class names of the notation, in class order 0-23.
extern const char* const kPunctuationClassNames[24];

}  // namespace lingu::build
