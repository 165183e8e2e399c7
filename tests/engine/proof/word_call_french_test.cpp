// The word call end to end on the French data that tools/build-data --lang
// fr-FR makes: every word of the list verifies, clitics split off words
// verify when they fit the word, and an elision written without its
// apostrophe is proposed with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/proof/word_call_data_fixture.h"

namespace {

using namespace word_call_data;

std::string french_list() { return cached_list("fr-FR"); }

class French : public WordCallData {
 protected:
  void open(const char* file, int16_t options) { open_language(file, options, 5); }
  // Verifies every word of the list the builder kept (it leaves out the
  // pieces that end in an apostrophe or a hyphen); answers the words that
  // failed.
  std::vector<std::string> failures(const char* list) {
    return WordCallData::failures(list, [](const std::string& w) {
      return w.empty() || w.back() == '\'' || w.back() == '-';
    });
  }
};


TEST_F(French, EveryWordOfTheListVerifies) {
  LINGU_OPEN_OR_SKIP("33-spell.dat", 128);
  if (!std::ifstream(french_list()).good()) GTEST_SKIP() << "no list at " << french_list();
  EXPECT_EQ(failures(french_list().c_str()), std::vector<std::string>{});
}

struct FrenchCase {
  const char* token;
  int32_t answer;  // 0 correct, 210 an error list
};

TEST_F(French, CliticsSplitOffWords) {
  LINGU_OPEN_OR_SKIP("33-spell.dat", 128);
  const FrenchCase cases[] = {
      {"l'homme", 0},     {"qu'il", 0},      {"jusqu'\xE0", 0},   {"L'HOMME", 0},
      {"parle-t-il", 0},  {"vas-y", 0},      {"parlent-ils", 0}, {"donne-le-moi", 0},
      {"est-ce", 0},      {"celui-ci", 0},   {"d'abord", 0},     {"aujourd'hui", 0},
      {"parle-il", 210},  {"parle-ils", 210}, {"l'haricot", 210}, {"l'maison", 210},
      {"lhomme", 210},    {"maisonn", 210},
  };
  for (const FrenchCase& c : cases) EXPECT_EQ(verify(c.token), c.answer) << c.token;
}

TEST_F(French, ElisionWithoutApostropheIsProposed) {
  LINGU_OPEN_OR_SKIP("33-spell.dat", 128);
  const std::vector<std::string> p = proposals("lhomme");
  EXPECT_NE(std::find(p.begin(), p.end(), "l'homme"), p.end());
}

// A word that reads as an elision without its apostrophe may as well be a
// slip in one word: the proposals hold both, and the forgotten apostrophe
// of a whole word stays first.
TEST_F(French, ElisionReadingKeepsTheWholeWordsCorrections) {
  LINGU_OPEN_OR_SKIP("33-spell.dat", 128);
  const std::vector<std::string> atomes = proposals("latomes");
  EXPECT_NE(std::find(atomes.begin(), atomes.end(), "atomes"), atomes.end())
      << ::testing::PrintToString(atomes);
  const std::vector<std::string> homme = proposals("lhomme");
  ASSERT_FALSE(homme.empty());
  EXPECT_EQ(homme.front(), "l'homme") << ::testing::PrintToString(homme);
}

// The check's own record of such a reading is the error of a left-out
// apostrophe, whose one alternative is the elided form; the whole word's
// corrections come with the proposals.
TEST_F(French, ElisionReadingIsRecordedAsALeftOutApostrophe) {
  LINGU_OPEN_OR_SKIP("33-spell.dat", 128);
  const std::pair<const char*, const char*> cases[] = {
      {"lhomme", "l'homme"}, {"latomes", "l'atomes"}, {"davion", "d'avion"},
      {"dyeux", "d'yeux"}};
  for (const auto& [token, elided] : cases) {
    ASSERT_EQ(verify(token), 210) << token;
    const _PR_ERROR* e = io_.errorList;
    ASSERT_NE(e, nullptr) << token;
    EXPECT_EQ(e->next, nullptr) << token;
    EXPECT_EQ(e->ruleClass, 9) << token;
    EXPECT_EQ(e->ruleSubtype, 2) << token;
    EXPECT_EQ(list_texts(e->alternatives), std::vector<std::string>{elided}) << token;
  }
}

TEST_F(French, OddTokensGetAnAnswer) {
  LINGU_OPEN_OR_SKIP("33-spell.dat", 128);
  std::string many;
  while (many.size() + 2 <= 64) many += "l'";
  for (const std::string& token :
       {many, std::string("l'"), std::string("-t-il"), std::string("'l'homme"),
        std::string("l'homme'"), std::string("\xABl'homme"), std::string(64, 'a'),
        std::string("l'") + std::string(62, 'e'), std::string(58, 'e') + "-t-il"}) {
    const int32_t rc = verify(token);
    EXPECT_TRUE(rc == 0 || rc == 210) << token << " " << rc;
  }
}

}  // namespace
