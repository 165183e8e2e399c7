// The one-to-one substitution of the bytes 32..125 in the character part of
// the Finnish hyphenation file: the file holds encode(c), the loader keeps
// decode(byte). Writer and loader share this table and nothing else.
#pragma once

#include <array>
#include <cstdint>

namespace lingu::finnish {

// An affine step modulo 94 that maps 32..125 onto itself. The part separator
// '$' is the image of 'K', which the trie never stores (its letters are lower
// case).
inline constexpr int kAlphabetStep = 37;  // coprime with 94

constexpr unsigned char hyphenation_encode(unsigned char c) {
  if (c < 32 || c > 125) return c;
  return static_cast<unsigned char>(32 + ((c - 32) * kAlphabetStep + 11) % 94);
}

inline constexpr std::array<unsigned char, 256> kHyphenationDecode = [] {
  std::array<unsigned char, 256> t{};
  for (int i = 0; i < 256; ++i) t[static_cast<size_t>(i)] = static_cast<unsigned char>(i);
  for (int c = 32; c <= 125; ++c) t[hyphenation_encode(static_cast<unsigned char>(c))] = static_cast<unsigned char>(c);
  return t;
}();

constexpr unsigned char hyphenation_decode(unsigned char b) { return kHyphenationDecode[b]; }

// The character whose encoded form would read as the part separator '$';
// the writer refuses a trie that holds it.
inline constexpr unsigned char kUnwritableCharacter = kHyphenationDecode['$'];

}  // namespace lingu::finnish
