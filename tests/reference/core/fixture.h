// Small thesaurus databases for the core's tests, written by the builder's
// own writer from a few OpenThesaurus-style lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "reference/core/blocks.h"
#include "tests/support/temp_dir.h"
#include "tools/lingu-build/thesaurus_data.h"

namespace lingu::test {

// Five German synsets: Auto, Haus, schnell, ... with labels.
lingu::build::ThesaurusData small_thesaurus();
// The same with a table of contents over `entries` entries: the root, two
// range nodes and, under the second, two bitmap nodes (one raw, one coded).
lingu::build::ThesaurusData thesaurus_with_toc(uint32_t entries);
std::vector<unsigned char> database_bytes(const lingu::build::ThesaurusData& data);

// An application and a database block opened on a file of a directory.
struct OpenDatabase {
  RE_app_blk* app = nullptr;
  RE_db_blk* db = nullptr;
  RE_path_rec path{};
  std::string directory, name;
  int32_t openAnswer = -1;
  OpenDatabase(const std::string& directory, const std::string& name, uint16_t mask = 128);
  ~OpenDatabase();
  OpenDatabase(const OpenDatabase&) = delete;
  OpenDatabase& operator=(const OpenDatabase&) = delete;
};

}  // namespace lingu::test
