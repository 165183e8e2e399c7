/*
 * Converts words between text with '=' at the hyphen points and plain letters plus a mask of two
 * 32-bit words, in both directions, and checks the results. Stripping and inserting both rewrite
 * the caller's buffer in place and return the new length. The top bit of bits[0] stands for the
 * point after the first letter. Decimal output and string reversal are checked at the end.
 */
#include "engine/userdict/hyphen_marks.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace {

std::string strip(std::string word, HyphenMask* mask, int* length) {
  // The added zero byte belongs to the string's own contents, so the strip may write there;
  // returning through c_str() drops what is left behind the shortened word.
  word.resize(word.size() + 1);
  *length = PDhypstrip(reinterpret_cast<unsigned char*>(word.data()), mask, '=');
  return word.c_str();
}

TEST(HyphenMarks, Strip) {
  HyphenMask mask;
  int length = 0;
  EXPECT_EQ(strip("H=a=us", &mask, &length), "Haus");
  EXPECT_EQ(length, 4);
  EXPECT_EQ(mask.bits[0], 0xC0000000u);
  EXPECT_EQ(mask.bits[1], 0u);

  std::string forty(40, 'x');
  std::string after32 = forty.substr(0, 32) + "=" + forty.substr(32);
  strip(after32, &mask, &length);
  // A mark after letter 32 is the lowest bit of the first word; after letter 33 it moves to the
  // top bit of the second.
  EXPECT_EQ(mask.bits[0], 1u);
  std::string after33 = forty.substr(0, 33) + "=" + forty.substr(33);
  strip(after33, &mask, &length);
  EXPECT_EQ(mask.bits[0], 0u);
  EXPECT_EQ(mask.bits[1], 0x80000000u);

  // A mark before the first letter marks nothing.
  EXPECT_EQ(strip("=ab", &mask, &length), "ab");
  EXPECT_EQ(mask.bits[0], 0u);
  EXPECT_EQ(strip("", &mask, &length), "");
  EXPECT_EQ(length, 0);
}

TEST(HyphenMarks, LongWordsAreCountedNotCut) {
  HyphenMask mask;
  int length = 0;
  std::string word = strip(std::string(70, 'a'), &mask, &length);
  EXPECT_EQ(length, 70);  // callers refuse more than 64 letters
  EXPECT_EQ(word.size(), 70u);
  // 64 letters with a mark after each: 128 bytes in, every bit set.
  std::string marked;
  for (int k = 0; k < 64; ++k) marked += "a=";
  EXPECT_EQ(strip(marked, &mask, &length).size(), 64u);
  EXPECT_EQ(length, 64);
  EXPECT_EQ(mask.bits[0], 0xFFFFFFFFu);
  EXPECT_EQ(mask.bits[1], 0xFFFFFFFFu);
}

TEST(HyphenMarks, Insert) {
  // 129 bytes take the longest result: 64 letters, 64 marks and the terminator.
  unsigned char word[129] = "Haus";
  HyphenMask mask{{0xC0000000u, 0}};
  EXPECT_EQ(PDhypins(word, &mask, '='), 6);
  EXPECT_STREQ(reinterpret_cast<char*>(word), "H=a=us");
  HyphenMask none{{0, 0}};
  std::strcpy(reinterpret_cast<char*>(word), "Haus");
  EXPECT_EQ(PDhypins(word, &none, '='), 4);
  EXPECT_STREQ(reinterpret_cast<char*>(word), "Haus");
  HyphenMask all{{0xFFFFFFFFu, 0xFFFFFFFFu}};
  std::memset(word, 'b', 64);
  word[64] = 0;
  EXPECT_EQ(PDhypins(word, &all, '='), 128);
}

TEST(HyphenMarks, Decimal) {
  char text[8];
  EXPECT_EQ(PDitoa(0, text), 1);
  EXPECT_STREQ(text, "0");
  EXPECT_EQ(PDitoa(300, text), 3);
  EXPECT_STREQ(text, "300");
  EXPECT_EQ(PDitoa(65535, text), 5);
  EXPECT_STREQ(text, "65535");
  char odd[] = "abc";
  PDreverse(odd, 3);
  EXPECT_STREQ(odd, "cba");
}

}  // namespace
