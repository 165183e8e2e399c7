// A token of a sentence as the grammar engine keeps it. The sentence builder
// makes the tokens of a sentence in one array; the spelling walk may add
// split nodes to the word list. The word call records the word layer's
// findings on a token, and error records hang on its error chain.
#pragma once

#include <cstdint>

#include "engine/support/instance.h"

struct _PR_ERROR;

// Zero-filled when made.
struct TokenNode {
  uint16_t number;              // position in the sentence, from 0
  int32_t type;                 // token type; negative for marks (top bit)
  int16_t offset;               // first character in the sentence text
  unsigned char* text;          // as written, NUL-terminated
  unsigned char* normText;      // capitals lowered, NUL-terminated
  uint16_t length;              // characters kept in text and normText (at most 64)
  uint16_t trailLength;         // characters kept in trail (at most 64)
  uint8_t caseByte;             // capitalisation class of text; 5 for marks
  uint32_t spellerFlags;
  uint16_t spellerState;        // the lexicon entry's attribute word
  unsigned char* firstPart;     // lower-cased word parts of a split word, owned
  unsigned char* secondPart;
  unsigned char* changedText;   // base form when it differs, owned
  uint8_t summary;              // category byte of the lexicon entry
  TokenNode* prev;              // the token list
  TokenNode* next;
  _PR_ERROR* errors;            // the error chain, newest first
  // Kept by the sentence builder and the spelling walk.
  uint16_t cutLen;              // characters of the part beyond 64, not kept
  uint16_t trailCut;            // trailing blanks beyond 64, not kept
  unsigned char* trail;         // the blanks after the token, or null
  uint8_t joined;               // a word part holding a hyphen-like mark
  uint64_t capMap;              // capital positions of text
  uint16_t wordNum;             // number in the word list
  uint16_t agree;               // agreement marks
  uint16_t altCount;            // counted alternative texts
  unsigned char** alts;         // owned; one slot more with spell flag 0x20000
  TokenNode* base;              // head of the block the node was made in
  TokenNode* wordPrev;          // the word list
  TokenNode* wordNext;
};

// Speller flag: the node's alts hold one uncounted slot more.
inline constexpr uint32_t kTokExtraAlt = 0x20000;
