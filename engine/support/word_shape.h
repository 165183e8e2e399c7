// Word-shape recognisers of the proofing engine: the word part of a token and
// the marks around it (SLpar), hyphens, dashes, slashes and ellipses inside it
// (SLmap), English ordinals such as 21st (SLord), and list markers such as 1),
// (a), iv. or a bullet (SLlisten). They read only the attribute table and
// fixed tables and allocate nothing.
//
// Position maps have the layout of the capital map: 64 bits in two words,
// position 0 in the most significant bit of the first word; positions from 64
// on are not recorded.
#pragma once

#include <cstdint>

#include "engine/support/instance.h"

namespace lingu {

// Edge flags of SLpar, OR-ed into the caller's flag word.
enum EdgeFlag : uint16_t {
  kEdgeMisplacedMark = 0x100,     // a stripped mark that is out of place
  kEdgeDotAfter = 0x200,          // the word part is directly followed by '.'
  kEdgeHyphenAfter = 0x400,       // ... by a single '-'
  kEdgeHyphenBefore = 0x800,      // ... directly preceded by a single '-'
  kEdgeApostropheAfter = 0x1000,  // ... directly followed by an apostrophe
  kEdgeApostropheBefore = 0x2000, // ... directly preceded by an apostrophe
};

// Longest token SLord examines; `suffix` needs room for this many bytes and
// a NUL.
inline constexpr int kOrdinalMaxToken = 64;

}  // namespace lingu

#if !LINGU_REFERENCE

// Finds the word part of the NUL-terminated `token` once the marks around it
// (bytes with the separator or punctuation bit) are stripped: its first and
// last position go to `first` and `last` (i16 values; `last` is -1 for an
// empty token), the edge flags are OR-ed into `flags`. Position 0 is never
// stripped from the end. Answers 8 when the word part is a single byte or
// empty, 0 when it has two bytes or more. Tokens are examined up to 32767
// bytes.
LINGU_API int32_t SLpar(const unsigned char* token, uint16_t* first, uint16_t* last,
                        uint16_t* flags, const uint32_t* attributes);

// Marks positions `first` to `limit` - 1 of `token` (relative to `first`):
// a single '-' in `hyphens`; a run of two or more '-' and the dash 0x97 in
// `dashes`; '/' in `slashes`; a run of three or more '.' in `ellipses`. Runs
// are followed while the byte repeats. The maps are cleared first. The walk
// ends at the token's NUL; a negative `first` or a `limit` not above it leaves
// the maps empty. Answers 0.
LINGU_API int32_t SLmap(const unsigned char* token, int16_t first, int16_t limit,
                        uint32_t hyphens[2], uint32_t slashes[2], uint32_t dashes[2],
                        uint32_t ellipses[2]);

// 1 when `word`[first..last] (inclusive; `word` NUL-terminated) is digits and a
// two-letter ordinal suffix (th, st, nd, rd in any case), else 0. `suffix`
// (room for kOrdinalMaxToken + 1 bytes) is left empty when the suffix is the
// right one for the number, else it receives the digits and the right suffix.
// A range outside the word or longer than kOrdinalMaxToken bytes answers 0.
LINGU_API int32_t SLord(const unsigned char* word, unsigned char* suffix, int16_t first,
                        int16_t last, const uint32_t* attributes);

// 0 no list marker, 1 an enumerator (1), (iv), 1a, 1.2.3), 2 a bullet, a dash
// or an enumerator closed by a period (1. a. iv.). `token` is NUL-terminated.
LINGU_API int32_t SLlisten(const unsigned char* token);

// The byte class of the list-marker automaton: 0 other letter, 1 digit, 2 '(',
// 3 ')', 4 capital roman-numeral letter, 5 small roman-numeral letter, 6 '.',
// 7 '[', 8 ']', 9 '{', 10 '}', 11 NUL, 12 anything else.
LINGU_API int32_t SLlistClass(unsigned char byte);

#endif
