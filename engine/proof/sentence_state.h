// The grammar engine's current sentence of one application: the outcome of
// the last sentence split, its tokens and string block, and the scan bytes
// carried from one sentence to the next. The application element holds one,
// zero-filled when the application opens; the word call reads the tokens a
// sentence begins at.
#pragma once

#include <cstdint>

#include "engine/proof/token_node.h"
#include "engine/support/instance.h"

struct SentenceState {
  uint16_t mark;            // 210 when a sentence-wide check raised an error
  uint8_t kind;             // 2 full sentence, 1 fragment
  uint8_t prevKind;
  uint8_t paragraph;        // a paragraph break or the text's end closed it
  uint8_t prevParagraph;
  uint8_t listKind;         // list-item kind (0 none, 1 to 11)
  uint8_t prevListKind;
  uint8_t cut;              // the token limit cut the sentence
  uint8_t prevCut;
  uint8_t atBegin;          // the next sentence begins a new unit
  uint8_t prevAtBegin;
  uint16_t fragTokens;      // token count of a fragment, else 0
  uint16_t fragLength;
  uint16_t tokenCount;
  uint16_t length;          // buffer characters the sentence consumed
  unsigned char* lead;      // leading blanks (at most 64), or null
  uint16_t leadCut;         // leading blanks beyond 64
  uint16_t* posMap;         // buffer offset of every 16th sentence character
  uint16_t posMapSize;      // entries of posMap
  TokenNode* first;         // first token; the allocated token array
  TokenNode* firstFull;     // first token of a full sentence, else null
  TokenNode* firstWord;     // first word part of a full sentence, else null
  TokenNode* last;
  unsigned char* block;     // the string block of the token texts
};

// Releases the sentence's string block, tokens (with their errors) and
// position map; 220 for a null state, else 0. The application close calls it
// before it frees the state.
LINGU_API int32_t PRssClr(SentenceState* state);
