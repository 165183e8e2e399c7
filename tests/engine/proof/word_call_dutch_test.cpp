// The word call on the Dutch data that tools/build-data --lang nl-NL makes: a
// word written with an acute or grave accent its word does not take is
// answered with the word without it, in the case the word was typed in, by
// the check itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/proof/word_call_data_fixture.h"

namespace {

using namespace word_call_data;

class Dutch : public WordCallData {
 protected:
  void open() { open_language("31-spell.dat", 128, 11); }
};

struct AccentCase {
  const char* token;
  const char* proposal;
};

TEST_F(Dutch, AccentsTheWordDoesNotTakeAreProposedAway) {
  LINGU_OPEN_OR_SKIP();
  const AccentCase cases[] = {
      // No compound begins with these words: the whole word's proposal
      // must stand after the compound analysis found nothing.
      {"c\xE9" "derboom", "cederboom"},
      {"Byr\xF3n", "Byron"},
      {"g\xE9" "abdiceerd", "geabdiceerd"},
      {"d\xE9ur", "deur"},
      {"D\xC9UR", "DEUR"},
      {"vl\xF3" "erbroden", "vloerbroden"},
      // A short word the compound analysis answers itself.
      {"z\xE8" "e", "zee"},
  };
  for (const AccentCase& c : cases) {
    ASSERT_EQ(verify(c.token), 210) << c.token;
    const _PR_ERROR* e = io_.errorList;
    ASSERT_NE(e, nullptr) << c.token;
    EXPECT_EQ(e->next, nullptr) << c.token;
    // A misspelling the check corrects itself, not an unknown word.
    EXPECT_EQ(e->ruleClass, 1) << c.token;
    EXPECT_EQ(list_texts(e->alternatives), std::vector<std::string>{c.proposal}) << c.token;
  }
  // Words that are right, and one that is wrong in more than its accent.
  EXPECT_EQ(verify("deur"), 0);
  EXPECT_EQ(verify("Byron"), 0);
  EXPECT_EQ(verify("caf\xE9"), 0);
  EXPECT_EQ(verify("d\xE9urr"), 210);
}

}  // namespace
