// What the morph data file's writer (lingu-build morph) and its reader share:
// the section ids and the scrambling of stored keys and suffixes, and the
// scrambling of the pattern file's lines.
#pragma once

#include <cstdint>

namespace lingu::hungarian {

enum : uint32_t {
  kSectionStemBlocks = 257,
  kSectionSecondBlocks = 258,
  kSectionEndingBlocks = 259,
  kSectionStemIndex = 513,
  kSectionSecondIndex = 514,
  kSectionEndingIndex = 515,
  kSectionMatrices = 769,
  kSectionStemRows = 1281,
  kSectionEndingRows = 1282,
};

// Keys and block suffixes: stored = swap_halves(plain) ^ kMorphScramble; the
// reader exclusive-ors with the constant and swaps the two 4-bit halves back.
inline constexpr uint8_t kMorphScramble = 0x5A;
inline constexpr uint8_t morph_unscramble(uint8_t stored) {
  const uint8_t x = static_cast<uint8_t>(stored ^ kMorphScramble);
  return static_cast<uint8_t>((x << 4) | (x >> 4));
}
inline constexpr uint8_t morph_scramble(uint8_t plain) {
  return static_cast<uint8_t>(static_cast<uint8_t>((plain << 4) | (plain >> 4)) ^ kMorphScramble);
}

// Pattern file lines: every byte but the line feed is exclusive-ored with
// this constant. No byte a pattern line uses (internal letter codes, digits
// and the marks) is the constant itself or the constant ^ 0x0A, so no stored
// byte is 0x00 or a line feed.
inline constexpr uint8_t kPatternScramble = 0xF1;

}  // namespace lingu::hungarian
