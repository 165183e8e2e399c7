/*
 * Checks the routines that prepare query text: cleaning a typed term, comparing strings without
 * regard to case, and cutting words out of a running text. The routines take a character table,
 * which the tests get from one helper. Cleaning and cutting both strip marks at the edge of a word
 * and report them as flag bits, so the tables check text, length and flags together. The word
 * cutter also moves a cursor, and the last test drives it in a loop as a caller would.
 */
#include "engine/support/query_text.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/support/charset.h"

namespace {

const unsigned char* u(const char* s) { return reinterpret_cast<const unsigned char*>(s); }

// The check for null is not fatal: a missing table is reported, but the calling test goes on and
// passes the null pointer along.
const uint32_t* western() {
  const uint32_t* table = SLLngToA(16);
  EXPECT_NE(table, nullptr);
  return table;
}

// --- RLparcmp ----------------------------------------------------------------

struct ParcmpCase {
  const char* source;
  uint8_t mode;
  const char* term;
  uint16_t flags;
};

class ParcmpTest : public ::testing::TestWithParam<ParcmpCase> {};

TEST_P(ParcmpTest, CleansTheTerm) {
  const ParcmpCase& c = GetParam();
  // The target is exactly as large as the source with its NUL, since a cleaned term is never
  // longer than its source in these cases. The 'X' fill makes a missing terminator show up as a
  // wrong string.
  std::vector<unsigned char> target(std::strlen(c.source) + 1, 'X');
  // Starts with every bit set, so a case that expects 0 proves that the flags are written and not
  // just added to.
  uint16_t flags = 0xFFFF;
  int16_t length = RLparcmp(u(c.source), target.data(), &flags, c.mode, western());
  EXPECT_STREQ(reinterpret_cast<char*>(target.data()), c.term) << c.source;
  EXPECT_EQ(length, static_cast<int16_t>(std::strlen(c.term))) << c.source;
  EXPECT_EQ(flags, c.flags) << c.source;
}

// A single mark touching the word sets a bit: 0x800 for '-' before it, 0x400 for '-' after it,
// 0x2000 and 0x1000 for an apostrophe before and after, 0x200 for a full stop after. A doubled
// mark is removed without a flag. Just one mark is taken per side, so "-'house" keeps its
// apostrophe. In "(-house.)" the brackets go first, leaving 0x800 | 0x200. Mode 0 keeps '?' at the
// ends, mode 1 strips it.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParcmpTest,
    ::testing::Values(
        ParcmpCase{"(house).", 1, "house", 0},  // the byte after it is ')'
        ParcmpCase{"-house", 1, "house", 0x800}, ParcmpCase{"--house", 1, "house", 0},
        ParcmpCase{"-'house", 1, "'house", 0x800}, ParcmpCase{"'house", 1, "house", 0x2000},
        ParcmpCase{"?ouse?", 0, "?ouse?", 0}, ParcmpCase{"?ouse?", 1, "ouse", 0},
        ParcmpCase{"hou-\nse", 1, "hou-se", 0},
        ParcmpCase{"big  \n\n house", 1, "big house", 0},
        ParcmpCase{"house.", 1, "house", 0x200}, ParcmpCase{"house..", 1, "house", 0},
        ParcmpCase{"house-", 1, "house", 0x400}, ParcmpCase{"house--", 1, "house", 0},
        ParcmpCase{"house'", 1, "house", 0x1000}, ParcmpCase{"house \n", 1, "house", 0},
        ParcmpCase{"(-house.)", 1, "house", 0x800 | 0x200},
        ParcmpCase{"..,;", 1, "", 0}, ParcmpCase{"", 0, "", 0}));

// --- RLstricmp, RLstrincmp ---------------------------------------------------

TEST(Stricmp, IgnoresCase) {
  const uint32_t* a = western();
  EXPECT_EQ(RLstricmp(u("House"), u("hOUSE"), a), 0);
  // The literals are split because a hex escape takes every hex digit that follows it, and the
  // letter c is one.
  EXPECT_EQ(RLstricmp(u("\xC9" "COLE"), u("\xE9" "cole"), a), 0);  // E acute
  // The result is the difference of the lower-case forms, here -1; comparing the raw bytes 'a' and
  // 'B' would give 31.
  EXPECT_EQ(RLstricmp(u("a"), u("B"), a), 'a' - 'b');
  // When one string ends first, its NUL counts as 0, so the result is the other string's byte,
  // with the sign showing which one is longer.
  EXPECT_EQ(RLstricmp(u("abc"), u("AB"), a), 'c');
  EXPECT_EQ(RLstricmp(u("AB"), u("abc"), a), -'c');
  EXPECT_EQ(RLstricmp(u(""), u(""), a), 0);
}

TEST(Strincmp, IgnoresCaseOverNBytes) {
  const uint32_t* a = western();
  EXPECT_EQ(RLstrincmp(u("Houses"), u("HOUSE"), 5, a), 0);
  // The sixth byte pairs 's' with the NUL of the shorter string, so the difference is 's' itself.
  EXPECT_EQ(RLstrincmp(u("Houses"), u("HOUSE"), 6, a), 's');
  EXPECT_EQ(RLstrincmp(u("abc"), u("xyz"), 0, a), 0);
  EXPECT_EQ(RLstrincmp(u("ab"), u("AB"), 100, a), 0);  // both end together
  EXPECT_EQ(RLstrincmp(u("ab"), u("AC"), 100, a), 'b' - 'c');
}

// --- RLtokenz ----------------------------------------------------------------

struct TokenCase {
  const char* text;
  int start;  // cursor offset into the text
  int32_t language;
  const char* word;
  // The length of the word, negated when it consists of digits or digit groups: "1,000" gives -5,
  // while "a1" gives 2. 0 means that no word starts at the cursor.
  int16_t answer;
  uint16_t flags;
  // Can differ from start plus the word length: "well-\nknown" yields 10 bytes but moves the
  // cursor by 11, because the line break is dropped from the word.
  int end;  // cursor offset afterwards
};

class TokenzTest : public ::testing::TestWithParam<TokenCase> {};

TEST_P(TokenzTest, TakesTheWord) {
  const TokenCase& c = GetParam();
  const unsigned char* text = u(c.text);
  const unsigned char* cursor = text + c.start;
  unsigned char word[lingu::kTokenWordSize];
  std::memset(word, 'X', sizeof word);
  // A recognisable value, because a call that finds no word must leave the flags alone; those
  // cases expect 0x7777 back.
  uint16_t flags = 0x7777;
  int16_t answer = RLtokenz(&cursor, text, word, &flags, c.language, western());
  EXPECT_EQ(answer, c.answer) << c.text;
  EXPECT_STREQ(reinterpret_cast<char*>(word), c.word) << c.text;
  EXPECT_EQ(flags, c.flags) << c.text;
  EXPECT_EQ(cursor - text, c.end) << c.text;
}

// Inside a word, 0x8000 marks a hyphen and 0x4000 a slash, while 0x0001 and 0x0002 mark the first
// and second hyphen followed by a line break. The bits for edge marks equal those of RLparcmp. A
// mark in front is found by looking back from the cursor, so "x -word" starts at 3 and still
// reports 0x800. The colon joins "S:t" under language 7 but splits it under 16.
INSTANTIATE_TEST_SUITE_P(
    Cases, TokenzTest,
    ::testing::Values(
        TokenCase{"1,000", 0, 16, "1,000", -5, 0, 5},  // a digit group
        TokenCase{"1,000,000 x", 0, 16, "1,000,000", -9, 0, 9},
        TokenCase{"a1,000", 0, 16, "a1", 2, 0, 2},      // not after a letter
        TokenCase{"1,00a", 0, 16, "1", -1, 0, 1},       // the digits must end the word
        TokenCase{"well-known", 0, 16, "well-known", 10, 0x8000, 10},
        TokenCase{"well-\nknown", 0, 16, "well-known", 10, 0x0001, 11},
        TokenCase{"a-\nb-\nc", 0, 16, "a-b-c", 5, 0x0001 | 0x0002, 7},
        TokenCase{"and/or", 0, 16, "and/or", 6, 0x4000, 6},
        TokenCase{"S:t", 0, 7, "S:t", 3, 0, 3}, TokenCase{"S:t", 0, 16, "S", 1, 0, 1},
        TokenCase{"e.g. more", 0, 16, "e.g", 3, 0x200, 3},
        TokenCase{"a.-b", 0, 16, "a.-b", 4, 0, 4},
        TokenCase{"rock'n'roll", 0, 16, "rock'n'roll", 11, 0, 11},
        TokenCase{"word..", 0, 16, "word", 4, 0, 4},
        TokenCase{"word- x", 0, 16, "word", 4, 0x400, 4},
        TokenCase{"word--", 0, 16, "word", 4, 0, 4},
        TokenCase{"word'", 0, 16, "word", 4, 0x1000, 4},
        TokenCase{"x -word", 3, 16, "word", 4, 0x800, 7},
        TokenCase{"x --word", 4, 16, "word", 4, 0, 8},
        TokenCase{"'tis", 1, 16, "tis", 3, 0x2000, 4},
        TokenCase{"-word", 1, 16, "word", 4, 0x800, 5},   // the '-' is the text's first byte
        TokenCase{" word", 0, 16, "", 0, 0x7777, 0},      // on a separator: nothing
        TokenCase{"", 0, 16, "", 0, 0x7777, 0}));

TEST(Tokenz, NeverLooksBeforeTheStartOfTheText) {
  // The text begins at the cursor; the '-' in front of it belongs to
  // something else and counts as absent.
  const char buffer[] = "--word";
  const unsigned char* start = u(buffer) + 2;
  const unsigned char* cursor = start;
  unsigned char word[lingu::kTokenWordSize];
  uint16_t flags = 0;
  EXPECT_EQ(RLtokenz(&cursor, start, word, &flags, 16, western()), 4);
  EXPECT_EQ(flags, 0);
  // One byte of text before the cursor: a single '-' there counts.
  start = u(buffer) + 1;
  // The buffer holds a second '-' just before start. If it were read, the pair would count as
  // doubled and the flag would be 0.
  cursor = start + 1;
  EXPECT_EQ(RLtokenz(&cursor, start, word, &flags, 16, western()), 4);
  EXPECT_EQ(flags, 0x800);
  // A heap text with nothing before its first word (the sanitizer build
  // would catch a read before it).
  std::vector<unsigned char> text = {'w', 'o', 'r', 'd', 0};
  cursor = text.data();
  EXPECT_EQ(RLtokenz(&cursor, text.data(), word, &flags, 16, western()), 4);
  EXPECT_EQ(flags, 0);
}

TEST(Tokenz, CutsAWordLongerThanItsBuffer) {
  std::string text(300, 'a');
  text += " next";
  const unsigned char* start = u(text.c_str());
  const unsigned char* cursor = start;
  unsigned char word[lingu::kTokenWordSize];
  uint16_t flags = 0;
  EXPECT_EQ(RLtokenz(&cursor, start, word, &flags, 16, western()),
            lingu::kTokenWordSize - 1);
  EXPECT_EQ(std::strlen(reinterpret_cast<char*>(word)),
            static_cast<size_t>(lingu::kTokenWordSize - 1));
  // The cursor must pass the part that did not fit, or the next call would return the rest of the
  // same word as a new one.
  EXPECT_EQ(cursor - start, 300);  // past the whole word
}

TEST(Tokenz, WalksAText) {
  const char* text = "The well-known (first) word.";
  const unsigned char* start = u(text);
  const unsigned char* cursor = start;
  unsigned char word[lingu::kTokenWordSize];
  std::vector<std::string> words;
  while (*cursor != 0) {
    uint16_t flags = 0;
    // An answer of 0 leaves the cursor where it is, so the loop has to step over the separator
    // itself or it would never end. Comparing with 0 also keeps number words, whose answer is
    // negative.
    if (RLtokenz(&cursor, start, word, &flags, 16, western()) == 0)
      ++cursor;
    else
      words.emplace_back(reinterpret_cast<char*>(word));
  }
  EXPECT_EQ(words, (std::vector<std::string>{"The", "well-known", "first", "word"}));
}

}  // namespace
