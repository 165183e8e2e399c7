#include "tools/lingu/every_language_letters.h"

#include "tools/lingu/encoding.h"

namespace lingu::host {

bool every_language_letters(const HqString& word, int16_t language, HqString& letters) {
  uint32_t (*code)(unsigned char) = nullptr;
  switch (static_cast<uint16_t>(language) & 0x3FF) {
    case 0x08: code = code_point_8859_7; break;
    case 0x19: code = code_point_8859_5; break;
    case 0x05: code = code_point_8859_2; break;
    default: return false;
  }
  letters.clear();
  letters.reserve(word.size());
  for (char16_t c : word) {
    if (c < 0x80) {
      letters.push_back(c);
      continue;
    }
    // The byte the character stands for, and its letter in the set.
    unsigned char byte = 0;
    const uint32_t letter = UnicodeToCp1252(c, byte) ? code(byte) : 0;
    unsigned char inWindows = 0;
    if (letter == 0 || letter > 0xFFFF || !UnicodeToCp1252(static_cast<char16_t>(letter), inWindows)) {
      letters.clear();
      return true;
    }
    letters.push_back(static_cast<char16_t>(letter));
  }
  return true;
}

}  // namespace lingu::host
