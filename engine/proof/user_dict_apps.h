// Registration of an engine application's user-dictionary application with
// the user-dictionary engine.
#pragma once

#include <cstdint>

#include "engine/support/instance.h"

namespace lingu::LINGU_INSTANCE_NS {
// Registers one; 0 with its number, or 8 when the engine refuses or memory
// runs out.
int32_t user_dict_register(uint16_t* number);
// Removes it; 0, or 8 when the engine refuses or memory runs out.
int32_t user_dict_remove(uint16_t number);
}  // namespace lingu::LINGU_INSTANCE_NS
