// The host's 8-bit text (encoding 9, Windows-1252) and UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lingu::host {

// One character of UTF-8 input: its Windows-1252 byte (or 0 when it has
// none), the number of input bytes it took and its code point. Invalid UTF-8
// takes one byte and has neither byte nor code point (0).
struct Decoded {
  unsigned char byte;
  int size;
  uint32_t code;
};
Decoded decode_one(std::string_view utf8, size_t at);

// The name of the character set decode_one writes words in now.
const char* host_set_name();

// Whether a code point is a letter of an alphabet (Latin, Greek, Cyrillic,
// Armenian, Hebrew, Arabic) or a combining mark: a character that belongs to
// a word even where the host set has no byte for it.
bool alphabet_letter(uint32_t code);

// Windows-1252 to UTF-8 (a byte without a character becomes U+FFFD).
std::string to_utf8(std::string_view host);

// The Hungarian and Polish module reads words in code page 4250: with this
// switch on, decode_one and to_utf8 use it instead of Windows-1252.
void use_code_page_4250(bool on);
bool code_page_4250_active();
// A letter of code page 4250 above 0x7F.
bool letter_4250(unsigned char byte);
uint32_t code_point_4250(unsigned char byte);
unsigned char byte_4250(uint32_t code);

// Greek words cross in ISO 8859-7: with this switch on, decode_one and
// to_utf8 use it instead of Windows-1252.
void use_code_page_8859_7(bool on);
bool code_page_8859_7_active();
bool letter_8859_7(unsigned char byte);
uint32_t code_point_8859_7(unsigned char byte);
unsigned char byte_8859_7(uint32_t code);

// Czech words cross in ISO 8859-2, Russian words in ISO 8859-5: with the
// switch on, decode_one and to_utf8 use that set.
void use_code_page_8859_2(bool on);
bool code_page_8859_2_active();
bool letter_8859_2(unsigned char byte);
uint32_t code_point_8859_2(unsigned char byte);
unsigned char byte_8859_2(uint32_t code);
void use_code_page_8859_5(bool on);
bool code_page_8859_5_active();
// Which set words cross in now, one number for the switches above: 0
// Windows-1252, 1 code page 4250, 2 ISO 8859-7, 3 ISO 8859-2, 4 ISO 8859-5.
int code_page_in_use();
bool letter_8859_5(unsigned char byte);
uint32_t code_point_8859_5(unsigned char byte);
unsigned char byte_8859_5(uint32_t code);

}  // namespace lingu::host

namespace lingu::host {

// ISO 8859-1 text to UTF-8 and back (a character outside ISO 8859-1, or
// invalid UTF-8, becomes '?').
std::string latin1_to_utf8(std::string_view latin1);
std::string utf8_to_latin1(std::string_view utf8);

}  // namespace lingu::host
