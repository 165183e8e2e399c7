// Proofreading errors: the span of the flagged text, the rule that fired, its
// severity, the proposed alternatives and, for explanations, filler and
// reference texts. Records are chained into error lists.
#pragma once

#include <cstdint>

#include "engine/support/instance.h"

struct PrAppElem;
struct PrDbElem;
struct PrStringList;
struct TokenNode;

// The filler and reference lists of an error, made on first use.
struct PrErrorTexts {
  PrStringList* fillers;     // 6 slots
  PrStringList* references;  // 3 slots
};

// Zero-filled when made.
struct _PR_ERROR {
  uint16_t offset;
  uint16_t length;
  uint16_t offset2;
  uint16_t length2;
  uint16_t offset3;
  uint16_t length3;
  uint8_t ruleClass;
  uint8_t ruleSubtype;
  uint8_t severity;          // 1 to 3
  uint8_t ruleGroup;
  PrStringList* alternatives;  // 3 slots when made
  uint8_t altTags[4];        // the first three number the explanation entries
  _PR_ERROR* next;
  uint8_t decision;          // set by the caller before a recheck: 1 ignore it, more: its class
  uint16_t tokenNumber;      // written when the error is handed over
  PrErrorTexts* texts;
};

inline constexpr int kPrAlternativeSlots = 3;
inline constexpr int kPrFillerSlots = 6;
inline constexpr int kPrReferenceSlots = 3;

// Makes an error; with a class it gets the rule's severity and is counted in
// the application. With a token it goes to the front of the token's chain.
LINGU_API int32_t PRmkErr(PrAppElem* app, PrDbElem* db, _PR_ERROR** out, TokenNode* token,
                          uint8_t group, uint8_t ruleClass, uint8_t subtype);
LINGU_API void PRfreeErr(_PR_ERROR* error);
// Add n consecutive NUL-terminated texts from a slot counted from 1 (0 also
// means the first); 0 or 220.
LINGU_API int32_t PRaddAlts(PrAppElem* app, _PR_ERROR* error, const unsigned char* texts,
                            const uint8_t* tags, uint16_t n, uint16_t slot);
LINGU_API int32_t PRaddFils(PrAppElem* app, _PR_ERROR* error, const unsigned char* texts,
                            uint16_t n, uint16_t slot);
LINGU_API int32_t PRaddRefs(PrAppElem* app, _PR_ERROR* error, const unsigned char* texts,
                            uint16_t n, uint16_t slot);

namespace lingu::LINGU_INSTANCE_NS {
// Where an error's filler and reference block lies when it was allocated
// with the error (a copy of an error: one block of the error and then its
// texts' block); PRfreeErr frees any other texts' block on its own.
static_assert(alignof(PrErrorTexts) <= alignof(_PR_ERROR), "the texts follow the error in its block");
inline PrErrorTexts* error_inline_texts(_PR_ERROR* error) {
  return reinterpret_cast<PrErrorTexts*>(error + 1);
}
// PRmkErr with the room for the error's texts' block in the error's own
// block (most refused words' errors get references): adding texts to it then
// takes no block of its own once error_use_text_room has placed the texts'
// block there.
int32_t error_make_with_text_room(PrAppElem* app, PrDbElem* db, _PR_ERROR** out, TokenNode* token,
                                  uint8_t group, uint8_t ruleClass, uint8_t subtype);
// Gives an error of error_make_with_text_room that has no texts' block yet
// the one in its room (empty lists).
void error_use_text_room(_PR_ERROR* error);
}  // namespace lingu::LINGU_INSTANCE_NS
