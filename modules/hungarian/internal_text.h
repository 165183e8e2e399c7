// The module's built-in word tables (frequent words, number words, suffixes,
// replacement pairs, the Polish cluster table) are written in UTF-8 in the
// source and turned into internal letter codes when a table is made.
#pragma once

#include <cstdint>

namespace lingu::hungarian {

// Converts a UTF-8 text into the internal letter codes of a language; at
// most `size` - 1 bytes and a NUL. Answers the length, or -1 when a
// character has no internal code in the language or the text does not fit.
int utf8_to_internal(uint32_t module, const char* utf8, unsigned char* out, int size);

}  // namespace lingu::hungarian
