// The triggered rules of a language: a readable source (data/grammar/
// *.triggers, described in data/README.md) assembled into the trigger table,
// the macro triggers and their rule chains, the rule records with their
// condition programs, and the action templates.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/lingu-build/rule_source.h"

namespace lingu::build {

struct TriggerTemplate {
  struct Alternative {
    std::string text;      // the text, or the kind byte of a built-in
    bool builtin = false;
    bool whole = false;    // no '|' variants
    bool references = false;
  };
  std::vector<Alternative> alternatives;  // at most 3
  std::vector<std::string> fillers;       // at most 3 (placed from filler 1)
};

struct TriggerRule {
  uint8_t ruleClass = 0;
  uint8_t subtype = 0;
  std::vector<std::string> words;   // word-form triggers
  std::vector<uint16_t> macros;     // macro predicates
  uint8_t option = 0;               // slot (bits 0-1), variant (2-6), mark (7)
  std::vector<unsigned char> code;  // the condition program with its END
  TriggerTemplate tmpl;
  int line = 0;
};

struct TriggerSource {
  std::vector<TriggerRule> rules;
};

// Parses a trigger source; false with a message naming the line.
bool parse_trigger_source(const std::string& text, TriggerSource* out, std::string* error);

// Compiles a condition program written in the notation; false with a message.
bool compile_conditions(const std::string& program, std::vector<unsigned char>* code,
                        std::string* error);

// The assembled sections. Template offsets count from the tables block; a
// template record is placed by the tables writer at a 4-byte boundary.
struct TriggerSections {
  std::vector<unsigned char> triggers;     // 7-byte entries
  uint8_t probeLimit = 0;
  std::vector<unsigned char> macros;       // 4-byte entries
  std::vector<unsigned char> chains;       // 6-byte records
  std::vector<uint32_t> classRules;        // per class of the rule source
  std::vector<unsigned char> ruleData;
  // Per rule of the source: class, subtype and the template record (empty
  // for none).
  struct Template {
    uint8_t ruleClass;
    uint8_t subtype;
    std::vector<unsigned char> record;
  };
  std::vector<Template> templates;
};

// Throws std::runtime_error when a rule names a class or subtype the rule
// source lacks, or the sections do not fit the format.
TriggerSections assemble_triggers(const TriggerSource& triggers, const RuleSource& rules);

}  // namespace lingu::build
