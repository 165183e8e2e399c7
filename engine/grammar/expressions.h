// The expression automata: item trees of the expression section matched over
// a sentence's tokens, character by character, and the actions of the final
// items that raise errors and build their texts.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/support/instance.h"

struct PrAppElem;
struct PrDbElem;
struct TokenNode;
struct PrStringList;
struct SentenceState;

// A position in the sentence's token list.
struct TLPOS {
  TokenNode* token;   // null only in part 4
  int16_t index;      // character index in text (part 1) or trail (part 3)
  int16_t offset;     // characters stepped over since the match's start
  uint8_t part;       // 0 token start, 1 text, 2 after the text, 3 trail, 4 past the end
  uint8_t consumed;   // an automaton accepted on this position's character
  uint8_t ch;         // the character in parts 1 and 3
};

// One capture slot: where an item's span starts and ends.
struct PrCapture {
  TLPOS start;
  TLPOS end;
};

inline constexpr int kPrCaptureSlots = 256;
inline constexpr int kPrBacktrackDepth = 16;

// The expression section body as loaded, with its size: every offset read
// from it is checked against the size.
struct PrExprBody {
  const unsigned char* bytes;
  uint32_t size;
};

LINGU_API void NEXT_TLPOS(TLPOS* position);
LINGU_API int32_t CMP_TLPOS(const TLPOS* a, const TLPOS* b);
// Longest match of the automaton at `offset` from *position: 0 matched (the
// position moved to the last accept) or 4.
LINGU_API int32_t PRdoFsa(PrExprBody body, uint32_t offset, TLPOS* position);
// Matches the database's expressions over the application's sentence; 0, or
// 220 when an action failed.
LINGU_API int32_t PRExprMatch(SentenceState* state, PrAppElem* app, PrDbElem* db);
// Runs the action record at `offset`: 0 done, 4 abandoned or not allowed, 8
// failure (the status is filled).
LINGU_API int32_t PRdoAction(PrAppElem* app, PrDbElem* db, PrExprBody body, uint32_t offset,
                             const TLPOS* matchStart, const PrCapture* captures,
                             uint16_t captureCount, uint8_t fullSentence, uint8_t* counted);
// Replaces every pattern in text (left to right, no overlaps): 0 replaced, 4
// nothing to do, 8 no memory. In place when the replacement is not longer;
// else *newText is a new buffer (the caller frees it).
LINGU_API int32_t PRdoSub(unsigned char* text, uint16_t* length, const unsigned char* pattern,
                          uint16_t p, const unsigned char* replacement, uint16_t r,
                          unsigned char** newText, uint16_t* newSize, uint16_t* newLength);

namespace lingu::LINGU_INSTANCE_NS {
// A growable byte buffer.
struct PrBuilder {
  unsigned char* bytes;
  uint16_t capacity;
  uint16_t used;
};
// 0, or 8 when memory runs out or the builder would pass 65,535 bytes.
int32_t PRgrow(PrBuilder* b, size_t n);
int32_t PRcatBytes(PrBuilder* b, const unsigned char* bytes, size_t n);
int32_t PRcatContainer(PrBuilder* b, const PrCapture& slot);
}  // namespace lingu::LINGU_INSTANCE_NS
