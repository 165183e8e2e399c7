// The dictionary compiler: converts user dictionaries between the text
// forms (word list, text dictionary with a header line), the compressed form
// and the older compressed form (read only), merging two inputs when two are
// given. Work files are made in the output directory and removed again,
// whether the compiler succeeds or fails; a failed compile leaves no output.
#pragma once

#include <cstdint>

#include "engine/support/instance.h"
#include "engine/userdict/records.h"

// One input dictionary of the compiler.
struct PdCompInput {
  char name[256];
  char dir[261];     // ending with the path separator
  uint32_t offset;   // position of a compressed dictionary inside its file
  uint32_t length;   // its length, 0 up to the end of the file
  uint8_t type;      // 3, 4, 5 or 7; 0 for an absent second input
};

// The compiler's request, zero-filled by the caller.
struct PdCompRequest {
  PdCompInput firstInput;
  PdCompInput secondInput;
  char outName[256];
  char outDir[261];        // ending with the separator; every work file is made here
  uint8_t outType;         // 3 word list, 4 text dictionary, 5 (and 0 to 6 but 3, 4) compressed
  char duplicatesName[256];  // not empty: receives the entry lines dropped as duplicates
  uint8_t language;        // engine language of the dictionaries
  uint8_t hyphenChar;      // hyphen character of text output; 0 means '='
  uint16_t blockSize;      // block size of a compressed output
  uint16_t application;    // registered application for opening compressed inputs
  PdStatus status;
};

// A dictionary's header values as the compiler carries them.
struct HeaderValues {
  uint8_t hyphenChar;
  uint8_t language;
  uint8_t headerByte1;
  uint8_t headerByte2;
  uint16_t headerWord;
  int8_t headerSigned;
  uint8_t headerByte3;
  uint8_t dataBytes;
  uint16_t negativeCount;
};

// Status codes of the compiler beyond those of the other requests.
enum : uint16_t {
  kPdCloseFailed = 1013,       // a work file cannot be closed
  kPdBadConversion = 1120,     // a word or text cannot be converted to the file's set
  kPdBadOutType = 5116,        // outType above 6
  kPdStepFailed = 5119,        // a step failed without a code of its own
  kPdOutputExists = 5120,      // the output (or a work file's name) exists; text output failed
};

// Runs the compiler; 0 when the output is complete, 8 on failure with the
// status set (8 without a status for a null request).
LINGU_API int32_t PDcomp(PdCompRequest* request);
// 1 when dir + name can be opened for reading, else 0.
LINGU_API uint32_t PDFileExists(const char* dir, const char* name);
