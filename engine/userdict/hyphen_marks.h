// Hyphen marks written into stored words, and small decimal conversions.
#pragma once

#include <cstdint>

#include "engine/support/instance.h"
#include "engine/userdict/records.h"

// Removes every `hyphenChar` from `word` in place and sets the mask bit of the
// letter before each (a mark before the first letter marks nothing). Answers
// the number of letters that remain (at most 255). A word of more than 64
// letters keeps its letters but only the marks of its first 64; callers
// refuse such a word.
LINGU_API uint8_t PDhypstrip(unsigned char* word, HyphenMask* mask, uint8_t hyphenChar);
// Inserts `hyphenChar` after each letter whose mask bit is set, in place, over
// at most 64 letters (hyphen characters already in the word are dropped).
// The buffer must hold 129 bytes. Answers the new length.
LINGU_API uint8_t PDhypins(unsigned char* word, const HyphenMask* mask, uint8_t hyphenChar);
// Writes the decimal digits of `value`, NUL-terminated; answers their number.
LINGU_API uint16_t PDitoa(uint16_t value, char* text);
// Reverses the first n bytes of `text` in place.
LINGU_API void PDreverse(char* text, uint16_t n);

namespace lingu {
// Bit of letter k (0-based) in a 64-bit position map.
inline bool mask_bit(const HyphenMask& mask, int k) {
  return (mask.bits[k >> 5] >> (31 - (k & 31))) & 1u;
}
inline void set_mask_bit(HyphenMask& mask, int k) { mask.bits[k >> 5] |= 1u << (31 - (k & 31)); }
}  // namespace lingu
