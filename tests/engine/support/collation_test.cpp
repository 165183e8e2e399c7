/*
 * Checks how text becomes collation elements and how those are compared, using one table that
 * RFInitColTab builds in a single block and one assembled here with an expansion, an ignorable
 * character and a second level. RFColCSetString and RFColCAppendCharacter fill a ColCString, whose
 * table pointer must be set first, and RFCollate compares two filled strings. RFstrord and
 * RFstrnord take plain text and a table instead. The header check at the end needs no table.
 */
#include "engine/support/collation.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

const unsigned char* u(const char* s) { return reinterpret_cast<const unsigned char*>(s); }

// The identity table in a heap block of exactly the advertised size, so the
// sanitizer build catches any write beyond it.
struct IdentityTable {
  IdentityTable() : block(static_cast<ColTab*>(std::malloc(lingu::kColTabBlockSize))) {
    RFInitColTab(block);
  }
  ~IdentityTable() { std::free(block); }
  IdentityTable(const IdentityTable&) = delete;
  IdentityTable& operator=(const IdentityTable&) = delete;
  ColTab* block;
};

// A table as a database would carry it: its arrays elsewhere, 258 element
// slots (sharp s expands to s s), and two levels: level 1 ignores case and
// treats '-' as ignorable, level 2 puts small letters before capitals.
struct TwoLevelTable {
  // The table points into the vectors of the same object, so it holds good only while that object
  // lives, and a test that edits first or counts edits the table too.
  TwoLevelTable() : first(256), counts(256, 1), elements(258), level1(258), level2(258) {
    for (int c = 0; c < 256; ++c) {
      first[c] = static_cast<uint16_t>(c);
      elements[c] = static_cast<uint16_t>(c);
      bool capital = c >= 'A' && c <= 'Z';
      level1[c] = static_cast<uint16_t>(capital ? c + 32 : c);
      // Level 1 gives A and a both 97, while level 2 gives them 2 and 1. At level 2 only NUL
      // weighs 0, so '-' is ignorable at level 1 alone.
      level2[c] = static_cast<uint16_t>(c == 0 ? 0 : capital ? 2 : 1);
    }
    level1['-'] = 0;
    // The first 256 slots hold one element for each byte and the two extra slots hold the
    // expansion, so byte 0xDF reads elements 256 and 257 and yields s twice.
    first[0xDF] = 256;
    counts[0xDF] = 2;
    elements[256] = elements[257] = 's';
    table.tableMark = 1;
    table.charCount = 256;
    table.elementCount = 258;
    table.weightCount = 258;
    table.levelCount = 2;
    table.levelWeights[0] = level1.data();
    table.levelWeights[1] = level2.data();
    table.levelWeights[2] = nullptr;
    table.firstElement = first.data();
    table.elementCounts = counts.data();
    table.elements = elements.data();
  }
  std::vector<uint16_t> first;
  std::vector<uint8_t> counts;
  std::vector<uint16_t> elements;
  std::vector<uint16_t> level1;
  std::vector<uint16_t> level2;
  ColTab table{};
};

ColCString make(const ColTab* table, const char* text) {
  ColCString s{};
  // The table has to be set before RFColCSetString, which translates the text through it. The
  // result keeps the pointer, so the table must outlive it.
  s.table = table;
  EXPECT_EQ(RFColCSetString(&s, u(text), static_cast<uint16_t>(std::strlen(text))), 0) << text;
  return s;
}

TEST(InitColTab, LaysOutTheIdentityTableInsideTheBlock) {
  IdentityTable t;
  const ColTab* table = t.block;
  EXPECT_EQ(table->tableMark, 65535);
  EXPECT_EQ(table->charCount, 256);
  EXPECT_EQ(table->elementCount, 256);
  EXPECT_EQ(table->weightCount, 256);
  EXPECT_EQ(table->levelCount, 1);
  auto begin = reinterpret_cast<const unsigned char*>(table);
  auto inside = [&](const void* p, size_t bytes) {
    auto at = static_cast<const unsigned char*>(p);
    return at >= begin + sizeof(ColTab) && at + bytes <= begin + lingu::kColTabBlockSize;
  };
  EXPECT_TRUE(inside(table->firstElement, 512));
  EXPECT_TRUE(inside(table->elementCounts, 256));
  EXPECT_TRUE(inside(table->elements, 512));
  for (const uint16_t* weights : table->levelWeights) EXPECT_TRUE(inside(weights, 512));
  for (int c : {0, int{'a'}, 255}) {
    EXPECT_EQ(table->firstElement[c], c);
    EXPECT_EQ(table->elementCounts[c], 1);
    EXPECT_EQ(table->elements[c], c);
    EXPECT_EQ(table->levelWeights[0][c], c);
  }
}

TEST(Collate, IdentityTableOrdersByteValues) {
  IdentityTable t;
  ColCString ab = make(t.block, "ab");
  ColCString ac = make(t.block, "ac");
  ColCString abc = make(t.block, "abc");
  EXPECT_EQ(RFCollate(&ab, &ac, 0), -1);
  EXPECT_EQ(RFCollate(&ac, &ab, 0), 1);
  EXPECT_EQ(RFCollate(&ab, &ab, 0), 0);
  // The answer is the difference of the first weights that differ, not a bare sign: 0 - 99 here,
  // and 98 - 99 = -1 for ab against ac.
  EXPECT_EQ(RFCollate(&ab, &abc, 0), -'c');  // the terminator weighs 0
  EXPECT_EQ(RFCollate(&ab, &abc, 1), 0);     // with a limit, a string that ends is equal
  EXPECT_EQ(RFCollate(&ab, &ac, 1), -1);
}

TEST(Collate, HigherBytesSortAfterLowerOnes) {
  IdentityTable t;
  // As a signed char 0xE9 would be -23 and sort before z; the comparison has to see 233 against
  // 122.
  ColCString high = make(t.block, "\xE9");
  ColCString low = make(t.block, "z");
  EXPECT_GT(RFCollate(&high, &low, 0), 0);
}

TEST(Collate, IgnorableElementsAndLevels) {
  TwoLevelTable t;
  ColCString hyphened = make(&t.table, "a-b");
  ColCString plain = make(&t.table, "ab");
  EXPECT_EQ(RFCollate(&hyphened, &plain, 1), 0);  // '-' weighs nothing at level 1
  ColCString capital = make(&t.table, "Ab");
  EXPECT_EQ(RFCollate(&capital, &plain, 1), 0);
  // A limit of 0 means no limit, so the comparison goes on to level 2, where A weighs 2 and a
  // weighs 1.
  EXPECT_GT(RFCollate(&capital, &plain, 0), 0);  // level 2 tells them apart
  EXPECT_LT(RFCollate(&plain, &capital, 2), 0);
  // A table of one level limits the comparison to one level.
  IdentityTable identity;
  ColCString other = make(identity.block, "Ab");
  // Each string is weighed by its own table: A is 97 in the two-level table and 65 in the identity
  // table, so level 1 already gives 32.
  EXPECT_EQ(RFCollate(&capital, &other, 0), 'a' - 'A');
}

TEST(Collate, ExpansionsCompareElementByElement) {
  TwoLevelTable t;
  // The literal is split because the e would otherwise be read as another hex digit of the escape.
  // The six characters give seven elements, s t r a s s e, which match the spelled form one by
  // one.
  ColCString sharp = make(&t.table, "stra\xDF" "e");
  ColCString spelled = make(&t.table, "strasse");
  EXPECT_EQ(sharp.textLength, 6);
  EXPECT_EQ(sharp.elementsUsed, 7);
  EXPECT_EQ(RFCollate(&sharp, &spelled, 1), 0);
  EXPECT_EQ(RFstrord(u("stra\xDF" "e"), u("STRASSE"), &t.table), 0);
}

TEST(ColCSetString, LengthLimitsAndNullText) {
  IdentityTable t;
  ColCString s{};
  s.table = t.block;
  std::string long_text(200, 'a');
  EXPECT_EQ(RFColCSetString(&s, u(long_text.c_str()), 128), 8);
  EXPECT_EQ(RFColCSetString(&s, u(long_text.c_str()), 127), 0);
  EXPECT_EQ(s.textLength, 127);
  EXPECT_EQ(s.elementsUsed, 127);
  EXPECT_EQ(s.collationElements[127], 0);
  // Null text is accepted with length 0 and must clear what the 127-character call left behind;
  // with a length of 5 it fails.
  EXPECT_EQ(RFColCSetString(&s, nullptr, 0), 0);
  EXPECT_EQ(s.textLength, 0);
  EXPECT_EQ(s.elementsUsed, 0);
  EXPECT_EQ(s.text[0], 0);
  EXPECT_EQ(s.collationElements[0], 0);
  EXPECT_EQ(RFColCSetString(&s, nullptr, 5), 8);
  EXPECT_EQ(RFColCSetString(&s, u("abcdef"), 3), 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(s.text), "abc");
  EXPECT_EQ(RFColCSetString(&s, u("ab"), 10), 0);  // stops at the NUL
  EXPECT_EQ(s.textLength, 2);
}

TEST(ColCSetString, TooManyElementsFailsWithTheCharactersTakenSoFar) {
  TwoLevelTable t;
  ColCString s{};
  s.table = &t.table;
  std::string sharps(64, '\xDF');  // 128 elements
  EXPECT_EQ(RFColCSetString(&s, u(sharps.c_str()), 64), 8);
  // 63 characters use 126 elements, and the next needs two more, one over the 127 that fit. An
  // expansion is not split, so the terminator goes to index 126.
  EXPECT_EQ(s.textLength, 63);
  EXPECT_EQ(s.elementsUsed, 126);
  EXPECT_EQ(s.collationElements[126], 0);
  EXPECT_EQ(s.text[63], 0);
}

TEST(ColCSetString, CharactersOutsideTheTableFail) {
  TwoLevelTable t;
  t.table.charCount = 128;  // a table that covers only the low half
  ColCString s{};
  s.table = &t.table;
  EXPECT_EQ(RFColCSetString(&s, u("a\xE9"), 2), 8);
  EXPECT_EQ(s.textLength, 1);
  t.table.charCount = 256;
  // Slot 300 is beyond the 258 elements. The case after it starts at 257, the last valid slot, and
  // fails because a count of 2 also needs slot 258.
  t.first['x'] = 300;  // an element slot beyond the table
  EXPECT_EQ(RFColCSetString(&s, u("x"), 1), 8);
  t.first['x'] = 257;  // two slots from 257 run past the last one
  t.counts['x'] = 2;
  EXPECT_EQ(RFColCSetString(&s, u("x"), 1), 8);
}

TEST(ColCAppendCharacter, AppendsKeepingTheTerminators) {
  IdentityTable t;
  ColCString s = make(t.block, "ab");
  EXPECT_EQ(RFColCAppendCharacter(&s, 'c'), 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(s.text), "abc");
  EXPECT_EQ(s.elementsUsed, 3);
  EXPECT_EQ(s.collationElements[2], 'c');
  EXPECT_EQ(s.collationElements[3], 0);
  EXPECT_EQ(RFColCAppendCharacter(&s, 0), 0);
  EXPECT_EQ(s.textLength, 3);
  std::string full(127, 'a');
  s = make(t.block, full.c_str());
  EXPECT_EQ(RFColCAppendCharacter(&s, 'b'), 8);
  EXPECT_EQ(s.textLength, 127);
}

TEST(Strord, ComparesAtLevelOne) {
  IdentityTable t;
  EXPECT_EQ(RFstrord(u("ab"), u("abc"), t.block), 0);  // a beginning counts as equal
  EXPECT_LT(RFstrord(u("ab"), u("b"), t.block), 0);
  EXPECT_GT(RFstrord(u("b"), u("abc"), t.block), 0);
  // Only the first 127 characters take part.
  std::string a(127, 'a');
  EXPECT_EQ(RFstrord(u((a + "x").c_str()), u((a + "y").c_str()), t.block), 0);
}

TEST(Strnord, LengthDecidesWhenTheBeginningsAgree) {
  IdentityTable t;
  // Over the two characters both have there is no difference, so the shorter string comes first.
  // RFstrord calls the same pair equal.
  EXPECT_EQ(RFstrnord(u("ab"), u("abc"), t.block, 3), -1);
  EXPECT_EQ(RFstrnord(u("abc"), u("ab"), t.block, 3), 1);
  EXPECT_EQ(RFstrnord(u("abc"), u("abd"), t.block, 2), 0);
  EXPECT_EQ(RFstrnord(u("abc"), u("abd"), t.block, 3), -1);
  EXPECT_EQ(RFstrnord(u("abc"), u("x"), t.block, -4), 0);  // a negative count takes nothing
  std::string a(130, 'a');
  EXPECT_EQ(RFstrnord(u(a.c_str()), u(a.c_str()), t.block, 32000), 0);
}

struct HeaderCase {
  uint16_t kind, language, format, version;
  int32_t answer;
};

class HdrchkTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HdrchkTest, ChecksTheFields) {
  // Exactly the bytes the check may read.
  auto header = std::make_unique<unsigned char[]>(lingu::kHeaderCheckBytes);
  std::memset(header.get(), 0, lingu::kHeaderCheckBytes);
  header[0] = 'C';
  // Four big-endian 16-bit fields from byte 384 on, in the order of HeaderCase: kind 9, language
  // 0x110 from the bytes 0x01 and 0x10, format 5 and version 2.
  const unsigned char fields[] = {0x00, 0x09, 0x01, 0x10, 0x00, 0x05, 0x00, 0x02};
  std::memcpy(header.get() + 384, fields, sizeof fields);
  const HeaderCase& c = GetParam();
  EXPECT_EQ(RFhdrchk(header.get(), c.kind, c.language, c.format, c.version), c.answer);
}

INSTANTIATE_TEST_SUITE_P(Cases, HdrchkTest,
                         ::testing::Values(HeaderCase{9, 0x110, 5, 2, 0},
                                           HeaderCase{9, 0x110, 5, 3, 8},  // version differs
                                           HeaderCase{8, 0x110, 5, 2, 8},
                                           HeaderCase{9, 0x011, 5, 2, 8},  // byte order matters
                                           HeaderCase{9, 0x110, 4, 2, 8}));

TEST(Hdrchk, NeedsTheMarkAndAHeader) {
  unsigned char header[lingu::kHeaderCheckBytes] = {'D'};
  // These are the low bytes of kind, format and version; the zeros elsewhere make language 0. The
  // fields match from the start, so the first answer of 8 comes from the mark alone.
  header[385] = 9;
  header[389] = 5;
  header[391] = 2;
  EXPECT_EQ(RFhdrchk(header, 9, 0, 5, 2), 8);
  header[0] = 'C';
  EXPECT_EQ(RFhdrchk(header, 9, 0, 5, 2), 0);
  EXPECT_EQ(RFhdrchk(nullptr, 9, 0, 5, 2), 8);
}

}  // namespace
