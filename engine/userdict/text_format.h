// The text forms of a user dictionary: a word list (form 3), or a header line
// followed by one entry line per word (form 4).
#pragma once

#include <cstdint>

#include "engine/support/instance.h"
#include "engine/userdict/dictionaries.h"

namespace lingu {
// The longest line either form holds (without its line end): '#', a word of
// 64 letters each followed by a hyphen character, '#', the flag, '#', 12 data
// bytes as hexadecimal digits, '#' and a replacement text of 2048 bytes.
inline constexpr int kPdMaxLine = 1 + kPdMarkedWordLength + 2 + 1 + 2 * kPdDataBytes + 1 +
                                  kPdReplacementLength;
// The reader's piece size.
inline constexpr int kPdReadPiece = 2000;
}  // namespace lingu

// Reads the file of the request (or the caller's file) into the store of the
// slot of the request's `did`. 8 on failure with the status set; 0 otherwise
// (the status may carry a warning, or 8/5107 when the store ran full).
LINGU_API int32_t PDreadas(PdDbRequest* request);
// Writes the slot's store in the request's save form (3 or 4) to outDir +
// outName, replacing the file only once the whole text is safely written, or
// into the caller's file at `offset`. 0 or 8.
LINGU_API int32_t PDwriteas(PdDbRequest* request);
// Parses a header line into the slot of the request's `did`: 303 when the
// line is a complete, well-formed header, 8 otherwise.
LINGU_API int32_t PDashead(const char* line, PdDbRequest* request);
// Splits an entry line into its fields: `word` takes up to 128 bytes,
// `replacement` up to 2048, `data` up to 2 x dataBytes digits (each
// NUL-terminated). 8 when the line does not begin with '#' or a field is
// longer than that, 0 otherwise.
LINGU_API int32_t PDasparse(const char* line, unsigned char* word, uint8_t* hasReplacement,
                            uint8_t* negative, unsigned char* replacement,
                            uint16_t* replacementLength, uint8_t dataBytes, char* data);
// The decimal digits at the beginning of `text` (modulo 65536 or 256); a text
// that does not begin with a digit gives 0. Answer 0.
LINGU_API int32_t PDatoi(const char* text, uint16_t* value);
LINGU_API int32_t PDatobyte(const char* text, uint8_t* value);
