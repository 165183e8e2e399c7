// Entry navigation: from one entry to the next or previous one in entry
// order, past entries outside the handle's selection.
#pragma once

#include <cstdint>

#include "reference/core/blocks.h"

namespace lingu::reference {
inline constexpr uint16_t kFnNextEntry = 184;
inline constexpr uint16_t kFnPreviousEntry = 186;
inline constexpr uint16_t kModNavigation = 545;
inline constexpr int16_t kWarnFirstPassed = -353;
}  // namespace lingu::reference

// Functions 184 (next) and 186 (previous), command 470: the block's entry
// number moves to the next selected entry whose filter byte matches the
// handle's index filter, and the block's headword becomes that entry's.
// 0, 4 with warning -352 / -353 past the last / first entry, or 8.
LINGU_API int32_t REnav(RE_nav_blk* block, uint16_t function, uint16_t command);
