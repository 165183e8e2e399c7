// Adding and deleting entries of an in-memory dictionary.
#pragma once

#include <cstdint>

#include "engine/support/instance.h"
#include "engine/userdict/records.h"

// The request of PDedit, zero-filled by the caller.
struct PdEditRequest {
  uint16_t did;
  uint16_t application;
  unsigned char* word;       // lower case, 1 to 64 letters, no hyphen characters
  uint8_t hyphenChar;        // not read: the dictionary's own is used
  int8_t negative;           // nonzero: a negative entry
  uint8_t caseClass;         // capitalisation to apply
  uint32_t capitalMap[2];
  HyphenMask hyphenPoints;
  const unsigned char* replacement;  // replacement text of a negative entry
  int16_t replacementLength;         // nonzero: the entry has one (at most 2048)
  unsigned char data[kPdDataBytes];
  uint8_t freePercent;       // out: share of the word buffer still free
  PdStatus status;
};

enum : uint16_t { kPdEditAdd = 2, kPdEditDelete = 3, kPdEditCompact = 9 };

// Operation 2 adds, 3 deletes, 9 compacts the replacement-text file (nothing
// to do). Answers 0 or 8; warnings leave the answer 0.
LINGU_API int32_t PDedit(PdEditRequest* request, uint16_t operation);
