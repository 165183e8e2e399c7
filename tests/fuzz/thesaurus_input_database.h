// What the thesaurus harnesses share: the compiled WordNet display
// description, and one input's database written to the harness's input file,
// opened, handed to the harness and closed again, leaving no database or
// handle behind.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "reference/core/calls.h"
#include "reference/core/registries.h"
#include "tests/fuzz/input_directory.h"
#include "tools/lingu-build/thesaurus_data.h"
#include "tools/lingu-build/thesaurus_display.h"

namespace lingu::fuzz {

inline const lingu::build::DisplayTables& wordnet_display_tables() {
  static lingu::build::DisplayTables tables = [] {
    std::ifstream in(std::string(LINGU_SOURCE_DIR) + "/data/thesaurus/wordnet.display");
    std::stringstream s;
    s << in.rdbuf();
    lingu::build::DisplayTables t;
    std::string error;
    if (!lingu::build::compile_display(s.str(), "wordnet", &t, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      std::abort();
    }
    return t;
  }();
  return tables;
}

// A database holding the input's entry text as entry 1, indexed under
// "fast", beside a second entry; empty when the builder refuses the source.
inline std::vector<unsigned char> input_entry_database(lingu::build::ThesaurusData source,
                                                       const std::string& text) {
  source.entries = {text, "<DS>other\n<SY>other</SY>\n"};
  lingu::build::ThesaurusIndexEntry e;
  e.word = "fast";
  e.entry = 1;
  source.index.push_back(e);
  try {
    return lingu::build::write_thesaurus(source, nullptr);
  } catch (...) {
    return {};
  }
}

// Writes `bytes` as `name` in the harness's input directory (`tag`), opens
// it as a database and, when the open succeeds, calls use(db) before closing
// it. A failed open is an answer too; a close that fails or leaves a
// database or handle open is a fault.
template <typename Use>
void with_input_database(const std::vector<unsigned char>& bytes, const char* tag, const char* name,
                         Use use) {
  using namespace lingu::reference;
  const InputDirectory& where = input_directory(tag, name);
  std::FILE* f = std::fopen(where.file, "wb");
  if (f == nullptr) std::abort();
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  RE_app_blk* app = nullptr;
  RE_db_blk* db = nullptr;
  if (REmemory(reinterpret_cast<void**>(&app), nullptr, kReAppBlock, 470, 0) != 0) std::abort();
  if (REapp(app, 100, 470) != 0) std::abort();
  if (REmemory(reinterpret_cast<void**>(&db), app, kReDbBlock, 470, 0) != 0) std::abort();
  std::string directory = where.path, file = name;
  RE_path_rec path{directory.data(), file.data()};
  db->path = &path;
  db->requestedMask = 128;
  if (REdb(db, 100, 470) == 0) {
    use(db);
    if (REdb(db, 100, 480) != 0) std::abort();
  }
  REmemory(reinterpret_cast<void**>(&db), nullptr, kReDbBlock, 480, 0);
  if (REapp(app, 100, 480) != 0) std::abort();
  REmemory(reinterpret_cast<void**>(&app), nullptr, kReAppBlock, 480, 0);
  if (database_count() != 0 || handle_count() != 0) std::abort();
}

}  // namespace lingu::fuzz
