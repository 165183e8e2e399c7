// Records shared by every request of the user-dictionary engine and by its
// callers (the spell functions, the word layer, the language modules).
#pragma once

#include <cstdint>

#include "engine/support/instance.h"

// Hyphenation points of a word of at most 64 letters: bit k (most significant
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
  uint32_t reserved1;   // cleared by the calls that clear their status
  unsigned char reserved2[4];
  uint16_t reserved3;   // cleared likewise
  uint32_t reserved4;   // cleared likewise
};

// The engine's word limit: 64 letters. Stored texts of the text forms carry a
// hyphen character after any letter, so they hold at most 128 bytes.
inline constexpr int kPdWordLength = 64;
inline constexpr int kPdMarkedWordLength = 2 * kPdWordLength;
// Longest replacement text of a negative entry.
inline constexpr int kPdReplacementLength = 2048;
// Bytes of entry data an entry can hold.
inline constexpr int kPdDataBytes = 12;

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
  unsigned char data[kPdDataBytes];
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
  uint32_t languageMask; // bit n - 1 admits language n; all ones or 0xFFFF admit every one
  uint8_t excludeBits1;
  uint8_t excludeBits2;
  uint8_t selection;     // 0 every entry, 1 negative entries, 2 positive entries
  uint8_t wantByte3;
  uint16_t wantWord;
  uint16_t minTag;
  uint16_t capacity;     // records the batch holds
  int16_t count;         // records filled
  uint16_t cliticSize;
  unsigned char* cliticBlock;
  unsigned char* fragments;
  uint16_t fragmentSize;
  unsigned char* passes;
  uint16_t passSize;
  uint16_t anagramMin;
  PdWordEntry** batch;   // `capacity` pointers to the caller's records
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

// Status codes of the user-dictionary engine (class 8 unless noted).
enum : uint16_t {
  kPdReadFailed = 1010,
  kPdWriteFailed = 1011,
  kPdOpenFailed = 1012,           // also: negative handle, no application number free
  kPdBadType = 1013,
  kPdSeekFailed = 1015,
  kPdNoTempName = 1019,
  kPdNoMemory = 1030,
  kPdUnknownOperation = 1100,     // unknown operation (PDword: unknown kind)
  kPdUnknownWordOperation = 1101,
  kPdNoApplications = 5051,       // also: next batch of corrections never begun
  kPdBadEntryLine = 5101,         // an entry line of a text dictionary is malformed
  kPdBadWord = 5102,              // empty word, word over 64 letters, text over 2048 bytes
  kPdNumberTooHigh = 5103,
  kPdNotRegistered = 5104,
  kPdNotOpen = 5105,
  kPdStoreFull = 5107,
  kPdNoFreeDid = 5108,
  kPdLongLine = 5109,             // a line of a text dictionary exceeds 2177 bytes
  kPdChanged = 5110,              // also: removal while dictionaries are open
  kPdNoConversion = 5111,
  kPdNothingFound = 5112,
  kPdListingEnd = 5113,
  kPdListingRuns = 5114,
  kPdBadHeader = 5115,
  kPdReadOnly = 5117,
  kPdNoDictionary = 5118,
  kPdDuplicate = 5151,
  kPdStoreLow = 5152,             // class 4
  kPdLinesReported = 5153,        // class 4
  kPdCloseListing = 5155,
  kPdStoreGrew = 5156,            // class 4
  kPdReplacementDropped = 5158,   // class 4
  kPdCorrectionsDone = 5159,      // class 4
};

// Looks words up in the user dictionaries, lists a dictionary batch by batch
// and runs the wildcard, anagram and correction searches. Answers 0, 8
// (status says why) or 5112 for a lookup that found nothing.
LINGU_API int32_t PDword(PdWordRequest* request, uint16_t kind, uint16_t operation);
