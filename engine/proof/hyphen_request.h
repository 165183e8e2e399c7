// The request block through which every caller reaches the hyphenation
// pattern lookup, and its entry points. The caller allocates the block
// zero-filled, sets `op`, `language`, `dir` and `name`, and keeps it for the
// life of the language.
#pragma once

#include <cstdint>

#include "engine/support/instance.h"
#include "engine/userdict/records.h"

struct IhPatternSet;  // the loaded tables of one pattern file

struct IhRequest {
  int16_t op;                 // 0 load the file, 1 hyphenate a word, 2 free the tables
  int32_t result;             // 0 done, 8 failure
  HyphenMask mask;
  HyphenMask changedMask;
  uint32_t breakMap[2];
  uint32_t capMap[2];
  char dir[261];
  char name[129];
  unsigned char changedWord[65];
  uint8_t language;
  uint8_t capClass;
  uint8_t changed;
  uint8_t refusal;
  uint8_t wordFlags;
  uint8_t loadErrors;
  const uint32_t* attrTable;
  IhPatternSet* patterns;
};

// Runs the request's operation on the word; answers 0 or 8.
LINGU_API int32_t IHhyp(const unsigned char* word, IhRequest* request);
// Frees the request's pattern set; answers 0.
LINGU_API int32_t IHterm(IhRequest* request);
