/*
 * Moves hyphenation marks between a word's text and a bit mask, and turns small numbers into
 * decimal digits. PDhypstrip takes the marks out and PDhypins puts them back, both numbering
 * letters from 0 without the marks. PDitoa depends on PDreverse for its digit order.
 */
#include "engine/userdict/hyphen_marks.h"

#include <cstring>

uint8_t PDhypstrip(unsigned char* word, HyphenMask* mask, uint8_t hyphenChar) {
  mask->bits[0] = mask->bits[1] = 0;
  int letters = 0;
  int out = 0;
  for (int in = 0; word[in] != 0; ++in) {
    unsigned char c = word[in];
    // For "ab=cd" the mark follows two copied letters and sets bit 1.
    if (c == hyphenChar) {
      // A break after the letter just copied.
      if (letters > 0 && letters <= kPdWordLength) lingu::set_mask_bit(*mask, letters - 1);
      continue;
    }
    word[out++] = c;
    ++letters;
  }
  word[out] = 0;
  return static_cast<uint8_t>(letters > 255 ? 255 : letters);
}

uint8_t PDhypins(unsigned char* word, const HyphenMask* mask, uint8_t hyphenChar) {
  unsigned char output[kPdMarkedWordLength + 1];
  int length = 0;
  int letters = 0;
  for (int in = 0; word[in] != 0 && letters < kPdWordLength; ++in) {
    unsigned char c = word[in];
    if (c == hyphenChar) continue;
    output[length++] = c;
    if (lingu::mask_bit(*mask, letters)) output[length++] = hyphenChar;
    ++letters;
  }
  output[length] = 0;
  std::memcpy(word, output, static_cast<size_t>(length) + 1);
  return static_cast<uint8_t>(length);
}

uint16_t PDitoa(uint16_t value, char* text) {
  uint16_t n = 0;
  // Testing after the first digit makes 0 yield "0"; 305 arrives as "503" before the reversal.
  do {
    text[n++] = static_cast<char>('0' + value % 10);
    value = static_cast<uint16_t>(value / 10);
  } while (value != 0);
  text[n] = 0;
  PDreverse(text, n);
  return n;
}

void PDreverse(char* text, uint16_t n) {
  for (int i = 0; i < n - 1 - i; ++i) {
    char t = text[i];
    text[i] = text[n - 1 - i];
    text[n - 1 - i] = t;
  }
}
