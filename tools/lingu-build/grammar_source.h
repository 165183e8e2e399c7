// The readable source of a language's grammar tables (data/grammar/*.grammar,
// described in data/README.md): the character classes of the sentence
// splitter with class A and class B, the special words (abbreviations and
// words that keep an apostrophe), the contractions, the rule-suppression list
// and the rule classes that a user may ignore as a whole.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lingu::build {

struct SpecialWord {
  std::string word;   // lower case, engine code
  uint8_t value = 0;  // bits 0-1 least capitals, bit 2 mixed, bits 3-7 flags
};

struct Contraction {
  std::string word;                     // lower case, engine code
  std::vector<std::string> expansions;  // each of 1 to 3 words
};

struct GrammarSource {
  std::array<uint32_t, 256> classes{};
  bool classGiven[256] = {};
  uint32_t classA = 0;
  uint32_t classB = 0;
  std::vector<SpecialWord> specials;
  std::vector<Contraction> contractions;
  std::vector<std::array<uint8_t, 6>> suppressions;  // sorted by their first two bytes
  std::vector<uint8_t> ignorable;                    // sorted
};

// Parses a source; false with a message naming the line when it is wrong.
// Every byte value must be given a class.
bool parse_grammar_source(std::string_view text, GrammarSource* out, std::string* error);

// The character class section: its three header values (slot count, probe
// limit, step mask), its data block (class A, class B, the special-word
// slots) and the 256 class words after it. Throws std::runtime_error when the
// special words do not fit the table.
struct CharSection {
  uint16_t header[3] = {};
  std::vector<unsigned char> data;  // the data block, then 1024 bytes of class words
  uint16_t dataSize = 0;
};
CharSection build_char_section(const GrammarSource& source);

// The contraction table: header values (modulus, probe limit, mask), the slot
// index and the record data.
struct HashedSection {
  uint16_t header[3] = {};
  std::vector<unsigned char> index;
  std::vector<unsigned char> data;
};
HashedSection build_contractions(const GrammarSource& source);

}  // namespace lingu::build
