// The table of contents: selections, paths, the run-length coding of its
// bitmaps, the index filter and the handle's position caches.
#include <gtest/gtest.h>

#include <cstring>

#include "reference/core/calls.h"
#include "reference/core/entry_list.h"
#include "reference/core/handle_state.h"
#include "reference/core/registries.h"
#include "reference/core/toc.h"
#include "tests/reference/core/fixture.h"

namespace {

using namespace lingu::reference;
using lingu::test::OpenDatabase;
using lingu::test::TempDir;

constexpr uint32_t kEntries = 40;

class TocTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lingu::build::ThesaurusData data = lingu::test::thesaurus_with_toc(kEntries);
    data.toc[1].flags = 0x01;  // node a refuses codes with 0x02 or 0x20
    std::vector<unsigned char> bytes = lingu::test::database_bytes(data);
    dir.write("t.dat", std::string(bytes.begin(), bytes.end()));
    open = std::make_unique<OpenDatabase>(dir.path(), "t.dat");
    ASSERT_EQ(open->openAnswer, 0) << open->db->err->internalCode;
  }
  // Applies codes for the selectable nodes a, b, c, c1, c2 and answers the
  // selected entries (every entry when no selection stands).
  std::vector<uint32_t> select(std::vector<uint8_t> codes) {
    RE_db_blk* db = open->db;
    EXPECT_EQ(db->selectableCount, 5);
    std::memcpy(db->codes, codes.data(), codes.size());
    EXPECT_EQ(REdb(db, 100, 460), 0);
    RE_vdb* vdb = nullptr;
    EXPECT_EQ(REWakeDatabase(db->handleId, kModeToc, nullptr, &vdb, db->err), 0);
    std::vector<uint32_t> selected;
    for (uint32_t n = 1; n <= kEntries; ++n)
      if (REtoclix(vdb, n) == 0) selected.push_back(n);
    RE_err_rec quiet{};
    RESleepDatabase(db->handleId, 0, &quiet);
    return selected;
  }
  static std::vector<uint32_t> range(uint32_t first, uint32_t last) {
    std::vector<uint32_t> v;
    for (uint32_t n = first; n <= last; ++n) v.push_back(n);
    return v;
  }
  TempDir dir;
  std::unique_ptr<OpenDatabase> open;
};

TEST_F(TocTest, Selections) {
  EXPECT_EQ(open->db->factFlags & 0x20, 0x20);
  EXPECT_EQ(select({0, 0, 0, 0, 0}), range(1, kEntries));
  EXPECT_EQ(open->db->selection, nullptr);
  std::vector<uint32_t> notB = range(1, 9);
  for (uint32_t n : range(20, kEntries)) notB.push_back(n);
  EXPECT_EQ(select({0, 6, 0, 0, 0}), notB);
  EXPECT_NE(open->db->selection, nullptr);
  // Intersection first, then the include nodes: b plus c.
  EXPECT_EQ(select({4, 2, 0, 0, 0}), range(10, kEntries));
  // Bit 0x01 ignores c and its subtree.
  EXPECT_EQ(select({0, 0, 3, 0, 0}), range(1, 19));
  // Inside c: the raw bitmap node alone, then the coded one alone.
  EXPECT_EQ(select({4, 4, 0, 0, 4}), range(20, 29));
  EXPECT_EQ(select({4, 4, 0, 4, 0}), range(30, kEntries));
  EXPECT_EQ(select({4, 4, 0, 6, 0}), range(30, kEntries));
}

// The entry-order listing (function 230 of the headword lists): pages of the
// block's capacity through the selection, each entry with its headword.
TEST_F(TocTest, EntryOrderListingPagesThroughTheSelection) {
  std::vector<uint32_t> notB = range(1, 9);
  for (uint32_t n : range(20, kEntries)) notB.push_back(n);
  ASSERT_EQ(select({0, 6, 0, 0, 0}), notB);
  RE_db_blk* db = open->db;
  RE_entlst_blk* list = nullptr;
  ASSERT_EQ(REmemory(reinterpret_cast<void**>(&list), db, kReEntLstBlock, 470, 0), 0);
  list->handleId = db->handleId;
  list->capacity = 3;
  // Another command before a listing began.
  EXPECT_EQ(REentlst(list, 230, 430), 8);
  EXPECT_EQ(list->err->callCode, -490);
  EXPECT_EQ(REentlst(list, 230, 490), 8);
  EXPECT_EQ(list->err->callCode, -464);
  std::vector<uint32_t> listed;
  uint16_t command = 470;
  int pages = 0;
  for (;;) {
    int32_t answer = REentlst(list, 230, command);
    command = 430;
    if (list->count == 0) {
      EXPECT_EQ(answer, 4);
      EXPECT_EQ(list->err->warningCode, -352);
      break;
    }
    ASSERT_EQ(answer, 0);
    ++pages;
    for (uint16_t i = 0; i < list->count; ++i) {
      listed.push_back(static_cast<uint32_t>(list->items[i].entry));
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(list->items[i].headword)),
                "noun: entry " + std::to_string(list->items[i].entry));
    }
    // Between pages the handle stays with the listing.
    if (pages == 1) {
      RE_err_rec quiet{};
      EXPECT_EQ(REWakeDatabase(db->handleId, kModeEntry, nullptr, nullptr, &quiet), 8);
    }
    ASSERT_LT(pages, 20);
  }
  EXPECT_EQ(listed, notB);
  EXPECT_EQ(pages, 10);  // 30 entries, 3 a page
  // The listing has ended: the handle takes other calls, 430 has nothing.
  RE_err_rec quiet{};
  EXPECT_EQ(REWakeDatabase(db->handleId, kModeEntry, nullptr, nullptr, &quiet), 0);
  RESleepDatabase(db->handleId, 0, &quiet);
  EXPECT_EQ(REentlst(list, 230, 430), 8);
  // 480 ends a listing early.
  EXPECT_EQ(REentlst(list, 230, 470), 0);
  EXPECT_EQ(list->items[0].entry, 1);
  EXPECT_EQ(REentlst(list, 230, 480), 0);
  EXPECT_EQ(list->count, 0);
  EXPECT_EQ(REWakeDatabase(db->handleId, kModeEntry, nullptr, nullptr, &quiet), 0);
  RESleepDatabase(db->handleId, 0, &quiet);
  // A block made for another database.
  list->stamp ^= 1;
  EXPECT_EQ(REentlst(list, 230, 470), 8);
  EXPECT_EQ(list->err->callCode, -471);
  list->stamp ^= 1;
  REmemory(reinterpret_cast<void**>(&list), nullptr, kReEntLstBlock, 480, 0);
}

TEST_F(TocTest, RefusedCodeKeepsEveryEntrySelected) {
  select({4, 4, 0, 0, 0});
  RE_db_blk* db = open->db;
  std::memcpy(db->codes, "\x20\x00\x00\x00\x00", 5);
  EXPECT_EQ(REdb(db, 100, 460), 0);
  EXPECT_EQ(db->err->internalCode, -454);
  EXPECT_EQ(db->err->callCode, -470);
  EXPECT_EQ(db->selection, nullptr);
  RE_vdb* vdb = nullptr;
  ASSERT_EQ(REWakeDatabase(db->handleId, kModeToc, nullptr, &vdb, db->err), 0);
  EXPECT_EQ(REtoclix(vdb, 5), 0);
  RE_err_rec quiet{};
  RESleepDatabase(db->handleId, 0, &quiet);
}

TEST_F(TocTest, PathOfAnEntry) {
  RE_rdb* rdb = nullptr;
  RE_vdb* vdb = nullptr;
  RE_err_rec err{};
  ASSERT_EQ(REWakeDatabase(open->db->handleId, kModeToc, &rdb, &vdb, &err), 0);
  uint16_t path = 0xFFFF;
  // Selectable list: a, b, c, c1, c2 (the root is not selectable).
  EXPECT_EQ(REtoctop(rdb, vdb, 5, &path, &err), 0);
  EXPECT_EQ(path, 0);
  EXPECT_EQ(REtoctop(rdb, vdb, 25, &path, &err), 0);
  EXPECT_EQ(path, 3);
  EXPECT_EQ(REtoctop(rdb, vdb, 35, &path, &err), 0);
  EXPECT_EQ(path, 4);
  EXPECT_EQ(REtoctop(rdb, vdb, 0, &path, &err), 8);
  EXPECT_EQ(err.internalCode, -402);
  RE_err_rec quiet{};
  RESleepDatabase(open->db->handleId, 0, &quiet);
}

TEST(RunLength, Examples) {
  const uint8_t in[] = {0xC2, 0x41, 0x42, 0x83, 0x42};
  uint8_t out[16] = {};
  ASSERT_EQ(move_decompress(out, sizeof out, in, sizeof in), 7u);
  const uint8_t expected[] = {0x41, 0x42, 0xFF, 0xFF, 0xFF, 0x00, 0x00};
  EXPECT_EQ(std::memcmp(out, expected, 7), 0);
  const uint8_t bad[] = {0x05};
  EXPECT_EQ(move_decompress(out, sizeof out, bad, 1), 0u);
  EXPECT_EQ(move_decompress(out, 6, in, sizeof in), 0u);    // beyond the capacity
  const uint8_t cut[] = {0xC5, 0x41};
  EXPECT_EQ(move_decompress(out, sizeof out, cut, 2), 0u);  // literal bytes missing
  // Round trip.
  uint8_t data[300];
  for (int i = 0; i < 300; ++i) data[i] = i < 100 ? 0 : i < 200 ? 0xFF : static_cast<uint8_t>(i);
  uint8_t coded[400], back[300];
  uint32_t n = move_compress(coded, sizeof coded, data, sizeof data);
  ASSERT_GT(n, 0u);
  ASSERT_EQ(move_decompress(back, sizeof back, coded, n), 300u);
  EXPECT_EQ(std::memcmp(back, data, 300), 0);
  EXPECT_EQ(move_compress(coded, 2, data, sizeof data), 0u);
}

TEST(IndexFilter, Codes) {
  uint8_t filter[2] = {9, 9};
  const uint8_t codes[8] = {1, 2, 0, 0, 0, 0, 0, 1};
  RESetIndexFilter(filter, codes);
  EXPECT_EQ(filter[0], 0x81);
  EXPECT_EQ(filter[1], 0xC1);
  RESetIndexFilter(filter, nullptr);
  EXPECT_EQ(filter[0], 0);
  EXPECT_EQ(filter[1], 0);
}

TEST(PositionCache, AddAndGet) {
  RE_cache* cache = nullptr;
  ASSERT_EQ(RECacheAllocObj(&cache, 4, 2), 0);
  uint8_t state[2];
  for (uint16_t p = 1; p <= 4; ++p) {
    state[0] = static_cast<uint8_t>(p);
    EXPECT_EQ(RECacheAdd(cache, p, state), 1);
  }
  EXPECT_EQ(cache->used, 4);
  state[0] = 5;
  EXPECT_EQ(RECacheAdd(cache, 5, state), 2);
  EXPECT_EQ(cache->shift, 1);
  EXPECT_EQ(cache->used, 2);
  EXPECT_EQ(cache->slots[0], 2);
  EXPECT_EQ(cache->slots[2], 4);
  EXPECT_EQ(cache->slots[4], 5);
  RECacheClear(cache);
  cache->shift = 2;
  EXPECT_EQ(RECacheAdd(cache, 6, state), 2);
  cache->used = 3;
  uint16_t p = 3;
  EXPECT_EQ(RECacheGet(cache, &p), nullptr);
  p = 9;
  EXPECT_EQ(RECacheGet(cache, &p), cache->slots + 2);
  EXPECT_EQ(p, 1);
  p = 40;
  EXPECT_EQ(RECacheGet(cache, &p), cache->slots + 4);
  EXPECT_EQ(p, 28);
  EXPECT_EQ(RECacheEntryToPos(cache, cache->slots + 4), 12);
  EXPECT_EQ(RECacheLast(cache), cache->slots + 4);
  RECacheFreeObj(&cache);
}

}  // namespace
