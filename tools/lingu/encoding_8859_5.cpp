// ISO 8859-5, the host's 8-bit set for Russian words: the Cyrillic letters
// from U+0401 in order from 0xA1, with the no-break space, the soft hyphen,
// the numero and the section sign among them.
#include <cstdint>

#include "tools/lingu/encoding.h"

namespace lingu::host {

uint32_t code_point_8859_5(unsigned char byte) {
  if (byte < 0x80) return byte;
  switch (byte) {
    case 0xA0: return 0x00A0;
    case 0xAD: return 0x00AD;
    case 0xF0: return 0x2116;
    case 0xFD: return 0x00A7;
    default: break;
  }
  return byte < 0xA0 ? 0 : 0x0400 + (byte - 0xA0);
}

unsigned char byte_8859_5(uint32_t code) {
  if (code < 0x80) return static_cast<unsigned char>(code);
  if (code == 0x2019) return '\'';  // the typographic apostrophe
  for (int b = 0xA0; b < 0x100; ++b)
    if (code_point_8859_5(static_cast<unsigned char>(b)) == code) return static_cast<unsigned char>(b);
  return 0;
}

bool letter_8859_5(unsigned char b) { return b >= 0xA1 && b != 0xAD && b != 0xF0 && b != 0xFD; }

}  // namespace lingu::host
