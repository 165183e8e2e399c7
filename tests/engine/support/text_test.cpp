/*
 * Checks the capital-letter handling of words, plain string comparison and in-place
 * length-prefixed strings. One routine sorts a word into a case class and records its capitals in
 * a 64-bit map held in two 32-bit words. A second puts capitals back from such a class and map,
 * and a third decides from them whether a word's capitals are acceptable for a dictionary entry.
 * The check of the third feeds it the first one's results, so those two must agree on the class
 * numbers and bit order.
 */
#include "engine/support/text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/support/charset.h"

namespace {

const uint32_t* western() { return SLLngToA(0); }

// Makes a writable copy with its NUL, for the routines that change their argument in place.
std::vector<unsigned char> bytes(const std::string& s) {
  std::vector<unsigned char> v(s.begin(), s.end());
  v.push_back(0);
  return v;
}

const unsigned char* u(const char* s) { return reinterpret_cast<const unsigned char*>(s); }

// ---- SLcap ---------------------------------------------------------------

struct CapCase {
  const char* word;
  int16_t first;
  int16_t last;
  // 0 is no capitals, 1 just the first letter, 2 all capitals, 3 any other mix. A lone capital is
  // 1, not 2. Digits and hyphens are passed over, so "-Ab" is 1 and "A-B" is 2.
  int32_t expectedClass;
  // The highest bit is the byte at first, not the start of the string: "NaCl" sets positions 0 and
  // 2, 0x80000000 | 0x20000000 = 0xA0000000.
  uint32_t map0;
};

class CapTest : public ::testing::TestWithParam<CapCase> {};

TEST_P(CapTest, ClassAndMap) {
  const CapCase& c = GetParam();
  // Filled with junk so that stale bits would show; even the empty range, where first is beyond
  // last, must clear both words.
  uint32_t map[2] = {0xDEADBEEF, 0xDEADBEEF};
  EXPECT_EQ(SLcap(u(c.word), c.first, c.last, map, western()), c.expectedClass) << c.word;
  EXPECT_EQ(map[0], c.map0) << c.word;
  EXPECT_EQ(map[1], 0u) << c.word;
}

INSTANTIATE_TEST_SUITE_P(
    Words, CapTest,
    ::testing::Values(CapCase{"NaCl", 0, 3, 3, 0xA0000000},   // bits 0 and 2
                      CapCase{"-Ab", 0, 2, 1, 0x40000000},    // bit 1
                      CapCase{"abc", 2, 1, 0, 0},             // first > last
                      CapCase{"\xDF", 0, 0, 0, 0},            // sharp s has no case
                      CapCase{"A\xDF", 0, 1, 1, 0x80000000},
                      CapCase{"AB\xDF", 0, 2, 3, 0xC0000000},  // sharp s is a non-capital
                      CapCase{"A", 0, 0, 1, 0x80000000},
                      CapCase{"-A", 0, 1, 1, 0x40000000},
                      CapCase{"1A", 0, 1, 1, 0x40000000},
                      CapCase{"AB", 0, 1, 2, 0xC0000000},
                      CapCase{"ABc", 0, 2, 3, 0xC0000000},
                      CapCase{"aB", 0, 1, 3, 0x40000000},
                      CapCase{"Abc", 0, 2, 1, 0x80000000},
                      CapCase{"A-b", 0, 2, 1, 0x80000000},
                      CapCase{"A-B", 0, 2, 2, 0xA0000000},
                      CapCase{"paris", 0, 4, 0, 0},
                      CapCase{"xyAb", 2, 3, 1, 0x80000000},  // map relative to first
                      CapCase{"x-Ab", 1, 3, 1, 0x40000000},
                      CapCase{"123", 0, 2, 0, 0}));

TEST(Cap, CapitalsBeyondPosition63NeverLeaveTheMap) {
  // Puts a known value on each side of the map. 200 capitals have only 64 positions to go to, and
  // a write for position 64 or later would change a neighbour. The class must still take in the
  // whole word.
  struct Guarded {
    uint32_t before;
    uint32_t map[2];
    uint32_t after;
  } g = {0x11111111, {0, 0}, 0x22222222};
  const std::vector<unsigned char> word = bytes(std::string(200, 'A'));
  EXPECT_EQ(SLcap(word.data(), 0, 199, g.map, western()), 2);
  EXPECT_EQ(g.map[0], 0xFFFFFFFFu);
  EXPECT_EQ(g.map[1], 0xFFFFFFFFu);
  EXPECT_EQ(g.before, 0x11111111u);
  EXPECT_EQ(g.after, 0x22222222u);
}

TEST(Cap, SecondWordHoldsPositions32To63) {
  std::string s(64, 'a');
  // Position 32 is the highest bit of the second word and position 63 its lowest, together
  // 0x80000001.
  s[32] = 'B';
  s[63] = 'C';
  const std::vector<unsigned char> word = bytes(s);
  // Left uninitialised, so the zero expected in the first word has to be written by SLcap.
  uint32_t map[2];
  EXPECT_EQ(SLcap(word.data(), 0, 63, map, western()), 3);
  EXPECT_EQ(map[0], 0u);
  EXPECT_EQ(map[1], 0x80000001u);
}

// ---- SLrecap -------------------------------------------------------------

struct RecapCase {
  const char* word;
  int16_t length;
  uint8_t caseClass;
  uint32_t map0;
  // A second class that can raise the first but not lower it. A 3 here has no effect: "nacl" with
  // class 1 and other class 3 becomes "Nacl", although the map would give "NaCl".
  uint8_t otherClass;
  const char* expected;
};

class RecapTest : public ::testing::TestWithParam<RecapCase> {};

TEST_P(RecapTest, RaisesToTheEffectiveClass) {
  const RecapCase& c = GetParam();
  std::vector<unsigned char> word = bytes(c.word);
  const uint32_t map[2] = {c.map0, 0};
  EXPECT_EQ(SLrecap(word.data(), c.length, c.caseClass, map, c.otherClass, western()), 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(word.data()), c.expected) << c.word;
}

// Class 1 raises the first letter, which need not be the first byte, as in "'hello". Class 2
// raises every letter within the length, and class 3 follows the map. Existing capitals stay, so a
// caller that wants an exact pattern has to pass a lower-case word.
INSTANTIATE_TEST_SUITE_P(
    Words, RecapTest,
    ::testing::Values(RecapCase{"paris", 5, 1, 0, 0, "Paris"},
                      RecapCase{"paris", 5, 0, 0, 2, "PARIS"},
                      RecapCase{"paris", 5, 0, 0, 3, "paris"},  // mixed never on its own
                      RecapCase{"paris", 5, 2, 0, 1, "PARIS"},  // the higher class wins
                      RecapCase{"'hello", 6, 1, 0, 0, "'Hello"},
                      RecapCase{"nacl", 4, 3, 0xA0000000, 0, "NaCl"},
                      RecapCase{"nacl", 4, 1, 0xA0000000, 3, "Nacl"},
                      RecapCase{"paris", 3, 2, 0, 0, "PARis"},  // only the first length bytes
                      RecapCase{"PaRis", 5, 1, 0, 0, "PaRis"},  // capitals are never lowered
                      RecapCase{"123", 3, 1, 0, 0, "123"},      // no letter
                      RecapCase{"stra\xDF" "e", 6, 2, 0, 0, "STRA\xDF" "E"},  // caseless stays
                      RecapCase{"\xE9t\xE9", 3, 2, 0, 0, "\xC9T\xC9"},
                      RecapCase{"paris", 5, 0, 0, 0, "paris"},
                      RecapCase{"", 0, 2, 0, 0, ""}));

// The map has no bits for positions 64 to 69, so those six letters stay small even with every bit
// set.
TEST(Recap, MixedClassStopsAtPosition64) {
  std::vector<unsigned char> word = bytes(std::string(70, 'a'));
  const uint32_t map[2] = {0xFFFFFFFF, 0xFFFFFFFF};
  SLrecap(word.data(), 70, 3, map, 0, western());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(word.data())),
            std::string(64, 'A') + std::string(6, 'a'));
}

// ---- SLchk ---------------------------------------------------------------

#if !LINGU_REFERENCE
struct ChkCase {
  const char* word;
  const char* entry;
  // 0 accepts the word's capitals, 8 refuses them.
  int32_t expected;
};

class ChkTest : public ::testing::TestWithParam<ChkCase> {};

TEST_P(ChkTest, AcceptsTheWordForTheEntry) {
  const ChkCase& c = GetParam();
  const auto wordLength = static_cast<int16_t>(std::strlen(c.word));
  const auto entryLength = static_cast<int16_t>(std::strlen(c.entry));
  uint32_t wordMap[2];
  uint32_t entryMap[2];
  // SLcap takes the last position, not the length, hence the - 1; the words in the table are not
  // empty.
  const auto wordClass =
      static_cast<uint8_t>(SLcap(u(c.word), 0, static_cast<int16_t>(wordLength - 1), wordMap, western()));
  const auto entryClass = static_cast<uint8_t>(
      SLcap(u(c.entry), 0, static_cast<int16_t>(entryLength - 1), entryMap, western()));
  // The entry's letters are not passed, just its class and map, so this judges capitals and not
  // spelling. The hyphen that relaxes the rule is therefore looked for in the word.
  EXPECT_EQ(SLchk(u(c.word), wordLength, wordClass, wordMap, entryClass, entryMap), c.expected)
      << c.word << " for " << c.entry;
}

// Two mixed forms must have equal maps, except that a hyphenated word may add a capital at
// position 0. "Saint-Malo" has 0x82000000 and "saint-Malo" 0x02000000, so they differ in the top
// bit alone and pass; the final capital of "Saint-MalO" adds 0x00400000 and fails. An all-capital
// word passes for a mixed entry only with a hyphen.
INSTANTIATE_TEST_SUITE_P(
    Words, ChkTest,
    ::testing::Values(ChkCase{"NACL", "NaCl", 8},              // all capitals, mixed entry
                      ChkCase{"NA-CL", "Na-Cl", 0},            // a hyphen relaxes it
                      ChkCase{"Saint-Malo", "saint-Malo", 0},  // differs only at position 0
                      ChkCase{"saint-malo", "Saint-Malo", 8},
                      ChkCase{"saint-Malo", "Saint-Malo", 8},  // capital missing at 0
                      ChkCase{"Saint-MalO", "saint-Malo", 8},  // differs beyond position 0
                      ChkCase{"Saint-Malo", "saint-malo", 8},  // mixed word, entry not mixed
                      ChkCase{"NaCl", "NaCl", 0},
                      ChkCase{"NaCL", "NaCl", 8},
                      ChkCase{"PARIS", "Paris", 0},
                      ChkCase{"Paris", "Paris", 0},
                      ChkCase{"Paris", "paris", 0},
                      ChkCase{"paris", "Paris", 8},
                      ChkCase{"PARIS", "paris", 0},
                      ChkCase{"MCDONALD", "McDonald", 8},
                      ChkCase{"McDonald", "McDonald", 0}));

TEST(IsInt, DigitsOnly) {
  // An empty string has no byte that fails the test, so it counts as a number; callers that need a
  // digit must check for emptiness themselves.
  EXPECT_EQ(SLisint(u(""), western()), 1);
  EXPECT_EQ(SLisint(u("12a"), western()), 0);
  EXPECT_EQ(SLisint(u("0123456789"), western()), 1);
  EXPECT_EQ(SLisint(u("1 2"), western()), 0);
  EXPECT_EQ(SLisint(u("\xB9"), western()), 1);  // superscript one is a digit in the Western set
}
#endif

// ---- Comparisons ---------------------------------------------------------

struct CompareCase {
  const char* a;
  const char* b;
  uint32_t n;  // for SLstrncmp
  int32_t full;
  int32_t bounded;
};

class CompareTest : public ::testing::TestWithParam<CompareCase> {};

// Both return the difference of the first unequal bytes, not just a sign. Bytes count as unsigned:
// 0xFF against 0x01 gives 254, where signed characters would give -2. A string that ends first
// supplies 0, so "ab" against "abc" gives -99. A bound of 0 compares nothing and gives 0, and a
// bound beyond both ends stops at the shared NUL.
TEST_P(CompareTest, UnsignedByteDifference) {
  const CompareCase& c = GetParam();
  EXPECT_EQ(SLstrcmp(u(c.a), u(c.b)), c.full) << c.a << " " << c.b;
  EXPECT_EQ(SLstrncmp(u(c.a), u(c.b), c.n), c.bounded) << c.a << " " << c.b << " " << c.n;
}

INSTANTIATE_TEST_SUITE_P(Strings, CompareTest,
                         ::testing::Values(CompareCase{"abc", "abd", 2, -1, 0},
                                           CompareCase{"ab", "abc", 3, -99, -99},
                                           CompareCase{"abc", "ab", 3, 99, 99},
                                           CompareCase{"abc", "abc", 10, 0, 0},
                                           CompareCase{"abc", "xyz", 0, -23, 0},
                                           CompareCase{"", "", 1, 0, 0},
                                           CompareCase{"\xFF", "\x01", 1, 254, 254},
                                           CompareCase{"a", "\xE0", 1, 0x61 - 0xE0, 0x61 - 0xE0}));

// ---- Length-prefixed strings ---------------------------------------------

TEST(Pascal, RoundTrip) {
  std::vector<unsigned char> s = bytes("hello");
  // The text moves up by one byte over its own NUL to make room for the length, so the buffer
  // needs no extra space.
  EXPECT_EQ(SLc2pasc(s.data()), 5);
  EXPECT_EQ(s[0], 5);
  EXPECT_EQ(std::memcmp(s.data() + 1, "hello", 5), 0);
  EXPECT_EQ(SLpasc2c(s.data()), 5);
  EXPECT_STREQ(reinterpret_cast<const char*>(s.data()), "hello");
}

TEST(Pascal, EmptyString) {
  // One byte is enough, because the length 0 and the NUL are the same value in the same place.
  unsigned char s[1] = {0};
  EXPECT_EQ(SLc2pasc(s), 0);
  EXPECT_EQ(s[0], 0);
  EXPECT_EQ(SLpasc2c(s), 0);
  EXPECT_EQ(s[0], 0);
}

// The length is a single byte, so 255 is the most it can hold. Bytes 0 to 254 of the text move to
// 1 to 255, overwriting byte 255, and the way back cannot recover the rest.
TEST(Pascal, LongStringKeeps255Bytes) {
  std::string text;
  for (int i = 0; i < 300; ++i) text.push_back(static_cast<char>('a' + i % 26));
  std::vector<unsigned char> s = bytes(text);
  EXPECT_EQ(SLc2pasc(s.data()), 255);
  EXPECT_EQ(s[0], 255);
  EXPECT_EQ(std::memcmp(s.data() + 1, text.data(), 255), 0);
  // Nothing is appended: the bytes after the moved ones are as they were.
  EXPECT_EQ(std::memcmp(s.data() + 256, text.data() + 256, 44), 0);
  EXPECT_EQ(s[300], 0);
  EXPECT_EQ(SLpasc2c(s.data()), 255);
  // Reading up to the NUL shows that SLpasc2c ends the string at index 255, although the old tail
  // still follows.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.data())), text.substr(0, 255));
}

}  // namespace
