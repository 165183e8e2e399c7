// Synonym-ring databases: the builder links the words of each synset into a
// ring; an entry's text is made by walking its ring through the word index.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "reference/core/calls.h"
#include "reference/core/entry_list.h"
#include "reference/core/entry_text.h"
#include "reference/core/rings.h"
#include "reference/core/token_stream.h"
#include "tests/reference/core/fixture.h"
#include "tests/support/thesaurus_ring_source.h"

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
  lingu::test::add_ring(data, {"large", "huge", "big"}, 3);
  lingu::test::add_ring(data, {"bank"}, 1);
  lingu::test::add_ring(data, {"bank", "depend"}, 2);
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
  // The entry's tokens through the token stream, each as "text/class/flags",
  // and the text area; the answer and the warning.
  struct Tokens {
    std::vector<std::string> tokens;
    std::string text;
    int32_t answer = 0;
    int16_t warning = 0;
  };
  Tokens tokens(uint32_t entry, uint16_t capacity, uint16_t function = 495, uint16_t command = 470) {
    RE_token_blk* block = nullptr;
    EXPECT_EQ(REmemory(reinterpret_cast<void**>(&block), open->db, kReTokenBlock, 470, capacity), 0);
    block->entry = entry;
    block->handleId = open->db->handleId;
    Tokens out;
    out.answer = REtoken(block, function, command);
    out.warning = block->err->warningCode;
    out.text.assign(reinterpret_cast<const char*>(block->textArea), block->textUsed);
    for (int16_t i = 0; i < block->delivered; ++i) {
      const RE_token& t = block->tokens[i];
      EXPECT_GE(t.text, block->textArea);
      EXPECT_LE(t.text + t.length, block->textArea + block->textUsed);
      out.tokens.push_back(std::string(reinterpret_cast<const char*>(t.text), t.length) + "/" +
                           std::to_string(t.tokenClass) + "/" + std::to_string(t.flags));
    }
    REmemory(reinterpret_cast<void**>(&block), nullptr, kReTokenBlock, 480, 0);
    return out;
  }
  TempDir dir;
  std::unique_ptr<OpenDatabase> open;
};

using Strings = std::vector<std::string>;

// The first member and the label code lead (space and class changed), the
// second member begins the synonyms; every later one follows a comma.
TEST_F(RingTest, TokensOfEveryRingFromEachOfItsWords) {
  struct Case {
    uint32_t entry;
    const char* text;
    Strings tokens;
  };
  const Case cases[] = {
      {1, "<DS>bank\n<PS>1\n<SY></SY>", {"bank/0/6", "1/1/6"}},
      {2, "<DS>bank\n<PS>2\n<SY>depend</SY>", {"bank/0/6", "2/1/6", "depend/7/6"}},
      {3, "<DS>big\n<PS>3\n<SY>large,huge</SY>", {"big/0/6", "3/1/6", "large/7/6", ",/7/0", "huge/7/2"}},
      {6, "<DS>large\n<PS>3\n<SY>huge,big</SY>", {"large/0/6", "3/1/6", "huge/7/6", ",/7/0", "big/7/2"}},
  };
  for (const Case& c : cases) {
    Tokens t = tokens(c.entry, 0);
    EXPECT_EQ(t.text, c.text) << c.entry;
    EXPECT_EQ(t.tokens, c.tokens) << c.entry;
    EXPECT_EQ(t.answer, 4) << c.entry;
    EXPECT_EQ(t.warning, kWarnEntryEnded) << c.entry;
  }
}

TEST_F(RingTest, EveryFunctionAndCommandGivesTheWholeRing) {
  const Strings large = {"large/0/6", "3/1/6", "huge/7/6", ",/7/0", "big/7/2"};
  for (auto [function, command] : {std::pair<uint16_t, uint16_t>{495, 490}, {495, 430}, {495, 480},
                                   {160, 470}, {145, 470}, {999, 999}}) {
    Tokens t = tokens(6, 0, function, command);
    EXPECT_EQ(t.tokens, large) << function << " " << command;
    EXPECT_EQ(t.warning, kWarnEntryEnded) << function << " " << command;
  }
}

// Eight text bytes per record: the text area or the records run out first,
// and a piece that does not fit is left out whole.
TEST_F(RingTest, TokensStopAtTheTextAreaOrTheRecords) {
  struct Case {
    uint16_t capacity;
    Strings tokens;
  };
  // "<DS>large\n<PS>3\n" is 16 bytes and two records, "<SY>huge" 8 and one,
  // ",big" 4 and two.
  const Case cases[] = {
      {1, {}},
      {2, {"large/0/6", "3/1/6"}},
      {3, {"large/0/6", "3/1/6", "huge/7/6"}},   // the text area is full
      {4, {"large/0/6", "3/1/6", "huge/7/6"}},   // the records are
  };
  for (const Case& c : cases) {
    Tokens t = tokens(6, c.capacity);
    EXPECT_EQ(t.tokens, c.tokens) << c.capacity;
    EXPECT_EQ(t.answer, 4) << c.capacity;
    EXPECT_EQ(t.warning, kWarnRingTooLong) << c.capacity;
  }
  // Five records and 40 bytes hold the whole ring (33 bytes).
  Tokens whole = tokens(6, 5);
  EXPECT_EQ(whole.tokens.size(), 5u);
  EXPECT_EQ(whole.warning, kWarnEntryEnded);
}

TEST_F(RingTest, TokensOfNumbersOutsideTheIndexFail) {
  for (uint32_t entry : {0u, 7u, 4000u, 0xFFFFFFFFu}) {
    Tokens t = tokens(entry, 0);
    EXPECT_EQ(t.answer, 8) << entry;
    EXPECT_TRUE(t.tokens.empty()) << entry;
  }
}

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

// The headword list of a ring database: one item per ring that holds the
// word, its entry the word's own member (its ring text begins with it);
// items of one headword and label are numbered.
TEST_F(RingTest, HeadwordListsNameTheWordsOwnMembers) {
  RE_entlst_blk* list = nullptr;
  ASSERT_EQ(REmemory(reinterpret_cast<void**>(&list), open->db, kReEntLstBlock, 470, 0), 0);
  list->handleId = open->db->handleId;
  struct Item {
    int32_t entry;
    std::string headword;
    uint8_t label;
  };
  auto items = [&](const char* word) {
    std::vector<Item> out;
    snprintf(reinterpret_cast<char*>(list->word), size_t{list->wordSize} + 1, "%s", word);
    EXPECT_NE(REentlst(list, 240, 470), 8) << word;
    for (uint16_t i = 0; i < list->count; ++i)
      out.push_back({list->items[i].entry, reinterpret_cast<const char*>(list->items[i].headword),
                     list->items[i].data[0]});
    return out;
  };
  std::vector<Item> large = items("large");
  ASSERT_EQ(large.size(), 1u);
  EXPECT_EQ(large[0].entry, 6);
  EXPECT_EQ(large[0].headword, "large");
  EXPECT_EQ(large[0].label, 3);
  std::vector<Item> huge = items("huge");
  ASSERT_EQ(huge.size(), 1u);
  EXPECT_EQ(huge[0].entry, 5);
  std::vector<Item> bank = items("bank");
  ASSERT_EQ(bank.size(), 2u);
  EXPECT_EQ(bank[0].entry, 1);
  EXPECT_EQ(bank[1].entry, 2);
  // Different labels: no numbers.
  EXPECT_EQ(bank[0].headword, "bank");
  EXPECT_EQ(bank[1].headword, "bank");
  EXPECT_TRUE(items("nothing").empty());
  int32_t answer = 0;
  int16_t warning = 0;
  EXPECT_EQ(text(bank[1].entry, 200, &answer, &warning), "<DS>bank\n<PS>2\n<SY>bank<D1>depend</SY>");
  REmemory(reinterpret_cast<void**>(&list), nullptr, kReEntLstBlock, 480, 0);
}

// A block of 65,535 records has more text room than its u16 text count can
// tell: a ring's tokens stop at 65,535 bytes of text, never wrapping it.
TEST(RingTokenLimits, TextStopsAtWhatTheBlockCanCount) {
  lingu::build::ThesaurusData data;
  data.language = 16;
  data.layout2 = true;
  data.entries.push_back("<DS>x\n");
  char word[64];
  for (int i = 0; i < 1200; ++i) {
    std::snprintf(word, sizeof word, "w%05d%s", i, std::string(54, 'x').c_str());
    lingu::build::ThesaurusIndexEntry e;
    e.word = word;
    e.entry = 1;
    e.usage = 1;
    data.index.push_back(e);
  }
  lingu::build::make_rings(data);
  std::vector<unsigned char> bytes = lingu::test::database_bytes(data);
  TempDir dir;
  dir.write("r.dat", std::string(bytes.begin(), bytes.end()));
  OpenDatabase open(dir.path(), "r.dat");
  ASSERT_EQ(open.openAnswer, 0);
  RE_token_blk* block = nullptr;
  ASSERT_EQ(REmemory(reinterpret_cast<void**>(&block), open.db, kReTokenBlock, 470, 0xFFFF), 0);
  block->entry = 1;
  block->handleId = open.db->handleId;
  EXPECT_EQ(REtoken(block, 495, 470), 4);
  EXPECT_EQ(block->err->warningCode, kWarnRingTooLong);
  EXPECT_GT(block->textUsed, 65535 - 61);
  ASSERT_GT(block->delivered, 3);
  const RE_token& last = block->tokens[block->delivered - 1];
  EXPECT_EQ(last.length, 60);
  EXPECT_EQ(last.text + last.length, block->textArea + block->textUsed);
  REmemory(reinterpret_cast<void**>(&block), nullptr, kReTokenBlock, 480, 0);
}

TEST(RingHeadwords, OneHeadwordAndLabelAreNumbered) {
  lingu::build::ThesaurusData data;
  data.language = 16;
  uint32_t entry = 0;
  for (const auto& [words, pos] : std::vector<std::pair<std::vector<const char*>, uint8_t>>{
           {{"bank", "shore"}, 1}, {{"bank"}, 1}, {{"bank", "rely"}, 2}}) {
    data.entries.push_back("<DS>x\n");
    ++entry;
    for (const char* w : words) {
      lingu::build::ThesaurusIndexEntry e;
      e.word = w;
      e.entry = entry;
      e.usage = pos;
      data.index.push_back(e);
    }
  }
  lingu::build::make_rings(data);
  std::vector<unsigned char> bytes = lingu::test::database_bytes(data);
  TempDir dir;
  dir.write("r.dat", std::string(bytes.begin(), bytes.end()));
  OpenDatabase open(dir.path(), "r.dat");
  ASSERT_EQ(open.openAnswer, 0);
  RE_entlst_blk* list = nullptr;
  ASSERT_EQ(REmemory(reinterpret_cast<void**>(&list), open.db, kReEntLstBlock, 470, 0), 0);
  list->handleId = open.db->handleId;
  snprintf(reinterpret_cast<char*>(list->word), size_t{list->wordSize} + 1, "bank");
  EXPECT_EQ(REentlst(list, 240, 470), 0);
  std::vector<std::string> headwords;
  for (uint16_t i = 0; i < list->count; ++i)
    headwords.push_back(reinterpret_cast<const char*>(list->items[i].headword));
  EXPECT_EQ(headwords, (std::vector<std::string>{"bank (1)", "bank (2)", "bank"}));
  REmemory(reinterpret_cast<void**>(&list), nullptr, kReEntLstBlock, 480, 0);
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
