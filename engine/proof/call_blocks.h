// The proofing engine's call convention: the status record at the end of every
// parameter block, the classes and error numbers it carries, and the parameter
// blocks of the application, database, word and explanation calls.
//
// Every call takes a caller-owned block, a function code and a sub-function,
// clears the block's status on entry, fills it on failure and returns its class.
// The blocks are in-memory records only; they are never written to a file.
#pragma once

#include <cstdint>

#include "engine/support/files.h"
#include "engine/support/instance.h"
#include "engine/userdict/records.h"

struct _PR_ERROR;
struct PrStringList;
struct PrVariantList;

// {error number, class, function id}: the error number is negative for a bad
// call and positive for a resource, file or data failure or a warning; the
// function id locates the call or loader that set it.
struct _PR_STATUS {
  int32_t errorNumber;
  int32_t statusClass;
  uint16_t functionId;
};

// Application block.
struct _PR_APP_IO {
  uint8_t appId;      // out of open; in for close and modify
  uint32_t flags;     // bit 0: texts are already in the engine's code (no conversion)
  uint32_t options;   // after a successful open only bit 4 is kept
  _PR_STATUS status;
};

// Language database block.
struct _PR_DB_IO {
  uint8_t appId;
  uint8_t dbId;                  // out of open; in for close and modify
  unsigned char special[5];      // special characters (0: none)
  uint8_t extraByte;             // kept for the grammar engine
  uint16_t extraWord;            // kept for the grammar engine
  uint16_t numberFormat;         // bits 2 and 4: separators of the Spanish expressions
  uint16_t request;              // bit 0 load the rule profile, bit 1 hyphenation wanted
  uint16_t granted;              // out: the database flags after the call
  uint8_t language;              // engine language number
  int16_t optionsAsked;          // in, narrowed on open and written back
  int16_t dialectAsked;
  int16_t optionsSupported;      // out
  int16_t dialectsSupported;     // out
  uint16_t cacheBytes;           // verified-word cache size
  _SLFSPEC* lexicon;             // main lexicon and language data file; required
  _SLFSPEC* hyphenation;         // null: none
  _SLFSPEC* profile;             // rule profile; null: the defaults are used
  _SLFSPEC* finnishModule;       // not read by the engine
  _SLFSPEC* finnishMorph;
  _SLFSPEC* hungarianModule;     // not read by the engine
  _SLFSPEC* hungarianMorph;      // required for engine languages 4 and 18
  PrVariantList* variantList;    // out: owned by the engine, released by the close
  _PR_STATUS status;
};

// Word block (its calls belong to the word call).
struct _PR_WORD_IO {
  unsigned char* word;
  PrStringList* resultList;
  HyphenMask hyphenMask;
  unsigned char changedSpelling[64];
  HyphenMask changedMask;
  _PR_ERROR* errorList;
  unsigned char* workBlock;  // 260 bytes, caller-allocated
  _PR_STATUS status;
  int16_t listParameter;
  int8_t negative;
  int8_t splitPunctuation;
  uint8_t listFull;
  uint8_t appId;
  uint8_t dbId;              // 255: none
  uint8_t dictionarySlot;
  uint8_t dictionaryLanguage;
  uint16_t batchSize;
  void* listingBlock;
};

inline constexpr int kPrWorkBlockSize = 260;

// Explanation block.
struct _PR_ERR_IO {
  uint8_t appId;
  uint8_t dbId;
  _PR_ERROR* error;
  uint8_t wanted1;            // bits 16, 4 and 1: the three message texts
  unsigned char* texts1[3];   // out, engine-allocated, released by function 17
  uint8_t wanted2;            // bits 16, 4 and 1: the three explanation entries
  unsigned char* texts2[3];
  uint8_t language;
  _PR_STATUS status;
  int16_t variant;            // national-variant bits as in options asked
};

namespace lingu {

// Status classes.
inline constexpr int32_t kPrDone = 0;
inline constexpr int32_t kPrWarning = 4;
inline constexpr int32_t kPrEndOfBuffer = 200;
inline constexpr int32_t kPrErrorsAttached = 210;
inline constexpr int32_t kPrResourceFailure = 220;
inline constexpr int32_t kPrBadCall = 230;

// Error numbers.
enum : int32_t {
  kPrErrNoAttributeTable = -100,
  kPrErrOptionsNarrowed = -105,
  kPrErrDialectUnsupported = -106,
  kPrErrUnknownFunction = -107,
  kPrErrBadSubFunction = -108,
  kPrErrNoApplication = -109,
  kPrErrNoDatabase = -110,
  kPrErrFileSpecMissing = -112,
  kPrErrRuleGroup = -113,
  kPrErrUnknownClass = -114,
  kPrErrUnknownSubtype = -115,
  kPrErrTextNotEmpty = -116,
  kPrErrNothingWanted = -117,
  kPrErrNoErrorRecord = -118,
  kPrErrNoWordRequest = -120,
  kPrErrNoHyphenationMemory = -121,
  kPrErrBatchSize = -123,
  kPrErrExpressionReload = -125,
  kPrErrOpen = 110,
  kPrErrSeek = 111,
  kPrErrRead = 112,
  kPrErrWrite = 113,
  kPrErrClose = 114,
  kPrErrTextMissing = 115,
  kPrErrNotAProfile = 116,
  kPrErrProfileCreate = 117,
  kPrErrMemory = 120,
  kPrErrListing = 123,
  kPrErrTooFewSlots = 130,
  kPrErrNoDirectory = 140,
  kPrErrWordLayer = 160,
  kPrErrFinnishMemory = 441,
  kPrErrNothingFound = 501,
  kPrErrTextAbsent = 504,
  kPrErrHyphenationUnavailable = 505,
  kPrErrHyphenationOpen = 506,
  kPrErrHyphenationNotOpen = 507,
  kPrErrNoPersonalDictionary = 704,
  kPrErrPersonalDelete = 709,
  kPrErrPersonalAdd = 710,
  kPrErrUserDictApplication = 713,
  kPrErrAlreadyPresent = 714,
};

// Function ids.
enum : uint16_t {
  kPrFidApp = 400,
  kPrFidDb = 420,
  kPrFidDbInit = 440,
  kPrFidErrApp = 480,
  kPrFidWord = 500,
  kPrFidErr = 540,
};

}  // namespace lingu
