/*
 * Pins the byte layout of code tables and the behaviour of the code trainer, the tokenizer and the
 * bit packer, using small vocabularies. A vocabulary numbers its literals from 1 and its pairs
 * after them; make_code_table moves the pairs to the top of the code range, and a Tokenizer built
 * on that table splits text into its codes. One training test follows the path from text to codes
 * and back.
 */
#include "tools/lingu-build/code_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/lingu-build/lexicon_blocks.h"

namespace {

using lingu::build::CodeTable;
using lingu::build::CodeVocabulary;
using lingu::build::make_code_table;
using lingu::build::Tokenizer;

TEST(CodeTable, LiteralAndPairCodesAsTheFormatLaysThemOut) {
  CodeVocabulary v;
  v.literals = {'a', 'b', 'c'};
  // Id 4 is the first pair here, right after the three literals; in the 9-bit table that pair
  // becomes code 510.
  v.pairs = {{1, 2}, {4, 3}};  // "ab" = a + b; "abc" = "ab" + c
  const CodeTable t = make_code_table(v, 9);
  ASSERT_EQ(t.codeTable.size(), 1024u);
  ASSERT_EQ(t.codeLengths.size(), 512u);
  EXPECT_EQ(t.codeText, (std::vector<unsigned char>{'a', 'b', 'c'}));
  // Bytes 0-1: the number of pair codes, big-endian; literal limit 511 - 2.
  EXPECT_EQ(t.codeTable[0], 0);
  EXPECT_EQ(t.codeTable[1], 2);
  EXPECT_EQ(t.literalLimit, 509);
  // Literals: little-endian offsets into the code text, lengths 1.
  for (int c = 1; c <= 3; ++c) {
    EXPECT_EQ(t.codeTable[2 * c], c - 1);
    EXPECT_EQ(t.codeTable[2 * c + 1], 0);
    EXPECT_EQ(t.codeLengths[c], 1);
  }
  // Pairs take the highest codes: 510 = 1 + 2, 511 = 510 + 3.
  EXPECT_EQ(t.codeTable[1020], 0x10);  // (first mod 16) * 16 + second / 256
  EXPECT_EQ(t.codeTable[1021], 0x00);  // first / 16
  EXPECT_EQ(t.codeLengths[510], 2);    // second mod 256
  // The first half, 510, is 0x1FE: its low four bits give the 0xE0 and the rest the 0x1F in the
  // next byte.
  EXPECT_EQ(t.codeTable[1022], 0xE0);
  EXPECT_EQ(t.codeTable[1023], 0x1F);
  EXPECT_EQ(t.codeLengths[511], 3);
  EXPECT_EQ(t.texts[511], "abc");
  // Unused codes between the literals and the pairs have no text.
  EXPECT_EQ(t.codeLengths[4], 0);
}

TEST(CodeTable, SecondHalvesAboveByteRangeKeepTheirHighBits) {
  CodeVocabulary v;
  for (int b = 0; b < 200; ++b) v.literals.push_back(static_cast<unsigned char>(b + 8));
  v.pairs = {{199, 200}, {200, 201}};  // the second names the first pair (code 4094)
  const CodeTable t = make_code_table(v, 12);
  EXPECT_EQ(t.literalLimit, 4093);
  // Code 4095: first half 200 (0x0C8), second half 4094 (0xFFE).
  EXPECT_EQ(t.codeTable[2 * 4095], 0x8F);
  EXPECT_EQ(t.codeTable[2 * 4095 + 1], 0x0C);
  // For a pair this array holds the low byte of the second half, 4094 mod 256 = 254, not a length;
  // the high bits are the 0xF in the 0x8F above.
  EXPECT_EQ(t.codeLengths[4095], 0xFE);
  // Code 4094: 199 (0x0C7) then 200 (0x0C8).
  EXPECT_EQ(t.codeTable[2 * 4094], 0x70);
  EXPECT_EQ(t.codeTable[2 * 4094 + 1], 0x0C);
  EXPECT_EQ(t.codeLengths[4094], 0xC8);
}

TEST(CodeTable, NarrowWidthsTakeTheFirstPairsOnly) {
  CodeVocabulary v;
  for (int b = 0; b < 500; ++b) v.literals.push_back(static_cast<unsigned char>(b % 250 + 5));
  // Keeps the values 5 to 254 once each; the second 250 only repeated them.
  v.literals.resize(250);
  for (int j = 0; j < 400; ++j) v.pairs.push_back({1, 2});
  const CodeTable t = make_code_table(v, 9);
  // 250 literals leave 261 codes for pairs, so 139 of the 400 are dropped.
  EXPECT_EQ(t.pairCount, 511u - 250u);
  EXPECT_EQ(t.literalLimit, 250);
  EXPECT_THROW(make_code_table(v, 8), std::invalid_argument);
}

TEST(TrainCodes, PairCodesShortenRepetitiveText) {
  // The string is split so that a hex escape does not take in a following letter a or e.
  const char chunk[] = "\x01" "abandon\x00\x00\x01\x03" "ed\x00\x00\x01\x03" "ing\x00\x00\x01";
  std::string text;
  // The explicit length keeps the inner zero bytes and leaves out the closing one: 24 bytes a
  // round, 4800 in all.
  for (int i = 0; i < 200; ++i) text.append(chunk, sizeof chunk - 1);
  const CodeVocabulary v = lingu::build::train_codes(text, 100);
  EXPECT_FALSE(v.pairs.empty());
  for (std::size_t j = 0; j < v.pairs.size(); ++j) {
    // A pair names only literals and earlier pairs.
    const std::size_t id = v.literals.size() + 1 + j;
    EXPECT_LT(v.pairs[j].first, id);
    EXPECT_LT(v.pairs[j].second, id);
  }
  const CodeTable t = make_code_table(v, 9);
  Tokenizer tokenizer(t);
  for (char c : text) ASSERT_TRUE(tokenizer.append(static_cast<unsigned char>(c)));
  // 4800 bytes are 38400 bits; a quarter of that is 9600, so at most 1066 nine-bit codes pass.
  EXPECT_LT(tokenizer.codes_for(text.size()) * 9, text.size() * 8 / 4);
  // The codes spell the text again.
  std::vector<uint16_t> codes;
  std::vector<std::size_t> starts;
  tokenizer.codes(text.size(), codes, starts);
  std::string spelled;
  for (uint16_t c : codes) spelled += t.texts[c];
  EXPECT_EQ(spelled, text);
}

TEST(TrainCodes, RespectsTextAndDepthLimits) {
  // In a run of one letter pairs can keep doubling their text (z, zz, zzzz), which presses on the
  // length limit.
  const std::string text(5000, 'z');
  const CodeVocabulary v = lingu::build::train_codes(text, 4000);
  const CodeTable t = make_code_table(v, 12);
  for (const std::string& s : t.texts) EXPECT_LE(s.size(), lingu::build::kMaxCodeText);
}

TEST(Tokenizer, FindsTheFewestCodes) {
  CodeVocabulary v;
  v.literals = {'a', 'b', 'c', 'd'};
  v.pairs = {{1, 2}, {2, 3}, {6, 4}};  // "ab", "bc", "bcd"
  const CodeTable t = make_code_table(v, 9);
  Tokenizer tokenizer(t);
  for (char c : std::string("abcd")) ASSERT_TRUE(tokenizer.append(static_cast<unsigned char>(c)));
  // Longest match first would take "ab", "c", "d".
  EXPECT_EQ(tokenizer.codes_for(4), 2u);
  // A shorter length asks about that prefix of the appended text: "ab" is one code.
  EXPECT_EQ(tokenizer.codes_for(2), 1u);
  std::vector<uint16_t> codes;
  std::vector<std::size_t> starts;
  tokenizer.codes(4, codes, starts);
  ASSERT_EQ(codes.size(), 2u);
  EXPECT_EQ(t.texts[codes[0]], "a");
  EXPECT_EQ(t.texts[codes[1]], "bcd");
  // Each start is the offset in the text where that code begins.
  EXPECT_EQ(starts, (std::vector<std::size_t>{0, 1}));
  EXPECT_FALSE(tokenizer.append('x'));  // no literal
}

TEST(WriteCodes, PacksMostSignificantBitFirst) {
  unsigned char out[5] = {};
  // Three 9-bit codes are 27 bits and take four bytes, the last one filled up with zero bits.
  EXPECT_EQ(lingu::build::write_codes({1, 0x1FF, 0}, 9, out, sizeof out), 4u);
  EXPECT_EQ(out[0], 0x00);
  EXPECT_EQ(out[1], 0xFF);
  EXPECT_EQ(out[2], 0xC0);
  EXPECT_EQ(out[3], 0x00);
  unsigned char twelve[3] = {};
  EXPECT_EQ(lingu::build::write_codes({0xABC, 0x123}, 12, twelve, sizeof twelve), 3u);
  EXPECT_EQ(twelve[0], 0xAB);
  EXPECT_EQ(twelve[1], 0xC1);
  EXPECT_EQ(twelve[2], 0x23);
}

}  // namespace
