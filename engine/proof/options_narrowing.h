// The narrowing of the asked options of English and Portuguese databases by
// the variant permissions of the language tables (header byte 156): bit 7
// allows the main variant 128, bit 6 the second variant 64.
#pragma once

#include <cstdint>

#include "engine/support/instance.h"

namespace lingu::LINGU_INSTANCE_NS {

struct NarrowedOptions {
  int32_t asked;
  int32_t supported;
  bool warning;  // the asked options were changed (-105)
};

NarrowedOptions narrow_options(uint8_t language, uint8_t permissions, int32_t asked,
                               int32_t supported);

}  // namespace lingu::LINGU_INSTANCE_NS
