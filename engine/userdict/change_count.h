// A count of the changes that can alter what a lookup in the user
// dictionaries answers: entries added or deleted, dictionaries opened or
// closed, applications registered or ended, listings begun or ended. Callers
// that keep answers derived from the dictionaries compare it with the count
// they saw when they made them.
#pragma once

#include <cstdint>

#include "engine/support/instance.h"

namespace lingu::LINGU_INSTANCE_NS {

uint32_t pd_change_count();
void pd_note_change();

}  // namespace lingu::LINGU_INSTANCE_NS
