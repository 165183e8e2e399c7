// Writing failures into the status of the current call. Every engine call
// points its application element at the status of the caller's block; inner
// functions at any depth fail through that pointer, so the failure lands in
// the block of the call that reached them.
#pragma once

#include <cstdint>

#include "engine/proof/call_blocks.h"
#include "engine/support/instance.h"

struct PrAppElem;

namespace lingu::LINGU_INSTANCE_NS {

inline void status_clear(_PR_STATUS* status) {
  if (status == nullptr) return;
  status->errorNumber = 0;
  status->statusClass = 0;
  status->functionId = 0;
}

inline int32_t status_set(_PR_STATUS* status, int32_t number, int32_t cls, uint16_t fid) {
  if (status != nullptr) {
    status->errorNumber = number;
    status->statusClass = cls;
    status->functionId = fid;
  }
  return cls;
}

// Fills the application's current status and answers the class.
int32_t pr_fail(PrAppElem* app, int32_t number, int32_t cls, uint16_t fid);

// The current status of the application, or null.
_PR_STATUS* pr_status(PrAppElem* app);

}  // namespace lingu::LINGU_INSTANCE_NS
