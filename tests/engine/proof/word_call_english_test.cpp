// The word call end to end on the English data that tools/build-data makes:
// every word of the US and British lists verifies in its own variant, the
// variants differ as their lists do, misspellings get error records,
// proposals and explanations.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "engine/proof/message_texts.h"
#include "tests/engine/proof/word_call_data_fixture.h"

namespace {

using namespace word_call_data;

class English : public WordCallData {
 protected:
  void open(const char* file, int16_t options) { open_language(file, options, 16); }
};

// The lone "i" of the lists is the English pronoun written in lower case,
// which the engine always proposes as "I".
const std::vector<std::string> kExpected = {"i"};

TEST_F(English, EveryUsWordVerifies) {
  LINGU_OPEN_OR_SKIP("01-spell.dat", 128);
  EXPECT_EQ(failures("/usr/share/dict/american-english"), kExpected);
}

TEST_F(English, EveryBritishWordVerifies) {
  LINGU_OPEN_OR_SKIP("44-spell.dat", 64);
  EXPECT_EQ(failures("/usr/share/dict/british-english"), kExpected);
}

TEST_F(English, VariantsDifferAsTheirLists) {
  LINGU_OPEN_OR_SKIP("01-spell.dat", 128);
  EXPECT_EQ(verify("color"), 0);
  EXPECT_EQ(verify("colour"), 210);
  EXPECT_EQ(verify("realize"), 0);
  const std::vector<std::string> p = proposals("colour");
  EXPECT_NE(std::find(p.begin(), p.end(), "color"), p.end());
}

TEST_F(English, BritishVariant) {
  LINGU_OPEN_OR_SKIP("44-spell.dat", 64);
  EXPECT_EQ(verify("colour"), 0);
  EXPECT_EQ(verify("color"), 210);
  const std::vector<std::string> p = proposals("color");
  EXPECT_NE(std::find(p.begin(), p.end(), "colour"), p.end());
}

TEST_F(English, MisspellingsHaveProposalsAndExplanations) {
  LINGU_OPEN_OR_SKIP("01-spell.dat", 128);
  struct Case {
    const char* wrong;
    const char* right;
  };
  for (const Case& c : {Case{"sentense", "sentence"}, Case{"erors", "errors"},
                        Case{"recieve", "receive"}, Case{"wrld", "world"}, Case{"Thiss", "This"}}) {
    ASSERT_EQ(verify(c.wrong), 210) << c.wrong;
    ASSERT_NE(io_.errorList, nullptr);
    EXPECT_EQ(io_.errorList->ruleClass, 1) << c.wrong;
    _PR_ERR_IO err{};
    err.appId = io_.appId;
    err.dbId = io_.dbId;
    err.error = io_.errorList;
    err.wanted1 = 16;
    err.language = 16;
    err.variant = 128;
    EXPECT_EQ(PRerr(&err, 16, 1), 0);
    ASSERT_NE(err.texts1[0], nullptr);
    EXPECT_GT(std::strlen(reinterpret_cast<const char*>(err.texts1[0])), 0u);
    PRerr(&err, 17, 0);
    const std::vector<std::string> p = proposals(c.wrong);
    EXPECT_NE(std::find(p.begin(), p.end(), c.right), p.end()) << c.wrong;
  }
}

TEST_F(English, CapitalisationErrorsComeFirst) {
  LINGU_OPEN_OR_SKIP("01-spell.dat", 128);
  for (const char* word : {"london", "english", "usa", "fRANCE"}) {
    ASSERT_EQ(verify(word), 210) << word;
    EXPECT_EQ(io_.errorList->ruleClass, 3) << word;
  }
  EXPECT_EQ(verify("LONDON"), 0);
  EXPECT_EQ(verify("London"), 0);
  EXPECT_EQ(verify("Hello"), 0);
}

// Every proposal carries the misspelling's capitals, whichever way it was
// found: the fixed-correction list (teh), the comparisons (recieve), a split
// into two words (alot).
TEST_F(English, ProposalsTakeTheCapitalsOfTheMisspelling) {
  LINGU_OPEN_OR_SKIP("01-spell.dat", 128);
  struct Case {
    const char* wrong;
    const char* first;
  };
  for (const Case& c : {Case{"teh", "the"}, Case{"Teh", "The"}, Case{"TEH", "THE"}, Case{"Recieve", "Receive"},
                        Case{"RECIEVE", "RECEIVE"}, Case{"Alot", "A lot"}, Case{"ALOT", "A LOT"}}) {
    ASSERT_EQ(verify(c.wrong), 210) << c.wrong;
    const std::vector<std::string> p = proposals(c.wrong);
    ASSERT_FALSE(p.empty()) << c.wrong;
    EXPECT_EQ(p[0], c.first) << c.wrong;
    // No proposal comes back in lower case beside its capitalised form.
    std::string lower = c.first;
    for (char& ch : lower)
      if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + 32);
    if (lower != c.first) {
      EXPECT_EQ(std::find(p.begin(), p.end(), lower), p.end()) << c.wrong;
    }
  }
}

// Edits from a to b (replace, drop, add, swap neighbours), letters compared
// without case.
int edits(const std::string& a, const std::string& b) {
  auto low = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  std::vector<std::vector<int>> d(a.size() + 1, std::vector<int>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = static_cast<int>(i);
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = static_cast<int>(j);
  for (size_t i = 1; i <= a.size(); ++i)
    for (size_t j = 1; j <= b.size(); ++j) {
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (low(a[i - 1]) == low(b[j - 1]) ? 0 : 1)});
      if (i > 1 && j > 1 && low(a[i - 1]) == low(b[j - 2]) && low(a[i - 2]) == low(b[j - 1]))
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[a.size()][b.size()];
}

// A misspelling two edits from a list word always gets a proposal at most
// two edits away, however far its edits lie in front.
TEST_F(English, TwoEditsFromAListWordGetAProposalThatClose) {
  LINGU_OPEN_OR_SKIP("01-spell.dat", 128);
  size_t k = 0, tried = 0, meant = 0;
  for (const std::string& w : list_words("/usr/share/dict/american-english")) {
    if (++k % 97 != 0 || w.size() < 5 || w.size() > 12) continue;
    bool plain = true;
    for (char c : w) plain = plain && c >= 'a' && c <= 'z';
    if (!plain) continue;
    std::string t = w;
    t[k % 3] = static_cast<char>('a' + (k * 7) % 26);  // a letter replaced in front
    t.erase((k / 3) % t.size(), 1);                    // and one dropped
    if (edits(t, w) != 2 || verify(t) != 210) continue;
    ++tried;
    const std::vector<std::string> p = proposals(t);
    bool close = false;
    for (const std::string& q : p) close = close || edits(q, t) <= 2;
    EXPECT_TRUE(close) << t << " (" << w << ")";
    if (std::find(p.begin(), p.end(), w) != p.end()) ++meant;
  }
  EXPECT_GT(tried, 200u);
  // More than half get the very word (many others have words one edit
  // away, which come first).
  EXPECT_GT(meant * 2, tried);
}

}  // namespace

// A mark doubled by mistake next to a word ("house,,", ",,house") is a
// punctuation finding; one mark, three in a row, or two different marks are
// not.
TEST_F(English, DoubledMarksBesideAWord) {
  LINGU_OPEN_OR_SKIP("01-spell.dat", 128);
  struct Case {
    const char* token;
    bool doubled;
  };
  const Case cases[] = {{"house,,", true}, {"house;;", true}, {",,house", true}, {"house,,.", true},
                        {"house,", false}, {"house,,,", false}, {"house,.", false}, {"house", false}};
  for (const Case& c : cases) {
    const int32_t answer = verify(c.token);
    const bool punctuation = answer == 210 && io_.errorList != nullptr && io_.errorList->ruleClass == 52 &&
                             io_.errorList->ruleSubtype == 100;
    EXPECT_EQ(punctuation, c.doubled) << c.token << " answered " << answer;
  }
}
