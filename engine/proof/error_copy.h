// Copies of error chains, for answers handed out again: every record with
// its fields, and every list with its slots, texts and buffer room as in the
// original, so that a copy reads and grows as the original would.
#pragma once

#include "engine/proof/error_record.h"
#include "engine/support/instance.h"

namespace lingu::LINGU_INSTANCE_NS {

// A copy of the chain in the same order; null for an empty chain or when
// memory runs out (then nothing of the copy is left allocated).
_PR_ERROR* error_chain_copy(const _PR_ERROR* chain);
// Frees every record of a chain (PRfreeErr on each).
void error_chain_free(_PR_ERROR* chain);

}  // namespace lingu::LINGU_INSTANCE_NS
