// The proofing engine's one road to its user dictionaries: ICpd turns a
// command block into the matching request of the engine. Proofing instance
// only.
#pragma once

#include <cstdint>

#include "engine/support/instance.h"
#include "engine/userdict/records.h"
#include "engine/userdict/replacements.h"

#if !LINGU_REFERENCE

struct IcRequest;  // the word layer's request block of a language database
struct SfState;    // the spell functions' state (engine/support)

// The command block, zero-filled by the caller.
struct IcPdRequest {
  uint8_t command;
  uint16_t application;  // returned by command 15
  uint16_t did;          // returned by command 10, cleared by command 13
  char name[257];        // dictionary file name (commands 10 to 14)
  char dir[261];
  int8_t type;           // returned by commands 10 to 14
  int8_t saveForm;       // returned by commands 10 to 14
  char outName[257];
  char outDir[261];
  char tempDir[262];
  uint16_t ramKilobytes;
  uint8_t language;      // returned by commands 10 to 14
  uint8_t hyphenChar;    // '=' when 0; returned by commands 10 to 14
  // The word of commands 1 and 2: at most 64 letters, each of which may be
  // followed by the hyphen character.
  unsigned char word[kPdMarkedWordLength + 1];
  int8_t negative;       // 1: the word of command 1 is a negative entry
  const unsigned char* replacement;  // used when replacementLength is nonzero
  uint16_t replacementLength;        // at most 2048
  uint8_t capacity;      // batch size of a listing (commands 4 and 5)
  PdStatus status;       // copy of the status of the request that ran
  uint16_t resultCount;  // entries delivered by command 6
  struct IcPdResult** results;  // one record per entry of a batch
};

// One listed entry (command 6). The replacement field holds any replacement
// text whole, so nothing is cut.
struct IcPdResult {
  unsigned char word[66];  // recapitalised
  uint16_t did;
  int8_t negative;
  HyphenMask hyphenMask;
  unsigned char replacement[kPdReplacementLength + 1];  // NUL-terminated, empty when none
};

// Commands of ICpd.
enum : uint8_t {
  kIcPdAdd = 1,
  kIcPdDelete = 2,
  kIcPdListSorted = 4,
  kIcPdListStored = 5,
  kIcPdNextBatch = 6,
  kIcPdEndSorted = 7,
  kIcPdEndStored = 8,
  kIcPdOpen = 10,
  kIcPdSaveSorted = 11,
  kIcPdSaveStored = 12,
  kIcPdClose = 13,
  kIcPdCloseDrop = 14,
  kIcPdRegister = 15,
  kIcPdRemove = 16,
};

// What ICpd needs of the word layer's records of one language database
// (IcRequest and its IcContext). The word layer fills it on request.
struct IcPdWordLayer {
  SfState* spellState;           // the context's spell state
  PdWordRequest* wordRequest;    // 65-byte word buffer, capacity 20, 20 entries
  PdAltRequest* altRequest;      // the replacement-text request
  uint8_t splitPunctuation;      // the request block asks for punctuation handling
  int16_t* wordFirst;            // where SLpar leaves the word part's first position
  int16_t* wordLast;             // ... and its last position
  unsigned char* suggestionBuffer;   // 240 bytes
  uint16_t* suggestionIndex;         // 20 offsets
  int16_t* suggestionCount;
  int16_t* suggestionBytes;
};

// Supplied by the word layer: fills `layer` from a language database's
// request block; 0, or 8 when the block has no working context. Until the
// word layer provides it, a default answers 8.
LINGU_API int32_t ICpdWordLayer(IcRequest* wordRequest, IcPdWordLayer* layer);

// Runs the command of the block: 0 done, 8 failed (details in the block's
// status), 4 when the punctuation around the word of commands 1 and 2 cannot
// be split off. Commands 1, 2, 4 to 8 and 10 need the word layer's request
// block; 11 to 16 accept null.
LINGU_API int32_t ICpd(IcRequest* wordRequest, IcPdRequest* command);

// Removes every hyphen character from `word` in place and sets the mask bit
// of the letter before each; answers the new length (0 for a word of more
// than 64 letters, which is left as it was with an empty mask).
LINGU_API uint8_t ICpdHypStrip(unsigned char* word, HyphenMask* mask, uint8_t hyphenChar);

#endif  // !LINGU_REFERENCE
