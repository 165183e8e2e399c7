/*
 * Checks contraction lookups on rule data files that the tests build themselves. The fixture adds
 * four records to the English data, opens it and makes a list of five slots, and each lookup then
 * asks PRCtGet for a return code, texts in that list and a few codes. The padding in front of the
 * records decides whether a lookup is served from the page kept in memory or has to read the file.
 * The last two tests damage a size, one after the open and one before it.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/proof/database.h"
#include "engine/proof/rule_sections.h"
#include "engine/proof/string_list.h"
#include "tests/engine/proof/rule_data_fixture.h"

namespace {

using lingu::test::Bytes;
using lingu::test::Contraction;
using lingu::test::Engine;

// Holds copies, so a result stays readable after the next lookup reuses the shared list.
struct Lookup {
  int32_t rc;
  std::vector<std::string> texts;
  std::vector<int> codes;
};

class ContractionTable : public ::testing::Test {
 protected:
  // The records begin pad bytes into their data: 0 puts them on the page, 600 behind its 512
  // bytes.
  void open(uint32_t pad) {
    Bytes file = lingu::test::data_file(lingu::test::english_rules());
    lingu::test::add_contractions(
        file,
        {{"can't", {1, 2}, "can$not"},
         {"won't", {3, 4, 5, 6}, "will$not"},
         {"o'clock", {}, ""},
         {"ain't", {7}, "is$not"}},
        31, 8, 15, pad);
    ASSERT_EQ(engine_.open(io_, file), 0);
    db_ = PRGetDbElem(engine_.app(), io_.dbId);
    ASSERT_NE(db_->contractions, nullptr);
    ASSERT_EQ(PRmkList(engine_.element(), &list_, 5), 0);
  }
  void TearDown() override {
    PRfreeList(list_);
    engine_.close(io_);
  }
  // Lookups of one test share list_, so the expectations also need PRCtGet to drop the texts of
  // the lookup before.
  Lookup get(const char* word, int16_t mode = 2) {
    Lookup out;
    unsigned char codes[3] = {0, 0, 0};
    // A call that leaves the count alone yields no codes, since the loop below does not run for
    // -1.
    int16_t count = -1;
    out.rc = PRCtGet(reinterpret_cast<const unsigned char*>(word), mode, engine_.element(), db_,
                     list_, codes, &count);
    for (uint16_t s = 0; s < list_->slotCount; ++s) {
      const unsigned char* t = lingu::LINGU_INSTANCE_NS::string_list_text(list_, s);
      // A free slot gives null and is skipped, while an empty text is kept; this tells a record
      // without expansions from a word not found.
      if (t != nullptr) out.texts.emplace_back(reinterpret_cast<const char*>(t));
    }
    for (int16_t k = 0; k < count; ++k) out.codes.push_back(codes[k]);
    return out;
  }

  Engine engine_;
  _PR_DB_IO io_{};
  PrDbElem* db_ = nullptr;
  PrStringList* list_ = nullptr;
};

TEST_F(ContractionTable, FindsRecordsOnTheFirstPage) {
  open(0);
  EXPECT_EQ(db_->contractions->pageLength, db_->contractions->pageSize);
  Lookup can = get("can't");
  EXPECT_EQ(can.rc, 0);
  EXPECT_EQ(can.texts, (std::vector<std::string>{"can", "not"}));
  EXPECT_EQ(can.codes, (std::vector<int>{1, 2}));
  // A record without expansions gives one empty text.
  EXPECT_EQ(get("o'clock").texts, (std::vector<std::string>{""}));
  EXPECT_TRUE(get("cannot").texts.empty());
  // Mode 1 gives the codes only.
  Lookup codesOnly = get("ain't", 1);
  EXPECT_TRUE(codesOnly.texts.empty());
  EXPECT_EQ(codesOnly.codes, (std::vector<int>{7}));
}

TEST_F(ContractionTable, ReadsRecordsBeyondTheFirstPageFromTheFile) {
  open(600);
  EXPECT_EQ(db_->contractions->pageSize, 512);
  EXPECT_EQ(db_->contractions->pageLength, 0);  // a full page without '!'
  EXPECT_EQ(get("won't").texts, (std::vector<std::string>{"will", "not"}));
  // At most three codes reach the caller.
  EXPECT_EQ(get("won't").codes, (std::vector<int>{3, 4, 5}));
  EXPECT_EQ(get("ain't").texts, (std::vector<std::string>{"is", "not"}));
}

TEST_F(ContractionTable, RecordCrossingThePageEndIsReadWhole) {
  // Builds its own file instead of calling open(), but fills the same members, so TearDown cleans
  // up as usual.
  Bytes file = lingu::test::data_file(lingu::test::english_rules());
  // Records begin at 500; the first one's expansion holds a '!' beyond it, so
  // the usable part of the page covers its start but not its end.
  lingu::test::add_contractions(file, {{"zz", {9}, "aaaa!bbbbbbbbbbbbbbbbbb"}}, 7, 4, 3, 500);
  ASSERT_EQ(engine_.open(io_, file), 0);
  db_ = PRGetDbElem(engine_.app(), io_.dbId);
  ASSERT_EQ(PRmkList(engine_.element(), &list_, 5), 0);
  EXPECT_GT(db_->contractions->pageLength, 500);
  EXPECT_EQ(get("zz").texts, (std::vector<std::string>{"aaaa!bbbbbbbbbbbbbbbbbb"}));
}

TEST_F(ContractionTable, RecordRunningPastTheDataFails) {
  open(600);
  // Claim that the record data ends inside the first record beyond the page.
  db_->contractions->dataSize = 603;
  // The size was changed after loading, so the lookup itself has to notice that the record does
  // not fit in the three bytes from 600 to 603.
  EXPECT_EQ(get("can't").rc, 220);
  EXPECT_EQ(io_.status.errorNumber, 112);
  EXPECT_EQ(io_.status.functionId, 100);
}

TEST(ContractionTableLoad, ModulusBeyondTheIndexIsADamagedFile) {
  Bytes file = lingu::test::data_file(lingu::test::english_rules());
  lingu::test::add_contractions(file, {{"can't", {1}, "can$not"}}, 7, 4, 3);
  unsigned char* dir = file.data() + lingu::test::directory_offset(file);
  dir[700] = 0;
  dir[701] = 200;  // 200 slots, but the index holds 7
  Engine engine;
  _PR_DB_IO io{};
  // The modulus is checked during the open, so the function number differs from that of a failed
  // lookup.
  EXPECT_EQ(engine.open(io, file), 220);
  EXPECT_EQ(io.status.errorNumber, 112);
  EXPECT_EQ(io.status.functionId, 122);
}

}  // namespace
