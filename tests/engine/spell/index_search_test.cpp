#include "engine/spell/index_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/spell/lexicon_fixture.h"

namespace lingu::test {
namespace {

struct Index {
  std::vector<unsigned char> keys;
  SfContext context{};
  explicit Index(const std::vector<std::string>& blockKeys, uint8_t keyLength = 4) {
    for (const std::string& k : blockKeys) {
      std::string padded = k;
      padded.resize(4, ' ');
      keys.insert(keys.end(), padded.begin(), padded.end());
    }
    context.blockKeys = keys.data();
    context.blockCount = static_cast<int16_t>(blockKeys.size());
    context.indexKeyLength = keyLength;
  }
  std::pair<int, int> search(const std::string& word) const {
    uint16_t count = 99;
    int16_t block = SFbisrch(reinterpret_cast<const unsigned char*>(word.c_str()), 0,
                             static_cast<int16_t>(word.size() - 1), &count, &context);
    return {block, count};
  }
};

TEST(IndexSearch, AnswersTheBlockBeforeTheEqualKeysAndTheirCount) {
  const Index index({"aaaa", "abca", "abcz", "bbbb", "cccc", "dddd", "dddd", "dddd", "eeee", "ffff"});
  struct Case {
    std::string word;
    int block, count;
  } cases[] = {
      {"a", 0, 0},          // below every key
      {"abcd", 1, 0},       // last smaller key
      {"ddddxyz", 4, 3},    // equal to blocks 5, 6 and 7
      {"dddd", 4, 3},
      {"zzzz", 9, 0},
      {"ffff", 8, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(index.search(c.word), std::make_pair(c.block, c.count)) << c.word;
}

TEST(IndexSearch, EqualFirstKeysAndSmallIndexes) {
  EXPECT_EQ(Index({"aaaa", "aaaa", "bbbb"}).search("aaaa"), std::make_pair(0, 1));
  EXPECT_EQ(Index({"mmmm"}).search("zz"), std::make_pair(0, 0));
  EXPECT_EQ(Index({"mmmm"}).search("aa"), std::make_pair(0, 0));
  // A short word is padded with blanks: "ab" searches "ab  ".
  EXPECT_EQ(Index({"aa  ", "ab  ", "abc ", "b   "}).search("ab"), std::make_pair(0, 1));
  // Only the index key's letters take part.
  EXPECT_EQ(Index({"a", "b", "c"}, 1).search("bzzz"), std::make_pair(0, 1));
}

// Indexes of every size from 1 to 40 blocks, with runs of equal keys at the
// start, inside and at the end, against the rule read the plain way: the
// block before the first key not below the word (block 0 when there is
// none before it), and the equal keys after the block answered.
TEST(IndexSearch, AnswersTheRuleForIndexesOfEverySize) {
  for (int blocks = 1; blocks <= 40; ++blocks) {
    for (int pattern = 0; pattern < 3; ++pattern) {
      std::vector<std::string> keys;
      for (int b = 0; b < blocks; ++b) {
        // Keys "b0".."b9", "c0"...: pattern 1 repeats every key thrice,
        // pattern 2 starts and ends with long runs of one key.
        int k = pattern == 1 ? b / 3 : b;
        if (pattern == 2) k = b < blocks / 3 ? 0 : b >= blocks - blocks / 3 ? blocks : b;
        keys.push_back(std::string(1, static_cast<char>('b' + k / 10)) + static_cast<char>('0' + k % 10));
      }
      const Index index(keys, 2);
      std::vector<std::string> words = {"a", "zz"};
      for (const std::string& k : keys) {
        words.push_back(k);
        words.push_back(k + "x");
        words.push_back(std::string(1, k[0]) + static_cast<char>(k[1] - 1) + "z");
      }
      for (const std::string& w : words) {
        const std::string key = w.size() >= 2 ? w.substr(0, 2) : w + " ";
        int start = 0;
        while (start < blocks && keys[static_cast<std::size_t>(start)] < key) ++start;
        int equal = 0;
        while (start + equal < blocks && keys[static_cast<std::size_t>(start + equal)] == key) ++equal;
        const int block = start > 0 ? start - 1 : 0;
        const int count = start > 0 || equal == 0 ? equal : equal - 1;
        EXPECT_EQ(index.search(w), std::make_pair(block, count))
            << w << " in " << blocks << " blocks, pattern " << pattern;
      }
    }
  }
}

}  // namespace
}  // namespace lingu::test
