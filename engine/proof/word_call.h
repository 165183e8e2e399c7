// The word call: verification, hyphenation, proposals, word lists and the
// personal dictionaries of an application, one word at a time, and the two
// calls through which the grammar engine runs the word layer on its tokens.
#pragma once

#include <cstdint>

#include "engine/proof/call_blocks.h"
#include "engine/support/instance.h"
#include "engine/userdict/records.h"

struct IcRequest;
struct PrAppElem;
struct PrDbElem;
struct PrStringList;
struct TokenNode;

// The listing block of function 11, made by the engine and released by
// function 17.
struct PrListingBlock {
  PrStringList* words;
  PrStringList* replacements;
  HyphenMask* masks;   // one per entry
  uint8_t* flags;      // one per entry
  uint16_t capacity;   // entries the arrays hold
};

// Function 3 verify, 103 verify with hyphenation, 7 hyphenate, 5 and 6 word
// lists, 8 proposals (sub 0 start, 1, 2 and 64), 9 add to and 10 delete from
// a personal dictionary, 11 list it, 15 end the listing, 17 release.
// Returns the class (240: more proposals may follow).
LINGU_API int32_t PRword(_PR_WORD_IO* io, uint16_t function, uint16_t sub);

// Runs one word-layer request in `mode` and returns its result code; with a
// token (grammar engine) the result of a verification is recorded on it.
LINGU_API int32_t PRLum(PrAppElem* app, PrDbElem* db, uint8_t language, int16_t options,
                        int16_t dialect, unsigned char* word, TokenNode* token,
                        IcRequest* request, int16_t mode, uint8_t period);

// Makes the errors of the last word-layer result on the token's error chain;
// 0 or 8.
LINGU_API int32_t PRFillError(PrAppElem* app, PrDbElem* db, TokenNode* token, uint8_t fromToken);

// Makes one error with its spans, alternatives and references; 0 or 8.
LINGU_API int32_t PRfillOne(PrAppElem* app, PrDbElem* db, IcRequest* request, TokenNode* token,
                            const unsigned char* alternatives, uint16_t count, uint8_t ruleClass,
                            uint8_t subtype, uint8_t fromToken);

// Removes every `ch` from the text and puts one back after the letter at the
// allowed break nearest to `position`.
LINGU_API void PRmoveHyphen(unsigned char* text, HyphenMask* mask, uint8_t ch, uint16_t position);

// The allowed break of the mask nearest to `position` among `length` letters.
LINGU_API uint16_t PRnearestPos(const HyphenMask* mask, uint16_t position, uint16_t length);
