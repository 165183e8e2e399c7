/*
 * Makes thesaurus data in memory, turns it into database bytes, and opens a written database
 * through the core's own calls. The two data builders feed database_bytes; a test writes those
 * bytes to a file, and OpenDatabase then opens that file by directory and name. OpenDatabase holds
 * the application and database blocks for its lifetime and gives them back in reverse order.
 */
#include "tests/reference/core/fixture.h"

#include <stdexcept>

#include "reference/core/calls.h"
#include "tools/lingu-build/thesaurus_sources.h"

namespace lingu::test {

lingu::build::ThesaurusData small_thesaurus() {
  const std::string text =
      "# a comment\n"
      "Auto;Wagen (ugs.);Karre (ugs., abwertend);Kraftfahrzeug (Hauptform)\n"
      "Haus;Gebäude;Bude (ugs.)\n"
      "schnell;rasch;(sehr) zügig;fix (ugs.)\n"
      "Wagen;Fuhrwerk;Kutsche\n"
      "Fission;Atomspaltung;Kernspaltung\n";
  lingu::build::ThesaurusData data;
  lingu::build::OpenThesaurusCounts counts;
  std::string error;
  // A line the reader refuses ends the test here with the reader's message, instead of running it
  // on partial data.
  if (!lingu::build::read_openthesaurus(text, {"ugs.", "abwertend"}, data, counts, error))
    throw std::runtime_error(error);
  data.identifier = 49;
  return data;
}

lingu::build::ThesaurusData thesaurus_with_toc(uint32_t entries) {
  lingu::build::ThesaurusData data;
  data.language = 16;
  data.layout2 = true;
  for (uint32_t n = 1; n <= entries; ++n) {
    std::string word = "word" + std::to_string(n);
    data.entries.push_back("<DS>noun: entry " + std::to_string(n) + "\n<SY>" + word + "</SY>\n");
    lingu::build::ThesaurusIndexEntry e;
    e.word = word;
    e.entry = n;
    data.index.push_back(e);
  }
  using Node = lingu::build::ThesaurusTocNode;
  Node root;
  root.id = 0, root.level = 0, root.flags = 0, root.first = 1, root.last = entries;
  Node a;
  a.id = 1, a.level = 1, a.flags = 4, a.first = 1, a.last = 9;
  Node b;
  b.id = 2, b.level = 1, b.flags = 4, b.first = 10, b.last = 19;
  Node c;
  c.id = 3, c.level = 1, c.flags = 4, c.first = 20, c.last = entries;
  Node c1;  // even entries of c: a raw bitmap
  c1.id = 4, c1.level = 2, c1.flags = 4;
  Node c2;  // odd entries of c: long runs code shorter
  c2.id = 5, c2.level = 2, c2.flags = 4;
  // Entries 20 to 29 go to c1 and the rest to c2: with 40 entries, c2 gets 30 to 40. At least 30
  // entries are needed, since front() and back() below must not meet an empty list.
  for (uint32_t n = 20; n <= entries; ++n) (n < 30 ? c1 : c2).entries.push_back(n);
  c1.first = c1.entries.front(), c1.last = c1.entries.back();
  c2.first = c2.entries.front(), c2.last = c2.entries.back();
  data.toc = {root, a, b, c, c1, c2};
  return data;
}

std::vector<unsigned char> database_bytes(const lingu::build::ThesaurusData& data) {
  return lingu::build::write_thesaurus(data, nullptr);
}

OpenDatabase::OpenDatabase(const std::string& dir, const std::string& file, uint16_t mask)
    : directory(dir), name(file) {
  REmemory(reinterpret_cast<void**>(&app), nullptr, kReAppBlock, 470, 0);
  REapp(app, 100, 470);
  REmemory(reinterpret_cast<void**>(&db), app, kReDbBlock, 470, 0);
  if (db == nullptr) return;
  // The path record points into this object's own strings, so they must stay unchanged while the
  // database is open.
  path.directory = directory.data();
  path.fileName = name.data();
  db->path = &path;
  db->requestedMask = mask;
  openAnswer = REdb(db, 100, 470);
}

OpenDatabase::~OpenDatabase() {
  if (db != nullptr) {
    // A handle of 0 means there is nothing to close; the block itself is still released.
    if (db->handleId != 0) REdb(db, 100, 480);
    REmemory(reinterpret_cast<void**>(&db), nullptr, kReDbBlock, 480, 0);
  }
  if (app != nullptr) {
    REapp(app, 100, 480);
    REmemory(reinterpret_cast<void**>(&app), nullptr, kReAppBlock, 480, 0);
  }
}

}  // namespace lingu::test
