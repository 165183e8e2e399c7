// The buffer call end to end on the English data: the findings of one
// sentence at the three levels, rule switches, rechecks with the user's
// decisions, and the call's answers on bad blocks.
#include <gtest/gtest.h>

#include "engine/grammar/rule_control.h"
#include "tests/engine/grammar/grammar_fixture.h"

namespace lingu::test {
namespace {

const std::string kSentence = "this sentense has  a apple and the the cat.\n";

TEST_F(GrammarEnglish, OneSentenceGivesItsFindingsByPosition) {
  open();
  set_text(kSentence, kPrBufEndIsSentence);
  ASSERT_EQ(PRbuf(&io_, 14, 0), 0) << io_.status.errorNumber;
  const std::vector<Finding> expected = {
      {3, 6, 0, 4, "This"}, {1, 1, 5, 8, ""}, {52, 81, 17, 2, ""}, {6, 1, 19, 1, "an"},
      {4, 1, 35, 3, ""}};
  std::vector<Finding> got = findings();
  for (Finding& f : got)
    if (f.ruleClass == 1) f.alternative.clear();  // the proposals are the speller's
  EXPECT_EQ(got, expected);
  EXPECT_EQ(io_.consumed, kSentence.size());
  // The third span of 52/81 leaves one blank.
  for (const _PR_ERROR* e = io_.errors; e != nullptr; e = e->next)
    if (e->ruleClass == 52) {
      EXPECT_EQ(e->offset3, 17);
      EXPECT_EQ(e->length3, 1);
    }
}

TEST_F(GrammarEnglish, SpellingLevelKeepsTheSpellingSideOnly) {
  open();
  set_text(kSentence, kPrBufEndIsSentence);
  ASSERT_EQ(PRbuf(&io_, 12, 0), 0);
  std::vector<int> classes;
  for (const Finding& f : findings()) classes.push_back(f.ruleClass);
  EXPECT_EQ(classes, (std::vector<int>{1, 6, 4}));
}

// The spaced form of a hyphenated -ly word is a style finding: below the
// style level the word is still checked, and the spaced form goes onto no
// other finding of the word.
TEST_F(GrammarEnglish, HyphenatedLyWordBelowTheStyleLevel) {
  open();
  struct Case {
    int16_t function;
    std::string text;
    std::vector<Finding> expected;
  };
  const std::vector<Case> cases = {
      {12, "It is fully-featured.\n", {}},
      {14, "It is fully-featured.\n", {{60, 46, 6, 14, "fully featured"}}},
      {12, "Fully-featured fully-featured.\n", {{4, 1, 15, 14, ""}}},
  };
  for (const Case& c : cases) {
    set_text(c.text, kPrBufEndIsSentence);
    ASSERT_EQ(PRbuf(&io_, c.function, 0), 0) << c.text << " status " << io_.status.errorNumber;
    EXPECT_EQ(findings(), c.expected) << c.function << " " << c.text;
  }
}

TEST_F(GrammarEnglish, ARuleSwitchedOffInTheLiveMapIsSilent) {
  open();
  _PR_RULE_IO r{};
  r.appId = app_.appId;
  r.dbId = db_.dbId;
  r.ruleClass = 3;
  r.subtype = 6;
  r.switchBits = 8;
  ASSERT_EQ(PRrule(&r, 512, 2), 0);
  set_text(kSentence, kPrBufEndIsSentence);
  ASSERT_EQ(PRbuf(&io_, 14, 0), 0);
  for (const Finding& f : findings()) EXPECT_FALSE(f.ruleClass == 3 && f.subtype == 6) << f;
  r.switchBits = 4;
  ASSERT_EQ(PRrule(&r, 512, 2), 0);
  ASSERT_EQ(PRbuf(&io_, 14, 0), 0);
  EXPECT_EQ(findings().front().ruleClass, 3);
}

TEST_F(GrammarEnglish, RecheckWithDecisionOneDropsThatFinding) {
  open();
  set_text(kSentence, kPrBufEndIsSentence);
  ASSERT_EQ(PRbuf(&io_, 14, 0), 0);
  for (_PR_ERROR* e = io_.errors; e != nullptr; e = e->next)
    if (e->ruleClass == 6) e->decision = 1;
  io_.options = kPrBufEndIsSentence | kPrBufRecheck;
  ASSERT_EQ(PRbuf(&io_, 14, 0), 0);
  std::vector<int> classes;
  for (const Finding& f : findings()) classes.push_back(f.ruleClass);
  EXPECT_EQ(classes, (std::vector<int>{3, 1, 52, 4}));
  // An ordinary call forgets the decisions.
  io_.options = kPrBufEndIsSentence;
  ASSERT_EQ(PRbuf(&io_, 14, 0), 0);
  EXPECT_EQ(findings().size(), 5u);
}

TEST_F(GrammarEnglish, RecheckDecisionsByClassAndRandomBytes) {
  open();
  set_text(kSentence, kPrBufEndIsSentence);
  ASSERT_EQ(PRbuf(&io_, 14, 0), 0);
  // 2 on an ignorable class drops the class; on the other errors 0 keeps them.
  for (_PR_ERROR* e = io_.errors; e != nullptr; e = e->next) e->decision = e->ruleClass == 52 ? 2 : 0;
  io_.options = kPrBufEndIsSentence | kPrBufRecheck;
  ASSERT_EQ(PRbuf(&io_, 14, 0), 0);
  for (const Finding& f : findings()) EXPECT_NE(f.ruleClass, 52) << f;
  EXPECT_EQ(element_->ignoreCount, 1);
  // Random decision bytes never break the call.
  for (int round = 0; round < 20; ++round) {
    int k = round;
    for (_PR_ERROR* e = io_.errors; e != nullptr; e = e->next) e->decision = static_cast<uint8_t>(k++ * 37);
    ASSERT_EQ(PRbuf(&io_, 14, 0), 0);
    EXPECT_LE(element_->ignoreCount, 16);
  }
}

TEST_F(GrammarEnglish, TheCallsAnswersOnBadBlocksAndEnds) {
  open();
  EXPECT_EQ(PRbuf(nullptr, 14, 0), 230);
  set_text("Hello there.");
  EXPECT_EQ(PRbuf(&io_, 17, 0), 0);  // no list
  EXPECT_EQ(PRbuf(&io_, 15, 0), 230);
  EXPECT_EQ(io_.status.errorNumber, -107);
  io_.pos = io_.length;
  EXPECT_EQ(PRbuf(&io_, 14, 0), 200);
  EXPECT_EQ(io_.consumed, 0);
  io_.pos = static_cast<uint16_t>(io_.length + 1);
  EXPECT_EQ(PRbuf(&io_, 14, 0), 230);
  io_.pos = 0;
  io_.layout = nullptr;
  EXPECT_EQ(PRbuf(&io_, 14, 0), 230);
  io_.layout = layout_;
  io_.limits = nullptr;
  EXPECT_EQ(PRbuf(&io_, 14, 0), 230);
  io_.limits = limits_;
  io_.dbId = 77;
  EXPECT_EQ(PRbuf(&io_, 14, 0), 230);
  EXPECT_EQ(io_.status.errorNumber, -110);
}

// A check that cannot run its words through the word layer fails with a
// status that says so, in the sentence walk and in the spell-only pass alike.
TEST_F(GrammarEnglish, AFailedWordWalkCarriesItsStatus) {
  open();
  struct Case {
    int16_t function;
    uint16_t mode;
  };
  const Case cases[] = {{12, 0}, {13, 0}, {14, 0}, {12, kPrBufSpellOnlyMode}};
  IcRequest* const request = dbElement_->request;
  for (const Case& c : cases) {
    set_text("this sentense has a apple.\n", kPrBufEndIsSentence);
    dbElement_->request = nullptr;
    const int32_t answer = PRbuf(&io_, c.function, c.mode);
    dbElement_->request = request;
    EXPECT_EQ(answer, 220) << c.function << " mode " << c.mode;
    EXPECT_EQ(io_.status.statusClass, 220) << c.function << " mode " << c.mode;
    EXPECT_NE(io_.status.errorNumber, 0) << c.function << " mode " << c.mode;
    EXPECT_NE(io_.status.functionId, 0) << c.function << " mode " << c.mode;
    EXPECT_EQ(io_.errors, nullptr);
    // The same block checks again once the word layer is back.
    set_text("this sentense has a apple.\n", kPrBufEndIsSentence);
    EXPECT_EQ(PRbuf(&io_, c.function, c.mode), 0) << io_.status.errorNumber;
    EXPECT_NE(io_.errors, nullptr);
  }
}

TEST_F(GrammarEnglish, BlanksOnlyNeedTheEndOption) {
  open();
  set_text("   \n  ");
  EXPECT_EQ(PRbuf(&io_, 14, 0), 200);
  EXPECT_EQ(io_.consumed, 0);
  io_.options = kPrBufEndIsSentence;
  EXPECT_EQ(PRbuf(&io_, 14, 0), 0);
  EXPECT_EQ(io_.consumed, 6);
  EXPECT_EQ(io_.errors, nullptr);
}

TEST_F(GrammarEnglish, LongSentenceRuleCountsWords) {
  open();
  limits_[3] = 10;
  set_text("One two three four five six seven eight nine ten.\n", kPrBufEndIsSentence);
  ASSERT_EQ(PRbuf(&io_, 14, 0), 0);
  EXPECT_TRUE(findings().empty());
  set_text("One two three four five six seven eight nine ten eleven.\n", kPrBufEndIsSentence);
  ASSERT_EQ(PRbuf(&io_, 14, 0), 0);
  const std::vector<Finding> f = findings();
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0], (Finding{175, 1, 0, 56, ""}));
}

TEST_F(GrammarEnglish, SpacingBetweenWordsAndBeforeSentences) {
  open();
  struct Case {
    const char* text;
    std::vector<Finding> want;
  } cases[] = {
      {"The word  next.\n", {{52, 81, 8, 2, ""}}},
      {"The word   next.\n", {{52, 81, 8, 3, ""}}},
      {"The word    next.\n", {}},
      {"Dr.  Smith came.\n", {{52, 81, 3, 2, ""}}},
      {"  The cat sat.\n", {{52, 82, 0, 2, " "}}},
      {"\tThe cat sat.\n", {}},
  };
  for (const Case& c : cases) {
    set_text(c.text, kPrBufEndIsSentence);
    ASSERT_EQ(PRbuf(&io_, 14, 0), 0) << c.text;
    EXPECT_EQ(findings(), c.want) << c.text;
  }
  // A run at least as long as the indentation setting is not judged.
  layout_[2] = 2;
  set_text("  The cat sat.\n", kPrBufEndIsSentence);
  ASSERT_EQ(PRbuf(&io_, 14, 0), 0);
  EXPECT_TRUE(findings().empty());
}

TEST_F(GrammarEnglish, CheckOrderPutsCapitalsFirst) {
  open();
  set_text("He saw  paris.\n", kPrBufEndIsSentence | kPrBufCheckOrder);
  ASSERT_EQ(PRbuf(&io_, 14, 0), 0);
  const std::vector<Finding> f = findings();
  ASSERT_GE(f.size(), 2u);
  EXPECT_EQ(f[0].ruleClass, 3);
  io_.options = kPrBufEndIsSentence;
  ASSERT_EQ(PRbuf(&io_, 14, 0), 0);
  const std::vector<Finding> sorted = findings();
  for (size_t k = 1; k < sorted.size(); ++k) EXPECT_LE(sorted[k - 1].offset, sorted[k].offset);
}

}  // namespace
}  // namespace lingu::test
