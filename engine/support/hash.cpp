#include "engine/support/hash.h"

namespace {
constexpr uint16_t kHashModulus = 32749;  // the largest prime below 2^15
}

int32_t SLfun(const unsigned char* word, int16_t first, int16_t last, uint16_t* hash,
              uint16_t* fold) {
  // h = (h * 256 + b) mod 32749 without a division: h * 256 splits into
  // (h >> 7) * 32768 + (h & 127) * 256, and 32768 is 19 modulo 32749. With
  // h below 32749 the sum stays below 37613, so one subtraction suffices.
  uint16_t h = word[first];
  uint16_t x = h;
  for (int i = first + 1; i <= last; ++i) {
    h = static_cast<uint16_t>((h >> 7) * 19 + word[i] + ((h & 127) << 8));
    if (h >= kHashModulus) h = static_cast<uint16_t>(h - kHashModulus);
    x ^= h;
  }
  *hash = h;
  *fold = static_cast<uint16_t>(x & 0x7FFF);
  return 0;
}

#if !LINGU_REFERENCE
int32_t SLcrypt(unsigned char* buffer, uint16_t length, const unsigned char* key,
                uint16_t keyLength) {
  // A key of length 0 uses its first byte for every byte.
  uint16_t j = 0;
  for (uint16_t i = 0; i < length; ++i, ++j) {
    if (j >= keyLength) j = 0;
    if (buffer[i] != 0) {
      const auto r = static_cast<unsigned char>(buffer[i] ^ key[j]);
      if (r != 0) buffer[i] = r;  // the text never gains a NUL
    }
  }
  return 0;
}
#endif
