// Opening, saving and closing user dictionaries.
#pragma once

#include <cstdint>

#include "engine/support/instance.h"
#include "engine/userdict/records.h"

// Dictionary types.
enum : int8_t {
  kPdTypeDetect = 1,      // request only: detect the type from the file
  kPdTypeNew = 2,         // a new, empty text dictionary
  kPdTypeWordList = 3,    // a word list
  kPdTypeText = 4,        // a text dictionary with a header line
  kPdTypeCompressed = 5,  // a compressed dictionary
  kPdTypeOldCompressed = 7,
};
// Save forms: 3 word list, 4 with header line; 6 marks a dictionary whose
// changes never block a close.
enum : int8_t { kPdSaveWordList = 3, kPdSaveText = 4, kPdSaveNever = 6 };

// Operations of PDdb.
enum : uint16_t {
  kPdDbOpenReadOnly = 1,
  kPdDbOpenEdit = 2,
  kPdDbClose = 3,
  kPdDbCloseDrop = 4,
  kPdDbSaveSorted = 5,
  kPdDbSaveStored = 6,
};

// The request of PDdb, zero-filled by the caller.
struct PdDbRequest {
  char name[256];        // file name of the dictionary
  char dir[262];         // its directory, ending with the path separator
  int16_t useHandle;     // 1: the dictionary lies in the caller's open file
  int32_t handle;
  uint32_t offset;       // first byte of the dictionary in the caller's file
  uint32_t length;       // its length; 0 up to the end of the file
  int8_t type;           // in: a type; out after an open: the type found
  int8_t saveForm;       // in: the save form; out after a detection: the type found
  char outName[256];     // file name a save writes
  char outDir[261];      // directory a save writes into
  char tempDir[261];     // directory of the replacement-text file
  uint16_t application;
  uint16_t dictionaryTag;  // the caller's number, handed back with results
  uint16_t headerWord;
  int8_t headerSigned;
  uint8_t headerByte3;
  uint8_t dataBytes;     // entry data per entry, 0 to 12
  uint16_t did;          // out after an open; in for close and save
  uint16_t ramKilobytes; // in-memory store size, 0 meaning 10
  uint8_t language;
  uint8_t hyphenChar;
  uint16_t negativeCount;  // out after an open
  PdStatus status;
};

// Opens (1 read-only, 2 for editing), closes (3, 4 dropping changes) and
// saves (5 sorted, 6 in storage order) a dictionary. Answers 0 or 8.
LINGU_API int32_t PDdb(PdDbRequest* request, uint16_t operation);
// Detects a dictionary file's type: 0 (type and saveForm set to 3, 4 or 5) or
// 8 with the status set.
LINGU_API int32_t PDfiletype(PdDbRequest* request);
// Makes the slot of a DID already marked in use; 0 or 8 (the DID is released).
LINGU_API int32_t PDdballoc(uint16_t did, uint16_t application);
// Copies the request into the DID's new slot; 0.
LINGU_API int32_t PDsetSlotNames(PdDbRequest* request);
// Releases a slot without dictionary state whose allocation stopped at
// `stage` (0: a complete slot), and the DID.
LINGU_API void PDdbfree(uint8_t stage, uint16_t did);
// Releases a slot with its dictionary state, and the DID.
LINGU_API void PDfreedid(uint16_t did);
