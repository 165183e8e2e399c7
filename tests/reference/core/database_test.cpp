// Applications, database handles, the loader and the wake and sleep protocol.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/support/byte_order.h"
#include "reference/core/calls.h"
#include "reference/core/registries.h"
#include "tests/reference/core/fixture.h"

namespace {

using namespace lingu::reference;
using lingu::test::OpenDatabase;
using lingu::test::TempDir;

// Copies by iterators, because the database bytes contain zeros that would end a C string.
std::string as_string(const std::vector<unsigned char>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// Each test gets its own directory with a freshly written database. The bytes stay in memory as
// well, so that tests can compare fields with the file or patch a copy of it.
class DatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bytes = lingu::test::database_bytes(lingu::test::small_thesaurus());
    dir.write("49_thes.dat", as_string(bytes));
  }
  TempDir dir;
  std::vector<unsigned char> bytes;
};

TEST_F(DatabaseTest, OpenReportsTheDatabaseFacts) {
  OpenDatabase o(dir.path(), "49_thes.dat");
  ASSERT_EQ(o.openAnswer, 0) << o.db->err->callCode << " " << o.db->err->internalCode;
  EXPECT_GE(o.db->handleId, 1);
  EXPECT_EQ(o.db->entryCount, 5);
  EXPECT_EQ(o.db->language, 6);
  EXPECT_EQ(o.db->databaseType, 2);
  EXPECT_EQ(o.db->identifier, 49);
  EXPECT_EQ(o.db->factFlags & 0x01, 0x01);  // layout 1: one entry a word
  EXPECT_EQ(o.db->factFlags & 0x20, 0);     // no table of contents
  EXPECT_EQ(o.db->longestIndexWord, 64);
  EXPECT_EQ(o.db->longestHeadword, 64);
  EXPECT_EQ(o.db->entryListSize, 64);
  EXPECT_EQ(o.db->entryChunkSize, 4000);
  EXPECT_GT(o.db->tableBytes, 0u);
  // The expected stamp is read from the file's own bytes, big-endian, and so follows whatever the
  // builder wrote.
  EXPECT_EQ(o.db->stamp, lingu::read_be32(&bytes[700]));
  EXPECT_EQ(o.db->err->status, 0);
}

// Command 470 registers an application and 480 removes it. A new id is one more than that of the
// last element, so the first id is 1 only if no earlier test left an application registered.
TEST_F(DatabaseTest, ApplicationIdsFollowTheLastElement) {
  RE_app_blk* a[3] = {};
  for (auto& app : a) ASSERT_EQ(REmemory(reinterpret_cast<void**>(&app), nullptr, 510, 470, 0), 0);
  ASSERT_EQ(REapp(a[0], 100, 470), 0);
  ASSERT_EQ(REapp(a[1], 100, 470), 0);
  EXPECT_EQ(a[0]->applicationId, 1);
  EXPECT_EQ(a[1]->applicationId, 2);
  EXPECT_STREQ(a[0]->version, "2.3");
  EXPECT_EQ(a[0]->attributes[0], 0xFF);
  EXPECT_EQ(a[0]->attributes[1], 0x9F);
  // Removing the last element makes its id available again: the next application gets 2.
  ASSERT_EQ(REapp(a[1], 100, 480), 0);
  ASSERT_EQ(REapp(a[2], 99, 470), 0);  // a function code other than 100 only warns
  EXPECT_EQ(a[2]->applicationId, 2);
  EXPECT_EQ(a[2]->err->warningCode, -462);
  // Id 1 is free now, but the last element has id 2, so the same block comes back with 3.
  ASSERT_EQ(REapp(a[0], 100, 480), 0);
  ASSERT_EQ(REapp(a[0], 100, 470), 0);
  EXPECT_EQ(a[0]->applicationId, 3);
  EXPECT_EQ(REapp(a[0], 100, 490), 8);
  EXPECT_EQ(a[0]->err->callCode, -464);
  REapp(a[0], 100, 480);
  REapp(a[2], 100, 480);
  for (auto& app : a) REmemory(reinterpret_cast<void**>(&app), nullptr, 510, 480, 0);
  EXPECT_EQ(REapp(nullptr, 100, 470), 8);
}

TEST_F(DatabaseTest, HandlesShareTheStateOfOneApplicationOnly) {
  // The count covers all applications, so the test compares against its starting value.
  const int16_t before = database_count();
  OpenDatabase first(dir.path(), "49_thes.dat");
  ASSERT_EQ(first.openAnswer, 0);
  RE_db_blk* second = nullptr;
  // The second block is made under the first one's application, which is what lets both handles
  // share one loaded state.
  ASSERT_EQ(REmemory(reinterpret_cast<void**>(&second), first.app, 520, 470, 0), 0);
  second->path = &first.path;
  second->requestedMask = 128;
  ASSERT_EQ(REdb(second, 100, 470), 0);
  EXPECT_NE(second->handleId, first.db->handleId);
  EXPECT_EQ(database_count(), before + 1);
  {
    OpenDatabase other(dir.path(), "49_thes.dat");  // another application
    ASSERT_EQ(other.openAnswer, 0);
    EXPECT_EQ(database_count(), before + 2);
  }
  // The shared state outlives its first handle. The count drops to one above the start because the
  // other application's database was closed at the end of its scope, and reaches the start only
  // when the second handle closes.
  ASSERT_EQ(REdb(first.db, 100, 480), 0);
  EXPECT_EQ(database_count(), before + 1);
  ASSERT_EQ(REdb(second, 100, 480), 0);
  EXPECT_EQ(database_count(), before);
  REmemory(reinterpret_cast<void**>(&second), nullptr, 520, 480, 0);
}

// A mask that is not allowed does not fail the opening: the answer stays 0, warning -416 is set
// and the database works with mask 128. 0xC0 is refused because it is 128 with the disallowed 0x40
// added.
TEST_F(DatabaseTest, AttributeMask) {
  struct Case {
    uint16_t mask;
    bool accepted;
  };
  // The German fixture allows no attribute bits: only 128 passes.
  for (Case c : {Case{0, false}, Case{128, true}, Case{0x40, false}, Case{0xC0, false}}) {
    OpenDatabase o(dir.path(), "49_thes.dat", c.mask);
    ASSERT_EQ(o.openAnswer, 0) << c.mask;
    EXPECT_EQ(o.db->err->warningCode, c.accepted ? 0 : -416) << c.mask;
    RE_vdb* vdb = nullptr;
    // The mask in force is held in the work area, reached here by waking the handle; the sleep
    // below makes the handle idle again.
    ASSERT_EQ(REWakeDatabase(o.db->handleId, kModeDb, nullptr, &vdb, o.db->err), 0);
    EXPECT_EQ(vdb->work->accessMask, c.accepted ? c.mask : 128) << c.mask;
    RESleepDatabase(o.db->handleId, 0, o.db->err);
  }
  // An English database allows 0x40.
  TempDir english;
  lingu::build::ThesaurusData data = lingu::test::thesaurus_with_toc(40);
  // The builder sets the bit in the data, so the same request that drew a warning above passes
  // without one.
  data.attributes = 0x40;
  english.write("01_thes.dat", as_string(lingu::test::database_bytes(data)));
  OpenDatabase o(english.path(), "01_thes.dat", 0x40);
  ASSERT_EQ(o.openAnswer, 0);
  EXPECT_EQ(o.db->err->warningCode, 0);
}

// The error record has two levels: the call code says that opening failed, the internal code says
// why. No handle is given out.
TEST_F(DatabaseTest, MissingFile) {
  OpenDatabase o(dir.path(), "missing.dat");
  EXPECT_EQ(o.openAnswer, 8);
  EXPECT_EQ(o.db->err->callCode, -254);
  EXPECT_EQ(o.db->err->internalCode, -240);
  EXPECT_EQ(o.db->err->module, 275);
  EXPECT_EQ(o.db->handleId, 0);
}

// A wake occupies the handle. Sleep with 0 makes it idle, while sleep with 2 keeps it reserved for
// the mode that was awake.
TEST_F(DatabaseTest, WakeAndSleepMatrix) {
  OpenDatabase o(dir.path(), "49_thes.dat");
  ASSERT_EQ(o.openAnswer, 0);
  const int16_t h = o.db->handleId;
  RE_err_rec err{};
  // Wake starts with a clean record, but sleep below does not, because sleep itself looks at an
  // error already recorded there.
  auto wake = [&](int16_t mode) {
    err = RE_err_rec{};
    return REWakeDatabase(h, mode, nullptr, nullptr, &err);
  };
  auto sleep = [&](int16_t state) { return RESleepDatabase(h, state, &err); };
  EXPECT_EQ(sleep(0), 8);
  EXPECT_EQ(err.internalCode, -246);
  ASSERT_EQ(wake(kModeEntry), 0);
  EXPECT_EQ(wake(kModeEntry), 8);
  EXPECT_EQ(err.internalCode, -248);
  // Without this reset the failed wake just above would still be in the record, and the sleep
  // would answer 8.
  err = RE_err_rec{};
  ASSERT_EQ(sleep(2), 0);  // reserved in 22
  EXPECT_EQ(wake(kModeHeadwords), 8);
  EXPECT_EQ(err.internalCode, -244);
  // The string-table mode is let in while the handle is reserved for another mode, unlike the
  // headword mode refused just before.
  ASSERT_EQ(wake(kModeStringTable), 0);
  ASSERT_EQ(sleep(2), 0);
  // The string-table call gave the operation its mode back.
  EXPECT_EQ(wake(kModeHeadwords), 8);
  EXPECT_EQ(err.internalCode, -244);
  ASSERT_EQ(wake(kModeEntry), 0);
  ASSERT_EQ(sleep(0), 0);
  ASSERT_EQ(wake(kModeHeadwords), 0);  // idle takes any mode
  // A sleep after a failed call answers 8 and adds -240 beside its code.
  REErrAPI(&err, 8, -459, 320);
  EXPECT_EQ(sleep(0), 8);
  EXPECT_EQ(err.callCode, -459);
  EXPECT_EQ(err.internalCode, -240);
  EXPECT_EQ(err.module, 275);
  // Unknown handles.
  err = RE_err_rec{};
  EXPECT_EQ(REWakeDatabase(999, kModeDb, nullptr, nullptr, &err), 8);
  EXPECT_EQ(err.internalCode, -242);
  err = RE_err_rec{};
  // Closing an unknown handle is only a warning, answer 4, where waking one is an error, answer 8,
  // with the same code -242.
  EXPECT_EQ(RECloseDBInt(999, &err, nullptr), 4);
  EXPECT_EQ(err.warningCode, -242);
}

// A patched copy of the fixture and the codes its opening must record.
struct Patch {
  size_t offset;
  std::vector<unsigned char> bytes;  // written at offset; empty: cut the file there
};
// One damaged file: its patches are applied in order, and the opening must then record this
// internal code and module.
struct Damage {
  const char* what;
  std::vector<Patch> patches;
  int16_t internal;
  uint16_t module;
};

TEST_F(DatabaseTest, LoaderStagesOnDamagedFiles) {
  auto be16 = [](uint16_t v) { return std::vector<unsigned char>{uint8_t(v >> 8), uint8_t(v)}; };
  // The section offsets are read from the table in the file, so the patches hit the two sections
  // wherever the builder placed them.
  const uint32_t entry = lingu::read_be32(&bytes[804]);
  const uint32_t word = lingu::read_be32(&bytes[816]);
  // The internal code tells which check stopped the loading. The "section type 3" case changes
  // both the table row and the section's own head, since a head that disagrees with its row fails
  // earlier, with -630.
  const std::vector<Damage> cases = {
      {"file kind 6", {{384, be16(6)}}, -600, 500},
      {"format 4", {{388, be16(4)}}, -600, 500},
      {"banner", {{0, {'X'}}}, -600, 500},
      {"short header", {{1000, {}}}, -204, 500},
      {"truncated", {{2000, {}}}, -205, 445},
      {"head sub-type", {{entry + 2, be16(2)}}, -640, 445},
      {"head type", {{word, be16(1)}}, -630, 445},
      {"section type 3", {{812, be16(3)}, {word, be16(3)}}, -670, 445},
      {"section table outside the header", {{792, {0, 0, 3, 0xF8}}}, -620, 445},
      {"head block size 0", {{796, be16(0)}}, -620, 445},
      {"no sections", {{790, be16(0)}}, -620, 445},
      {"entry directory rows", {{entry + 80, be16(200)}}, -710, 445},
      {"entry directory offset", {{entry + 82, {0, 0, 1, 0xF8}}}, -710, 445},
      {"sub-block beyond the section", {{entry + 200 + 12, {0x7F, 0, 0, 0}}}, -710, 445},
      {"code width 0", {{entry + 118, be16(0)}}, -680, 445},
      {"entry count too large", {{entry + 104, {0, 0x10, 0, 0}}}, -680, 445},
      {"language 5 without clitics", {{386, be16(5)}}, -690, 445},
      {"longest index word 32767", {{word + 146, be16(32767)}}, -690, 445},
      {"block size 0", {{word + 148, be16(0)}}, -690, 445},
      {"index key length 9", {{word + 30, be16(9)}}, -690, 445},
      {"word directory rows", {{word + 80, be16(0x7FFF)}}, -710, 445},
  };
  for (const Damage& d : cases) {
    // Every case starts from an undamaged copy, so patches do not add up.
    std::vector<unsigned char> patched = bytes;
    for (const Patch& p : d.patches) {
      if (p.bytes.empty()) {
        patched.resize(p.offset);
      } else {
        std::copy(p.bytes.begin(), p.bytes.end(), patched.begin() + p.offset);
      }
    }
    TempDir damaged;
    damaged.write("x.dat", as_string(patched));
    // Taken before the opening, so that the last check shows a failed load leaves no database
    // registered.
    const int16_t before = database_count();
    OpenDatabase o(damaged.path(), "x.dat");
    EXPECT_EQ(o.openAnswer, 8) << d.what;
    EXPECT_EQ(o.db->err->callCode, -254) << d.what;
    EXPECT_EQ(o.db->err->internalCode, d.internal) << d.what;
    EXPECT_EQ(o.db->err->module, d.module) << d.what;
    EXPECT_EQ(database_count(), before) << d.what;
  }
  // The same file in language 16 loads.
  std::vector<unsigned char> english = bytes;
  // Changing the language alone does no harm: 16 loads, while 5 fails above because the file has
  // no clitics.
  lingu::write_be16(&english[386], 16);
  TempDir ok;
  ok.write("x.dat", as_string(english));
  OpenDatabase o(ok.path(), "x.dat");
  EXPECT_EQ(o.openAnswer, 0);
}

}  // namespace
