// The grammar engine's buffer call: each call cuts the next sentence out of
// the caller's buffer, checks it at one of three levels (spelling, grammar,
// grammar and style) and hands back its errors with the number of buffer
// characters the sentence took. The caller walks a buffer by adding
// `consumed` to `pos` until the call answers 200.
#pragma once

#include <cstdint>

#include "engine/proof/call_blocks.h"
#include "engine/support/instance.h"

struct _PR_ERROR;

struct _PR_BUF_IO {
  unsigned char* text;       // the caller's buffer; a NUL ends it early
  uint8_t appId;
  uint8_t dbId;
  uint16_t options;          // 1 recheck, 32 the buffer's end ends a sentence, 64 check order
  uint16_t length;           // characters of text to proofread
  uint16_t pos;              // where this call begins
  uint16_t consumed;         // out: characters taken from pos
  int16_t* limits;           // element 3: most words of a sentence
  uint8_t* layout;           // six layout settings
  _PR_ERROR* errors;         // in (recheck): the decided list; out: the errors
  uint8_t hostLanguage;      // alternatives are converted to this language's host code
  int8_t severityFilter;     // nonzero: rules of severity 3 stay silent
  int8_t hyphenate;
  _PR_STATUS status;
};

inline constexpr uint16_t kPrBufRecheck = 1;
inline constexpr uint16_t kPrBufEndIsSentence = 32;
inline constexpr uint16_t kPrBufCheckOrder = 64;
inline constexpr uint16_t kPrBufSpellOnlyMode = 8;

// Functions 12 spelling, 13 grammar, 14 grammar and style, 17 free the block's
// error list; call mode 8 with function 12 runs the spell-only pass. Returns
// the status class (0 a sentence was checked, 200 nothing more, 220, 230).
LINGU_API int32_t PRbuf(_PR_BUF_IO* io, int16_t function, uint16_t mode);
// Frees a chain of errors; null is a no-op.
LINGU_API void PRfreeErrList(_PR_ERROR* errors);
// Writes ignore entry `index` (nothing at 16 or more).
LINGU_API void PRignoreSet(unsigned char* entries, uint8_t index, uint8_t ruleClass,
                           uint8_t tokenNumber, uint8_t subtype, uint8_t extent);
