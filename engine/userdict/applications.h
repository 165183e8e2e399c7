// Registration of user-dictionary applications and the table of open
// dictionaries of this instance.
#pragma once

#include <cstdint>

#include "engine/support/instance.h"
#include "engine/userdict/records.h"

// The request of PDapp.
struct PdAppRequest {
  uint8_t optionA;
  uint8_t optionB;
  uint16_t application;  // returned by a registration, given to a removal
  PdStatus status;
};

enum : uint16_t { kPdAppRegister = 1, kPdAppRemove = 2 };

// Operation 1 registers an application (numbers 1 to 5), operation 2 removes
// it. Answers 0 or 8; details in the status. Serialised by the instance's own
// registry lock.
LINGU_API int32_t PDapp(PdAppRequest* request, uint16_t operation);

// Builds the dictionary table: 0, or 1030 when memory fails. Called by PDapp
// under the registry lock.
LINGU_API uint16_t PDinit();
// Frees the dictionary table. Called by PDapp under the registry lock.
LINGU_API void PDterm();
// 0 when `did` is an open dictionary, else 8. Sets no status.
LINGU_API int32_t PDcheckDID(uint16_t did);
