// Rule control on the English data: names, states, switches, descriptions,
// listings and the call's refusals.
#include <gtest/gtest.h>

#include "engine/grammar/rule_control.h"
#include "tests/engine/grammar/grammar_fixture.h"

namespace lingu::test {
namespace {

// Drives PRrule through one control block, r_, which the tests fill, pass and read back. The
// fields keep their values from call to call, so a test sets just what changes before the next
// one. A listing hangs its records on the block, and they have to be released with PRrule(&r_, 17,
// 0) before another listing, which is otherwise refused with 230.
class Rules : public GrammarEnglish {
 protected:
  void SetUp() override {
    open();
    r_.appId = app_.appId;
    r_.dbId = db_.dbId;
    r_.textLanguage = 16;
  }
  void TearDown() override {
    // Releases a list that a test left attached, before the base fixture tears down.
    PRrule(&r_, 17, 0);
    GrammarEnglish::TearDown();
  }
  std::vector<std::pair<int, std::string>> records() const {
    std::vector<std::pair<int, std::string>> out;
    // A record without a text comes out as an empty string, so number and text can be compared in
    // one step.
    for (const PRruleInfo* i = r_.records; i != nullptr; i = i->next)
      out.emplace_back(i->number, i->text != nullptr ? reinterpret_cast<const char*>(i->text) : "");
    return out;
  }
  _PR_RULE_IO r_{};
};

TEST_F(Rules, ListsClassesWithNamesFromAGivenClass) {
  r_.ruleClass = 50;  // between 10 and 51: the list begins at 51
  r_.maxRecords = 2;
  ASSERT_EQ(PRrule(&r_, 1024, 1), 0);
  EXPECT_EQ(records(), (std::vector<std::pair<int, std::string>>{
                           {51, "Abbreviations and numbers"}, {52, "Punctuation and spacing"}}));
  EXPECT_EQ(r_.records->state, 4);  // on in the live map, no profile
  // A list still attached is refused and kept.
  EXPECT_EQ(PRrule(&r_, 1024, 1), 230);
  EXPECT_EQ(r_.status.errorNumber, -123);
  EXPECT_EQ(r_.recordCount, 2);
  ASSERT_EQ(PRrule(&r_, 17, 0), 0);
  EXPECT_EQ(r_.records, nullptr);
  EXPECT_EQ(r_.recordCount, 0);
  r_.ruleClass = 200;
  EXPECT_EQ(PRrule(&r_, 1024, 1), 4);
  // The class is still 200, so 230 in place of 4 shows that a zero limit is refused before the
  // search finds nothing.
  r_.maxRecords = 0;
  EXPECT_EQ(PRrule(&r_, 1024, 1), 230);
}

TEST_F(Rules, QueriesSwitchesAndListsSubtypesOff) {
  r_.ruleClass = 52;
  r_.subtype = 81;
  ASSERT_EQ(PRrule(&r_, 256, 2), 0);
  EXPECT_EQ(r_.records->state, 4);
  EXPECT_EQ(r_.records->text, nullptr);
  PRrule(&r_, 17, 0);
  r_.subtype = 50;  // within the count but without a name
  EXPECT_EQ(PRrule(&r_, 256, 2), 4);
  r_.subtype = 81;
  // Bit 8 switches the subtype off and bit 4, further down, switches it on again.
  r_.switchBits = 8;
  ASSERT_EQ(PRrule(&r_, 512, 2), 0);
  // For a listing the subtype is where the search starts: from 1 it reaches 81, the one that is
  // off.
  r_.subtype = 1;
  r_.maxRecords = 10;
  ASSERT_EQ(PRrule(&r_, 1024, 2), 0);
  EXPECT_EQ(records(), (std::vector<std::pair<int, std::string>>{{81, "Several blanks between words"}}));
  PRrule(&r_, 17, 0);
  r_.switchBits = 4;
  r_.subtype = 81;
  ASSERT_EQ(PRrule(&r_, 512, 2), 0);
  r_.subtype = 1;
  EXPECT_EQ(PRrule(&r_, 1024, 2), 4);
}

TEST_F(Rules, DescribesAClassAndRefusesBadCalls) {
  r_.ruleClass = 175;
  ASSERT_EQ(PRrule(&r_, 768, 0), 0);
  EXPECT_EQ(records(), (std::vector<std::pair<int, std::string>>{
                           {175, "Sentences with more words than the limit set for the text."}}));
  PRrule(&r_, 17, 0);
  r_.ruleClass = 1;
  EXPECT_EQ(PRrule(&r_, 768, 0), 4);  // no description
  r_.ruleClass = 99;
  EXPECT_EQ(PRrule(&r_, 768, 0), 230);
  EXPECT_EQ(r_.status.errorNumber, -114);
  r_.ruleClass = 3;
  r_.switchBits = 1 | 2;
  EXPECT_EQ(PRrule(&r_, 512, 1), 230);
  r_.switchBits = 1;  // the profile copy, which this database lacks
  EXPECT_EQ(PRrule(&r_, 512, 1), 230);
  EXPECT_EQ(PRrule(&r_, 999, 0), 230);
  EXPECT_EQ(r_.status.errorNumber, -107);
  // Function 256 is known, unlike 999, but not with 0 as its third argument, hence -108 and not
  // -107.
  EXPECT_EQ(PRrule(&r_, 256, 0), 230);
  EXPECT_EQ(r_.status.errorNumber, -108);
  r_.reserved = 1;
  // Bit 8 replaces the refused bit 1, which leaves the nonzero reserved field as the reason for
  // the refusal.
  r_.switchBits = 8;
  EXPECT_EQ(PRrule(&r_, 512, 1), 230);
  r_.reserved = 0;
  ASSERT_EQ(PRrule(&r_, 1792, 0), 0);
  EXPECT_EQ(r_.blockReport, 0);
  EXPECT_EQ(PRrule(nullptr, 17, 0), 230);
}

}  // namespace
}  // namespace lingu::test
