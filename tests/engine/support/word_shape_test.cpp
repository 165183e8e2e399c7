/*
 * Checks helpers that judge the shape of a token: SLpar finds the word inside its punctuation,
 * SLmap marks where hyphens, slashes, dashes and ellipses stand, SLord checks the ending of an
 * ordinal number, and SLlisten and SLlistClass deal with list markers. Each helper is tested by
 * itself, and no result is passed on to another. SLpar and SLord also need the character table
 * that western() fetches.
 */
#include "engine/support/word_shape.h"

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "engine/support/charset.h"

namespace {

const unsigned char* u(const char* s) { return reinterpret_cast<const unsigned char*>(s); }

const uint32_t* western() {
  const uint32_t* table = SLLngToA(16);
  // A function that returns a value cannot use ASSERT_NE, so a null table is reported here and
  // still returned.
  EXPECT_NE(table, nullptr);
  return table;
}

// --- SLpar -----------------------------------------------------------------

struct ParCase {
  const char* token;
  // Both edges are inclusive positions in the token: "(ab)," gives 1 and 2.
  uint16_t first;
  uint16_t last;
  uint16_t flags;
  int32_t answer;
};

class ParTest : public ::testing::TestWithParam<ParCase> {};

TEST_P(ParTest, FindsTheWordPartAndItsEdges) {
  const ParCase& c = GetParam();
  // No case expects 99, so an edge that is not written is noticed. The flags must start at 0
  // because SLpar adds its bits to what is already there.
  uint16_t first = 99;
  uint16_t last = 99;
  uint16_t flags = 0;
  EXPECT_EQ(SLpar(u(c.token), &first, &last, &flags, western()), c.answer);
  EXPECT_EQ(first, c.first);
  EXPECT_EQ(last, c.last);
  EXPECT_EQ(flags, c.flags);
}

// The bit depends on the side as well as the mark: a hyphen gives 0x800 in front and 0x400 behind,
// an apostrophe 0x2000 and 0x1000. The answer is 8 when at most one byte remains. For the empty
// token the last position is 0 - 1, which is 0xFFFF in uint16_t.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParTest,
    ::testing::Values(ParCase{"(ab),", 1, 2, 0, 0},        // both may stand there
                      ParCase{"a.", 0, 0, 0x200, 8},       // one byte left
                      ParCase{"'tis", 1, 3, 0x2000, 0},
                      ParCase{"-abc", 1, 3, 0x800, 0},
                      ParCase{"--abc", 2, 4, 0, 0},        // a double hyphen is no hyphen
                      ParCase{".50", 1, 2, 0, 0},          // a period before a digit
                      ParCase{"!abc", 1, 3, 0x100, 0},     // '!' may not stand before a word
                      ParCase{"#abc", 0, 3, 0, 0},         // '#' is no mark
                      ParCase{"abc'", 0, 2, 0x1000, 0},
                      ParCase{"abc-", 0, 2, 0x400, 0},
                      ParCase{"abc--", 0, 2, 0, 0},
                      ParCase{"abc(", 0, 2, 0x100, 0},     // '(' may not stand after a word
                      ParCase{"ab", 0, 1, 0, 0},
                      ParCase{"a", 0, 0, 0, 8},
                      ParCase{"((", 0, 0, 0x100, 8},       // position 0 is never stripped
                      ParCase{"", 0, 0xFFFF, 0, 8}));

TEST(Par, OrsIntoTheCallersFlags) {
  uint16_t first = 0;
  uint16_t last = 0;
  uint16_t flags = 0x0001;
  EXPECT_EQ(SLpar(u("-abc."), &first, &last, &flags, western()), 0);
  // The leading hyphen adds 0x0800 and the trailing period 0x0200, while the caller's own bit
  // stays set.
  EXPECT_EQ(flags, 0x0001 | 0x0800 | 0x0200);
}

// --- SLmap -----------------------------------------------------------------

struct Maps {
  // Each map holds 64 positions, one bit each. Position 0 is the highest bit of element 0 and
  // position 32 the highest bit of element 1.
  uint32_t hyphens[2];
  uint32_t slashes[2];
  uint32_t dashes[2];
  uint32_t ellipses[2];
};

Maps map_of(const char* token, int16_t first, int16_t limit) {
  Maps m;
  // Filled with garbage first, so the zero checks hold only if SLmap clears both elements of each
  // map, even for a bad range.
  for (uint32_t* map : {m.hyphens, m.slashes, m.dashes, m.ellipses}) map[0] = map[1] = 0xDEADBEEF;
  EXPECT_EQ(SLmap(u(token), first, limit, m.hyphens, m.slashes, m.dashes, m.ellipses), 0);
  return m;
}

// The mask within one element, so position must be 0 to 31; a shift by 32 or more is undefined.
uint32_t bit(int position) { return 0x80000000u >> position; }

TEST(Map, MarksDashesSlashesAndEllipses) {
  Maps m = map_of("a--b/c...d", 0, 10);
  EXPECT_EQ(m.dashes[0], bit(1) | bit(2));
  EXPECT_EQ(m.slashes[0], bit(4));
  EXPECT_EQ(m.ellipses[0], bit(6) | bit(7) | bit(8));
  EXPECT_EQ(m.hyphens[0], 0u);
  EXPECT_EQ(m.dashes[1] | m.slashes[1] | m.ellipses[1] | m.hyphens[1], 0u);
}

TEST(Map, SingleMarksAndPositionsRelativeToFirst) {
  // A '-' at the last examined position is a hyphen even when another follows.
  Maps m = map_of("a--", 0, 2);
  EXPECT_EQ(m.hyphens[0], bit(1));
  EXPECT_EQ(m.dashes[0], 0u);
  // The limit is exclusive: bytes 1 to 3 are examined, and the '-' at 4 is left out. The one at 2
  // is recorded as 2 - 1 = 1.
  m = map_of("xa-b-", 1, 4);
  EXPECT_EQ(m.hyphens[0], bit(1));
  m = map_of("ab-", 0, 3);
  EXPECT_EQ(m.hyphens[0], bit(2));
  // The single byte 0x97 counts as a dash without a partner. The literal is split because the 'b'
  // would otherwise be read as part of the hex escape.
  m = map_of("a\x97" "b..c", 0, 6);
  EXPECT_EQ(m.dashes[0], bit(1));
  EXPECT_EQ(m.ellipses[0], 0u);  // two periods are no ellipsis
}

TEST(Map, PositionsFrom32GoToTheSecondWord) {
  std::string token(40, 'a');
  // Position 35 is bit 35 - 32 = 3 of the second element.
  token[35] = '/';
  Maps m = map_of(token.c_str(), 0, 40);
  EXPECT_EQ(m.slashes[0], 0u);
  EXPECT_EQ(m.slashes[1], bit(3));
}

TEST(Map, BadRangesLeaveTheMapsEmpty) {
  Maps m = map_of("a-b", -1, 3);
  EXPECT_EQ(m.hyphens[0] | m.hyphens[1], 0u);
  m = map_of("a-b", 2, 1);
  EXPECT_EQ(m.hyphens[0] | m.hyphens[1], 0u);
  // A limit beyond the token stops at its end.
  m = map_of("a-", 0, 30000);
  EXPECT_EQ(m.hyphens[0], bit(1));
}

// --- SLord -----------------------------------------------------------------

struct OrdCase {
  const char* word;
  int32_t answer;
  // The corrected token, or empty when the ending is already right or the word is no ordinal; the
  // answer tells these two apart.
  const char* suffix;
};

class OrdTest : public ::testing::TestWithParam<OrdCase> {};

TEST_P(OrdTest, ChecksTheSuffix) {
  const OrdCase& c = GetParam();
  // Starts as "X", so an expected empty result has to be written by the call.
  unsigned char suffix[lingu::kOrdinalMaxToken + 1] = {'X', 0};
  // The range includes its last position, hence the - 1; a case word must not be empty.
  const auto last = static_cast<int16_t>(std::char_traits<char>::length(c.word) - 1);
  EXPECT_EQ(SLord(u(c.word), suffix, 0, last, western()), c.answer) << c.word;
  EXPECT_STREQ(reinterpret_cast<char*>(suffix), c.suffix) << c.word;
}

// The last two digits decide before the last one: 11 and 12 take "th", although 21 takes "st" and
// 22 "nd". Case is ignored on input, and the correction is in lower case, as "2RD" gives "2nd".
INSTANTIATE_TEST_SUITE_P(
    Cases, OrdTest,
    ::testing::Values(OrdCase{"21st", 1, ""}, OrdCase{"21th", 1, "21st"},
                      OrdCase{"11st", 1, "11th"}, OrdCase{"22ND", 1, ""},
                      OrdCase{"12nd", 1, "12th"}, OrdCase{"3rd", 1, ""},
                      OrdCase{"111th", 1, ""}, OrdCase{"101nd", 1, "101st"},
                      OrdCase{"2RD", 1, "2nd"}, OrdCase{"21", 0, ""}, OrdCase{"21stx", 0, ""},
                      OrdCase{"st", 0, ""}, OrdCase{"2xy", 0, ""}, OrdCase{"a1st", 0, ""}));

TEST(Ord, ExaminesTheGivenRangeOnly) {
  unsigned char suffix[lingu::kOrdinalMaxToken + 1];
  // Positions 3 to 6 are exactly "21st", so the text around it must not disturb the check.
  EXPECT_EQ(SLord(u("on 21st day"), suffix, 3, 6, western()), 1);
  EXPECT_EQ(suffix[0], 0);
}

TEST(Ord, RangesOutsideTheWordOrTooLongAnswerZero) {
  unsigned char suffix[lingu::kOrdinalMaxToken + 1];
  const uint32_t* a = western();
  EXPECT_EQ(SLord(u("21st"), suffix, 0, 10, a), 0);   // beyond the NUL
  EXPECT_EQ(SLord(u("21st"), suffix, -1, 3, a), 0);
  EXPECT_EQ(SLord(u("21st"), suffix, 3, 2, a), 0);
  // kOrdinalMaxToken - 2 digits and three more bytes make one byte more than the maximum.
  std::string longNumber = std::string(lingu::kOrdinalMaxToken - 2, '1') + "3th";
  EXPECT_EQ(SLord(u(longNumber.c_str()), suffix, 0,
                  static_cast<int16_t>(longNumber.size() - 1), a), 0);
  // The longest token that fits still works, and its suffix fits the buffer.
  std::string fits = std::string(lingu::kOrdinalMaxToken - 3, '2') + "2st";
  EXPECT_EQ(SLord(u(fits.c_str()), suffix, 0, static_cast<int16_t>(fits.size() - 1), a), 1);
  // The number ends in 22, so "st" is replaced by "nd" and the length stays at kOrdinalMaxToken.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(suffix)),
            std::string(lingu::kOrdinalMaxToken - 2, '2') + "nd");
}

// --- SLlisten --------------------------------------------------------------

struct ListCase {
  const char* token;
  int32_t answer;
};

class ListenTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(ListenTest, RecognisesListMarkers) {
  EXPECT_EQ(SLlisten(u(GetParam().token)), GetParam().answer) << GetParam().token;
}

// Close neighbours get different answers: "1." gives 2 but "1.2." gives 1, "IV." gives 2 but "A."
// gives 0, and "[1a]" gives 1 but "[1]" gives 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListenTest,
    ::testing::Values(ListCase{"1)", 1}, ListCase{"(iv)", 1}, ListCase{"1a", 1},
                      ListCase{"1.2.3", 1}, ListCase{"1.", 2}, ListCase{"a.", 2},
                      ListCase{"iv.", 2}, ListCase{"IV.", 2}, ListCase{"A.", 0},
                      ListCase{"12", 0}, ListCase{"AB", 0}, ListCase{"[1]", 0},
                      ListCase{"[1a]", 1}, ListCase{"{1a}", 1}, ListCase{"o", 2},
                      ListCase{"\xB7", 2}, ListCase{"\x97", 2}, ListCase{"--", 2},
                      ListCase{"*", 2}, ListCase{"x", 0}, ListCase{"", 0},
                      ListCase{"1#", 0}, ListCase{"1.2.", 1}));

TEST(ListClass, ClassesBytes) {
  EXPECT_EQ(SLlistClass('a'), 0);
  EXPECT_EQ(SLlistClass('7'), 1);
  EXPECT_EQ(SLlistClass('('), 2);
  EXPECT_EQ(SLlistClass(')'), 3);
  EXPECT_EQ(SLlistClass('V'), 4);
  EXPECT_EQ(SLlistClass('x'), 5);
  EXPECT_EQ(SLlistClass('.'), 6);
  EXPECT_EQ(SLlistClass('}'), 10);
  // The NUL has a class of its own, apart from that of bytes such as '#'.
  EXPECT_EQ(SLlistClass(0), 11);
  EXPECT_EQ(SLlistClass('#'), 12);
}

}  // namespace
