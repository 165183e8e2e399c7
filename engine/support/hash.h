// The word hash shared by every hashed table of the engines, and the byte
// scrambler of the proofing engine's data-file texts.
#pragma once

#include <cstdint>

#include "engine/support/instance.h"

// Hashes word[first..last] (inclusive) in one pass: `hash` is the word's value
// modulo 32749 (bytes as base-256 digits), `fold` the 15-bit exclusive-or of
// the running hash values. A single byte (or first > last) gives that byte in
// both. Answers 0.
LINGU_API int32_t SLfun(const unsigned char* word, int16_t first, int16_t last, uint16_t* hash,
                        uint16_t* fold);

#if !LINGU_REFERENCE
// Scrambles or unscrambles `length` bytes in place with a repeating key: each
// nonzero byte is combined with its key byte by exclusive-or unless that would
// give 0. Running it twice with the same key restores the text. Answers 0.
LINGU_API int32_t SLcrypt(unsigned char* buffer, uint16_t length, const unsigned char* key,
                          uint16_t keyLength);
#endif
