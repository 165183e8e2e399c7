// Hyphenated and slashed tokens verified part by part on a small English
// lexicon, and the case class of a word made of two parts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/proof/compound_case.h"
#include "tests/engine/proof/word_layer_fixture.h"

namespace lingu::test {
namespace {

using lingu::instance_proof::ICcomcap;

std::vector<std::string> part_words() {
  std::vector<std::string> words = test_words();
  for (const char* w : {"input", "output", "known", "black", "white", "Baden", "Württemberg"})
    words.push_back(w);
  return words;
}

class PartByPartTest : public ::testing::Test {
 protected:
  PartByPartTest() : layer_(english_lexicon(part_words())) {}
  WordLayer layer_;
};

struct PartCase {
  const char* token;
  int32_t answer;
  const char* proposal;  // null: none expected
};

class PartByPartVerify : public PartByPartTest, public ::testing::WithParamInterface<PartCase> {};

TEST_P(PartByPartVerify, Answers) {
  const PartCase& c = GetParam();
  ExpectVerified(layer_, c.token, c.answer, c.proposal);
}

INSTANTIATE_TEST_SUITE_P(
    Tokens, PartByPartVerify,
    ::testing::Values(
        PartCase{"input/output", 10, nullptr}, PartCase{"black-white", 10, nullptr},
        PartCase{"well-known", 10, nullptr},
        // Six parts are the most a token may have.
        PartCase{"hello-world-well-known-black-white", 10, nullptr},
        PartCase{"hello-world-well-known-black-white-input", 11, nullptr},
        // A part that is no word refuses the token.
        PartCase{"hello-wrld", 11, nullptr}, PartCase{"inptu/output", 11, nullptr},
        // A capitalisation error in a part proposes the whole token.
        PartCase{"hello-paris", 2, "hello-Paris"},
        PartCase{"baden-Württemberg", 2, "Baden-Württemberg"},
        PartCase{"Baden-Württemberg", 10, nullptr},
        // Numbers and single letters stand as parts.
        PartCase{"3-hello", 10, nullptr}, PartCase{"hello-2024", 10, nullptr},
        PartCase{"x-white", 10, nullptr},
        // An ordinal period is a German, Nordic way of writing numbers.
        PartCase{"3.-hello", 11, nullptr},
        // Two separators in a row leave an empty part, which counts.
        PartCase{"input-/output", 10, nullptr}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(PartByPartTest, MarksTheTokenAsVerifiedPartByPart) {
  ASSERT_EQ(layer_.verify("input/output"), 10);
  EXPECT_NE(layer_.request().wordResult & 0x100, 0);
}

TEST_F(PartByPartTest, OddTokensGetAnAnswer) {
  for (const char* token : {"a-/-/b", "-", "/", "--", "hello-", "-hello", "a-b-c-d-e-f-g-h",
                            "3fach", "hello-3.", "x/y/z/w/v/u/t"}) {
    const int32_t answer = layer_.verify(token);
    EXPECT_TRUE(answer == 10 || answer == 11 || answer == 2 || answer == 3 || answer == 4)
        << token << " " << answer;
  }
  // A 64-letter token of parts.
  std::string longToken;
  while (longToken.size() + 6 <= 64) longToken += "hello-";
  longToken += "well";
  EXPECT_NE(layer_.verify(longToken), 8);
}

struct CaseCase {
  uint8_t first, last, whole;
};

class CompoundCase : public ::testing::TestWithParam<CaseCase> {};

TEST_P(CompoundCase, FollowsTheTable) {
  const CaseCase& c = GetParam();
  const uint32_t none[2] = {0, 0};
  uint32_t maps[1][2] = {};
  EXPECT_EQ(ICcomcap(c.first, none, 3, c.last, none, maps, 0), c.whole);
}

INSTANTIATE_TEST_SUITE_P(Classes, CompoundCase,
                         ::testing::Values(CaseCase{1, 0, 1}, CaseCase{0, 4, 0}, CaseCase{5, 2, 2},
                                           CaseCase{2, 2, 2}, CaseCase{1, 1, 3}, CaseCase{4, 4, 4},
                                           CaseCase{0, 1, 3}, CaseCase{3, 0, 3}));

TEST(CompoundCaseMap, TakesTheLastPartFromTheSeam) {
  const uint32_t first[2] = {0x80000000u, 0};  // a capital at 0
  const uint32_t last[2] = {0x80000000u, 0};   // a capital at the last part's 0
  uint32_t maps[2][2] = {};
  ICcomcap(1, first, 6, 1, last, maps, 1);
  EXPECT_EQ(maps[1][0], 0x80000000u | (0x80000000u >> 6));
  // A seam at 62 or beyond leaves the first part's map.
  ICcomcap(1, first, 62, 1, last, maps, 0);
  EXPECT_EQ(maps[0][0], 0x80000000u);
  EXPECT_EQ(maps[0][1], 0u);
}

}  // namespace
}  // namespace lingu::test
