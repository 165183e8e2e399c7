// The English thesaurus database of the test data opened for a benchmark
// (with the related-words file when asked), closed when it goes.
#pragma once

#include <string>

#include "reference/core/calls.h"

namespace lingu::bench {

// Allocates the application block and the database block, opens the database in the constructor
// and undoes the steps in reverse order in the destructor. The database block points at path and
// second, which point into the strings here, so the object must stay where it is, and copying is
// deleted. Check ok before use.
struct OpenThesaurus {
  RE_app_blk* app = nullptr;
  RE_db_blk* db = nullptr;
  std::string dir = std::string(LINGU_TEST_DATA) + "/", name = "01_thes.dat", related = "01_rel.dat";
  RE_path_rec path{}, second{};
  bool ok = false;
  explicit OpenThesaurus(bool withRelated = false) {
    REmemory(reinterpret_cast<void**>(&app), nullptr, kReAppBlock, 470, 0);
    REapp(app, 100, 470);
    REmemory(reinterpret_cast<void**>(&db), app, kReDbBlock, 470, 0);
    path = RE_path_rec{dir.data(), name.data()};
    db->path = &path;
    if (withRelated) {
      second = RE_path_rec{dir.data(), related.data()};
      db->secondPath = &second;
    }
    db->requestedMask = 128;
    // With related words asked for, an answer of 0 is not enough: bit 0x08 must be set too.
    ok = REdb(db, 100, 470) == 0 && (!withRelated || (db->factFlags & 0x08));
  }
  ~OpenThesaurus() {
    if (db->handleId != 0) REdb(db, 100, 480);
    REmemory(reinterpret_cast<void**>(&db), nullptr, kReDbBlock, 480, 0);
    REapp(app, 100, 480);
    REmemory(reinterpret_cast<void**>(&app), nullptr, kReAppBlock, 480, 0);
  }
  OpenThesaurus(const OpenThesaurus&) = delete;
  OpenThesaurus& operator=(const OpenThesaurus&) = delete;
};

}  // namespace lingu::bench
