// The compound work block of an open language: the first-part candidates of
// the split under test and the facts of its first and last part, and the
// bits that tell the later checks what the compound analysis did. The word
// context owns it (made zero-filled when the language opens); the compound
// analysis clears the facts on entry of every word, and the candidates of a
// split as it finds them.
#pragma once

#include <cstdint>

#include "engine/proof/compound_part_memo.h"
#include "engine/support/instance.h"

inline constexpr int kCmpCandidates = 16;

// One first-part candidate.
struct CmpSplit {
  unsigned char partChanged[65];  // the part's spelling at its hyphenation point
  uint8_t partExtra;              // the result's slotExtra
  int16_t partLen;                // length of the prefix
  int16_t linkIdx;                // the result's linking index
  int16_t joinFlag;               // 1: joins without its linking element
  int16_t altGroup;               // alternative-ending group
  int16_t dblKind;                // double-letter kind
  uint8_t partCase;
  uint32_t partCapMap[2];
  uint16_t partFlags;
  int16_t noLink;
  uint32_t partHyphMask;          // first word of the entry's hyphen mask
  uint32_t partChgMask;           // first word of the changed spelling's mask
};

struct CmpState {
  // Written by the search for first parts before any is read; kept first,
  // as the per-word clearing of the block starts after them.
  CmpSplit split[kCmpCandidates];
  int16_t firstLen;               // length of the first part of the split under test
  int16_t lastBegin;              // index where the last part begins
  uint8_t firstCase;
  uint32_t firstCapMap[2];
  uint32_t firstHyphMask[2];
  int16_t firstFlags;
  int8_t firstExtra;
  unsigned char firstChanged[65];
  uint8_t lastCase;
  uint32_t lastHyphMask[2];
  int16_t lastFlags;
  uint8_t lastExtra;
  unsigned char lastChanged[65];
  unsigned char altWord[65];      // the spelling that the analysis proposes
  int16_t altPrefixEnd;
  int16_t altPartBegin;
  int16_t outcome;                // what the analysis did (0x200: the split was accepted)
  // While the split loop verifies parts, the spelling a part takes at a
  // break (German "ck" as "k-k") is kept here for the part, not given to the
  // whole word.
  uint8_t partsPending;
  unsigned char pendingChanged[65];
  uint32_t pendingMask;           // first word of the changed spelling's mask
  // Last parts found missing in the analysis under way; kept last, as the
  // per-word clearing of the block stops before it.
  CmpPartMemo partMemo;
};

// Outcome bits read outside the compound analysis.
inline constexpr int16_t kCmpAccepted = 0x200;
