// Records shared by every request of the user-dictionary engine and by its
// callers (the spell functions, the word layer, the language modules).
#pragma once

#include <cstdint>

#include "engine/support/instance.h"

// Hyphenation result of a word of at most 64 letters: bit k (most significant
// bit of the first word first) set means a break may follow letter k + 1.
struct HyphenMask {
  uint32_t bits[2];
};

// Status at the end of every user-dictionary request. A report writes class
// and code only when the stored code is 0 or the stored class is below its
// own, so the first error stays.
struct PdStatus {
  int32_t statusClass;  // 0 done, 4 done with a warning, 8 failed
  uint16_t statusCode;  // four-digit code of the first warning or error
  uint32_t reserved1;
  unsigned char reserved2[4];
  uint16_t reserved3;
  uint32_t reserved4;
};

inline constexpr int kPdWordLength = 64;

// One result of a word request.
struct PdWordEntry {
  unsigned char word[kPdWordLength + 1];  // stored word, lower case, no hyphen characters
  uint16_t did;
  uint8_t headerByte1;
  uint8_t headerByte2;
  uint8_t negative;
  uint8_t caseClass;
  uint8_t language;
  uint16_t headerWord;
  uint16_t dictionaryTag;
  uint32_t capitalMap[2];
  HyphenMask hyphenPoints;
  uint32_t altOffset;
  uint16_t altLength;
  unsigned char data[12];
};

// A word request: lookups, listings and searches over the user dictionaries.
struct PdWordRequest {
  uint16_t did;          // 0: every open dictionary of the application
  uint16_t application;
  unsigned char* word;   // NUL-terminated, at most 64 bytes
  uint8_t hyphenChar;
  uint8_t caseClass;
  uint32_t capitalMap[2];
  HyphenMask hyphenPoints;
  uint32_t languageMask;
  uint8_t excludeBits1;
  uint8_t excludeBits2;
  uint8_t selection;     // 0 every entry, 1 negative entries, 2 positive entries
  uint8_t wantByte3;
  uint16_t wantWord;
  uint16_t minTag;
  uint16_t capacity;
  int16_t count;
  uint16_t cliticSize;
  unsigned char* cliticBlock;
  unsigned char* fragments;
  uint16_t fragmentSize;
  unsigned char* passes;
  uint16_t passSize;
  uint16_t anagramMin;
  PdWordEntry** batch;
  PdStatus status;
};

// Kinds and operations of PDword.
enum : uint16_t {
  kPdKindLookup = 1,
  kPdKindWildcard = 4,
  kPdKindCorrections = 5,
  kPdKindAnagrams = 6,
  kPdKindSortedListing = 8,
  kPdKindBatchedCorrections = 10,
  kPdKindStorageListing = 11,
};
enum : uint16_t { kPdOpBegin = 1, kPdOpEnd = 2, kPdOpNext = 5 };
inline constexpr int32_t kPdNothingFound = 5112;

LINGU_API int32_t PDword(PdWordRequest* request, uint16_t kind, uint16_t operation);
