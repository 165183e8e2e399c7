// The edit distance of the close-word step and its test of a proposal list.
#include <gtest/gtest.h>

#include <string>

#include "engine/spell/close_words.h"
#include "tests/engine/spell/correction_fixture.h"

namespace lingu::test {
namespace {

using lingu::LINGU_INSTANCE_NS::bounded_edit_distance;
using lingu::LINGU_INSTANCE_NS::has_close_proposal;

struct DistanceCase {
  const char* a;
  const char* b;
  int bound;
  // Once the edits exceed the bound the answer is bound + 1, whatever the true count: abc against
  // an empty word under bound 2 gives 3.
  int distance;
};

class EditDistance : public testing::TestWithParam<DistanceCase> {};

// Each pair is measured in both directions, since the distance must not depend on which word comes
// first.
TEST_P(EditDistance, CountsEditsUpToTheBound) {
  const DistanceCase& c = GetParam();
  EXPECT_EQ(bounded_edit_distance(u(c.a), len(c.a), u(c.b), len(c.b), c.bound, SLLngToA(16)), c.distance)
      << c.a << " / " << c.b;
  EXPECT_EQ(bounded_edit_distance(u(c.b), len(c.b), u(c.a), len(c.a), c.bound, SLLngToA(16)), c.distance)
      << c.b << " / " << c.a;
}

// In bravely and bavrely the r has moved past two letters; taking it out and putting it back costs
// 2, whereas swapping two neighbours costs 1.
INSTANTIATE_TEST_SUITE_P(Cases, EditDistance,
                         testing::Values(DistanceCase{"letter", "letter", 2, 0},
                                         DistanceCase{"letter", "lettre", 2, 1},   // a swap is one edit
                                         DistanceCase{"letter", "leter", 2, 1},
                                         DistanceCase{"letter", "lettar", 2, 1},
                                         DistanceCase{"weird", "wierd", 2, 1},
                                         DistanceCase{"bravely", "bavrely", 2, 2},  // a letter moved
                                         DistanceCase{"kitten", "sitting", 2, 3},   // past the bound
                                         DistanceCase{"kitten", "sitting", 5, 3},
                                         DistanceCase{"abc", "", 2, 3},
                                         DistanceCase{"", "", 2, 0},
                                         DistanceCase{"The", "the", 2, 0},          // without case
                                         DistanceCase{"THE", "teh", 2, 1}));

TEST(EditDistanceLimits, WordsPastSixtyFourLettersAreFar) {
  const std::string longWord(65, 'a');
  const std::string shorter(64, 'a');
  // The two words are identical, so the 3 comes from the length limit alone: bound 2 plus 1.
  EXPECT_EQ(bounded_edit_distance(u(longWord.c_str()), 65, u(longWord.c_str()), 65, 2, nullptr), 3);
  EXPECT_EQ(bounded_edit_distance(u(shorter.c_str()), 64, u(shorter.c_str()), 64, 2, nullptr), 0);
  // Every byte value compares as itself without an attribute table.
  unsigned char a[2] = {0xFF, 0};
  // 0xFF and 0xDF differ only in bit 0x20, so folding case by masking that bit would wrongly make
  // them equal.
  unsigned char b[2] = {0xDF, 0};
  EXPECT_EQ(bounded_edit_distance(a, 1, a, 1, 2, nullptr), 0);
  EXPECT_EQ(bounded_edit_distance(a, 1, b, 1, 2, nullptr), 1);
}

TEST(CloseProposal, LooksAtEveryListedWord) {
  SpellRecords r;
  // The near word stands second, so a search that stopped at zebra would miss it.
  for (const char* w : {"zebra", "Letters"}) SFadd1(u(w), len(w), &r.state, 1);
  // From lettre to Letters takes a swap of r and e and an added s, two edits with case ignored, so
  // bound 2 finds it and bound 1 does not.
  EXPECT_TRUE(has_close_proposal(u("lettre"), 6, &r.state, SLLngToA(16), 2));
  EXPECT_FALSE(has_close_proposal(u("lettre"), 6, &r.state, SLLngToA(16), 1));
  EXPECT_FALSE(has_close_proposal(u("qqq"), 3, &r.state, SLLngToA(16), 2));
}

}  // namespace
}  // namespace lingu::test
