// The proofreader's user dictionaries: up to four per application, opened and
// closed through the user-dictionary engine's command facade; the word layer
// consults them with the application's other dictionaries.
#pragma once

#include <cstdint>

#include "engine/proof/call_blocks.h"
#include "engine/support/files.h"
#include "engine/support/instance.h"

struct _PR_PD_IO {
  uint8_t appId;
  uint8_t dictIndex;   // out of open, in for close
  _SLFSPEC* file;      // may be null
  int8_t dictType;
  int8_t saveForm;
  uint8_t language;    // engine language of the dictionary; 0 none
  _PR_STATUS status;
};

// Function 1 open (sub 0 or 1); 2 close (sub 0 discarding changes, 16 save
// sorted, 32 save as it is). Returns the class.
LINGU_API int32_t PRpd(_PR_PD_IO* io, int16_t function, int16_t sub);
