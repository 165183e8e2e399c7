/*
 * Makes small thesaurus databases for tests and reads their token streams back as plain values.
 * The builder data is filled in memory, with tables compiled on the spot from a description file,
 * and the caller still has to turn it into bytes and open it. Reading goes batch by batch: each
 * batch is copied out of the block before the next call, so the collected tokens do not depend on
 * the block afterwards.
 */
#include "tests/reference/core/token_fixture.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "reference/core/token_stream.h"
#include "tools/lingu-build/thesaurus_display.h"

namespace lingu::test {

std::string display_source(const std::string& display) {
  std::ifstream in(std::string(LINGU_SOURCE_DIR) + "/data/thesaurus/" + display + ".display");
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

lingu::build::ThesaurusData token_thesaurus(const std::vector<std::string>& entries,
                                            const std::string& display) {
  lingu::build::ThesaurusData data;
  data.language = display == "german" ? 6 : 16;
  data.identifier = display == "german" ? 49 : 1;
  data.layout2 = display != "german";
  // Entries are numbered from 1: entries[0] becomes entry 1 and is indexed under "word1".
  for (size_t n = 1; n <= entries.size(); ++n) {
    data.entries.push_back(entries[n - 1]);
    lingu::build::ThesaurusIndexEntry e;
    e.word = "word" + std::to_string(n);
    e.entry = static_cast<uint32_t>(n);
    data.index.push_back(e);
  }
  lingu::build::DisplayTables tables;
  std::string error;
  if (!lingu::build::compile_display(display_source(display), display, &tables, error))
    throw std::runtime_error(error);
  data.automaton = tables.automaton;
  data.grammar = tables.grammar;
  return data;
}

std::string describe(const std::vector<Token>& tokens) {
  std::string s;
  for (const Token& t : tokens)
    s += "[" + t.text + "|" + std::to_string(t.tokenClass) + "|g" + std::to_string(t.groupMark) +
         "|f" + std::to_string(t.flags) + "|s" + std::to_string(t.style) + "]";
  return s;
}

std::vector<Token> batch_tokens(const RE_token_blk* block) {
  std::vector<Token> out;
  for (int i = 0; i < block->delivered; ++i) {
    const RE_token& t = block->tokens[i];
    out.push_back({std::string(reinterpret_cast<const char*>(t.text), t.length), t.tokenClass,
                   t.groupMark, t.flags, t.style});
  }
  return out;
}

std::vector<Token> all_tokens(RE_token_blk* block, uint16_t from, int32_t* answer) {
  std::vector<Token> out;
  block->position = from;
  int32_t a = 0;
  for (int guard = 0; guard < 100000; ++guard) {
    a = REtoken(block, 495, 490);
    // An 8 leaves before the batch is read, but a 4 is tested only after copying, because the last
    // tokens can come in the same answer as the warning.
    if (a == 8) break;
    auto batch = batch_tokens(block);
    out.insert(out.end(), batch.begin(), batch.end());
    if (block->err->warningCode == -352) break;
    if (a == 4) break;
  }
  *answer = a;
  return out;
}

}  // namespace lingu::test
