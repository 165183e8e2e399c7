// The suggestion generator's passes on a word list of its own: which edits
// each level makes, their order, and the plain insertions and replacements
// that follow the table passes.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "modules/hungarian/module_charset.h"
#include "modules/hungarian/suggester.h"

namespace {

using namespace lingu::hungarian;

struct Lexicon {
  std::set<std::string> words;
  std::vector<std::string> tried, proposed;
  size_t longest = 0;
};

int32_t spell(void* context, const char* candidate, int32_t) {
  auto* l = static_cast<Lexicon*>(context);
  l->tried.emplace_back(candidate);
  l->longest = std::max(l->longest, l->tried.back().size());
  return l->words.count(candidate) != 0 ? 1 : 0;
}

int32_t result(void* request, const char* candidate) {
  if (candidate != nullptr) static_cast<Lexicon*>(request)->proposed.emplace_back(candidate);
  return 10;
}

class Suggester : public ::testing::Test {
 protected:
  void SetUp() override {
    const CharsetRequest request{'.', ',', '-', '-', '-', kModulePolish, kCodePage4250};
    ASSERT_EQ(charset_init(&set_, &request), 0);
  }
  void TearDown() override { charset_finish(set_); }

  // The proposals of one call at `level`, with the operations `enabled`.
  std::vector<std::string> run(Lexicon& l, const std::string& word, int32_t level,
                               uint32_t enabled = 0xFFFFFFFFu, int32_t* answer = nullptr) {
    suggester* s = nullptr;
    EXPECT_EQ(suggest_init(&s, set_, nullptr, enabled), 0);
    // A word starts at level 1 (splitting only, and no punctuation here).
    if (level != -1 && level != 1) suggest_words(s, &l, &l, spell, result, word.c_str(), 8, 1);
    const int32_t rc = suggest_words(s, &l, &l, spell, result, word.c_str(), 8, level);
    if (answer != nullptr) *answer = rc;
    suggest_finish(s);
    return l.proposed;
  }
  bool has(const std::vector<std::string>& v, const std::string& w) {
    return std::find(v.begin(), v.end(), w) != v.end();
  }
  charset* set_ = nullptr;
};

TEST_F(Suggester, EachLevelMakesItsOwnEdits) {
  struct Case { const char* typed; int32_t level; const char* intended; };
  const Case cases[] = {
      {"tkst", 0x400000, "tekst"},  // a letter inserted
      {"TKST", 0x400000, "TEKST"},  // in capitals in a word of capitals
      {"xla", 0x800000, "dla"},     // a letter replaced
      {"Xla", 0x800000, "Dla"},     // in the case of the letter replaced
      {"tekxt", 0x800000, "tekst"},
      {"dlaa", 8, "dla"},           // a letter deleted
      {"tkest", 16, "tekst"},       // neighbours swapped
  };
  for (const Case& c : cases) {
    Lexicon l;
    l.words = {"tekst", "TEKST", "dla", "Dla"};
    EXPECT_TRUE(has(run(l, c.typed, c.level), c.intended)) << c.typed << " at " << c.level;
  }
  // The graded levels before them do not insert or replace freely.
  for (int32_t level = 1; level <= (1 << 21); level <<= 1) {
    Lexicon l;
    l.words = {"tekst", "dla"};
    EXPECT_FALSE(has(run(l, "tkst", level), "tekst")) << level;
    EXPECT_FALSE(has(run(l, "xla", level), "dla")) << level;
  }
}

TEST_F(Suggester, PlainEditsComeAfterEveryOtherPass) {
  // All levels at once: kot by a deletion (an earlier pass), then kotka by
  // an inserted letter, then kola by a replaced one.
  Lexicon l;
  l.words = {"kot", "kotka", "kola"};
  const std::vector<std::string> p = run(l, "kota", -1);
  EXPECT_EQ(p, (std::vector<std::string>{"kot", "kotka", "kola"}));
  // Found or not before them, they run: at the levels of the request for
  // more proposals, after the graded ones found something.
  Lexicon m;
  m.words = {"kot", "kotka"};
  suggester* s = nullptr;
  ASSERT_EQ(suggest_init(&s, set_, nullptr, 0xFFFFFFFFu), 0);
  for (int32_t level = 1; level <= 128; level <<= 1) suggest_words(s, &m, &m, spell, result, "kota", 8, level);
  EXPECT_EQ(m.proposed, (std::vector<std::string>{"kot"}));
  for (uint32_t level = 256; level <= (1u << 30); level <<= 1)
    suggest_words(s, &m, &m, spell, result, "kota", 8, static_cast<int32_t>(level));
  EXPECT_EQ(m.proposed, (std::vector<std::string>{"kot", "kotka"}));
  suggest_finish(s);
}

TEST_F(Suggester, PlainEditsFollowTheirEnabledBits) {
  Lexicon l;
  l.words = {"tekst", "dla"};
  const uint32_t noPlain = 0xFFFFFFFFu & ~0x80000u & ~0x100000u;
  EXPECT_FALSE(has(run(l, "tkst", -1, noPlain), "tekst"));
  EXPECT_FALSE(has(run(l, "xla", -1, noPlain), "dla"));
  Lexicon m;
  m.words = {"tekst", "dla"};
  EXPECT_TRUE(has(run(m, "tkst", -1, 0x80000), "tekst"));
  EXPECT_FALSE(has(run(m, "xla", -1, 0x80000), "dla"));
}

TEST_F(Suggester, NoCandidateLongerThanTheSpellerTakes) {
  for (size_t n : {63u, 64u}) {
    Lexicon l;
    int32_t answer = 0;
    run(l, std::string(n, 'k'), -1, 0xFFFFFFFFu, &answer);
    EXPECT_GE(answer, 0) << n;
    EXPECT_LE(l.longest, 64u) << n;
    EXPECT_FALSE(l.tried.empty()) << n;
  }
  Lexicon l;
  int32_t answer = 0;
  run(l, std::string(65, 'k'), -1, 0xFFFFFFFFu, &answer);
  EXPECT_EQ(answer, -1010);
  EXPECT_TRUE(l.tried.empty());
}

TEST_F(Suggester, AnErrorOfTheSpellerEndsThePlainEdits) {
  Lexicon l;
  auto failing = [](void* context, const char* candidate, int32_t) -> int32_t {
    static_cast<Lexicon*>(context)->tried.emplace_back(candidate);
    return std::string(candidate) == "tekst" ? -804 : 0;
  };
  suggester* s = nullptr;
  ASSERT_EQ(suggest_init(&s, set_, nullptr, 0xFFFFFFFFu), 0);
  suggest_words(s, &l, &l, failing, result, "tkst", 8, 1);
  EXPECT_EQ(suggest_words(s, &l, &l, failing, result, "tkst", 8, 0x400000), -804);
  EXPECT_EQ(l.tried.back(), "tekst");
  suggest_finish(s);
}

}  // namespace
