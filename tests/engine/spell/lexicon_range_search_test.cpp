// Verification over a range of blocks that share one index key: the search
// for the first block not below the word answers as the index's range does
// for any range inside the lexicon that holds the word's block; a range that
// runs past the last block ends there, as a walk block by block would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/support/charset.h"
#include "engine/spell/index_search.h"
#include "engine/spell/lexicon_decoder.h"
#include "engine/support/text.h"
#include "tests/engine/spell/lexicon_fixture.h"

namespace lingu::test {
namespace {

const unsigned char* bytes(const std::string& s) {
  return reinterpret_cast<const unsigned char*>(s.c_str());
}

// Many words sharing their first four letters, so their blocks share a key.
std::vector<std::string> range_words() {
  std::vector<std::string> w = {"a", "able", "Abel", "inta", "intel", "zoo", "Zurich"};
  for (int k = 0; k < 240; ++k) {
    std::string s = "inte";
    s += static_cast<char>('a' + k / 26 % 26);
    s += static_cast<char>('a' + k % 26);
    if (k % 4 == 0) s += "ment";
    if (k % 7 == 0) s[0] = 'I';
    w.push_back(s);
  }
  return w;
}

struct Answer {
  int32_t result;
  int16_t slotCount;
  std::vector<uint8_t> cases;
  std::vector<uint32_t> maps;
  bool operator==(const Answer&) const = default;
};

struct Lexicon {
  LexiconImage image;
  std::vector<unsigned char> blocks, keys;
  SpellRecords records;
  std::vector<std::string> words;

  explicit Lexicon(int16_t version) {
    words = range_words();
    std::vector<FixtureWord> list;
    for (size_t k = 0; k < words.size(); ++k) {
      FixtureWord f;
      f.spelling = words[k];
      f.attribute = static_cast<uint16_t>(k + 1);
      list.push_back(f);
      auto r = record(static_cast<uint8_t>(is_capital(static_cast<unsigned char>(words[k][0])) ? 1 : 0));
      image.attributeRecords.insert(image.attributeRecords.end(), r.begin(), r.end());
    }
    image.version = version;
    image.blockSize = 64;
    image = make_lexicon(list, image);
    point_context(image, &blocks, &keys, &records.context);
    records.context.attributeTable = SLLngToA(image.language);
  }

  Answer verify(const std::string& w, int block, int count) {
    SfState& st = records.state;
    st.requestCode = 3;
    st.slotCount = 0;
    st.entryFlags = 0;
    Answer a;
    a.result = SFdecode(bytes(w), static_cast<int16_t>(w.size()), static_cast<int16_t>(block),
                        static_cast<int16_t>(count), &records.context, &st);
    a.slotCount = st.slotCount;
    for (int k = 0; k < st.slotCount; ++k) {
      a.cases.push_back(records.caseCodes[k]);
      a.maps.push_back(records.capitalMaps[k][0]);
    }
    return a;
  }
};

class RangeSearch : public ::testing::TestWithParam<int16_t> {};

TEST_P(RangeSearch, LongerRangesAnswerAsTheIndexRange) {
  Lexicon lex(GetParam());
  const int blocks = lex.records.context.blockCount;
  ASSERT_GT(blocks, 12);
  std::vector<std::string> asked;
  for (const std::string& w : lex.words) {
    std::string low = lower(w);
    asked.push_back(low);
    asked.push_back(low.substr(0, low.size() - 1));
    asked.push_back(low + "a");
    asked.push_back(low + "zz");
  }
  int found = 0;
  for (const std::string& w : asked) {
    uint16_t further = 0;
    int16_t first = SFbisrch(bytes(w), 0, static_cast<int16_t>(w.size() - 1), &further,
                             &lex.records.context);
    const Answer exact = lex.verify(w, first, further);
    found += exact.result == 10;
    // Every range inside the lexicon that holds the word's block ends the same way.
    EXPECT_EQ(lex.verify(w, 0, blocks - 1), exact) << w;
    if (first > 0) {
      EXPECT_EQ(lex.verify(w, first - 1, further + 1), exact) << w;
    }
  }
  EXPECT_GE(found, static_cast<int>(lex.words.size()));
}

TEST_P(RangeSearch, ARangePastTheLastBlockEndsWithTheLexicon) {
  Lexicon lex(GetParam());
  const int blocks = lex.records.context.blockCount;
  // Above every entry: every block is read as below, then the range runs out.
  EXPECT_EQ(lex.verify("zzzz", 0, blocks + 20).result, 11);
  EXPECT_EQ(lex.records.state.heldBlock, blocks - 1);
  // The last block is decoded only when the range ends there: past it, the
  // walk runs out of the lexicon before it decodes that block.
  EXPECT_EQ(lex.verify("zurich", 0, blocks - 1).result, 10);
  EXPECT_EQ(lex.verify("zurich", 0, blocks + 20).result, 11);
  // Below every entry: the first block decides.
  EXPECT_EQ(lex.verify("aa", 0, blocks + 20).result, 11);
  EXPECT_EQ(lex.verify("a", 0, blocks - 1).result, 10);
}

INSTANTIATE_TEST_SUITE_P(Layouts, RangeSearch, ::testing::Values(int16_t{6}, int16_t{7}));

}  // namespace
}  // namespace lingu::test
