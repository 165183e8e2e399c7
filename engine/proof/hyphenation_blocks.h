// Key search and block decoding over a loaded pattern set.
//
// Every 2- or 3-letter key of the index owns one block of entries in the
// compressed pattern data. A block begins at its key's data offset and, within
// the expansion of that first code, at its opening position (0 read as 1). It
// ends just before the first byte of the next key's block: the byte at the
// next key's opening position (0 again read as 1) within the expansion of the
// next key's first code. Decoding stops there whatever the codes look like,
// also when that byte is the first of its code, so no decode ever reads into
// the next key's entries. The last key's block runs to the end of the data or
// to a code 0.
//
// Entries: a header byte (bits 0-5 letters dropped from the previous text,
// bit 7 capital flag), letters (bytes of 15 and above; the blank stands for
// the space beyond the word), a kind byte (below 15), and the kind's payload:
// none for kinds 0, 1, 2 and 8, a 2-byte mask for 9 and 10, a 4-byte mask for
// the others (big-endian).
#pragma once

#include <cstdint>

#include "engine/proof/hyphen_request.h"
#include "engine/support/instance.h"

struct IhPatternSet;

namespace lingu::LINGU_INSTANCE_NS {

// Lookup modes, kept in IhRequest::op while a word is hyphenated.
inline constexpr int16_t kIhModeSplit = 3;      // split patterns
inline constexpr int16_t kIhModeWordStart = 4;  // prefix boundaries and whole-word entries
inline constexpr int16_t kIhModeElision = 5;    // leading elisions
inline constexpr int16_t kIhModeSuffix = 6;     // suffixes, on the reversed word

// Entry kinds.
inline constexpr uint8_t kIhKindBreak = 1;        // raises mark A
inline constexpr uint8_t kIhKindNoBreak = 2;      // raises mark B (0 is read alike)
inline constexpr uint8_t kIhKindWholeWord = 3;    // whole-word correction mask
inline constexpr uint8_t kIhKindChange = 4;       // spelling change, hyphenated again
inline constexpr uint8_t kIhKindChangeGiven = 5;  // spelling change with its own mask
inline constexpr uint8_t kIhKindAltI = 6;         // alternative mask, variant 'i'
inline constexpr uint8_t kIhKindAltH = 7;         // alternative mask, variant 'h'
inline constexpr uint8_t kIhKindBoundary = 8;     // prefix boundary
inline constexpr uint8_t kIhKindElision = 9;      // elision prefix
inline constexpr uint8_t kIhKindSuffix = 10;      // suffix
inline constexpr uint8_t kIhFirstLetter = 15;     // bytes from here on are letters

// Bytes of a kind's payload.
constexpr int payload_size(uint8_t kind) {
  return kind == 0 || kind == 1 || kind == 2 || kind == 8 ? 0 : kind == 9 || kind == 10 ? 2 : 4;
}

// The block that a key search found.
struct IhBlock {
  uint32_t entry;       // its index entry
  uint32_t offset;      // data offset of its first code, from 1
  uint8_t opening;      // opening position in that code's expansion, from 1
  bool bounded;         // false for the last key: runs to the end of the data
  uint32_t endOffset;   // the next key's data offset and opening position
  uint8_t endOpening;
};

// The lookup's working fields across one word.
struct IhWordState {
  bool markA = false;
  bool markB = false;
  bool wholeFound = false;
  uint32_t wholeMask = 0;
  bool boundaryFound = false;
  int boundaryLength = 0;    // letters of the boundary entry's text
  bool altTaken = false;
  uint16_t affixMask = 0;
  int affixLength = -1;      // letters of the affix entry's text; -1 none
  // The kind-4 rule that ended a split decode.
  uint32_t ruleMask = 0;
  int contextLength = 0;
  int replacementLength = 0;
  unsigned char replacement[64] = {};
};

// What a split decode (mode 3) knows of the place being split.
struct IhSplitPlace {
  int position;                // core letters before the split
  int coreLength;
  const unsigned char* core;   // the core, lower case
  bool changesAllowed;         // kind-4 rules may act (the nesting limit is not reached)
};

// 1 when the key (3 bytes, the third 0 for a 2-letter key) is in the index,
// with its block in `block`; else 0.
int IHbsearch(const unsigned char key[3], const IhPatternSet& set, IhBlock* block);

// Decodes the block in the mode of `request->op` against rest[0..restLength)
// (positions beyond it read as 0), acting on each matching entry. `capital`
// is the word's capital flag (mode 4); `split` describes the split (mode 3,
// else null). Answers 2 when a kind-4 rule applies (its details in `state`),
// else 0. Malformed data ends the decode without a match.
int IHdecode(const IhBlock& block, const unsigned char* rest, int restLength, int capital,
             const IhSplitPlace* split, IhRequest* request, IhWordState& state);

// The kinds (bit k for kind k) of the entries in the block of index entry
// `entry`, read as a decode reads them: up to the block's end or the first
// malformed entry.
uint16_t block_kinds(const IhPatternSet& set, uint32_t entry);
// The mark of kinds not yet worked out: kinds are those of bytes below
// kIhFirstLetter, so this bit is never one of them.
inline constexpr uint16_t kIhKindsUnread = 0x8000;
static_assert(kIhFirstLetter <= 15, "a kind bit would meet kIhKindsUnread");

// Kinds that act in mode 4; a block without any of them changes nothing there.
inline constexpr uint16_t kIhWordStartKinds = (1u << 3) | (1u << 6) | (1u << 7) | (1u << 8);

// Builds a changed spelling of the core: its letters before `from`, the
// replacement, then its letters from `resume` on. False (nothing written) when
// the result would be longer than 64 letters.
bool build_changed_word(const unsigned char* core, int coreLength, int from, int resume,
                        const unsigned char* replacement, int replacementLength,
                        unsigned char* out, int* outLength);

}  // namespace lingu::LINGU_INSTANCE_NS
