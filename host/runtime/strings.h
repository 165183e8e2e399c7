// The host's 16-bit string.
#pragma once

#include <string>

using HqString = std::u16string;

// A host string of ASCII text (names, keys).
inline HqString HqAscii(const char* text) {
  HqString out;
  for (; text != nullptr && *text != 0; ++text) out.push_back(static_cast<unsigned char>(*text));
  return out;
}
