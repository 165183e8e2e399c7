// The edit costs of the further languages' ranking: each kind of slip at
// its cost, accents of each set as accents, capitals for free, a first
// letter other than the word's, limits; and the stable sort of a list by
// them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/spell/edit_cost_ranking.h"
#include "tests/engine/spell/correction_fixture.h"

namespace lingu::test {
namespace {

using lingu::LINGU_INSTANCE_NS::edit_cost;
using lingu::LINGU_INSTANCE_NS::kUnrankedCost;
using lingu::LINGU_INSTANCE_NS::rank_by_edit_cost;
using lingu::LINGU_INSTANCE_NS::ranks_by_edit_cost;
using lingu::LINGU_INSTANCE_NS::weighs_first_letter;

constexpr uint8_t kSpanish = 8;

int cost(const std::string& typed, const std::string& meant, uint8_t language = kSpanish) {
  return edit_cost(u(typed.c_str()), static_cast<int>(typed.size()), u(meant.c_str()),
                   static_cast<int>(meant.size()), language, SLLngToA(language));
}

struct CostCase {
  const char* typed;
  const char* meant;
  int cost;
  uint8_t language = kSpanish;
};

class EditCosts : public testing::TestWithParam<CostCase> {};

TEST_P(EditCosts, EachSlipAtItsCost) {
  const CostCase& c = GetParam();
  EXPECT_EQ(cost(c.typed, c.meant, c.language), c.cost) << c.typed << " for " << c.meant;
}

// Western letters: a acute E1, e acute E9, A acute C1, o acute F3. Greek
// (engine set): a letter with its accent is the code after its base letter,
// C1 and C2 small, B2 the capital of D2. Czech: s caron B9, S caron 99, r
// caron F8, i acute ED. Russian: yo A1, ye E5, capital yo 81.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditCosts,
    testing::Values(CostCase{"casa", "casa", 0}, CostCase{"CASA", "casa", 0},   // capitals free
                    CostCase{"csa", "casa", 10},                               // a letter left out
                    CostCase{"csaa", "casa", 10},                              // neighbours swapped
                    CostCase{"caxsa", "casa", 12},                             // one added
                    CostCase{"cassa", "casa", 11},                             // one doubled
                    CostCase{"caca", "casa", 12},                              // one replaced
                    CostCase{"cas\xE1", "casa", 5},                            // another accent
                    CostCase{"\xC1rbol", "\xE1rbol", 0},                        // a capital with it
                    CostCase{"Arbol", "\xE1rbol", 5}, CostCase{"cmpr\xF3", "compr\xF3", 10},
                    CostCase{"cs", "casa", 20},                                // two left out
                    CostCase{"cxsx", "casa", 24},                              // two replaced
                    CostCase{"", "casa", 40}, CostCase{"casa", "", 48},
                    CostCase{"\xC1\xC1", "\xC2\xC1", 5, 15},                   // Greek accent
                    CostCase{"\xC1\xC1", "\xC1\xC3", 12, 15}, CostCase{"\xB2", "\xD2", 0, 15},
                    CostCase{"prilis", "p\xF8\xEDli\xB9", 7, 1},             // three marks
                    CostCase{"prilsi", "p\xF8\xEDli\xB9", 17, 1},
                    CostCase{"\xB9kola", "skola", 5, 1}, CostCase{"\x99kola", "skola", 5, 1},
                    CostCase{"\xE5\xE6", "\xA1\xE6", 5, 2}, CostCase{"\x81\xE6", "\xE5\xE6", 5, 2},
                    // A first letter other than the word's costs 3 more,
                    // without its marks or capital; not in French or German.
                    CostCase{"acsa", "casa", 13}, CostCase{"asa", "casa", 13},
                    CostCase{"dasa", "casa", 15}, CostCase{"ccasa", "casa", 11},
                    CostCase{"xcasa", "casa", 15}, CostCase{"acsa", "casa", 10, 5},
                    CostCase{"dasa", "casa", 12, 6}, CostCase{"\x99kolq", "skola", 17, 1}));

TEST(EditCosts, LongWordsAndNullTextsAreUnranked) {
  const std::string longest(96, 'a');
  EXPECT_EQ(cost(longest, longest), 0);
  EXPECT_EQ(cost(longest + "a", longest), kUnrankedCost);
  EXPECT_EQ(edit_cost(nullptr, 0, u("a"), 1, kSpanish, SLLngToA(kSpanish)), kUnrankedCost);
  EXPECT_EQ(edit_cost(u("a"), -1, u("a"), 1, kSpanish, SLLngToA(kSpanish)), kUnrankedCost);
  // Without an attribute table bytes compare as they are: a first letter
  // replaced.
  EXPECT_EQ(edit_cost(u("Casa"), 4, u("casa"), 4, kSpanish, nullptr), 15);
  // Every byte value, without an overrun.
  std::string bytes;
  for (int b = 1; b < 256; b += 3) bytes += static_cast<char>(b);
  EXPECT_GE(cost(bytes.substr(0, 80), bytes.substr(5, 80)), 0);
}

TEST(EditCosts, TheLanguagesRankedSo) {
  for (uint8_t language : {1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16})
    EXPECT_TRUE(ranks_by_edit_cost(language)) << int{language};
  for (uint8_t language : {0, 4, 14, 17, 18, 40})
    EXPECT_FALSE(ranks_by_edit_cost(language)) << int{language};
}

TEST(EditCosts, TheLanguagesThatWeighTheFirstLetter) {
  for (uint8_t language : {1, 2, 3, 7, 8, 9, 10, 11, 12, 13, 15})
    EXPECT_TRUE(weighs_first_letter(language)) << int{language};
  for (uint8_t language : {0, 4, 5, 6, 14, 16, 17, 18, 40})
    EXPECT_FALSE(weighs_first_letter(language)) << int{language};
}

TEST(EditCostRanking, OrdersTheListStablyWithItsScores) {
  SpellRecords r;
  r.context.language = kSpanish;
  r.context.attributeTable = SLLngToA(kSpanish);
  SfState& s = r.state;
  int16_t scores[20] = {};
  // Two slips, one left out, one replaced, one left out, one swapped.
  const std::vector<std::string> words = {"caxas", "casas", "cosa", "cas", "csaa"};
  for (std::size_t k = 0; k < words.size(); ++k) {
    SFadd1(u(words[k].c_str()), static_cast<int16_t>(words[k].size()), &s, 0);
    scores[k] = static_cast<int16_t>(100 + k);
  }
  s.scores = scores;
  rank_by_edit_cost(u("casa"), 0, &r.context, &s);
  EXPECT_EQ(r.list(), (std::vector<std::string>{"casas", "csaa", "cosa", "cas", "caxas"}));
  EXPECT_EQ(scores[0], 101);
  EXPECT_EQ(scores[1], 104);
  EXPECT_EQ(scores[4], 100);
  // From a later first place the proposals before it stay.
  rank_by_edit_cost(u("caxa"), 2, &r.context, &s);
  EXPECT_EQ(r.list(), (std::vector<std::string>{"casas", "csaa", "caxas", "cosa", "cas"}));
  // A damaged offset is ranked last, nothing is read past the list.
  s.listOffsets[0] = 0xFFFF;
  rank_by_edit_cost(u("casa"), 0, &r.context, &s);
  EXPECT_EQ(s.listOffsets[4], 0xFFFF);
}

}  // namespace
}  // namespace lingu::test
