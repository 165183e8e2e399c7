// Synonym-ring databases: the builder links the words of each synset into a
// ring; an entry's text is made by walking its ring through the word index.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "reference/core/calls.h"
#include "reference/core/entry_text.h"
#include "reference/core/rings.h"
#include "tests/reference/core/fixture.h"

namespace {

using namespace lingu::reference;
using lingu::test::OpenDatabase;
using lingu::test::TempDir;

// Three synsets: large, huge, big (adjective); bank (noun); bank (verb).
lingu::build::ThesaurusData ring_source() {
  lingu::build::ThesaurusData data;
  data.language = 16;
  data.layout2 = true;
  data.identifier = 1;
  auto synset = [&](std::initializer_list<const char*> words, uint8_t pos) {
    data.entries.push_back("<DS>x\n");
    for (const char* w : words) {
      lingu::build::ThesaurusIndexEntry e;
      e.word = w;
      e.entry = static_cast<uint32_t>(data.entries.size());
      e.usage = pos;
      data.index.push_back(e);
    }
  };
  synset({"large", "huge", "big"}, 3);
  synset({"bank"}, 1);
  synset({"bank", "depend"}, 2);
  lingu::build::make_rings(data);
  return data;
}

class RingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<unsigned char> bytes = lingu::test::database_bytes(ring_source());
    dir.write("r.dat", std::string(bytes.begin(), bytes.end()));
    open = std::make_unique<OpenDatabase>(dir.path(), "r.dat");
    ASSERT_EQ(open->openAnswer, 0) << open->db->err->internalCode;
    ASSERT_EQ(open->db->databaseType, 8);
  }
  // The entry's text through the entry call; its answer and warning.
  std::string text(int32_t entry, uint16_t chunk, int32_t* answer, int16_t* warning) {
    RE_ent_blk* ent = nullptr;
    EXPECT_EQ(REmemory(reinterpret_cast<void**>(&ent), open->db, kReEntBlock, 470, chunk), 0);
    ent->entry = entry;
    ent->handleId = open->db->handleId;
    *answer = REentry(ent, 145, 470);
    *warning = ent->err->warningCode;
    std::string t(reinterpret_cast<const char*>(ent->text), ent->textLength);
    EXPECT_EQ(REentry(ent, 145, 480), 0);
    REmemory(reinterpret_cast<void**>(&ent), nullptr, kReEntBlock, 480, 0);
    return t;
  }
  TempDir dir;
  std::unique_ptr<OpenDatabase> open;
};

TEST_F(RingTest, EveryWordOfARingGivesTheRingFromItself) {
  // Index numbers follow the word order: bank, bank, big, depend, huge, large.
  std::map<std::string, std::string> byHeadword;
  int32_t answer = 0;
  int16_t warning = 0;
  const std::string expected[] = {
      "<DS>bank\n<PS>1\n<SY>bank</SY>",
      "<DS>bank\n<PS>2\n<SY>bank<D1>depend</SY>",
      "<DS>big\n<PS>3\n<SY>big<D1>large<D1>huge</SY>",
      "<DS>depend\n<PS>2\n<SY>depend<D1>bank</SY>",
      "<DS>huge\n<PS>3\n<SY>huge<D1>big<D1>large</SY>",
      "<DS>large\n<PS>3\n<SY>large<D1>huge<D1>big</SY>",
  };
  for (int32_t n = 1; n <= 6; ++n) {
    EXPECT_EQ(text(n, 200, &answer, &warning), expected[n - 1]) << n;
    EXPECT_EQ(answer, 4);
    EXPECT_EQ(warning, kWarnEntryEnded);
  }
}

TEST_F(RingTest, ChunkTooSmallKeepsWholeMembers) {
  int32_t answer = 0;
  int16_t warning = 0;
  // "<DS>large\n<PS>3\n<SY>large" is 25 characters, "<D1>huge" 8 more.
  EXPECT_EQ(text(6, 34, &answer, &warning), "<DS>large\n<PS>3\n<SY>large<D1>huge");
  EXPECT_EQ(answer, 4);
  EXPECT_EQ(warning, kWarnRingTooLong);
  EXPECT_EQ(text(6, 10, &answer, &warning), "");
  EXPECT_EQ(warning, kWarnRingTooLong);
}

TEST_F(RingTest, NumbersOutsideTheIndexFail) {
  int32_t answer = 0;
  int16_t warning = 0;
  EXPECT_EQ(text(7, 200, &answer, &warning), "");
  EXPECT_EQ(answer, 8);
  EXPECT_EQ(text(4000, 200, &answer, &warning), "");
  EXPECT_EQ(answer, 8);
  EXPECT_EQ(text(0, 200, &answer, &warning), "");
  EXPECT_EQ(answer, 8);
}

TEST(RingLabels, LastDigitsOfTheLowSixBits) {
  char out[4];
  struct Case {
    uint8_t value;
    int width;
    const char* text;
  };
  for (const Case& c : {Case{0x83, 3, "3"}, Case{2, 3, "2"}, Case{63, 3, "63"}, Case{127, 3, "63"},
                        Case{45, 2, "5"}, Case{0, 3, "0"}}) {
    label_code_text(out, c.value, c.width);
    EXPECT_STREQ(out, c.text) << int{c.value};
  }
}

}  // namespace
