/*
 * Checks two pairs of wildcard functions in which '?' takes one character and '*' a run of them.
 * SLwldpro and SLwldcmp work with byte counts, while SLWildPro and SLWildCmp read up to a NUL and
 * know two-byte characters in mode 2. A pattern first goes through the preparing call, which
 * rewrites it in place and sets a window of word lengths, and the rewritten text then goes to the
 * matcher. Tables fix single answers. Random runs compare each matcher with a slow literal version
 * on raw patterns, and with a plain glob on prepared ones.
 */
#include "engine/support/wildcard.h"

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct Prepared {
  std::string pattern;
  int16_t minLength;
  int16_t maxLength;
};

Prepared prepare(const std::string& pattern, int16_t maxWordLength) {
  // Preparation writes into the pattern, so it works on a copy of its own with a NUL added at the
  // end.
  std::vector<unsigned char> buffer(pattern.begin(), pattern.end());
  buffer.push_back(0);
  // No case expects -1, so a bound that the call fails to set shows up in the comparison.
  int16_t minimum = -1;
  int16_t maximum = -1;
  // ASSERT_EQ cannot be used here: it returns without a value, and this function has to return
  // one.
  EXPECT_EQ(SLwldpro(buffer.data(), &minimum, &maximum, maxWordLength), 1);
  // The text is read back up to its first NUL, so a pattern that became shorter comes out at its
  // new length.
  return {reinterpret_cast<const char*>(buffer.data()), minimum, maximum};
}

Prepared prepare_wild(const std::string& pattern, int16_t maxWordLength, int16_t mode) {
  std::vector<unsigned char> buffer(pattern.begin(), pattern.end());
  buffer.push_back(0);
  int16_t minimum = -1;
  int16_t maximum = -1;
  EXPECT_EQ(SLWildPro(buffer.data(), &minimum, &maximum, maxWordLength, mode), 1);
  return {reinterpret_cast<const char*>(buffer.data()), minimum, maximum};
}

// Hands over data and size, so the matcher goes by the counts and not by a NUL. The sizes are
// narrowed to int16_t, so strings above 32767 bytes would not keep their true length.
int wldcmp(const std::string& word, const std::string& pattern) {
  return SLwldcmp(reinterpret_cast<const unsigned char*>(word.data()),
                  static_cast<int16_t>(word.size()),
                  reinterpret_cast<const unsigned char*>(pattern.data()),
                  static_cast<int16_t>(pattern.size()));
}

// Both ends are found by their NUL here, so a zero byte inside a string would cut it short.
int wildcmp(const std::string& word, const std::string& pattern, int16_t mode) {
  return SLWildCmp(reinterpret_cast<const unsigned char*>(word.c_str()),
                   reinterpret_cast<const unsigned char*>(pattern.c_str()), mode);
}

// --- preparation -------------------------------------------------------------

struct PrepareCase {
  const char* pattern;
  const char* prepared;
  int16_t minLength;
  int16_t maxLength;  // with maxWordLength 40
};

class WldproTest : public ::testing::TestWithParam<PrepareCase> {};

TEST_P(WldproTest, PreparesAndSetsTheWindow) {
  const PrepareCase& c = GetParam();
  Prepared p = prepare(c.pattern, 40);
  EXPECT_EQ(p.pattern, c.prepared);
  EXPECT_EQ(p.minLength, c.minLength);
  EXPECT_EQ(p.maxLength, c.maxLength);
}

// In these cases the maximum is 40 plus the characters after the last star of the pattern as
// given, before anything moves. "a*?b" has two of them and gives 42, although only one follows the
// star in "a?*b". Without a star both bounds are the pattern's length. The minimum counts
// everything but the stars.
INSTANTIATE_TEST_SUITE_P(
    Cases, WldproTest,
    ::testing::Values(PrepareCase{"a*?b", "a?*b", 3, 42},  // the '*' moves past the '?'
                      PrepareCase{"a**b", "a*b", 2, 41},   // two stars become one
                      PrepareCase{"ab?*", "ab?*", 3, 40},  // the last star already ends it
                      PrepareCase{"*?b*?", "?*b*?", 3, 41},
                      PrepareCase{"abc", "abc", 3, 3}, PrepareCase{"", "", 0, 0},
                      PrepareCase{"*", "*", 0, 40}, PrepareCase{"***", "*", 0, 40},
                      PrepareCase{"a*??*?b", "a???*b", 5, 42},
                      PrepareCase{"x*?*y*?*z", "x?*y*?z", 5, 41}));

TEST(Wldpro, KeepsBytesFromPosition126Unprepared) {
  // 124 letters put the first two stars at positions 124 and 125 and the next two at 126 and 127,
  // so the limit falls between the pairs.
  std::string head(124, 'a');
  std::string pattern = head + "**" + "**?" + "b";  // 130 bytes
  Prepared p = prepare(pattern, 40);
  // Position 124 and 125 are prepared (two stars become one); the rest stays.
  EXPECT_EQ(p.pattern, head + "*" + "**?" + "b");
  // The minimum still covers the whole pattern: 124 letters, the '?' at position 128 and the 'b'
  // make 126.
  EXPECT_EQ(p.minLength, 126);
}

TEST(Wldpro, WindowSaturatesInsteadOfWrapping) {
  // 40000 does not fit int16_t and would wrap to -25536.
  std::string pattern(40000, 'a');
  Prepared p = prepare(pattern, 40);
  EXPECT_EQ(p.minLength, 32767);
  EXPECT_EQ(p.maxLength, 32767);
}

TEST(Wldfix, MarksDroppedBytesAndIgnoresANegativeLength) {
  unsigned char p[] = "a**b";
  EXPECT_EQ(SLwldfix(p, 4), 1);
  // The first star of the pair is overwritten with the value 1 and the text is not closed up, so
  // the four bytes become 'a', 1, '*', 'b'.
  EXPECT_EQ(p[1], 1);
  EXPECT_EQ(std::memcmp(p + 2, "*b", 2), 0);
  unsigned char q[] = "*?";
  EXPECT_EQ(SLwldfix(q, -3), 1);
  EXPECT_STREQ(reinterpret_cast<char*>(q), "*?");
}

TEST(Wldfix, StaysInsideTheGivenLength) {
  // Only the first two bytes are normalised; the '?' after them stays put.
  unsigned char p[] = "a*?";
  SLwldfix(p, 2);
  EXPECT_STREQ(reinterpret_cast<char*>(p), "a*?");
}

// --- length-counted matcher --------------------------------------------------

struct MatchCase {
  const char* word;
  const char* pattern;  // prepared with SLwldpro first
  int expected;
};

class WldcmpTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(WldcmpTest, Matches) {
  const MatchCase& c = GetParam();
  // Only the pattern text is passed on, not the window, so the matcher itself has to turn down
  // words of the wrong length, such as "ab" for "abc".
  EXPECT_EQ(wldcmp(c.word, prepare(c.pattern, 64).pattern), c.expected)
      << c.word << " / " << c.pattern;
}

// Several pairs differ by one byte to show that no byte of the word is used twice: "a*a" takes
// "aa" but not "a", and "*ab*ab*" takes "abab" but not "aba". "h*?e" needs three bytes, so "he"
// fails.
INSTANTIATE_TEST_SUITE_P(
    Cases, WldcmpTest,
    ::testing::Values(MatchCase{"abc", "?*b*", 1}, MatchCase{"b", "a*", 0},
                      MatchCase{"", "*", 1}, MatchCase{"abcabc", "a*c*c", 1},
                      MatchCase{"abcabc", "a*d", 0}, MatchCase{"abc", "abc", 1},
                      MatchCase{"abc", "ab", 0}, MatchCase{"ab", "abc", 0},
                      MatchCase{"", "", 1}, MatchCase{"a", "", 0}, MatchCase{"a", "a*a", 0},
                      MatchCase{"aa", "a*a", 1}, MatchCase{"abc", "a?c", 1},
                      MatchCase{"xaybz", "*a*b*", 1}, MatchCase{"xbyaz", "*a*b*", 0},
                      MatchCase{"abab", "*ab*ab*", 1}, MatchCase{"aba", "*ab*ab*", 0},
                      MatchCase{"house", "h*?e", 1}, MatchCase{"he", "h*?e", 0}));

TEST(Wldcmp, NegativeLengthsAnswerNoMatch) {
  const unsigned char* w = reinterpret_cast<const unsigned char*>("abc");
  const unsigned char* p = reinterpret_cast<const unsigned char*>("*");
  EXPECT_EQ(SLwldcmp(w, -1, p, 1), 0);
  EXPECT_EQ(SLwldcmp(w, 3, p, -1), 0);
}

TEST(Wldcmp, ComparesOnlyTheGivenBytes) {
  // The word's NUL is a byte like any other when it lies inside the length.
  const unsigned char w[] = {'a', 0, 'b'};
  // Neither array ends in a NUL, and the 'X' lies outside the pattern length of 3, so the counts
  // alone set the limits.
  const unsigned char p[] = {'a', '?', 'b', 'X'};
  EXPECT_EQ(SLwldcmp(w, 3, p, 3), 1);
  EXPECT_EQ(SLwldcmp(w, 2, p, 2), 1);
}

TEST(Wldcmp, ManyStarsStayFast) {
  // Trying every start and end at every level would take ages here.
  std::string word(64, 'a');
  // The word has no 'c', so each way of placing the pieces around it is a dead end, and a plain
  // search would go through them all.
  std::string pattern = "a*a*a*a*a*a*a*a*a*a*c*a*a*a*a*a*a*a*a*a*a";
  EXPECT_EQ(wldcmp(word, prepare(pattern, 64).pattern), 0);
  EXPECT_EQ(wldcmp(word, prepare("a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a", 64).pattern), 1);
}

// The matcher as the algorithm tries it: every start and every end at every
// level. The real matcher must answer the same for every pattern, prepared or
// not.
int literal_wldcmp(const unsigned char* w, int wl, const unsigned char* p, int pl) {
  // Settles the bytes before the first star and after the last one, then looks for a stretch of
  // the remaining word that matches the text between those two stars. That text has at least two
  // stars fewer, so the recursion ends.
  int prefix = 0;
  while (prefix < pl && p[prefix] != '*') ++prefix;
  if (wl < prefix) return 0;
  for (int i = 0; i < prefix; ++i)
    if (p[i] != '?' && p[i] != w[i]) return 0;
  // Without a star each pattern byte takes exactly one word byte, so the lengths must agree. Past
  // this line a star exists, which the backward search below relies on to stop.
  if (prefix == pl) return wl == pl ? 1 : 0;
  int star = pl - 1;
  while (p[star] != '*') --star;
  int suffix = pl - star - 1;
  if (wl < suffix) return 0;
  for (int i = 0; i < suffix; ++i)
    if (p[star + 1 + i] != '?' && p[star + 1 + i] != w[wl - suffix + i]) return 0;
  // The two ends may not share bytes of the word: "a*a" needs 1 + 1 bytes, so "a" fails although
  // each end fits by itself.
  if (prefix + suffix + 1 > pl || prefix + suffix > wl) return 0;
  if (star == prefix) return 1;
  const unsigned char* middle = p + prefix + 1;
  int m = star - prefix - 1;
  // When the first and last star touch, the answer is 0 whatever the word: raw "a**b" fails on
  // "ab", while its prepared form "a*b" matches.
  if (m == 0) return 0;
  for (int s = prefix; s <= wl - suffix - 1; ++s) {
    // The outer bytes of the middle are compared as plain bytes, so a '?' there fits only a '?' in
    // the word: raw "*?*" fails on "a" but matches "?". Preparation moves such marks outwards:
    // "x*?*y*?*z" becomes "x?*y*?z", whose middle is just "y".
    if (w[s] != middle[0]) continue;
    // Long stretches are tried first, which affects only the time taken, because one success at
    // any end is enough.
    for (int e = wl - suffix - 1; e >= s; --e) {
      if (w[e] != middle[m - 1]) continue;
      if (literal_wldcmp(w + s, e - s + 1, middle, m)) return 1;
    }
  }
  return 0;
}

bool glob(const std::string& w, const std::string& p) {
  // Plain dynamic-programming glob over bytes.
  std::vector<std::vector<bool>> ok(p.size() + 1, std::vector<bool>(w.size() + 1, false));
  // ok[i][j] tells whether the pattern from i on matches the word from j on. Both used up together
  // is a match; the other cells of this row stay false, because word bytes would be left over.
  ok[p.size()][w.size()] = true;
  // Runs backwards because a cell reads row i + 1 and column j + 1. A star takes nothing, ok[i +
  // 1][j], or one more byte, ok[i][j + 1]. For "a*" and "a", ok[2][1] makes ok[1][1] true, and
  // that makes ok[0][0] true.
  for (size_t i = p.size(); i-- > 0;) {
    for (size_t j = w.size() + 1; j-- > 0;) {
      if (p[i] == '*')
        ok[i][j] = ok[i + 1][j] || (j < w.size() && ok[i][j + 1]);
      else
        ok[i][j] = j < w.size() && (p[i] == '?' || p[i] == w[j]) && ok[i + 1][j + 1];
    }
  }
  return ok[0][0];
}

// Lengths 0 and maxLength both occur. The remainder of mt19937 output is the same on every
// platform for a given seed, which the standard distributions do not promise, so a failing pair
// comes up again.
std::string random_string(std::mt19937& random, const char* alphabet, size_t maxLength) {
  size_t length = random() % (maxLength + 1);
  size_t letters = std::strlen(alphabet);
  std::string s;
  for (size_t i = 0; i < length; ++i) s += alphabet[random() % letters];
  return s;
}

TEST(Wldcmp, AnswersAsTryingEveryStartAndEnd) {
  std::mt19937 random(7);
  for (int run = 0; run < 200000; ++run) {
    // The pattern stays unprepared and the words contain '?' and '*' too, so the places where
    // these are compared as plain bytes are reached as well.
    std::string pattern = random_string(random, "ab?*", 9);
    std::string word = random_string(random, "ab?*", 9);
    auto w = reinterpret_cast<const unsigned char*>(word.data());
    auto p = reinterpret_cast<const unsigned char*>(pattern.data());
    int wl = static_cast<int>(word.size());
    int pl = static_cast<int>(pattern.size());
    ASSERT_EQ(wldcmp(word, pattern), literal_wldcmp(w, wl, p, pl)) << word << " / " << pattern;
  }
}

TEST(Wldcmp, PreparedPatternsMatchAsGlob) {
  std::mt19937 random(11);
  for (int run = 0; run < 100000; ++run) {
    // At most 10 bytes, well below position 126, so the pattern is prepared right to its end.
    std::string pattern = prepare(random_string(random, "ab?*", 10), 64).pattern;
    std::string word = random_string(random, "ab", 10);
    ASSERT_EQ(wldcmp(word, pattern), glob(word, pattern) ? 1 : 0) << word << " / " << pattern;
  }
}

// --- NUL-terminated matcher --------------------------------------------------

TEST(WildPro, MovesTheQuestionMarkInFrontOfTheStar) {
  Prepared p = prepare_wild("a*b*?", 40, 0);
  EXPECT_EQ(p.pattern, "a*b?*");
  EXPECT_EQ(p.minLength, 3);
  EXPECT_EQ(p.maxLength, 41);
  EXPECT_EQ(wildcmp("axbyz", p.pattern, 0), 1);
  EXPECT_EQ(prepare_wild("a**b", 40, 0).pattern, "a*b");
  // Both marks end up before the single remaining star. SLwldpro differs here: it leaves "*?b*?"
  // with a '?' behind its last star.
  EXPECT_EQ(prepare_wild("*?*?", 40, 0).pattern, "??*");
}

// Some literals are split after a hex escape because the escape takes in all hex digits that
// follow: "\x9fa" would be one oversized character instead of two bytes.
TEST(WildPro, DoubleByteForms) {
  // In mode 2 the window counts a '?' as up to two bytes.
  Prepared p = prepare_wild("*?", 40, 2);
  EXPECT_EQ(p.pattern, "?*");
  EXPECT_EQ(p.minLength, 1);
  EXPECT_EQ(p.maxLength, 42);
  // A one-byte '*' before the two-byte '?' changes places with it whole.
  EXPECT_EQ(prepare_wild("a*\x81\x48", 40, 2).pattern, "a\x81\x48*");
  // The full-width '*' followed by a '*' is dropped as a whole.
  EXPECT_EQ(prepare_wild("\x81\x96*b", 40, 2).pattern, "*b");
  // A two-byte letter counts once for the minimum and twice for the maximum.
  Prepared q = prepare_wild("\x88\x9f" "a", 40, 2);
  EXPECT_EQ(q.minLength, 2);
  EXPECT_EQ(q.maxLength, 3);
  // Outside mode 2 the same bytes are two single characters.
  Prepared r = prepare_wild("\x88\x9f" "a", 40, 0);
  EXPECT_EQ(r.minLength, 3);
  EXPECT_EQ(r.maxLength, 3);
}

struct WildCase {
  const char* word;
  const char* pattern;  // prepared with SLWildPro first
  int16_t mode;
  int expected;
};

class WildCmpTest : public ::testing::TestWithParam<WildCase> {};

TEST_P(WildCmpTest, Matches) {
  const WildCase& c = GetParam();
  EXPECT_EQ(wildcmp(c.word, prepare_wild(c.pattern, 64, c.mode).pattern, c.mode), c.expected)
      << c.word << " / " << c.pattern;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WildCmpTest,
    ::testing::Values(
        WildCase{"abc", "?*b*", 0, 1}, WildCase{"b", "a*", 0, 0}, WildCase{"", "*", 0, 1},
        WildCase{"", "", 0, 1}, WildCase{"a", "", 0, 0}, WildCase{"", "?", 0, 0},
        WildCase{"abcabc", "a*c*c", 0, 1}, WildCase{"abcabc", "a*d", 0, 0},
        WildCase{"abc", "abc", 0, 1}, WildCase{"abcd", "abc", 0, 0},
        // A two-byte '?' takes a two-byte character or a one-byte one.
        WildCase{"x\x88\x9fy", "x\x81\x48y", 2, 1}, WildCase{"xay", "x\x81\x48y", 2, 1},
        // A one-byte '?' takes a whole two-byte character in mode 2 only.
        WildCase{"\x88\x9f", "?", 2, 1}, WildCase{"\x88\x9f", "?", 0, 0},
        // The full-width '*' runs over two-byte characters.
        WildCase{"a\x88\x9f\x88\xa0" "b", "a\x81\x96" "b", 2, 1},
        // A two-byte character is compared whole.
        WildCase{"\x88\x9f", "\x88\xa0", 2, 0}, WildCase{"\x88\x9f", "\x88?", 0, 1},
        // A lead byte right before the end is a character of its own.
        WildCase{"a\x88", "a?", 2, 1}, WildCase{"a\x88", "a\x88", 2, 1}));

TEST(WildCmp, ManyStarsStayFast) {
  std::string word(64, 'a');
  // Only the final 'b' fails, after each earlier star could have been placed in many ways.
  std::string pattern = "*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b";
  EXPECT_EQ(wildcmp(word, prepare_wild(pattern, 64, 0).pattern, 0), 0);
}

// The matcher as the algorithm tries it: at each asterisk every position of
// the word whose character equals the one after the asterisk.
int literal_length(const unsigned char* s, int mode) {
  // A lead byte right before the NUL counts as one byte, so stepping by this length cannot jump
  // over the end of the string.
  bool lead = (s[0] >= 0x81 && s[0] <= 0x9F) || (s[0] >= 0xE0 && s[0] <= 0xEF);
  return (mode == 2 && lead && s[1] != 0) ? 2 : 1;
}
// The second byte is read only after a first byte of 0x81, so the read goes no further than the
// NUL.
bool literal_question(const unsigned char* s, int mode) {
  return s[0] == '?' || (mode == 2 && s[0] == 0x81 && s[1] == 0x48);
}
bool literal_star(const unsigned char* s, int mode) {
  return s[0] == '*' || (mode == 2 && s[0] == 0x81 && s[1] == 0x96);
}
// Compares whole characters. '?' and '*' have no special meaning here and equal only themselves.
bool literal_same(const unsigned char* a, const unsigned char* b, int mode) {
  int l = literal_length(a, mode);
  return l == literal_length(b, mode) && std::memcmp(a, b, static_cast<size_t>(l)) == 0;
}
int literal_tail(const unsigned char* w, const unsigned char* p, int mode) {
  // Decides once either string has ended: the word must be used up and the pattern may hold
  // nothing but stars. "**" is accepted at the end of the word, "?" is not.
  if (*p == 0) return *w == 0;
  for (; *p != 0; p += literal_length(p, mode))
    if (!literal_star(p, mode)) return 0;
  return *w == 0;
}
int literal_wildcmp(const unsigned char* w, const unsigned char* p, int mode) {
  if (*w == 0 || *p == 0) return literal_tail(w, p, mode);
  for (;;) {
    if (literal_question(p, mode)) {
      // Each side advances by its own width: in mode 2 a one-byte '?' over a two-byte character
      // moves p by 1 and w by 2.
      p += literal_length(p, mode);
      w += literal_length(w, mode);
    } else if (literal_star(p, mode)) {
      p += literal_length(p, mode);
      if (*p == 0) return 1;
      if (*w == 0) return 0;
      // Starts at w itself, so the star may take nothing, and steps by whole characters, so a
      // match cannot begin at a second byte. The character after the star must be equal, not
      // merely fit: raw "*?" fails on "a", while the prepared "?*" matches.
      for (const unsigned char* x = w; *x != 0; x += literal_length(x, mode))
        if (literal_same(x, p, mode) && literal_wildcmp(x, p, mode)) return 1;
      return 0;
    } else {
      if (!literal_same(w, p, mode)) return 0;
      int l = literal_length(p, mode);
      p += l;
      w += l;
    }
    if (*w == 0 || *p == 0) return literal_tail(w, p, mode);
  }
}

TEST(WildCmp, AnswersAsTryingEveryPosition) {
  std::mt19937 random(5);
  const char* alphabets[] = {"ab?*", "a?*\x81\x48\x96\x88"};
  for (int run = 0; run < 200000; ++run) {
    // The remainders by 3 and by 2 run through all six pairs of mode and alphabet. The second
    // alphabet produces full-width marks, two-byte letters and lone lead bytes by chance.
    int16_t mode = static_cast<int16_t>(run % 3);
    const char* alphabet = alphabets[run % 2];
    std::string pattern = random_string(random, alphabet, 9);
    std::string word = random_string(random, alphabet, 9);
    auto w = reinterpret_cast<const unsigned char*>(word.c_str());
    auto p = reinterpret_cast<const unsigned char*>(pattern.c_str());
    ASSERT_EQ(SLWildCmp(w, p, mode), literal_wildcmp(w, p, mode))
        << word << " / " << pattern << " mode " << mode;
  }
}

TEST(WildCmp, PreparedPatternsMatchAsGlob) {
  std::mt19937 random(13);
  for (int run = 0; run < 100000; ++run) {
    std::string pattern = prepare_wild(random_string(random, "ab?*", 10), 64, 0).pattern;
    std::string word = random_string(random, "ab", 10);
    ASSERT_EQ(wildcmp(word, pattern, 0), glob(word, pattern) ? 1 : 0)
        << word << " / " << pattern;
  }
}

}  // namespace
