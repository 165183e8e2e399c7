/*
 * Converts text between Windows-1252, 16-bit units and UTF-8. The 8-bit conversions go byte by
 * byte through the two single-character functions, which share the table kHigh for 0x80 to 0x9F;
 * outside that range byte and character have the same number. The UTF-8 conversions work on whole
 * code points and split or join surrogate pairs for those above 0xFFFF.
 */
#include "host/tools/string.h"

namespace {

// Characters of the bytes 0x80 to 0x9F; 0 marks the five unassigned ones.
constexpr char16_t kHigh[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

}  // namespace

char16_t Cp1252ToUnicode(unsigned char byte) {
  if (byte >= 0x80 && byte < 0xA0 && kHigh[byte - 0x80] != 0) return kHigh[byte - 0x80];
  return byte;
}

bool UnicodeToCp1252(char16_t c, unsigned char& byte) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
    byte = static_cast<unsigned char>(c);
    return true;
  }
  for (int i = 0; i < 32; ++i) {
    // An unassigned slot stands for its own number, the reverse of Cp1252ToUnicode: 0x81 maps back
    // to byte 0x81. Character 0x80 finds no slot, because that byte is the euro sign.
    if (kHigh[i] == c || (kHigh[i] == 0 && c == 0x80 + i)) {
      byte = static_cast<unsigned char>(0x80 + i);
      return true;
    }
  }
  return false;
}

String HqStringToString(const HqString& text, int) {
  String out;
  out.reserve(text.size());
  for (char16_t c : text) {
    unsigned char b = '?';
    UnicodeToCp1252(c, b);
    out.push_back(static_cast<char>(b));
  }
  return out;
}

HqString StringToHqString(const String& text, int) {
  HqString out(text.size(), u'\0');
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    out[i] = byte < 0x80 ? byte : Cp1252ToUnicode(byte);
  }
  return out;
}

HqString Utf8ToHqString(const std::string& utf8) {
  HqString out;
  size_t i = 0;
  while (i < utf8.size()) {
    unsigned char b = static_cast<unsigned char>(utf8[i]);
    char32_t cp = 0xFFFD;
    size_t n = 1;
    if (b < 0x80) {
      cp = b;
    } else if ((b & 0xE0) == 0xC0) {
      n = 2;
    } else if ((b & 0xF0) == 0xE0) {
      n = 3;
    } else if ((b & 0xF8) == 0xF0) {
      n = 4;
    }
    if (n > 1) {
      // The sequence is cut off by the end of the text: cp is still U+FFFD and one byte is
      // consumed.
      if (i + n > utf8.size()) {
        n = 1;
      } else {
        // The mask keeps the payload bits of the lead byte, five, four or three for n of 2, 3 or
        // 4. E2 82 AC starts with 2, becomes 0x82 and ends as 0x20AC.
        cp = b & (0x7F >> n);
        for (size_t k = 1; k < n; ++k) {
          unsigned char c = static_cast<unsigned char>(utf8[i + k]);
          if ((c & 0xC0) != 0x80) {
            cp = 0xFFFD;
            // Just the lead byte is skipped, so the byte that broke the sequence is read afresh
            // and may start a valid character.
            n = 1;
            break;
          }
          cp = (cp << 6) | (c & 0x3F);
        }
      }
    }
    i += n;
    if (cp >= 0x10000 && cp <= 0x10FFFF) {
      // U+1F600 leaves 0xF600, whose upper ten bits 0x3D give 0xD83D and lower ten bits 0x200 give
      // 0xDE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(cp > 0xFFFF ? u'\uFFFD' : static_cast<char16_t>(cp));
    }
  }
  return out;
}

std::string HqStringToUtf8(const HqString& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000) {
      // The reverse of the split: 0xD83D and 0xDE00 give 0x1F600, and the extra step of i skips
      // the second half.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}
