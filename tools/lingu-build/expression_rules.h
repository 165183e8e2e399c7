// The expression rules of a language: a readable source (data/grammar/
// *.expressions, described in data/README.md) assembled into the expression
// section: character classes, automata compiled from patterns, the item tree
// of every rule's token patterns and the action records that raise the
// rules' errors and build their texts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lingu::build {

// One element of a string program.
struct StringElement {
  enum Kind { kLiteral = 0, kSlot = 5, kTokens = 41, kSubstitute = 40 } kind = kLiteral;
  std::string text;         // literal; pattern of a substitution
  std::string replacement;  // of a substitution
  unsigned slot = 0, last = 0;
  std::vector<StringElement> nested;  // the program a substitution works on
};

struct ExpressionRule {
  uint8_t ruleClass = 0;
  uint8_t subtype = 0;
  std::vector<std::string> tokens;  // one pattern per token; "*" any one token
  std::string exception;            // a pattern run from the match's start, or empty
  unsigned spans[3][2] = {};        // slots of the three spans (0: not given)
  std::vector<std::vector<StringElement>> alternatives, references, fillers;
  std::vector<std::pair<unsigned, uint32_t>> marks;  // slot, bits
  std::vector<uint16_t> variants;   // option variants (128, 64, 32, 16) it is for; empty: all
  int line = 0;
};

struct ExpressionSource {
  std::vector<ExpressionRule> rules;
};

bool parse_expression_source(const std::string& text, ExpressionSource* out, std::string* error);

// The section: one variant per option variant that a rule names (its rules
// and the general ones), then the general variant 0, each with its 6-byte
// header; only variant 0 when no rule names one. Throws
// std::runtime_error when a pattern does not compile or the section does not
// fit the format.
std::vector<unsigned char> build_expression_section(const ExpressionSource& source);

// Appends the section to a data file with a rule part and points the rule
// section directory at it.
void append_expression_section(std::vector<unsigned char>& file,
                               const std::vector<unsigned char>& section);

}  // namespace lingu::build
