/*
 * Checks the wildcard and anagram searches over a small in-memory lexicon against answers found by
 * brute force. A Searcher builds a lexicon image from the word list and points a search context
 * and state at it; a search then leaves its finds in that state, and the test reads them back
 * sorted. The expected lists come from the same words through a plain filter, so a new word in the
 * list needs no new expectation unless it changes a fixed result. Answer 10 means words were
 * found, 11 none and 8 a query over the length limit.
 */
#include "engine/spell/word_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/support/charset.h"
#include "engine/support/wildcard.h"
#include "tests/engine/spell/lexicon_fixture.h"

namespace lingu::test {
namespace {

// The pointer lives only as long as the string. A temporary made in a call's argument lasts until
// the full expression ends, which is enough for these searches.
const unsigned char* bytes(const std::string& s) {
  return reinterpret_cast<const unsigned char*>(s.c_str());
}

TEST(WordSearch, AnagramCheckCountsLetters) {
  uint8_t counts[256] = {};
  for (char c : std::string("abc")) ++counts[static_cast<unsigned char>(c)];
  // "aab" needs two a's and the counts hold one, so it fails; an empty word needs nothing and
  // passes.
  EXPECT_EQ(SFanachk(bytes("aab"), 3, counts), 0);
  EXPECT_EQ(SFanachk(bytes("ba"), 2, counts), 1);
  EXPECT_EQ(SFanachk(bytes(""), 0, counts), 1);
}

#if !LINGU_REFERENCE
const std::vector<std::string> kWords = {
    "abc",  "abd",  "abe",  "act",   "bac",  "bad",  "cab",   "cabs",  "cat",   "dab",
    "Paris", "paris", "pairs", "aspirin", "satin", "stain", "saint", "antis", "tina",
    "taint", "tan",  "ant",  "nat",   "Nat",  "a",    "at",    "ta",    "tab",   "bat",
    "zzz",  "zebra", "brazen", "abracadabra"};

struct Searcher {
  LexiconImage image;
  SpellRecords records;
  std::vector<unsigned char> blocks, keys;
  explicit Searcher(uint16_t blockSize = 64) {
    LexiconImage settings;
    settings.blockSize = blockSize;
    settings.maxWordLength = 30;
    std::vector<FixtureWord> list;
    for (size_t k = 0; k < kWords.size(); ++k) {
      FixtureWord f;
      f.spelling = kWords[k];
      f.attribute = 1;
      list.push_back(f);
    }
    // The lower-case record goes in first and the one for initial capitals second, in step with
    // attributes 1 and 2 of the words.
    auto lowerCase = record(0);
    auto initial = record(1);
    settings.attributeRecords.assign(lowerCase.begin(), lowerCase.end());
    settings.attributeRecords.insert(settings.attributeRecords.end(), initial.begin(), initial.end());
    for (auto& f : list)
      if (f.spelling[0] >= 'A' && f.spelling[0] <= 'Z') f.attribute = 2;
    image = make_lexicon(list, settings);
    point_context(image, &blocks, &keys, &records.context);
    records.context.attributeTable = SLLngToA(16);
    point_quads(image, &records.state);
  }
  std::vector<std::string> sorted_list() const {
    auto l = records.list();
    std::sort(l.begin(), l.end());
    return l;
  }
};

std::vector<std::string> expected(bool (*fits)(const std::string&)) {
  std::vector<std::string> out;
  for (const auto& w : kWords)
    if (fits(w)) out.push_back(w);
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

TEST(WordSearch, WildcardListsEveryMatchingWord) {
  Searcher s;
  // The small block size must split the list, or the searches would not cross from one block to
  // the next.
  ASSERT_GE(s.image.blocks.size(), 3u);
  for (std::string pattern : {"ab?", "*ain*", "?a?", "pa*s", "z*", "*"}) {
    std::string prepared = pattern;
    int16_t minLength = 0, maxLength = 0;
    std::vector<unsigned char> buffer(prepared.begin(), prepared.end());
    buffer.push_back(0);
    SLwldpro(buffer.data(), &minLength, &maxLength, 30);
    std::string p(reinterpret_cast<char*>(buffer.data()));
    auto want = [&]() {
      std::vector<std::string> out;
      for (const auto& w : kWords) {
        // The match is made on the lower-case form but the stored spelling is kept, so "pa*s"
        // expects Paris as well as paris and pairs.
        std::string low = lower(w);
        if (SLwldcmp(bytes(low), static_cast<int16_t>(low.size()), bytes(p),
                     static_cast<int16_t>(p.size())) != 0)
          out.push_back(w);
      }
      std::sort(out.begin(), out.end());
      return out;
    }();
    // The result list holds 20 words, fewer than "*" matches.
    if (want.size() > 20) want.resize(20);
    int32_t answer = SFwild(bytes(p), static_cast<int16_t>(p.size()), &s.records.context, &s.records.state);
    EXPECT_EQ(answer, want.empty() ? 11 : 10) << pattern;
    if (pattern == std::string("*")) {
      EXPECT_EQ(s.records.state.listWords, 20);  // the list fills up and the search stops
    } else {
      EXPECT_EQ(s.sorted_list(), want) << pattern;
    }
  }
  std::string overlong(31, 'a');
  EXPECT_EQ(SFwild(bytes(overlong), 31, &s.records.context, &s.records.state), 8);
}

TEST(WordSearch, AnagramsOfShortAndLongWords) {
  Searcher s;
  s.records.state.requestCode = 6;
  s.records.state.anagramMinLength = 3;
  EXPECT_EQ(SFanagrm(bytes("stain"), 5, &s.records.state, &s.records.context), 10);
  EXPECT_EQ(s.sorted_list(), expected([](const std::string& w) {
              std::string a = lower(w), b = "stain";
              std::sort(a.begin(), a.end());
              // every letter of the word from the letters of "stain"
              std::string pool = "ainst";
              return w.size() >= 3 && std::includes(pool.begin(), pool.end(), a.begin(), a.end());
            }));
  // 25 letters and more decode the blocks from the smallest to the largest letter.
  Searcher t;
  t.records.state.requestCode = 6;
  t.records.state.anagramMinLength = 10;
  // Only "abracadabra" has ten letters or more and fits: it takes all five a's, two b's, two r's,
  // one c and one d.
  std::string letters = "aaaaabbbcccdddrrrrzzzzzzz";
  ASSERT_EQ(letters.size(), 25u);
  t.records.context.maxWordLength = 30;
  EXPECT_EQ(SFanagrm(bytes(letters), 25, &t.records.state, &t.records.context), 10);
  EXPECT_EQ(t.records.list(), (std::vector<std::string>{"abracadabra"}));
  EXPECT_EQ(SFanagrm(bytes(std::string(31, 'a')), 31, &t.records.state, &t.records.context), 8);
}
#endif

}  // namespace
}  // namespace lingu::test
