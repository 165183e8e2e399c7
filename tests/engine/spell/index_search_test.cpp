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

}  // namespace
}  // namespace lingu::test
