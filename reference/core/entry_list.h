// Headword lists: the entries a word reaches through the word index (the
// word itself, its base forms and its spelling variants), each with the
// headword cut out of the entry's first line.
#pragma once

#include <cstddef>
#include <cstdint>

#include "reference/core/blocks.h"

namespace lingu::reference {

inline constexpr uint16_t kFnWordEntries = 240;
inline constexpr uint16_t kModEntryList = 450;
inline constexpr int16_t kWarnNoItem = -350;
inline constexpr int16_t kErrWordTooLong = -302;
inline constexpr int16_t kWarnListFull = -305;
inline constexpr int16_t kErrEntryOrder = -468;

// The headword of an entry's first line: the text after "<DS>" up to the
// line end, every tag removed, at most size - 1 bytes (never cut inside the
// buffer's end: a longer headword is shortened to what fits).
void extractWord(const unsigned char* line, size_t length, unsigned char* out, size_t size);

}  // namespace lingu::reference

// Function 230 (commands 470, 430, 480): the database's entries in entry
// order through the handle's selection, a page of the block's capacity at a
// time (items: entry number and headword).
// Function 240, command 470: the entries of the block's word into the
// block's items (entry number and headword), and the form of the word that
// reached them into the block's second buffer. 0 with items, 4 with warning
// -350 when nothing is found (-305 when the list is full), 8 on a failure.
LINGU_API int32_t REentlst(RE_entlst_blk* block, uint16_t function, uint16_t command);
