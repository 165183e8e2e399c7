// Ranking of proposals and the fixed-correction list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/spell/ranking.h"
#include "engine/support/suggestions.h"
#include "tests/engine/spell/correction_fixture.h"

namespace lingu::test {
namespace {

struct ScoreCase {
  const char* typed;
  const char* candidate;
  int16_t score;
};

class Score : public testing::TestWithParam<ScoreCase> {};

TEST_P(Score, ReproducesTheWorkedValues) {
  const ScoreCase& c = GetParam();
  EXPECT_EQ(SFcorval(u(c.typed), u(c.candidate), SLLngToA(16)), c.score) << c.typed << " / " << c.candidate;
}

INSTANTIATE_TEST_SUITE_P(Cases, Score,
                         testing::Values(ScoreCase{"hello", "helo", 1},   // a doubled letter costs no count
                                         ScoreCase{"hello", "hallo", 5},
                                         ScoreCase{"abc", "abc", -3},
                                         ScoreCase{"abc", "abd", 26},
                                         // A capital counts as its small letter, but not in the stretch.
                                         ScoreCase{"abc", "Abc", -2}));

struct RankRecords : SpellRecords {
  RankRecords() { context.attributeTable = SLLngToA(16); }
  void add(const char* w) { SFadd1(u(w), len(w), &state, 1); }
};

TEST(Ranking, OrdersByScoreAndKeepsTiesInOrder) {
  RankRecords r;
  for (const char* w : {"hallo", "helo", "hells", "hullo", "help"}) r.add(w);
  EXPECT_EQ(SFcorsrt(u("hello"), 0, 4, &r.context, &r.state), 10);
  // hallo and hullo score alike and keep their order.
  EXPECT_EQ(r.list(), (std::vector<std::string>{"helo", "hallo", "hullo", "hells", "help"}));
  EXPECT_EQ(r.state.scores, nullptr);  // a state without scores is ranked all the same
}

TEST(Ranking, RanksOnlyTheStretchAndKeepsItsScores) {
  RankRecords r;
  int16_t scores[20] = {};
  r.state.scores = scores;
  for (const char* w : {"zzz", "hallo", "helo"}) r.add(w);
  SFcorsrt(u("hello"), 1, 2, &r.context, &r.state);
  EXPECT_EQ(r.list(), (std::vector<std::string>{"zzz", "helo", "hallo"}));
  EXPECT_EQ(scores[1], 1);
  EXPECT_EQ(scores[2], 5);
  // One entry is scored too; an empty stretch changes nothing.
  SFcorsrt(u("hello"), 0, 0, &r.context, &r.state);
  EXPECT_NE(scores[0], 0);
  EXPECT_EQ(SFcorsrt(u("hello"), 2, 1, &r.context, &r.state), 10);
  EXPECT_EQ(r.list(), (std::vector<std::string>{"zzz", "helo", "hallo"}));
}

TEST(Ranking, ScoresAgainstTheWholeTokenWithItsClitics) {
  RankRecords r;
  r.state.cliticSplit = &r.clitics;
  std::strcpy(reinterpret_cast<char*>(r.clitics.procliticText), "d'");
  r.add("abri");
  r.add("d'abri");
  SFcorsrt(u("abri"), 0, 1, &r.context, &r.state);
  // The compare word is d'abri: the candidate carrying the proclitic wins.
  EXPECT_EQ(r.list(), (std::vector<std::string>{"d'abri", "abri"}));
}

// A word asked in small letters for a typed word with an initial capital or
// in capitals gets its proposals raised to that case: they rank as the
// small-letter word's do (LIBARY once got LIBRA before LIBRARY: its stretch
// and final letter compared capitals with small letters).
TEST(Ranking, RaisedProposalsRankAsTheirSmallLetters) {
  const std::vector<std::string> small = {"libra", "library", "libby", "liberty"};
  const std::vector<std::string> ranked = {"library", "libby", "liberty", "libra"};
  auto raise = [](std::string w, uint8_t caseClass) {
    for (std::size_t i = 0; i < w.size(); ++i)
      if (caseClass == 2 || i == 0) w[i] = static_cast<char>(w[i] - 32);
    return w;
  };
  for (uint8_t caseClass : {0, 1, 2}) {
    RankRecords r;
    r.state.wordCaseClass = caseClass;
    for (const std::string& w : small) r.add(raise(w, caseClass).c_str());
    SFcorsrt(u("libary"), 0, 3, &r.context, &r.state);
    std::vector<std::string> expected;
    for (const std::string& w : ranked) expected.push_back(raise(w, caseClass));
    EXPECT_EQ(r.list(), expected) << "case class " << int{caseClass};
  }
  // A mixed word's proposals keep the case-true comparison.
  RankRecords mixed;
  mixed.state.wordCaseClass = 3;
  mixed.add("Abc");
  mixed.add("abc");
  SFcorsrt(u("abc"), 0, 1, &mixed.context, &mixed.state);
  EXPECT_EQ(mixed.list(), (std::vector<std::string>{"abc", "Abc"}));
}

struct SlipCase {
  uint8_t language;
  const char* typed;
  std::vector<std::string> found;
  std::vector<std::string> ranked;
};

class KeyboardSlips : public testing::TestWithParam<SlipCase> {};

// Of two English proposals that score alike, the one whose letter lies on a
// key touching the typed letter's comes first; other ties keep their order.
TEST_P(KeyboardSlips, BreakEnglishTies) {
  const SlipCase& c = GetParam();
  RankRecords r;
  r.context.language = c.language;
  for (const std::string& w : c.found) r.add(w.c_str());
  SFcorsrt(u(c.typed), 0, static_cast<int16_t>(c.found.size() - 1), &r.context, &r.state);
  EXPECT_EQ(r.list(), c.ranked) << c.typed;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeyboardSlips,
    testing::Values(
        // g touches t, not m.
        SlipCase{16, "federalisg", {"federalism", "federalist"}, {"federalist", "federalism"}},
        SlipCase{16, "federalisg", {"federalist", "federalism"}, {"federalist", "federalism"}},
        // q touches neither: the order found stays.
        SlipCase{16, "federalisq", {"federalism", "federalist"}, {"federalism", "federalist"}},
        // A row apart: h touches n (the rows' stagger), not m.
        SlipCase{16, "teh", {"tem", "ten"}, {"ten", "tem"}},
        // A proposal's own capital costs it the tie: no slip lifts it.
        SlipCase{16, "federalisg", {"federalism", "Federalist"}, {"federalism", "Federalist"}},
        // Another language's keyboard is not this one.
        SlipCase{7, "federalisg", {"federalism", "federalist"}, {"federalism", "federalist"}},
        // A better score still wins over a slip.
        SlipCase{16, "hellp", {"help", "hello"}, {"help", "hello"}}));

struct FixedRecords : SpellRecords {
  std::vector<unsigned char> pairs;
  FixedRecords(std::initializer_list<std::pair<std::string, std::string>> given) {
    for (const auto& [m, r] : given) {
      pairs.insert(pairs.end(), m.begin(), m.end());
      pairs.push_back(0);
      pairs.insert(pairs.end(), r.begin(), r.end());
      pairs.push_back(0);
    }
    context.fixedCorrections = pairs.data();
    context.fixedCorrectionsSize = static_cast<uint16_t>(pairs.size());
  }
};

TEST(FixedCorrections, AddTheReplacementOfAListedMisspelling) {
  FixedRecords r{{"teh", "the"}, {"alot", "a lot"}};
  EXPECT_EQ(SFcorrig(u("alot"), &r.context, &r.state), 10);
  EXPECT_EQ(SFcorrig(u("alot"), &r.context, &r.state), 11);  // already listed
  EXPECT_EQ(SFcorrig(u("the"), &r.context, &r.state), 11);   // a replacement is no misspelling
  EXPECT_EQ(SFcorrig(u("te"), &r.context, &r.state), 11);
  EXPECT_EQ(SFcorrig(u("tehh"), &r.context, &r.state), 11);
  EXPECT_EQ(r.list(), std::vector<std::string>{"a lot"});
  r.state.listMax = 1;
  EXPECT_EQ(SFcorrig(u("teh"), &r.context, &r.state), 8);  // the list is full
}

// Only a whole misspelling counts: not a replacement written like the word,
// not a string that ends or begins like it; a pair cut short answers nothing.
TEST(FixedCorrections, MatchWholeMisspellingsOnly) {
  FixedRecords r{{"", "empty"}, {"xteh", "a"}, {"aa", "teh"}, {"tehx", "b"}, {"teh", "the"}, {"alot", "a lot"}};
  EXPECT_EQ(SFcorrig(u("teh"), &r.context, &r.state), 10);
  EXPECT_EQ(SFcorrig(u("empty"), &r.context, &r.state), 11);
  EXPECT_EQ(SFcorrig(u(""), &r.context, &r.state), 10);
  EXPECT_EQ(r.list(), (std::vector<std::string>{"the", "empty"}));
  FixedRecords cut{{"teh", "the"}, {"alot", "a lot"}};
  cut.context.fixedCorrectionsSize = static_cast<uint16_t>(cut.pairs.size() - 1);  // no NUL behind "a lot"
  EXPECT_EQ(SFcorrig(u("alot"), &cut.context, &cut.state), 11);
  EXPECT_EQ(SFcorrig(u("teh"), &cut.context, &cut.state), 10);
  cut.context.fixedCorrectionsSize = 6;  // "teh" and "th"
  EXPECT_EQ(SFcorrig(u("teh"), &cut.context, &cut.state), 11);
}

struct CapitalCase {
  uint8_t caseClass;
  uint32_t map;  // positions from the top bit
  const char* typed;
  const char* proposed;
};

class FixedCapitals : public testing::TestWithParam<CapitalCase> {};

// A fixed correction takes the capitals of the misspelling, as the
// comparisons' proposals do.
TEST_P(FixedCapitals, FollowTheMisspelling) {
  const CapitalCase& c = GetParam();
  FixedRecords r{{"teh", "the"}, {"alot", "a lot"}, {"febuary", "February"}};
  r.context.attributeTable = SLLngToA(16);
  r.state.wordCaseClass = c.caseClass;
  r.state.wordCapitalMap[0] = c.map;
  r.state.wordCapitalMap[1] = 0;
  ASSERT_EQ(SFcorrig(u(c.typed), &r.context, &r.state), 10);
  EXPECT_EQ(r.list(), std::vector<std::string>{c.proposed});
}

INSTANTIATE_TEST_SUITE_P(Cases, FixedCapitals,
                         testing::Values(CapitalCase{0, 0, "teh", "the"},
                                         CapitalCase{1, 0x80000000u, "teh", "The"},
                                         CapitalCase{2, 0xE0000000u, "teh", "THE"},
                                         CapitalCase{1, 0x80000000u, "alot", "A lot"},
                                         CapitalCase{2, 0xF0000000u, "alot", "A LOT"},
                                         // tEh: a mixed word's capitals fit no other word.
                                         CapitalCase{3, 0x40000000u, "teh", "the"},
                                         // The list's own capitals stay.
                                         CapitalCase{0, 0, "febuary", "February"},
                                         CapitalCase{2, 0xFE000000u, "febuary", "FEBRUARY"}));

TEST(FixedCorrections, AnEmptyOrCutListAddsNothing) {
  FixedRecords none{};
  EXPECT_EQ(SFcorrig(u("teh"), &none.context, &none.state), 11);
  FixedRecords cut{{"teh", "the"}};
  cut.context.fixedCorrectionsSize = 5;  // the replacement's end lies outside the list
  EXPECT_EQ(SFcorrig(u("teh"), &cut.context, &cut.state), 11);
  EXPECT_EQ(cut.state.listWords, 0);
}

}  // namespace
}  // namespace lingu::test
