/*
 * Translates a word between its real letters and the services' text, where each byte of the
 * language's 8-bit set stands as its Windows-1252 character. set_of picks the two table functions
 * by language, and both translations start with it. One character that cannot be translated
 * empties the whole output, while a language without a set of its own leaves the output untouched.
 */
#include "tools/lingu/every_language_letters.h"

#include "tools/lingu/encoding.h"

namespace lingu::host {
namespace {

struct Set {
  uint32_t (*code)(unsigned char);
  unsigned char (*byte)(uint32_t);
};

// The set a language's words go to the services in; none for Windows-1252.
bool set_of(int16_t language, Set& set) {
  // The low ten bits are the primary language, so 0x0408 and 0x0008 both choose Greek.
  switch (static_cast<uint16_t>(language) & 0x3FF) {
    case 0x08: set = {code_point_8859_7, byte_8859_7}; return true;
    case 0x19: set = {code_point_8859_5, byte_8859_5}; return true;
    case 0x05: set = {code_point_8859_2, byte_8859_2}; return true;
    default: return false;
  }
}

}  // namespace

bool services_text(const HqString& letters, int16_t language, HqString& text) {
  Set set{};
  if (!set_of(language, set)) return false;
  text.clear();
  text.reserve(letters.size());
  for (char16_t c : letters) {
    const unsigned char byte = c < 0x80 ? static_cast<unsigned char>(c) : set.byte(c);
    if (byte == 0) {
      text.clear();
      return true;
    }
    // Greek alpha, U+03B1, is byte 0xE1 in ISO 8859-7 and goes out as U+00E1.
    text.push_back(byte < 0x80 ? byte : Cp1252ToUnicode(byte));
  }
  return true;
}

bool every_language_letters(const HqString& word, int16_t language, HqString& letters) {
  Set set{};
  if (!set_of(language, set)) return false;
  letters.clear();
  letters.reserve(word.size());
  for (char16_t c : word) {
    if (c < 0x80) {
      letters.push_back(c);
      continue;
    }
    // The byte the character stands for, and its letter in the set.
    unsigned char byte = 0;
    const uint32_t letter = UnicodeToCp1252(c, byte) ? set.code(byte) : 0;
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
