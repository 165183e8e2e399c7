// The entry token stream: an entry's coded text cut into items by the
// database's character automaton (entry sub-block 80), walked by its display
// grammar (sub-block 90) into display tokens, with search-term marking and
// the NEAR step. REtoken delivers the tokens batch by batch into a caller's
// token block and can resume at any earlier token of the entry.
#pragma once

#include <cstdint>

#include "reference/core/blocks.h"

namespace lingu::reference {

// Flag bits of a stored token.
inline constexpr uint8_t kTokLineBreak = 0x01;
inline constexpr uint8_t kTokSpace = 0x02;
inline constexpr uint8_t kTokClassChanged = 0x04;
inline constexpr uint8_t kTokStyleChanged = 0x08;
inline constexpr uint8_t kTokHitBoundary = 0x10;
inline constexpr uint8_t kTokGroupChanged = 0x20;
inline constexpr uint8_t kTokSpecial = 0x40;
inline constexpr uint8_t kTokHit = 0x80;
// Anchor classes.
inline constexpr uint8_t kClassIdentifier = 42;
inline constexpr uint8_t kClassReference = 43;

inline constexpr uint16_t kFnTokens = 495;
inline constexpr uint16_t kModTokenCall = 842;
inline constexpr uint16_t kModTokenBatch = 844;
inline constexpr uint16_t kModTokenInit = 846;
inline constexpr uint16_t kModTokenStop = 848;
inline constexpr int16_t kErrNoTokenTables = -460;
inline constexpr int16_t kErrTocPosition = -467;
inline constexpr int16_t kErrGrammarSymbol = -480;
inline constexpr int16_t kWarnUnexpectedCode = -481;
inline constexpr int16_t kErrGrammarStack = -482;
inline constexpr int16_t kErrStreamBegin = -490;
inline constexpr int16_t kErrNoItems = -800;
inline constexpr int16_t kErrNearMemory = -820;
inline constexpr int16_t kErrStreamRefused = -830;

// The numeral of `value` in a counter format (2 decimal, 3 upper-case roman,
// 4 lower-case roman, 5 upper-case letter, 6 lower-case letter) into out (at
// least 24 bytes); the number of characters.
int REtknnum(unsigned char* out, uint16_t format, int16_t value);

}  // namespace lingu::reference

// Functions 160 (command 470) and 495 (470 first batch, 490 next batch from
// the block's token position, 430 continue, 480 stop). Answers 0, 4 or 8.
LINGU_API int32_t REtoken(RE_token_blk* block, uint16_t function, uint16_t command);
