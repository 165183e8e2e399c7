// Replacement texts of negative entries, and whether any negative entry is open.
#pragma once

#include <cstdint>

#include "engine/support/instance.h"
#include "engine/userdict/records.h"

// The request of PDalt.
struct PdAltRequest {
  uint16_t did;            // the dictionary the entry came from
  uint16_t application;
  uint32_t altOffset;      // the entry's altOffset
  unsigned char* buffer;   // room for altLength bytes (the caller adds a terminator)
  uint16_t altLength;
  PdStatus status;
};

// Reads an entry's replacement text into the request's buffer; 0 or 8.
LINGU_API int32_t PDalt(PdAltRequest* request);
// Reads `length` bytes of the text at `altOffset` of dictionary `did`; 0, 8 (no
// buffer) or 1010. Adds no terminator.
LINGU_API int32_t PDgetalt(unsigned char* buffer, uint16_t length, uint32_t altOffset, uint16_t did);
// Compaction of the replacement-text file: nothing to do; answers 0.
LINGU_API int32_t PDdefragalt(uint16_t did);
// Converts between a number and its two base-255 bytes: with high and low
// both 0xFF nothing happens; number 0 takes high * 255 + low; otherwise the
// number is split.
LINGU_API void alt_conv(int16_t* number, uint8_t* high, uint8_t* low);
// 1 when some open dictionary of any application holds negative entries.
LINGU_API int32_t PDchknegs();
