// The memo of words the lexicon does not hold: which words it answers for,
// and that it forgets the oldest word of a full set.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/proof/missed_words.h"

namespace lingu::test {
namespace {

using lingu::instance_proof::missed_word_keep;
using lingu::instance_proof::missed_word_known;
using lingu::instance_proof::missed_words_free;
using lingu::instance_proof::missed_words_make;

const unsigned char* bytes(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }
int16_t length(const std::string& s) { return static_cast<int16_t>(s.size()); }

struct Memo {
  MissedWords* memo;
  explicit Memo(uint32_t cacheBytes) : memo(missed_words_make(cacheBytes)) {}
  ~Memo() { missed_words_free(memo); }
  void keep(const std::string& w, int16_t dialect = 128) { missed_word_keep(memo, bytes(w), length(w), dialect); }
  bool known(const std::string& w, int16_t dialect = 128) const {
    return missed_word_known(memo, bytes(w), length(w), dialect);
  }
};

TEST(MissedWords, AnswersOnlyForTheWordKeptWithItsDialect) {
  Memo m(8192);
  ASSERT_NE(m.memo, nullptr);
  m.keep("huisdeurr");
  m.keep("gnu", 64);
  const std::string longest(kMissedText, 'a');
  const std::string longer(kMissedText + 1, 'b');
  m.keep(longest);
  m.keep(longer);
  struct Case {
    std::string word;
    int16_t dialect;
    bool known;
  };
  const std::vector<Case> cases = {
      {"huisdeurr", 128, true},  {"huisdeurr", 64, false}, {"huisdeur", 128, false},
      {"huisdeurrr", 128, false}, {"Huisdeurr", 128, false}, {"gnu", 64, true},
      {"gnu", 128, false},        {longest, 128, true},     {longer, 128, false},
      {"", 128, false}};
  for (const Case& c : cases) EXPECT_EQ(m.known(c.word, c.dialect), c.known) << c.word << " " << c.dialect;
}

TEST(MissedWords, NoCacheNoMemo) {
  EXPECT_EQ(missed_words_make(0), nullptr);
  EXPECT_FALSE(missed_word_known(nullptr, bytes("gnu"), 3, 128));
  missed_word_keep(nullptr, bytes("gnu"), 3, 128);  // no memo: nothing happens
}

// The smallest memo has one set of kMissedWays words: the word kept longest
// ago drops out when one more is kept, the others stay.
TEST(MissedWords, AFullSetForgetsItsOldestWord) {
  Memo m(4);
  ASSERT_NE(m.memo, nullptr);
  ASSERT_EQ(m.memo->setMask, 0u);
  std::vector<std::string> words;
  for (int k = 0; k <= kMissedWays; ++k) words.push_back("word" + std::to_string(k));
  for (const std::string& w : words) m.keep(w);
  EXPECT_FALSE(m.known(words[0]));
  for (size_t k = 1; k < words.size(); ++k) EXPECT_TRUE(m.known(words[k])) << words[k];
}

// Asked for words it never holds (a caller that asks for each word once),
// the memo stops asking about most words; words missed again and again
// bring it back, and then every one of them is known.
TEST(MissedWords, WordsAskedOnceStopItsWorkAndWordsAskedAgainBringItBack) {
  Memo m(8192);
  ASSERT_NE(m.memo, nullptr);
  for (int n = 0; n < 3000; ++n) {
    const std::string w = "once" + std::to_string(n);
    ASSERT_FALSE(m.known(w)) << w;
    m.keep(w);
  }
  EXPECT_TRUE(m.memo->sampling.sampled);
  std::vector<std::string> again;
  for (int n = 0; n < 200; ++n) again.push_back("again" + std::to_string(n));
  for (int round = 0; round < 100; ++round)
    for (const std::string& w : again)
      if (!m.known(w)) m.keep(w);
  EXPECT_FALSE(m.memo->sampling.sampled);
  for (const std::string& w : again) EXPECT_TRUE(m.known(w)) << w;
}

}  // namespace
}  // namespace lingu::test
