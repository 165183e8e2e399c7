// Collation of the reference engine's word lists and the check of a data
// file's header.
//
// A collation table expands each character into one or more element ids and
// gives every element a 16-bit weight per level (up to three levels); an
// element whose weight at a level is 0 is passed over at that level, and the
// element id 0 ends a string. A word is expanded once into a ColCString and
// then compared level by level.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/support/instance.h"

// The collation table. The arrays lie behind the record in the same block in
// this order: firstElement (charCount u16), elementCounts (charCount bytes,
// padded to an even size), elements (elementCount u16), then the weights of
// levels 1, 2 and 3 (weightCount u16 each). A table read from a database
// carries another tableMark than 65535 and may place its arrays elsewhere.
struct ColTab {
  uint16_t tableMark;     // 65535 for the built-in identity table
  uint16_t charCount;     // characters
  uint16_t elementCount;  // element slots
  uint16_t weightCount;   // entries of each level's weight array
  uint16_t levelCount;    // levels the table defines
  uint16_t* levelWeights[3];  // per level, a weight per element id
  uint16_t* firstElement;     // per character, its first element slot
  uint8_t* elementCounts;     // per character, its number of element slots
  uint16_t* elements;         // per element slot, the element id
};

// A word turned into collation elements: at most 127 characters and 127
// elements, each list ended by 0.
struct ColCString {
  const ColTab* table;
  uint8_t textLength;
  uint8_t elementsUsed;
  unsigned char text[128];
  uint16_t collationElements[128];
};

namespace lingu {

inline constexpr uint16_t kIdentityTableMark = 65535;
inline constexpr int kColMaxCharacters = 127;
inline constexpr int kColMaxElements = 127;

// Size of the block RFInitColTab fills: the record and every array for 256
// characters, elements and weights of three levels.
inline constexpr size_t kColTabBlockSize =
    sizeof(ColTab) + 256 * sizeof(uint16_t) + 256 + 256 * sizeof(uint16_t) +
    3 * 256 * sizeof(uint16_t);

// Bytes of a data file header that RFhdrchk reads.
inline constexpr size_t kHeaderCheckBytes = 392;

}  // namespace lingu

#if LINGU_REFERENCE

// Makes the identity table in the caller's block of lingu::kColTabBlockSize
// bytes (suitably aligned for a ColTab): every character c is the one element
// c with level-1 weight c, one level. The weights of levels 2 and 3 are laid
// out but not written.
LINGU_API void RFInitColTab(ColTab* table);

// Sets `string` from `text` (up to `length` characters or its NUL) through the
// table in string->table, which must be set. Answers 0, or 8 when `length` is
// 128 or more, when `text` is null with a nonzero length, when the elements
// would exceed 127, or when a character or element slot lies outside the
// table; on a failure after the start the string holds the characters taken
// so far.
LINGU_API int32_t RFColCSetString(ColCString* string, const unsigned char* text, uint16_t length);

// Appends one character; 0, or 8 when the string already holds 127 characters,
// the elements would exceed 127 or the character lies outside the table. A NUL
// appends nothing (0).
LINGU_API int32_t RFColCAppendCharacter(ColCString* string, unsigned char character);

// Negative when a sorts before b, 0 equal, positive after. `limit` 0 compares
// over all levels of both tables and to the strings' ends; a nonzero `limit`
// compares over at most that many levels and treats a string that ends first
// as equal.
LINGU_API int32_t RFCollate(const ColCString* a, const ColCString* b, uint16_t limit);

// Compares two NUL-terminated words (their first 127 characters) at level 1;
// a word equal to the other's beginning counts as equal.
LINGU_API int16_t RFstrord(const unsigned char* a, const unsigned char* b, const ColTab* table);

// Compares the first `n` characters (at most 127; a negative n counts as 0)
// of two words at level 1; when they agree up to the shorter one, the
// difference of their lengths decides.
LINGU_API int16_t RFstrnord(const unsigned char* a, const unsigned char* b, const ColTab* table,
                            int16_t n);

// 0 when the header (at least lingu::kHeaderCheckBytes readable bytes) begins
// with 'C' and holds `kind`, `language`, `format` and `version` as big-endian
// u16 at 384, 386, 388 and 390; else 8 (also for a null header).
LINGU_API int32_t RFhdrchk(const unsigned char* header, uint16_t kind, uint16_t language,
                           uint16_t format, uint16_t version);

#endif
