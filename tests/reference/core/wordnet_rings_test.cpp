// WordNet's synsets as a synonym-ring database (tools/build-data writes
// 01_ring.dat): every sampled entry gives the same ring as text and as
// tokens, and a word's rings hold its synsets' members. Skipped when the
// database is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "reference/core/calls.h"
#include "reference/core/entry_list.h"
#include "reference/core/entry_text.h"
#include "reference/core/rings.h"
#include "reference/core/token_stream.h"
#include "tests/reference/core/fixture.h"

namespace {

using namespace lingu::reference;

class WordNetRings : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string dir = std::string(LINGU_TEST_DATA) + "/";
    if (!std::ifstream(dir + "01_ring.dat")) GTEST_SKIP() << "no WordNet ring database built";
    open = std::make_unique<lingu::test::OpenDatabase>(dir, "01_ring.dat");
    ASSERT_EQ(open->openAnswer, 0);
    ASSERT_EQ(open->db->databaseType, 8);
    ASSERT_EQ(REmemory(reinterpret_cast<void**>(&tokens), open->db, kReTokenBlock, 470, 0), 0);
    ASSERT_EQ(REmemory(reinterpret_cast<void**>(&ent), open->db, kReEntBlock, 470, 0), 0);
    tokens->handleId = ent->handleId = open->db->handleId;
  }
  void TearDown() override {
    if (tokens) REmemory(reinterpret_cast<void**>(&tokens), nullptr, kReTokenBlock, 480, 0);
    if (ent) REmemory(reinterpret_cast<void**>(&ent), nullptr, kReEntBlock, 480, 0);
  }
  // The ring of entry n from its tokens: the words, the label code first
  // after the first word; empty when the call fails.
  std::vector<std::string> ring_tokens(uint32_t n) {
    tokens->entry = n;
    std::vector<std::string> out;
    if (REtoken(tokens, 495, 470) == 8) return out;
    EXPECT_EQ(tokens->err->warningCode, kWarnEntryEnded) << n;
    for (int16_t i = 0; i < tokens->delivered; ++i) {
      const RE_token& t = tokens->tokens[i];
      const std::string text(reinterpret_cast<const char*>(t.text), t.length);
      // Word, label, then synonyms with a comma between two of them.
      const bool comma = i >= 3 && (i - 3) % 2 == 0;
      const uint8_t tokenClass = i == 0 ? 0 : i == 1 ? 1 : 7;
      const uint8_t flags = i < 3 ? 0x06 : comma ? 0 : 0x02;
      EXPECT_EQ(t.tokenClass, tokenClass) << n << " " << i;
      EXPECT_EQ(t.flags, flags) << n << " " << i;
      if (comma)
        EXPECT_EQ(text, ",") << n;
      else
        out.push_back(text);
    }
    return out;
  }
  // The ring of entry n from its text, in the same form.
  std::vector<std::string> ring_text(int32_t n) {
    ent->entry = n;
    std::vector<std::string> out;
    if (REentry(ent, 145, 470) == 8) return out;
    EXPECT_EQ(ent->err->warningCode, kWarnEntryEnded) << n;
    const std::string t(reinterpret_cast<const char*>(ent->text), ent->textLength);
    REentry(ent, 145, 480);
    const size_t ps = t.find("\n<PS>"), sy = t.find("\n<SY>");
    if (t.rfind("<DS>", 0) != 0 || ps == std::string::npos || sy == std::string::npos) return {"?"};
    out.push_back(t.substr(4, ps - 4));
    out.push_back(t.substr(ps + 5, sy - ps - 5));
    std::string members = t.substr(sy + 5);
    if (members.size() < 5 || members.compare(members.size() - 5, 5, "</SY>") != 0) return {"?"};
    members.erase(members.size() - 5);
    size_t at = members.find("<D1>");  // the first member repeats the word
    if (members.substr(0, at) != out[0]) return {"?"};
    while (at != std::string::npos) {
      size_t next = members.find("<D1>", at + 4);
      out.push_back(members.substr(at + 4, next == std::string::npos ? next : next - at - 4));
      at = next;
    }
    return out;
  }
  std::unique_ptr<lingu::test::OpenDatabase> open;
  RE_token_blk* tokens = nullptr;
  RE_ent_blk* ent = nullptr;
};

TEST_F(WordNetRings, TokensAndTextGiveTheSameRing) {
  uint32_t checked = 0;
  for (uint32_t n = 1;; n += 47) {
    std::vector<std::string> fromTokens = ring_tokens(n);
    std::vector<std::string> fromText = ring_text(static_cast<int32_t>(n));
    EXPECT_EQ(fromTokens, fromText) << n;
    if (fromTokens.empty()) break;
    ++checked;
  }
  EXPECT_GT(checked, 3000u);  // WordNet has about 200,000 word senses
}

TEST_F(WordNetRings, AWordsRingsHoldItsSynsets) {
  RE_entlst_blk* list = nullptr;
  ASSERT_EQ(REmemory(reinterpret_cast<void**>(&list), open->db, kReEntLstBlock, 470, 0), 0);
  list->handleId = open->db->handleId;
  snprintf(reinterpret_cast<char*>(list->word), size_t{list->wordSize} + 1, "large");
  ASSERT_NE(REentlst(list, 240, 470), 8);
  // wn large -synsa: seven senses, the first "large, big"; the noun is a
  // ring of one.
  std::vector<std::set<std::string>> adjectives, nouns;
  for (uint16_t i = 0; i < list->count; ++i) {
    std::vector<std::string> ring = ring_tokens(static_cast<uint32_t>(list->items[i].entry));
    ASSERT_GE(ring.size(), 2u);
    EXPECT_EQ(ring[0], "large");
    std::set<std::string> members(ring.begin() + 2, ring.end());
    members.insert(ring[0]);
    if (ring[1] == "3") adjectives.push_back(members);
    if (ring[1] == "1") nouns.push_back(members);
  }
  // In the database's order, not WordNet's sense order.
  ASSERT_EQ(adjectives.size(), 7u);
  auto holds = [&](const std::set<std::string>& synset) {
    return std::find(adjectives.begin(), adjectives.end(), synset) != adjectives.end();
  };
  EXPECT_TRUE(holds({"large", "big"}));
  EXPECT_TRUE(holds({"large", "big", "enceinte", "expectant", "gravid", "great", "heavy", "with child"}));
  EXPECT_TRUE(holds({"large", "bombastic", "declamatory", "orotund", "tumid", "turgid"}));
  ASSERT_EQ(nouns.size(), 1u);
  EXPECT_EQ(nouns[0], (std::set<std::string>{"large"}));
  REmemory(reinterpret_cast<void**>(&list), nullptr, kReEntLstBlock, 480, 0);
}

}  // namespace
