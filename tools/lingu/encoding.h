// The host's 8-bit text (encoding 9, Windows-1252) and UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace lingu::host {

// One character of UTF-8 input: its Windows-1252 byte (or 0 when it has
// none) and the number of input bytes it took. Invalid UTF-8 takes one byte
// and has no byte either.
struct Decoded {
  unsigned char byte;
  int size;
};
Decoded decode_one(std::string_view utf8, size_t at);

// Windows-1252 to UTF-8 (a byte without a character becomes U+FFFD).
std::string to_utf8(std::string_view host);

}  // namespace lingu::host

namespace lingu::host {

// ISO 8859-1 text to UTF-8 and back (a character outside ISO 8859-1, or
// invalid UTF-8, becomes '?').
std::string latin1_to_utf8(std::string_view latin1);
std::string utf8_to_latin1(std::string_view utf8);

}  // namespace lingu::host
