// Markup in the buffer (skipped regions and characters) and span repair: the
// checks never see the markup, and the errors come back with buffer offsets.
// Also the proofreader's dictionary call on empty slots.
#include <gtest/gtest.h>

#include "engine/grammar/proofreader_dicts.h"
#include "engine/proof/sentence_state.h"
#include "tests/engine/grammar/grammar_fixture.h"

namespace lingu::test {
namespace {

const unsigned char kMarkup[5] = {0, 1, 2, 3, 0};

TEST_F(GrammarEnglish, ErrorsAfterASkippedRegionGetBufferOffsets) {
  open(kMarkup);
  set_text("The \x01[skip me]\x02wrld is h\x03""ere.\n", kPrBufEndIsSentence);
  ASSERT_EQ(PRbuf(&io_, 14, 0), 0) << io_.status.errorNumber;
  const std::vector<Finding> f = findings();
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].ruleClass, 1);
  EXPECT_EQ(f[0].offset, 15);
  EXPECT_EQ(f[0].length, 4);
  EXPECT_EQ(io_.consumed, text_.size());
  // The region never reached the tokens.
  for (const TokenNode* t = element_->sentence->first; t != nullptr; t = t->next)
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(t->text)).find("skip"), std::string::npos);
}

TEST_F(GrammarEnglish, ARegionNeverClosedIsSkippedToTheEnd) {
  open(kMarkup);
  set_text("Fine words. \x01never closed wrld", kPrBufEndIsSentence);
  std::vector<Finding> all;
  walk(14, &all);
  EXPECT_TRUE(all.empty());
}

TEST_F(GrammarEnglish, DictionaryCallsOnEmptySlots) {
  open();
  _PR_PD_IO pd{};
  pd.appId = app_.appId;
  pd.dictIndex = 2;
  EXPECT_EQ(PRpd(&pd, 2, 0), 230);
  EXPECT_EQ(pd.status.errorNumber, 706);
  pd.dictIndex = 9;
  EXPECT_EQ(PRpd(&pd, 2, 0), 230);
  EXPECT_EQ(pd.status.errorNumber, 706);
  EXPECT_EQ(PRpd(&pd, 1, 5), 230);
  EXPECT_EQ(pd.status.errorNumber, -108);
  EXPECT_EQ(PRpd(nullptr, 1, 0), 230);
  pd.appId = 200;
  EXPECT_EQ(PRpd(&pd, 1, 0), 230);
  EXPECT_EQ(pd.status.errorNumber, -109);
}

}  // namespace
}  // namespace lingu::test
