/*
 * Checks a hash computed over an inclusive byte range of a word, and an XOR cipher that works in
 * place. Fixed words pin exact hash and fold values, and random words compare both with a plain
 * modular loop. The cipher tests apply the same call twice to get the text back, and are built
 * only when LINGU_REFERENCE is zero or undefined.
 */
#include "engine/support/hash.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

struct HashCase {
  std::vector<unsigned char> word;
  // Both positions are inclusive: 0 to 1 over 0x61 0x62 gives 97 * 256 + 98 = 24930, and the fold
  // is 97 ^ 24930 = 24835.
  int16_t first;
  int16_t last;
  uint16_t hash;
  uint16_t fold;
};

class HashTest : public ::testing::TestWithParam<HashCase> {};

TEST_P(HashTest, DocumentedValues) {
  const HashCase& c = GetParam();
  uint16_t hash = 0xFFFF;
  uint16_t fold = 0xFFFF;
  EXPECT_EQ(SLfun(c.word.data(), c.first, c.last, &hash, &fold), 0);
  EXPECT_EQ(hash, c.hash);
  EXPECT_EQ(fold, c.fold);
}

INSTANTIATE_TEST_SUITE_P(
    Words, HashTest,
    ::testing::Values(HashCase{{0x61, 0x62}, 0, 1, 24930, 24835},
                      HashCase{{0x41}, 0, 0, 65, 65},
                      HashCase{{0x41, 0x42}, 0, -1, 65, 65},        // first > last: one byte
                      HashCase{{0x7A, 0x61, 0x62}, 1, 2, 24930, 24835},  // a range inside
                      HashCase{{0xFF, 0xFF}, 0, 1, 65535 % 32749, (255 ^ (65535 % 32749)) & 0x7FFF}));

// The shift form must equal the plain modular definition for every word.
TEST(Hash, MatchesTheModularDefinition) {
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> byte(0, 255);
  // At least one byte, because word[0] seeds both values; at most 300, so the last position fits
  // in int16_t.
  std::uniform_int_distribution<int> length(1, 300);
  for (int round = 0; round < 2000; ++round) {
    std::vector<unsigned char> word(static_cast<size_t>(length(random)));
    for (unsigned char& b : word) b = static_cast<unsigned char>(byte(random));
    uint32_t h = word[0];
    uint32_t x = h;
    for (size_t i = 1; i < word.size(); ++i) {
      // h stays below 32749, so h * 256 + 255 is at most 8383743 and cannot overflow 32 bits.
      h = (h * 256 + word[i]) % 32749;
      x ^= h;
    }
    uint16_t hash = 0;
    uint16_t fold = 0;
    SLfun(word.data(), 0, static_cast<int16_t>(word.size() - 1), &hash, &fold);
    ASSERT_EQ(hash, h) << round;
    ASSERT_EQ(fold, x & 0x7FFF) << round;
    ASSERT_LT(hash, 32749);
    ASSERT_LT(fold, 32768);
  }
}

#if !LINGU_REFERENCE
TEST(Crypt, KeepsNulAndKeyBytesAndRestoresTheText) {
  const unsigned char key[7] = {0x13, 0x5A, 0x7C, 0x01, 0xE4, 0x99, 0x42};
  std::vector<unsigned char> text(50);
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<unsigned char>(i * 37 + 1);
  text[3] = 0;
  text[10] = 0;
  text[9] = key[9 % 7];    // equal to its key byte: would become 0
  text[20] = key[20 % 7];
  const std::vector<unsigned char> original = text;

  EXPECT_EQ(SLcrypt(text.data(), static_cast<uint16_t>(text.size()), key, 7), 0);
  for (size_t i = 0; i < text.size(); ++i) {
    // These two exceptions make the cipher its own inverse. A changed byte t ^ k is neither 0 (t
    // differs from k) nor k (t is not 0), so the second pass changes exactly the same positions
    // back.
    if (original[i] == 0 || original[i] == key[i % 7]) {
      EXPECT_EQ(text[i], original[i]) << i;  // the key advances over every byte
    } else {
      EXPECT_EQ(text[i], original[i] ^ key[i % 7]) << i;
      EXPECT_NE(text[i], 0) << i;
    }
  }
  SLcrypt(text.data(), static_cast<uint16_t>(text.size()), key, 7);
  EXPECT_EQ(text, original);
}

TEST(Crypt, EmptyKeyUsesItsFirstByte) {
  const unsigned char key[2] = {0x20, 0x7F};
  unsigned char text[] = {'a', 'b', 'c'};
  // Key length 0 acts like length 1: 0x20 flips the case of all three letters, and 0x7F is not
  // used.
  SLcrypt(text, 3, key, 0);
  EXPECT_EQ(text[0], 'A');
  EXPECT_EQ(text[1], 'B');
  EXPECT_EQ(text[2], 'C');
}
#endif

}  // namespace
