// Engine applications: the process-wide table that maps the application id of
// every parameter block to its application element, and `PRapp`, which opens,
// modifies and closes applications.
#pragma once

#include <cstdint>

#include "engine/proof/call_blocks.h"
#include "engine/proof/sentence_state.h"
#include "engine/support/instance.h"

struct IcPdRequest;
struct PrDbElem;

// A personal dictionary that the grammar engine's dictionary call opened.
struct PrPersonalDict {
  uint16_t dictionaryId;
  IcPdRequest* request;
  uint16_t listingMode;
  char name[257];            // the file, as the proofreader's open gave it
  char dir[261];
  int8_t type;
  int8_t saveForm;
  uint8_t language;
};

// One entry of the grammar engine's ignore list.
struct PrIgnoreEntry {
  unsigned char bytes[6];
};

inline constexpr int kPrIgnoreEntries = 16;
inline constexpr int kPrPersonalSlots = 4;

// Zero-filled when made.
struct PrAppElem {
  PrDbElem** dbSlots;        // 4 when made, grown by 4
  uint8_t dbSlotCount;
  uint8_t dbOpen;
  SentenceState* sentence;   // owned by the element
  uint16_t errorCount;       // errors made since the last word or buffer call
  uint8_t checkLevel;        // highest rule class that may fire (50, 150, 255)
  uint8_t severityFilter;    // non-zero: rules of severity 3 do not fire
  uint8_t conversionOn;      // texts cross the boundary in the host's code
  _PR_STATUS* status;        // the status of the block of the current call
  PrIgnoreEntry* ignoreList;
  uint8_t ignoreCount;
  PrPersonalDict* personal[kPrPersonalSlots];
  uint16_t userDictApp;      // user-dictionary application number
  uint8_t personalOpen;
  uint8_t userDictRegistered;  // 1 while userDictApp is registered
  _PR_ERROR* grammarErrors;  // the error list the buffer call last handed out
};

// Function 1 open (sub ignored), 2 close, 4 modify (sub 2048). Returns the class.
LINGU_API int32_t PRapp(_PR_APP_IO* io, uint16_t function, uint16_t sub);
// The element of an application id, or null.
LINGU_API PrAppElem* PRGetAppElem(uint8_t id);

namespace lingu {
// Slot counts are u8 and grow by 4; the table stops at this many slots.
inline constexpr int kPrMaxSlots = 252;
inline constexpr uint8_t kPrSlotStep = 4;
}  // namespace lingu
