// Wildcard patterns: '*' matches any run of bytes (the empty run included),
// '?' exactly one byte, every other byte itself (no case folding, no escape).
//
// A pattern is prepared once and then matched against every candidate word.
// Preparation computes the pattern's length window (the shortest and longest
// word it can match) and puts its wildcards into a normal order: no two '*' in
// a row, and every '?' beside a '*' moved to the star's outer side, so that the
// byte on which the matcher anchors next to each '*' is a literal. The matchers
// are exact glob matchers for prepared patterns only.
//
// Two families: the length-counted one (SLwldpro, SLwldfix, SLwldcmp) and the
// NUL-terminated one (SLWildPro, SLWildCmp), which in mode 2 also handles
// double-byte text (Shift_JIS lead bytes 0x81-0x9F and 0xE0-0xEF start a
// two-byte character; 0x81 0x48 acts as '?' and 0x81 0x96 as '*').
//
// Only the first 126 bytes of a pattern are prepared; the bytes from position
// 126 on are kept as they stand. The byte value 1 is used during preparation
// to mark dropped bytes; patterns do not contain it.
#pragma once

#include <cstdint>

#include "engine/support/instance.h"

// Prepares the NUL-terminated `pattern` in place and sets the length window:
// every byte but '*' adds 1 to both bounds, a '*' sets `maxLength` to
// `maxWordLength`. Answers 1.
LINGU_API int32_t SLwldpro(unsigned char* pattern, int16_t* minLength, int16_t* maxLength,
                           int16_t maxWordLength);

// Normalises the first `length` bytes of `pattern` in place; bytes to be
// dropped are set to 1. A negative length changes nothing. Answers 1.
LINGU_API int32_t SLwldfix(unsigned char* pattern, int16_t length);

// 1 when the first `wordBytes` bytes of `word` match the first `patternBytes`
// bytes of the prepared `pattern`, else 0 (also for a negative length).
LINGU_API int32_t SLwldcmp(const unsigned char* word, int16_t wordBytes,
                           const unsigned char* pattern, int16_t patternBytes);

// Prepares the NUL-terminated `pattern` in place and sets the length window
// (counted in characters; in mode 2 a '?' or a two-byte character may take two
// bytes of the word, so it adds 2 to `maxLength`). `mode` 2 selects double-byte
// text, any other value single-byte text. Answers 1.
LINGU_API int32_t SLWildPro(unsigned char* pattern, int16_t* minLength, int16_t* maxLength,
                            int16_t maxWordLength, int16_t mode);

// 1 when the NUL-terminated `word` matches the NUL-terminated prepared
// `pattern`, else 0. In mode 2 a lead byte directly before the terminating NUL
// counts as a one-byte character.
LINGU_API int32_t SLWildCmp(const unsigned char* word, const unsigned char* pattern,
                            int16_t mode);
