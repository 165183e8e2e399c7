// Cross-reference resolution: the entry whose text holds "UNIQID=" and a
// reference value, found with the Boolean search on a handle of its own.
#pragma once

#include <cstdint>

#include "reference/core/blocks.h"

// Answers 0 (the entry number and, when the block's result buffer is empty,
// the headword are set; the warning -350 tells that no entry holds the
// value and the entry number is then 0) or 8.
LINGU_API int32_t RExref(RE_xref_blk* block);
