// The key-listing correction methods over small word-beginning tables.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/spell/correction_methods.h"
#include "tests/engine/spell/correction_fixture.h"

namespace lingu::test {
namespace {

using Keys = std::vector<std::string>;

constexpr std::array<int16_t, 4> kGenerous = {3, 3, 3, 3};

TEST(Method1, ListsTheBeginningsOfOneTypingError) {
  // For "form": of, ofrm, ofr, ffor, foor, forr, form, fomr, from, fro fit a
  // pattern; the rest only look alike.
  BeginningRecords r({"of", "ofrm", "ofr", "ffor", "foor", "forr", "form", "fomr", "from", "fro",
                      "fame", "firm", "fork", "fr", "orange", "zoo"});
  r.begin("form", 0, kGenerous);
  SFcor1qd(u("form"), &r.context, &r.state);
  EXPECT_EQ(r.keys(), (Keys{"ffor", "fomr", "foor", "form", "forr", "fro ", "from", "of  ", "ofr ", "ofrm"}));
}

TEST(Method1, ListsOnlyWhatTheKeyComparisonAccepts) {
  BeginningRecords r({"form", "from", "forr"});
  r.begin("form");  // no budget: only the word's own beginning fits
  SFcor1qd(u("form"), &r.context, &r.state);
  EXPECT_EQ(r.keys(), Keys{"form"});
}

TEST(Method1, LeadPairsFollowTheWord) {
  BeginningRecords r({"bacd", "bcde", "abcd"});
  r.begin("abacd", 0, kGenerous);
  SFcor1qd(u("abacd"), &r.context, &r.state);
  // bacd through (w1, w0): an extra letter in front; abcd: the third letter inserted.
  EXPECT_EQ(r.keys(), (Keys{"abcd", "bacd"}));
  BeginningRecords s({"bcde", "abcd"});
  s.begin("abcde", 0, kGenerous);
  SFcor1qd(u("abcde"), &s.context, &s.state);
  EXPECT_EQ(s.keys(), Keys{"abcd"});  // (b, c) is not a lead pair of abcde
}

TEST(Method1, AnEmptyTableListsNothing) {
  BeginningRecords r({});
  r.begin("form", 0, kGenerous);
  SFcor1qd(u("form"), &r.context, &r.state);
  EXPECT_TRUE(r.keys().empty());
  r.state.quadCount = 0;
  SFcor1qd(u("form"), &r.context, &r.state);
  EXPECT_TRUE(r.keys().empty());
}

TEST(Method1, TheFiveHundredAndFirstKeyEndsTheMethod) {
  std::vector<std::string> words;
  for (char a = 'a'; a <= 'z'; ++a)
    for (char b = 'a'; b <= 'z'; ++b) words.push_back(std::string("ab") + a + b);
  BeginningRecords r(words);
  r.begin("abcd", 0, kGenerous);
  r.state.methodKeyCount = 499;
  SFcor1qd(u("abcd"), &r.context, &r.state);
  EXPECT_EQ(r.state.methodKeyCount, 500);
}

struct LevelCase {
  int16_t level;
  Keys keys;
};

class Method2 : public testing::TestWithParam<LevelCase> {};

TEST_P(Method2, KeepsTheWordsFirstLettersByLevel) {
  BeginningRecords r({"abed", "bad", "bed", "beds", "bee", "bid", "bids", "bud", "red", "fed", "ced"});
  r.begin("bed", GetParam().level, kGenerous);
  SFcor2qd(u("bed"), &r.context, &r.state);
  EXPECT_EQ(r.keys(), GetParam().keys) << "level " << GetParam().level;
}

INSTANTIATE_TEST_SUITE_P(Levels, Method2,
                         // bids would need a consonant edit after a vowel edit.
                         testing::Values(LevelCase{0, {"abed", "ced ", "fed ", "red "}},
                                         LevelCase{1, {"bad ", "bid ", "bud "}},
                                         LevelCase{2, {"bee "}},
                                         LevelCase{3, {"bed ", "beds"}},
                                         LevelCase{4, {}}));

TEST(Method3, ReplacesAFragmentAtTheFirstLetter) {
  BeginningRecords r({"fone", "fon", "fond", "phon", "pone"});
  FragmentRecords records{{"ph", "f"}};
  records.attach(&r.context, &r.state);
  set_matches(&r.state, {{5, 1}});
  r.begin("phone", 0, {1, 1, 1, 1});
  SFcor3qd(u("phone"), &r.context, &r.state);
  EXPECT_EQ(r.keys(), Keys{"fone"});  // fon  and fond differ from the word after the replacement
}

TEST(Method3, ReplacesAFragmentAtTheSecondLetter) {
  BeginningRecords r({"akre", "acre", "akro"});
  FragmentRecords records{{"ck", "k"}};
  records.attach(&r.context, &r.state);
  set_matches(&r.state, {{4, 1}});
  r.begin("ackre");
  SFcor3qd(u("ackre"), &r.context, &r.state);
  EXPECT_EQ(r.keys(), Keys{"akre"});
}

TEST(Method3, AMatchPastTheSecondLetterListsNothing) {
  BeginningRecords r({"abxd"});
  FragmentRecords records{{"c", "x"}};
  records.attach(&r.context, &r.state);
  set_matches(&r.state, {{2, 1}});  // "c" at position 2 of "abcd"
  r.begin("abcd", 0, kGenerous);
  SFcor3qd(u("abcd"), &r.context, &r.state);
  EXPECT_TRUE(r.keys().empty());
}

TEST(Method6, OffersTheOtherFirstVowels) {
  BeginningRecords r({"agg", "egg", "igg", "ogre", "bgg"});
  r.begin("egg", 0, {1, 1, 0, 0});
  r.state.bruteLimits[1] = 1;  // the brute-force limits decide here
  r.state.bruteLimits[2] = 1;
  SFcor6qd(u("egg"), &r.context, &r.state);
  EXPECT_EQ(r.keys(), (Keys{"agg ", "igg "}));
}

TEST(Method6, AConsonantWithoutALeadingFragmentListsNothing) {
  BeginningRecords r({"agg", "bag"});
  r.begin("bgg", 0, kGenerous);
  r.state.bruteLimits[1] = r.state.bruteLimits[2] = r.state.bruteLimits[3] = 3;
  SFcor6qd(u("bgg"), &r.context, &r.state);
  EXPECT_TRUE(r.keys().empty());
}

TEST(Method8, ListsBeginningsOfShortWords) {
  BeginningRecords r({"a.b", "ab", "abc", "ac", "b", "xy", "a", "ba"});
  r.begin("ab");
  SFcor8qd(u("ab"), &r.context, &r.state);
  // Beginnings of the word, dots aside; ba passes the lead filter but no test,
  // and a one-letter beginning needs a blank among the second letters.
  EXPECT_EQ(r.keys(), (Keys{"a.b ", "ab  "}));
  r.begin("a.b.");
  SFcor8qd(u("a.b."), &r.context, &r.state);
  EXPECT_EQ(r.keys(), (Keys{"a.b ", "ab  "}));
  r.begin("abc");
  SFcor8qd(u("abc"), &r.context, &r.state);
  EXPECT_EQ(r.keys(), (Keys{"a.b ", "ab  ", "abc ", "ac  "}));  // ac: the word without its b
}

}  // namespace
}  // namespace lingu::test
