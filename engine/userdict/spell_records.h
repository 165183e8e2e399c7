// The spell-function records that every dictionary slot carries, so the
// searches over a dictionary allocate nothing per call.
#pragma once

#include "engine/support/instance.h"
#include "engine/userdict/table.h"

namespace lingu::LINGU_INSTANCE_NS {

// Makes the slot's SfContext and SfState with their arrays and work area;
// false (nothing left allocated) when memory fails.
bool make_spell_records(DictionarySlot* slot);
// Frees what make_spell_records made (safe on a slot without records).
void free_spell_records(DictionarySlot* slot);

}  // namespace lingu::LINGU_INSTANCE_NS
