// The spell-only pass on the English data: where each call stops, the spans
// of its errors and the end of the buffer.
#include <gtest/gtest.h>

#include "tests/engine/grammar/grammar_fixture.h"

namespace lingu::test {
namespace {

TEST_F(GrammarEnglish, SpellOnlyStopsAtTheRepeatedWord) {
  open();
  set_text("the the cat");
  ASSERT_EQ(PRbuf(&io_, 12, 8), 0);
  const std::vector<Finding> f = findings();
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0], (Finding{4, 1, 4, 4, ""}));
  EXPECT_EQ(io_.consumed, 8);
}

TEST_F(GrammarEnglish, SpellOnlyLeavesACutLastWordForLater) {
  open();
  set_text("good wrld");
  EXPECT_EQ(PRbuf(&io_, 12, 8), 200);
  EXPECT_EQ(io_.consumed, 5);
  EXPECT_EQ(io_.errors, nullptr);
  io_.options = kPrBufEndIsSentence;
  ASSERT_EQ(PRbuf(&io_, 12, 8), 0);
  ASSERT_EQ(findings().size(), 1u);
  EXPECT_EQ(findings()[0].ruleClass, 1);
  EXPECT_EQ(findings()[0].offset, 5);
  EXPECT_EQ(io_.consumed, 9);
}

TEST_F(GrammarEnglish, SpellOnlyOnBlanksAndTheArticle) {
  open();
  set_text("   ");
  EXPECT_EQ(PRbuf(&io_, 12, 8), 200);
  EXPECT_EQ(io_.consumed, 3);
  set_text("A apple fell.", kPrBufEndIsSentence);
  std::vector<Finding> all;
  for (int guard = 0; guard < 10; ++guard) {
    const int32_t rc = PRbuf(&io_, 12, 8);
    ASSERT_EQ(rc, 0);
    for (Finding f : findings()) all.push_back(f);
    io_.pos = static_cast<uint16_t>(io_.pos + io_.consumed);
    if (io_.pos >= io_.length) break;
  }
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0], (Finding{6, 1, 0, 1, "An"}));
}

TEST_F(GrammarEnglish, SpellOnlyReadsAnOverlongWordOnce) {
  open();
  set_text(std::string(70, 'q') + " ok", kPrBufEndIsSentence);
  ASSERT_EQ(PRbuf(&io_, 12, 8), 0);
  ASSERT_EQ(findings().size(), 1u);
  EXPECT_EQ(findings()[0].length, 70);
  EXPECT_EQ(io_.consumed, 71);
}

}  // namespace
}  // namespace lingu::test
