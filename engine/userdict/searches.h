// Wildcard, anagram and correction searches over the user dictionaries
// (kinds 4, 5, 6 and 10 of PDword).
#pragma once

#include <cstdint>

#include "engine/support/instance.h"
#include "engine/userdict/records.h"

namespace lingu::LINGU_INSTANCE_NS {

// Operation 1 of kinds 4, 5, 6 and 10 over the chosen dictionaries: 0 or 8.
int32_t begin_search(PdWordRequest* request, uint16_t kind);
// Operation 5 of kind 10: 0 or 8.
int32_t next_corrections(PdWordRequest* request);

}  // namespace lingu::LINGU_INSTANCE_NS
