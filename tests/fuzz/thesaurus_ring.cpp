// Ring entries over damaged index blocks: the input overwrites the word
// index of a small synonym-ring database the builder writes, and picks the
// entry numbers, the chunk size and the token capacity. Each entry is read
// as text and as tokens. A ring that breaks or never closes ends at the
// chunk or the token block, a step that cannot be decoded fails; nothing
// reads or writes past the block, the chunk or the token records.
#define LINGU_REFERENCE 1

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "reference/core/calls.h"
#include "reference/core/entry_text.h"
#include "reference/core/registries.h"
#include "reference/core/token_stream.h"
#include "tests/fuzz/input_directory.h"
#include "tests/support/thesaurus_ring_source.h"
#include "tools/lingu-build/thesaurus_data.h"

namespace {

using namespace lingu::reference;

struct Rings {
  RE_app_blk* app = nullptr;
  RE_db_blk* db = nullptr;
  std::string directory, name = "r.dat";
  RE_path_rec path{};
  std::vector<unsigned char> blocks;  // the index blocks as written
};

lingu::build::ThesaurusData source() {
  lingu::build::ThesaurusData data;
  data.language = 16;
  data.layout2 = true;
  lingu::test::add_ring(data, {"large", "huge", "big"}, 1);
  lingu::test::add_ring(data, {"bank"}, 2);
  lingu::test::add_ring(data, {"bank", "depend", "rely", "count"}, 3);
  lingu::build::make_rings(data);
  return data;
}

Rings& rings() {
  static Rings made = [] {
    Rings r;
    const lingu::fuzz::InputDirectory& where = lingu::fuzz::input_directory("rings", "r.dat");
    std::vector<unsigned char> bytes = lingu::build::write_thesaurus(source(), nullptr);
    std::FILE* f = std::fopen(where.file, "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    r.directory = where.path;
    REmemory(reinterpret_cast<void**>(&r.app), nullptr, kReAppBlock, 470, 0);
    REapp(r.app, 100, 470);
    REmemory(reinterpret_cast<void**>(&r.db), r.app, kReDbBlock, 470, 0);
    r.path = RE_path_rec{r.directory.data(), r.name.data()};
    r.db->path = &r.path;
    r.db->requestedMask = 128;
    if (REdb(r.db, 100, 470) != 0) std::abort();
    RE_rdb* rdb = nullptr;
    RE_err_rec err{};
    if (REWakeDatabase(r.db->handleId, kModeEntry, &rdb, nullptr, &err) != 0) std::abort();
    r.blocks = rdb->words.blocks.bytes;
    RESleepDatabase(r.db->handleId, 0, &err);
    if (r.blocks.empty()) std::abort();  // a small index is held in memory
    return r;
  }();
  return made;
}

}  // namespace

extern "C" void LinguFuzzSeeds(std::vector<std::string>* seeds) {
  seeds->push_back(std::string("\x01\x40", 2));
  seeds->push_back(std::string("\x05\x08\x00\x00\x00", 5));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 5000) return 0;
  Rings& r = rings();
  RE_rdb* rdb = nullptr;
  RE_err_rec err{};
  if (REWakeDatabase(r.db->handleId, kModeEntry, &rdb, nullptr, &err) != 0) std::abort();
  std::vector<unsigned char>& blocks = rdb->words.blocks.bytes;
  blocks = r.blocks;
  // The input past its first two bytes overwrites the blocks from the start.
  std::memcpy(blocks.data(), data + 2, std::min(blocks.size(), size - 2));
  RESleepDatabase(r.db->handleId, 0, &err);
  const uint16_t chunk = static_cast<uint16_t>(1 + data[1] * 4);
  RE_ent_blk* ent = nullptr;
  if (REmemory(reinterpret_cast<void**>(&ent), r.db, kReEntBlock, 470, chunk) != 0) std::abort();
  ent->handleId = r.db->handleId;
  for (int32_t entry : {1, 2, 3, 5, 9, static_cast<int32_t>(data[0]), 0x7FFFF}) {
    ent->entry = entry;
    int32_t answer = REentry(ent, 145, 470);
    if (answer != 0 && answer != 4 && answer != 8) std::abort();
    if (ent->textLength >= chunk || ent->text[ent->textLength] != 0) std::abort();
    REentry(ent, 145, 480);
  }
  REmemory(reinterpret_cast<void**>(&ent), nullptr, kReEntBlock, 480, 0);
  const uint16_t capacity = static_cast<uint16_t>(1 + data[1] % 64);
  RE_token_blk* tok = nullptr;
  if (REmemory(reinterpret_cast<void**>(&tok), r.db, kReTokenBlock, 470, capacity) != 0) std::abort();
  tok->handleId = r.db->handleId;
  for (uint32_t entry : {1u, 2u, 3u, 5u, 9u, uint32_t{data[0]}, 0x7FFFFu, 0xFFFFFFFFu}) {
    tok->entry = entry;
    int32_t answer = REtoken(tok, 495, 470);
    if (answer != 0 && answer != 4 && answer != 8) std::abort();
    if (tok->delivered < 0 || tok->delivered > capacity || tok->textUsed > capacity * 8) std::abort();
    for (int16_t i = 0; i < tok->delivered; ++i) {
      const RE_token& t = tok->tokens[i];
      if (t.text < tok->textArea || t.text + t.length > tok->textArea + tok->textUsed) std::abort();
    }
  }
  REmemory(reinterpret_cast<void**>(&tok), nullptr, kReTokenBlock, 480, 0);
  if (REWakeDatabase(r.db->handleId, kModeEntry, &rdb, nullptr, &err) != 0) std::abort();
  rdb->words.blocks.bytes = r.blocks;
  RESleepDatabase(r.db->handleId, 0, &err);
  return 0;
}
