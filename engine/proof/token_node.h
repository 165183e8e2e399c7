// A token of a sentence as the grammar engine keeps it. The word call records
// the word layer's findings on it, and error records hang on its error chain.
#pragma once

#include <cstdint>

#include "engine/support/instance.h"

struct _PR_ERROR;

struct TokenNode {
  uint16_t number;
  int32_t type;                 // negative for tokens that are no words
  int16_t offset;
  unsigned char* text;
  unsigned char* normText;      // normalised text, or null
  uint16_t length;
  uint16_t trailLength;         // blanks and marks after the token
  uint8_t caseByte;
  uint32_t spellerFlags;
  uint16_t spellerState;
  unsigned char* firstPart;     // lower-cased word parts of a split word
  unsigned char* secondPart;
  unsigned char* changedText;
  uint8_t summary;
  TokenNode* prev;
  TokenNode* next;
  _PR_ERROR* errors;            // the error chain, newest first
};
