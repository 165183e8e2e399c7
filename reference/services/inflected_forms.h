// The inflected forms of a word over the database's word index.
#pragma once

#include <cstdint>

#include "reference/core/blocks.h"

namespace lingu::reference {

// The forms of the block's word for its part-of-speech bytes (the work area)
// and category: 0 listed, 4 a warning (none found, list full, stopped, no
// part-of-speech data), 8 a failure.
int32_t REinflec(RE_idxlst_blk* block, uint8_t flag);

}  // namespace lingu::reference
