// The thesaurus database loader through REdb 470 over any file, seeded with
// small databases that the builder writes; a file that opens is then read:
// a selection through REdb 460, table-of-contents paths and word look-ups.
#define LINGU_REFERENCE 1

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/spell/word_index.h"
#include "reference/core/calls.h"
#include "reference/core/registries.h"
#include "reference/core/toc.h"
#include "tests/fuzz/input_directory.h"
#include "tools/lingu-build/thesaurus_data.h"
#include "tools/lingu-build/thesaurus_sources.h"

namespace {

using namespace lingu::reference;

void exercise(RE_db_blk* db) {
  // The codes vary with the position and wrap at 256: index 36 gives 252, index 37 gives 259 and
  // so 3.
  for (uint16_t i = 0; i < db->selectableCount; ++i) db->codes[i] = static_cast<uint8_t>(i * 7);
  REdb(db, 100, 460);
  RE_rdb* rdb = nullptr;
  RE_vdb* vdb = nullptr;
  RE_err_rec err{};
  if (REWakeDatabase(db->handleId, kModeHeadwords, &rdb, &vdb, &err) != 0) std::abort();
  // In the seed with a table of contents the root spans entries 1 to 3, so 0 asks for an entry
  // outside it. The answers are not checked, as a mutated file may hold any tree.
  for (uint32_t entry = 0; entry <= 3; ++entry) {
    uint16_t path = 0;
    REtoctop(rdb, vdb, entry, &path, &err);
  }
  RfContext* c = &rdb->context;
  c->indexFile = vdb->file;
  // The buffers are sized from what the loader accepted out of the file, so a wrong block size or
  // list size that passes the open shows up here as an access outside them.
  std::vector<unsigned char> block(c->blockSize);
  std::vector<RfRecord> records(db->entryListSize);
  std::vector<unsigned char> texts(records.size() * 80);
  // Each record owns an 80-byte slice of texts: record 2 starts at byte 160. The stride must equal
  // recordTextSize below, or the decoder would write into the next record's slice.
  for (size_t i = 0; i < records.size(); ++i) records[i].text = &texts[i * 80];
  std::vector<uint8_t> cases(records.size());
  std::vector<uint32_t> maps(records.size() * 2);
  c->recordCapacity = static_cast<uint16_t>(records.size());
  for (const char* word : {"auto", "wagen", "zzz", "a"}) {
    // The state is new for each word while the buffers are shared. heldBlock starts at -1, which
    // is no block number, so the bytes left by the word before are not taken for the block wanted
    // now.
    RfState s{};
    s.requestCode = 3;
    s.decoderKind = c->decoderKind;
    s.records = records.data();
    s.recordTextSize = 80;
    s.slotCaseCodes = cases.data();
    s.slotCapitalMaps = reinterpret_cast<uint32_t(*)[2]>(maps.data());
    s.blockBuffer = block.data();
    s.heldBlock = -1;
    const auto* w = reinterpret_cast<const unsigned char*>(word);
    int16_t n = static_cast<int16_t>(std::strlen(word));
    uint16_t count = 0;
    // The search takes the index of the last character and the decoder takes the length: "auto"
    // passes 3 here and 4 below. The block found and its count go straight on to the decoder.
    int16_t b = RFbisrch(w, 0, static_cast<int16_t>(n - 1), &count, c);
    RFdecode(w, n, b, static_cast<int16_t>(count), c, &s);
    // The record, case and capital arrays have recordCapacity elements, so a larger slot count
    // would mean slots outside them.
    if (s.slotCount < 0 || s.slotCount > c->recordCapacity) std::abort();
  }
  RESleepDatabase(db->handleId, 0, &err);
}

}  // namespace

extern "C" void LinguFuzzSeeds(std::vector<std::string>* seeds) {
  const std::string text =
      "Auto;Wagen (ugs.);Karre (ugs., abwertend);Kraftfahrzeug (Hauptform)\n"
      "Haus;Gebäude;Bude (ugs.)\nschnell;rasch;(sehr) zügig\n";
  lingu::build::ThesaurusData data;
  lingu::build::OpenThesaurusCounts counts;
  std::string error;
  lingu::build::read_openthesaurus(text, {"ugs.", "abwertend"}, data, counts, error);
  std::vector<unsigned char> bytes = lingu::build::write_thesaurus(data, nullptr);
  seeds->emplace_back(bytes.begin(), bytes.end());
  // With a table of contents: ranges and bitmaps.
  lingu::build::ThesaurusTocNode root, a, b;
  // The root spans both children: one covers entry 1 by its range alone, the other covers 2 to 3
  // and lists them as well. The word data from the first seed is kept, so the two seeds differ in
  // the table of contents.
  root.level = 0, root.flags = 0, root.first = 1, root.last = 3;
  a.id = 1, a.level = 1, a.first = 1, a.last = 1;
  b.id = 2, b.level = 1, b.first = 2, b.last = 3, b.entries = {2, 3};
  data.toc = {root, a, b};
  bytes = lingu::build::write_thesaurus(data, nullptr);
  seeds->emplace_back(bytes.begin(), bytes.end());
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const lingu::fuzz::InputDirectory& where = lingu::fuzz::input_directory("thes", "t.dat");
  std::FILE* f = std::fopen(where.file, "wb");
  if (f == nullptr) std::abort();
  // An empty input still leaves an empty file, which the loader has to answer like any other.
  if (size != 0) std::fwrite(data, 1, size, f);
  std::fclose(f);
  RE_app_blk* app = nullptr;
  RE_db_blk* db = nullptr;
  if (REmemory(reinterpret_cast<void**>(&app), nullptr, kReAppBlock, 470, 0) != 0) std::abort();
  if (REapp(app, 100, 470) != 0) std::abort();
  if (REmemory(reinterpret_cast<void**>(&db), app, kReDbBlock, 470, 0) != 0) std::abort();
  // The path record holds pointers into these two strings, so they must stay alive and unchanged
  // while the database block uses it.
  std::string directory = where.path, name = "t.dat";
  RE_path_rec path{directory.data(), name.data()};
  db->path = &path;
  db->requestedMask = 128;
  if (REdb(db, 100, 470) == 0) {
    exercise(db);
    if (REdb(db, 100, 480) != 0) std::abort();
  } else if (db->err->callCode != -254) {
    // A refused file has to be reported with call code -254; a failure with another code is a
    // fault.
    std::abort();
  }
  // The blocks go in the reverse order of their making: the database block was allocated under the
  // application block, so it is released before the application ends.
  REmemory(reinterpret_cast<void**>(&db), nullptr, kReDbBlock, 480, 0);
  if (REapp(app, 100, 480) != 0) std::abort();
  REmemory(reinterpret_cast<void**>(&app), nullptr, kReAppBlock, 480, 0);
  // The registries outlive one input, so a database or handle left behind would carry over into
  // the runs that follow.
  if (database_count() != 0 || handle_count() != 0) std::abort();
  return 0;
}
