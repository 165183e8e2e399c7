// Token-stream databases for the tests: entries of the WordNet layout with
// the display description of data/thesaurus/, written by the builder, and a
// reader that collects every token of an entry.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "reference/core/blocks.h"
#include "tests/support/temp_dir.h"
#include "tools/lingu-build/thesaurus_data.h"

namespace lingu::test {

// English (layout 2) entries with the display tables of `display`
// ("wordnet" or "german"); each entry indexed under "wordN".
lingu::build::ThesaurusData token_thesaurus(const std::vector<std::string>& entries,
                                            const std::string& display = "wordnet");
std::string display_source(const std::string& display);

struct Token {
  std::string text;
  int tokenClass, groupMark, flags, style;
  bool operator==(const Token&) const = default;
};
std::string describe(const std::vector<Token>& tokens);

// Tokens of one batch in the block.
std::vector<Token> batch_tokens(const RE_token_blk* block);
// Every token of the block's entry from token position `from` on, in batches
// of command 490; the last answer in *answer.
std::vector<Token> all_tokens(RE_token_blk* block, uint16_t from, int32_t* answer);

}  // namespace lingu::test
