// A database the builder wrote, opened once for a harness's whole run, with
// the entry-list and entry-parser blocks the harnesses use.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "reference/core/calls.h"
#include "reference/core/entry_list.h"
#include "reference/core/entry_parser.h"
#include "tests/fuzz/input_directory.h"
#include "tools/lingu-build/thesaurus_data.h"

namespace lingu::fuzz {

struct KeptDatabase {
  RE_app_blk* app = nullptr;
  RE_db_blk* db = nullptr;
  RE_entlst_blk* list = nullptr;
  RE_etpar_blk* parser = nullptr;
  std::string directory, name;
  RE_path_rec path{};
};

// Writes `data` as `name` in the directory of input `tag` (whose input file
// is `inputFile`) and opens it into `o`; any failure ends the harness.
inline void open_kept_database(KeptDatabase* o, const lingu::build::ThesaurusData& data,
                               const char* tag, const char* inputFile, const char* name) {
  using namespace lingu::reference;
  std::vector<unsigned char> bytes = lingu::build::write_thesaurus(data, nullptr);
  const InputDirectory& where = input_directory(tag, inputFile);
  o->directory = where.path;
  o->name = name;
  std::FILE* file = std::fopen((o->directory + o->name).c_str(), "wb");
  if (file == nullptr) std::abort();
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  if (REmemory(reinterpret_cast<void**>(&o->app), nullptr, kReAppBlock, 470, 0) != 0 ||
      REapp(o->app, 100, 470) != 0 ||
      REmemory(reinterpret_cast<void**>(&o->db), o->app, kReDbBlock, 470, 0) != 0)
    std::abort();
  o->path = RE_path_rec{o->directory.data(), o->name.data()};
  o->db->path = &o->path;
  o->db->requestedMask = 128;
  if (REdb(o->db, 100, 470) != 0) std::abort();
  if (REmemory(reinterpret_cast<void**>(&o->list), o->db, kReEntLstBlock, 470, 0) != 0 ||
      REmemory(reinterpret_cast<void**>(&o->parser), o->db, kReEtParBlock, 470, 0) != 0)
    std::abort();
  o->list->handleId = o->db->handleId;
}

}  // namespace lingu::fuzz
