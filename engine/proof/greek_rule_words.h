// The alternatives of the Greek rule codes 1 to 28: the written forms an
// error record proposes for a flagged Greek word.
#pragma once

#include <cstdint>

#include "engine/support/instance.h"

namespace lingu::LINGU_INSTANCE_NS::greek {

// The code's alternatives, NUL-terminated one after another in the engine's
// Greek code, and their count; null with a count of 0 for code 1 and for
// codes outside 1 to 28.
const unsigned char* rule_alternatives(int16_t code, uint16_t* count);

}  // namespace lingu::LINGU_INSTANCE_NS::greek
