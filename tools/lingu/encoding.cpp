/*
 * Converts text between UTF-8 and the one 8-bit set in force, which four switches choose; with all
 * of them off it is Windows-1252. decode_one takes a character out of UTF-8 and gets its byte from
 * byte_of, while to_utf8 turns bytes back into characters and writes them with append_utf8. Both
 * consult the switches as they go, so a switch has to be set before text is converted and left
 * alone until its bytes are turned back. The Latin-1 pair at the end gives the same result
 * whatever the switches say.
 */
#include "tools/lingu/encoding.h"

#include <cstdint>

namespace lingu::host {
namespace {

// Code points of the bytes 0x80 to 0x9F (0 where the byte has none).
constexpr uint32_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The setters change one switch and leave the others as they are. If several are on, the first in
// this order wins, and byte_of, to_utf8, host_set_name and code_page_in_use test them in the same
// order, so the two directions agree.
bool codePage4250 = false;
bool codePage8859_7 = false;
bool codePage8859_2 = false;
bool codePage8859_5 = false;

unsigned char byte_of(uint32_t code) {
  if (codePage4250) return byte_4250(code);
  if (codePage8859_7) return byte_8859_7(code);
  if (codePage8859_2) return byte_8859_2(code);
  if (codePage8859_5) return byte_8859_5(code);
  // U+0080 to U+009F fall through to the switch and get 0, because Windows-1252 puts other
  // characters at those bytes: U+0085 has no byte, while U+2026 gives 0x85.
  if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) return static_cast<unsigned char>(code);
  // The characters of the bytes 0x80 to 0x9F (kHigh), by their code points.
  switch (code) {
    case 0x0152: return 0x8C;
    case 0x0153: return 0x9C;
    case 0x0160: return 0x8A;
    case 0x0161: return 0x9A;
    case 0x0178: return 0x9F;
    case 0x017D: return 0x8E;
    case 0x017E: return 0x9E;
    case 0x0192: return 0x83;
    case 0x02C6: return 0x88;
    case 0x02DC: return 0x98;
    case 0x2013: return 0x96;
    case 0x2014: return 0x97;
    case 0x2018: return 0x91;
    case 0x2019: return 0x92;
    case 0x201A: return 0x82;
    case 0x201C: return 0x93;
    case 0x201D: return 0x94;
    case 0x201E: return 0x84;
    case 0x2020: return 0x86;
    case 0x2021: return 0x87;
    case 0x2022: return 0x95;
    case 0x2026: return 0x85;
    case 0x2030: return 0x89;
    case 0x2039: return 0x8B;
    case 0x203A: return 0x9B;
    case 0x20AC: return 0x80;
    case 0x2122: return 0x99;
    default: return 0;
  }
}

// The longest form written is three bytes, so code has to be below 0x10000. U+20AC becomes E2 82
// AC: 0x20AC >> 12 is 2, the middle six bits are 0x02 and the last six 0x2C.
void append_utf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace

void use_code_page_4250(bool on) { codePage4250 = on; }
bool code_page_4250_active() { return codePage4250; }
void use_code_page_8859_7(bool on) { codePage8859_7 = on; }
bool code_page_8859_7_active() { return codePage8859_7; }
void use_code_page_8859_2(bool on) { codePage8859_2 = on; }
bool code_page_8859_2_active() { return codePage8859_2; }
void use_code_page_8859_5(bool on) { codePage8859_5 = on; }
bool code_page_8859_5_active() { return codePage8859_5; }
int code_page_in_use() {
  return codePage4250 ? 1 : codePage8859_7 ? 2 : codePage8859_2 ? 3 : codePage8859_5 ? 4 : 0;
}

// at has to be inside s. Every failure answers size 1, so a caller that adds size moves past the
// bad byte and tries again at the next one. A real NUL gives the same three values as invalid
// input.
Decoded decode_one(std::string_view s, size_t at) {
  const auto b0 = static_cast<unsigned char>(s[at]);
  if (b0 < 0x80) return {b0, 1, b0};
  int size = 0;
  uint32_t code = 0;
  // The smallest code point that needs this many bytes; it turns away overlong forms such as C0
  // 80, which would decode to 0.
  uint32_t least = 0;
  if ((b0 & 0xE0) == 0xC0) {
    size = 2;
    code = b0 & 0x1F;
    least = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    size = 3;
    code = b0 & 0x0F;
    least = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    size = 4;
    code = b0 & 0x07;
    least = 0x10000;
  } else {
    return {0, 1, 0};
  }
  if (at + size > s.size()) return {0, 1, 0};
  for (int k = 1; k < size; ++k) {
    const auto b = static_cast<unsigned char>(s[at + k]);
    if ((b & 0xC0) != 0x80) return {0, 1, 0};
    code = (code << 6) | (b & 0x3F);
  }
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {0, 1, 0};
  return {byte_of(code), size, code};
}

const char* host_set_name() {
  if (codePage4250) return "code page 4250";
  if (codePage8859_7) return "ISO 8859-7";
  if (codePage8859_2) return "ISO 8859-2";
  if (codePage8859_5) return "ISO 8859-5";
  return "Windows-1252";
}

// Does not depend on the switches. The exceptions are signs inside the letter ranges, such as the
// multiplication and division signs U+00D7 and U+00F7.
bool alphabet_letter(uint32_t c) {
  return (c >= 0xC0 && c <= 0x2AF && c != 0xD7 && c != 0xF7) ||  // Latin letters and IPA
         (c >= 0x300 && c <= 0x36F) ||                             // combining marks
         (c >= 0x386 && c <= 0x3FF && c != 0x387) ||               // Greek
         (c >= 0x400 && c <= 0x52F && !(c >= 0x482 && c <= 0x489)) ||  // Cyrillic
         (c >= 0x531 && c <= 0x587) ||                             // Armenian
         (c >= 0x5D0 && c <= 0x5EA) ||                             // Hebrew
         (c >= 0x620 && c <= 0x64A) ||                             // Arabic
         (c >= 0x1E00 && c <= 0x1FFF);  // Latin and Greek with further marks
}

std::string to_utf8(std::string_view host) {
  std::string out;
  out.reserve(host.size());
  for (char ch : host) {
    const auto b = static_cast<unsigned char>(ch);
    if (codePage4250) {
      const uint32_t code = code_point_4250(b);
      append_utf8(out, code != 0 ? code : 0xFFFD);
    } else if (codePage8859_7 || codePage8859_2 || codePage8859_5) {
      const uint32_t code = codePage8859_7   ? code_point_8859_7(b)
                            : codePage8859_2 ? code_point_8859_2(b)
                                             : code_point_8859_5(b);
      append_utf8(out, code != 0 ? code : 0xFFFD);
    } else if (b < 0x80 || b >= 0xA0) {
      append_utf8(out, b);
    } else {
      const uint32_t code = kHigh[b - 0x80];
      append_utf8(out, code != 0 ? code : 0xFFFD);
    }
  }
  return out;
}

}  // namespace lingu::host

namespace lingu::host {

std::string latin1_to_utf8(std::string_view latin1) {
  std::string out;
  out.reserve(latin1.size());
  // The cast keeps the value between 0 and 255; with a signed char, 0xE9 would turn into a huge
  // code point.
  for (char ch : latin1) append_utf8(out, static_cast<unsigned char>(ch));
  return out;
}

std::string utf8_to_latin1(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t at = 0; at < utf8.size();) {
    const auto b0 = static_cast<unsigned char>(utf8[at]);
    if (b0 < 0x80) {
      out += static_cast<char>(b0);
      ++at;
      continue;
    }
    // Two-byte sequences C2 80 to C3 BF are the upper half of ISO 8859-1.
    if ((b0 == 0xC2 || b0 == 0xC3) && at + 1 < utf8.size() &&
        (static_cast<unsigned char>(utf8[at + 1]) & 0xC0) == 0x80) {
      out += static_cast<char>(((b0 & 0x03) << 6) | (static_cast<unsigned char>(utf8[at + 1]) & 0x3F));
      at += 2;
      continue;
    }
    out += '?';
    // Only the size is used, so a longer character gives one '?' and the switches play no part.
    at += static_cast<size_t>(decode_one(utf8, at).size);
  }
  return out;
}

}  // namespace lingu::host
