// Engine byte strings and the capitalisation model.
//
// Engine text is 8-bit, NUL-terminated, in the engine's own character set of
// the language; case questions are answered from the language's attribute
// table (charset.h), never from the platform's locale. A capital and its small
// letter lie 32 apart in every engine set.
//
// Capitalisation classes: 0 no capital, 1 initial (exactly one capital and no
// letter before it), 2 all capitals, 3 mixed. A capital map is 64 bits in two
// words, position 0 in the most significant bit of the first word.
#pragma once

#include <cstdint>

#include "engine/support/instance.h"

// Class of word[first..last] (inclusive); fills capitalMap (cleared first,
// positions relative to `first`; capitals beyond position 63 are counted but
// not mapped).
LINGU_API int32_t SLcap(const unsigned char* word, int16_t first, int16_t last,
                        uint32_t capitalMap[2], const uint32_t* attributes);

// Raises small letters among the first `length` bytes of `word` to the
// effective class: `caseClass`, or `otherClass` when that is higher and not 3.
// Answers 0.
LINGU_API int32_t SLrecap(unsigned char* word, int16_t length, uint8_t caseClass,
                          const uint32_t capitalMap[2], uint8_t otherClass,
                          const uint32_t* attributes);

#if !LINGU_REFERENCE
// 0 when the capitalisation of the word as written (class and map from SLcap)
// is acceptable for a dictionary entry stored with `entryClass`/`entryMap`,
// 8 when it is not.
LINGU_API int32_t SLchk(const unsigned char* word, int16_t length, uint8_t wordClass,
                        const uint32_t wordMap[2], uint8_t entryClass,
                        const uint32_t entryMap[2]);

// 1 when every byte of the NUL-terminated `s` is a digit (an empty string
// included), else 0.
LINGU_API int32_t SLisint(const unsigned char* s, const uint32_t* attributes);
#endif

// Difference of the first unequal bytes (unsigned, a minus b), 0 when equal.
LINGU_API int32_t SLstrcmp(const unsigned char* a, const unsigned char* b);
// The same over at most n bytes.
LINGU_API int32_t SLstrncmp(const unsigned char* a, const unsigned char* b, uint32_t n);

// NUL-terminated to length-prefixed (at most 255 bytes kept), in place;
// answers the length.
LINGU_API int16_t SLc2pasc(unsigned char* s);
// Length-prefixed to NUL-terminated, in place; answers the length.
LINGU_API int16_t SLpasc2c(unsigned char* s);
