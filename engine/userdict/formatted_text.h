// The compiler's formatted text: a header line the compiler wrote and one
// normalised entry line per entry, sorted, optionally freed of duplicates.
// Also the compiler's line reader, its header-line writers and parser.
// Inside the compiler, words mark their hyphenation points with '='.
#pragma once

#include <cstdint>

#include "engine/support/instance.h"
#include "engine/userdict/compiler.h"

// The record handed to the header-line writers.
struct HeaderLineRecord {
  uint8_t language;
  uint8_t hyphenChar;
  uint8_t dataBytes;
  uint16_t negativeCount;
  uint8_t headerByte3;
  int8_t headerSigned;
  uint8_t headerByte1;
  uint8_t headerByte2;
  uint16_t headerWord;
  int32_t handle;  // the file to write to; -2 after a failed write
};

// Reads the next line at the handle's position into `buffer` (max + 1
// bytes): a line end and the NUL, CR and LF bytes that follow it end the
// line (CR LF is kept when there is room); without a line end among the `max`
// bytes read they are the line. `position` grows by the bytes taken and the
// handle is left there. 0, or 8 when nothing more can be read.
LINGU_API int32_t PDGets(char* buffer, int32_t max, uint32_t* position, int32_t handle);
// Writes the current header line at the handle's position; 0 or 8.
LINGU_API int32_t PDWriteRDHead(HeaderLineRecord* record);
// Writes the older header line (language and hyphen character); 0 or 8,
// the line's length in `lineLength`.
LINGU_API int32_t PDWriteOldRDHead(HeaderLineRecord* record, uint8_t* lineLength);
// Parses a header line: 303 when it is complete up to "HEADER END#", else 8.
LINGU_API int32_t PDreadHead(const char* line, HeaderValues* values);
// Reverses a NUL-terminated word of at most 64 bytes in place.
LINGU_API void PDstrrev(unsigned char* word);

namespace lingu::LINGU_INSTANCE_NS {

// The header line of the values, with its line end, into `line` (at least 80
// bytes); answers its length.
int header_line(const HeaderValues& values, char* line);
// Appends the decimal digits of `value` and '#' at `position`.
void FillHeadStr(uint16_t value, char* buffer, uint16_t* position);
// The normalised entry line of `line` (an entry line or a word-list line)
// with `dataBytes` data digits (missing digits '0'), its line end included,
// into `formatted` (kCompilerLine + 3 bytes). `formattedLength` is the length
// up to the end of the data field. `hyphen` (not '=') is turned into '='
// inside the word. 0, or 8 for a line whose fields do not fit.
int32_t BuildForm(const char* line, char* formatted, uint8_t dataBytes, uint16_t* formattedLength,
                  uint8_t* negative, uint8_t hyphen = '=');
// BuildForm of a line whose data field has `dataBytes` bytes into a line
// with `outBytes` (digits beyond the line's are '0'), the replacement text
// kept.
int32_t reform_line(const char* line, uint8_t dataBytes, uint8_t outBytes, char* formatted,
                    uint16_t* formattedLength, uint8_t* negative, uint8_t hyphen = '=');
// Writes the formatted text of the input (its header line of `headerLength`
// bytes skipped) to `output` from its beginning and positions the output at
// its beginning. Closes the input (*input becomes -2); the header values
// take the language and hyphen character written and the negative count.
// 0, or 8 with the status set.
int32_t CreateFormattedRD(PdCompRequest* request, int32_t* input, int32_t output,
                          uint32_t headerLength, HeaderValues* values);

}  // namespace lingu::LINGU_INSTANCE_NS
