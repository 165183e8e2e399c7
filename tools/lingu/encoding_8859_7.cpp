// ISO 8859-7, the host's 8-bit set for Greek words: the Greek letters with
// and without tonos and dialytika from 0xB6 up, Latin-1's signs below.
#include <cstdint>

#include "tools/lingu/encoding.h"

namespace lingu::host {

uint32_t code_point_8859_7(unsigned char byte) {
  if (byte < 0xA0) return byte < 0x80 ? byte : 0;
  switch (byte) {
    case 0xA1: return 0x2018;
    case 0xA2: return 0x2019;
    case 0xA4: return 0x20AC;
    case 0xA5: return 0x20AF;
    case 0xAA: return 0x037A;
    case 0xAE: return 0;
    case 0xAF: return 0x2015;
    case 0xD2: return 0;
    case 0xFF: return 0;
    default: break;
  }
  if (byte >= 0xB4 && byte <= 0xBF && byte != 0xB7 && byte != 0xBB && byte != 0xBD)
    return 0x0384 + (byte - 0xB4);
  if (byte >= 0xC0) return 0x0390 + (byte - 0xC0);
  return byte;
}

unsigned char byte_8859_7(uint32_t code) {
  if (code < 0x80) return static_cast<unsigned char>(code);
  if (code == 0x0387) return 0xB7;  // the ano teleia
  for (int b = 0xA0; b < 0x100; ++b)
    if (code_point_8859_7(static_cast<unsigned char>(b)) == code) return static_cast<unsigned char>(b);
  return 0;
}

bool letter_8859_7(unsigned char b) {
  return b == 0xB6 || (b >= 0xB8 && b <= 0xBA) || b == 0xBC || (b >= 0xBE && b != 0xD2 && b != 0xFF);
}

}  // namespace lingu::host
