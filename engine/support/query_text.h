// Words from the reference (thesaurus) engine's two extra sources: query
// terms typed by the user (RLparcmp cleans them) and running text that the
// full-text search walks through (RLtokenz takes the next word), and the
// case-insensitive compares (RLstricmp, RLstrincmp). Bytes are classed
// through an attribute table: a separator is a byte with the separator bit,
// a word byte any other; a capital compares as itself + 32 (modulo 256).
//
// Edge flags (u16): 0x200 a single '.' follows, 0x400 a single '-' follows,
// 0x1000 an apostrophe follows, 0x800 a single '-' (or the pair -') precedes,
// 0x2000 an apostrophe precedes; the tokeniser adds 0x4000 for a '/' and
// 0x8000 for a '-' between two word bytes, and for a hyphen at a line break
// ORs in that hyphen's ordinal number in the word (1 for the first).
#pragma once

#include <cstdint>

#include "engine/support/instance.h"
#include "engine/support/word_shape.h"

namespace lingu {

enum TokenFlag : uint16_t {
  kTokenSlashInside = 0x4000,
  kTokenHyphenInside = 0x8000,
};

// Room of the word buffer of RLtokenz: a longer word is cut to
// kTokenWordSize - 1 bytes (the cursor still moves past all of it).
inline constexpr int kTokenWordSize = 256;

}  // namespace lingu

#if LINGU_REFERENCE

// Cleans the NUL-terminated query term `source` into `target` (room for
// strlen(source) + 1 bytes): drops the separators around it, turns each run of
// blanks and line feeds into one blank, joins a '-' at a line break with the
// next line, and sets the edge flags (`flags` is cleared first). `mode` 0
// keeps a '?' at the term's edges (a wildcard pattern); any other value strips
// it like other separators. Answers the term's length, 0 when none.
LINGU_API int16_t RLparcmp(const unsigned char* source, unsigned char* target,
                           uint16_t* flags, uint8_t mode, const uint32_t* attributes);

// 0 when the NUL-terminated strings are equal ignoring case, else the
// difference of the first unequal folded bytes (a's minus b's).
LINGU_API int32_t RLstricmp(const unsigned char* a, const unsigned char* b,
                            const uint32_t* attributes);

// The same over at most `n` bytes.
LINGU_API int32_t RLstrincmp(const unsigned char* a, const unsigned char* b, uint16_t n,
                             const uint32_t* attributes);

// Takes the word at `*cursor` out of the text that begins at `textStart` into
// `word` (room for lingu::kTokenWordSize bytes, NUL-terminated) and moves the
// cursor to the separator after it. Answers the word's length, negated when it
// holds no letter, and 0 (cursor, word and flags as they were but `word`
// emptied) when the cursor stands on a separator. The text must be
// NUL-terminated; the bytes before the cursor are looked at for the marks that
// precede the word, never before `textStart` (bytes before it count as
// absent). `language` is the engine language number (7 keeps a ':' between
// word bytes).
LINGU_API int16_t RLtokenz(const unsigned char** cursor, const unsigned char* textStart,
                           unsigned char* word, uint16_t* flags, int32_t language,
                           const uint32_t* attributes);

#endif
