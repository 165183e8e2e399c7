// The readable clitic source of a language (data/clitics/LANG.clitics): the
// clitics with their class bits, and the rules that give every lexicon entry
// its clitic code by its spelling, with a list of exceptions. See
// data/README.md for the format.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/lingu-build/clitic_table.h"
#include "tools/lingu-build/lexicon_entries.h"

namespace lingu::build {

// A rule for one half of the clitic code: words whose first (proclitic
// kinds) or last (enclitic kinds) letter is among `letters` get `kind`;
// `vowels` adds every vowel of the language; `any` fits every word.
struct CliticKindRule {
  uint8_t kind = 0;
  std::string letters;  // engine bytes
  bool vowels = false;
  bool any = false;
};

struct CliticException {
  std::string word;  // engine bytes, as listed
  uint8_t proclitic = 0, enclitic = 0;
};

struct CliticSource {
  int16_t language = 0;
  std::vector<Clitic> clitics;
  std::vector<CliticKindRule> procliticRules, encliticRules;
  std::vector<CliticException> exceptions;
};

// Parses a source text; `name` names it in messages ("name:line: message").
bool parse_clitic_source(const std::string& text, const std::string& name, CliticSource& source,
                         std::string& error);
bool read_clitic_source(const std::string& path, CliticSource& source, std::string& error);

// The clitic code of an entry (the byte the engine reads, see LexiconEntry).
uint8_t clitic_code(const CliticSource& source, const std::string& spelling,
                    const uint32_t* attributes);

// Gives every entry its clitic code.
void apply_clitic_codes(const CliticSource& source, std::vector<LexiconEntry>& entries,
                        const uint32_t* attributes);

}  // namespace lingu::build
