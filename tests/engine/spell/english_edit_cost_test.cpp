// The English weights of the edit-cost ranking: the spelling meant costs
// less than a rival spelling that a plain edit distance puts level with it
// or ahead of it, for each kind of English misspelling; and the limits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/spell/edit_cost_ranking.h"
#include "engine/spell/english_edit_cost.h"
#include "engine/spell/us_keyboard.h"
#include "tests/engine/spell/correction_fixture.h"

namespace lingu::test {
namespace {

using lingu::LINGU_INSTANCE_NS::english_edit_cost;
using lingu::LINGU_INSTANCE_NS::kUnrankedCost;
using lingu::LINGU_INSTANCE_NS::rank_by_edit_cost;

constexpr uint8_t kEnglish = 16;

int cost(const std::string& typed, const std::string& meant) {
  return english_edit_cost(u(typed.c_str()), static_cast<int>(typed.size()), u(meant.c_str()),
                           static_cast<int>(meant.size()), SLLngToA(kEnglish));
}

struct RivalCase {
  const char* typed;
  const char* meant;
  const char* rival;
};

class EnglishCosts : public testing::TestWithParam<RivalCase> {};

TEST_P(EnglishCosts, TheSpellingMeantCostsLessThanItsRival) {
  const RivalCase& c = GetParam();
  EXPECT_LT(cost(c.typed, c.meant), cost(c.typed, c.rival))
      << c.typed << ": " << c.meant << " before " << c.rival;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EnglishCosts,
    testing::Values(RivalCase{"fone", "phone", "fine"},            // f for ph
                    RivalCase{"grafs", "graphs", "grabs"},
                    RivalCase{"peirs", "piers", "peers"},          // ie for ei, not a vowel for another
                    RivalCase{"recieve", "receive", "relieve"},
                    RivalCase{"ocasion", "occasion", "evasion"},   // a doubled letter written once
                    RivalCase{"untill", "until", "unroll"},        // a single letter doubled
                    RivalCase{"definate", "definite", "defiance"}, // a vowel for another
                    RivalCase{"sircle", "circle", "simple"},       // s for c
                    RivalCase{"nickle", "nickel", "pickle"},       // neighbours swapped
                    RivalCase{"federalisg", "federalist", "federalism"},  // a key beside the one meant
                    RivalCase{"libary", "library", "liar"},        // a syllable dropped
                    RivalCase{"probly", "probably", "prob"},
                    RivalCase{"hom", "home", "hum"},               // a silent e left out
                    RivalCase{"wierd", "weird", "wired"},
                    RivalCase{"becuase", "because", "becalms"},    // a letter moved two places
                    RivalCase{"kates", "Kate's", "Kansas"},
                    RivalCase{"pone", "pone", "Pone"}));           // a capital not typed costs a little

// Which keys touch on the US keyboard: beside each other in a row, or a row
// apart where the stagger puts them; never a key itself, a capital, a digit
// or a byte beyond ASCII. Every pair of bytes answers as the list says.
TEST(UsKeyboard, KeysTouchBesideAndAcrossTheStagger) {
  const std::vector<std::pair<char, std::string>> touching = {
      {'q', "wa"},     {'a', "qwsz"},   {'g', "tyfhvb"}, {'p', "ol"},     {'l', "kop"},
      {'z', "asx"},    {'m', "njk"},    {'e', "wrsd"},   {'b', "vngh"},   {'k', "jlimo"}};
  for (const auto& [key, list] : touching) {
    for (int other = 0; other < 256; ++other) {
      const bool listed = list.find(static_cast<char>(other)) != std::string::npos;
      EXPECT_EQ(lingu::us_keyboard::keys_touch(static_cast<unsigned char>(key), static_cast<unsigned char>(other)),
                listed)
          << key << " and byte " << other;
      EXPECT_EQ(lingu::us_keyboard::keys_touch(static_cast<unsigned char>(other), static_cast<unsigned char>(key)),
                listed)
          << "byte " << other << " and " << key;
    }
  }
  int row = 0, column = 0;
  EXPECT_TRUE(lingu::us_keyboard::key_place('h', &row, &column));
  EXPECT_EQ(row, 1);
  EXPECT_EQ(column, 5);
  for (int c : std::vector<int>{0, 'A', 'G', '1', ';', 0xE9, 0xFF})
    EXPECT_FALSE(lingu::us_keyboard::key_place(static_cast<unsigned char>(c), &row, &column)) << c;
}

TEST(EnglishCosts, CapitalsCompareAsTheirSmallLetters) {
  EXPECT_EQ(cost("TEH", "THE"), cost("teh", "the"));
  EXPECT_EQ(cost("Teh", "The"), cost("teh", "the"));
  EXPECT_EQ(cost("the", "the"), 0);
}

TEST(EnglishCosts, LongWordsAndNullTextsAreUnranked) {
  const std::string longest(96, 'a');
  EXPECT_EQ(cost(longest, longest), 0);
  EXPECT_EQ(cost(longest + "a", longest), kUnrankedCost);
  EXPECT_EQ(cost(longest, longest + "a"), kUnrankedCost);
  EXPECT_EQ(english_edit_cost(nullptr, 0, u("a"), 1, SLLngToA(kEnglish)), kUnrankedCost);
  EXPECT_EQ(english_edit_cost(u("a"), -1, u("a"), 1, SLLngToA(kEnglish)), kUnrankedCost);
  EXPECT_GT(english_edit_cost(u("Teh"), 3, u("the"), 3, nullptr), 0);  // bytes as they are
  // Every byte value, in both places, without an overrun.
  std::string bytes;
  for (int b = 1; b < 256; b += 3) bytes += static_cast<char>(b);
  EXPECT_GE(cost(bytes.substr(0, 80), bytes.substr(5, 80)), 0);
  EXPECT_GE(cost(bytes.substr(5, 80), bytes.substr(0, 80)), 0);
  EXPECT_GE(cost("", bytes), 0);
  EXPECT_GE(cost(bytes, ""), 0);
}

// The whole list of an English word ranked: the word one slip away before
// those two away, equal costs in the order found.
TEST(EnglishCostRanking, OrdersTheListByTheEnglishWeights) {
  SpellRecords r;
  r.context.language = kEnglish;
  r.context.attributeTable = SLLngToA(kEnglish);
  SfState& s = r.state;
  for (const char* w : {"fine", "phones", "phone", "fane", "Fone"})
    SFadd1(u(w), static_cast<int16_t>(std::string(w).size()), &s, 0);
  rank_by_edit_cost(u("fone"), 0, &r.context, &s);
  EXPECT_EQ(r.list(), (std::vector<std::string>{"Fone", "phone", "fine", "fane", "phones"}));
}

// A proposal that sounds as the word typed comes before one that costs as
// much, or a little less, to type and sounds otherwise.
TEST(EnglishCostRanking, AProposalThatSoundsAsTypedComesFirstOfThoseAlike) {
  SpellRecords r;
  r.context.language = kEnglish;
  r.context.attributeTable = SLLngToA(kEnglish);
  SfState& s = r.state;
  for (const char* w : {"fussiest", "physicist"})
    SFadd1(u(w), static_cast<int16_t>(std::string(w).size()), &s, 0);
  ASSERT_LE(cost("fisisist", "fussiest"), cost("fisisist", "physicist"));
  rank_by_edit_cost(u("fisisist"), 0, &r.context, &s);
  EXPECT_EQ(r.list(), (std::vector<std::string>{"physicist", "fussiest"}));
}

}  // namespace
}  // namespace lingu::test
