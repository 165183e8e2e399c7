// The readable source of a language's rules: the rule classes and subtypes
// that the engine can report, their names, severities, default switches and
// message texts, the language's variants and its explanation entries
// (data/README.md describes the format).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lingu::build {

struct RuleSubtype {
  uint8_t number = 0;
  std::string name;
  uint8_t severity = 0;      // 0: none given
  uint8_t offBlocks = 0;     // bit b - 1: switched off in default block b
  bool wholeSentences = false;  // fires on whole sentences only, not on fragments
  std::string message;       // texts in the engine's code; empty: none
  std::string detail;
  std::string note;
};

struct RuleClass {
  uint8_t number = 0;
  std::string name;
  std::string description;   // the class's longer description; empty: none
  uint8_t severity = 0;
  uint8_t offBlocks = 0;
  std::vector<RuleSubtype> subtypes;  // ascending
};

struct RuleVariant {
  uint8_t language = 0;
  std::vector<uint8_t> codes;  // at most 8
  std::string name;
};

struct ExplanationText {
  uint8_t language = 0;
  bool hasDialect = false;
  uint8_t dialect = 0;
  std::string text;
};

struct Explanation {
  uint16_t number = 0;  // from 1, without gaps
  std::vector<ExplanationText> texts;
};

struct RuleSource {
  uint8_t language = 0;
  std::string name;
  uint8_t permissions = 0;  // language tables byte 156
  std::vector<RuleVariant> variants;
  std::vector<RuleClass> classes;  // ascending
  std::vector<Explanation> explanations;
};

// Parses a source; false with a message naming the line when it is wrong.
bool parse_rule_source(std::string_view text, RuleSource* out, std::string* error);

}  // namespace lingu::build
