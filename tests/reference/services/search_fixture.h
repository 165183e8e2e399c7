// Small English databases with a full-text index for the Boolean search's
// tests, written by the builder's own writer.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "reference/core/blocks.h"
#include "tests/reference/core/fixture.h"
#include "tests/support/temp_dir.h"
#include "tools/lingu-build/thesaurus_data.h"

namespace lingu::test {

// English (layout 2) entries "<DS>noun: DEFINITION\n<SY>MEMBERS</SY>\n", one per
// line of `definitions` ("definition|member,member").
lingu::build::ThesaurusData english_fulltext(const std::vector<std::string>& definitions);

// A database written into a temporary directory and opened.
struct SearchDatabase {
  TempDir dir;
  std::unique_ptr<OpenDatabase> open;
  explicit SearchDatabase(const lingu::build::ThesaurusData& data);
  RE_db_blk* db() const { return open->db; }
};

struct SearchResult {
  int32_t answer = -1;           // of the last call
  std::vector<uint32_t> entries; // every hit of every page
  std::vector<std::string> headwords;
  int16_t callCode = 0;
  int16_t internalCode = 0;
  int16_t warningCode = 0;
  int pages = 0;
};

// Runs a search to its end (capacity hits a page).
SearchResult run_search(RE_db_blk* db, const std::string& query, uint16_t function = 145,
                        uint8_t caseMode = 1, uint16_t nearWindow = 0, uint16_t capacity = 0);

}  // namespace lingu::test
