// The cost of typing an English word in another spelling, for the
// whole-list ranking of English proposals: the slips of the fingers (a key
// beside the one meant, a key struck twice, one missed, two swapped) and the
// spellings English words are misspelt in because they sound alike (f for
// ph, c, k and s for each other, one vowel for another, a doubled letter
// written once or a single one twice, a silent e left out or added, a
// syllable dropped, a letter moved a few places).
#pragma once

#include <cstdint>

#include "engine/support/instance.h"

namespace lingu::LINGU_INSTANCE_NS {

// The cost of typing `typed` for `meant` (at most 96 letters each; longer
// ones cost kUnrankedCost of edit_cost_ranking.h), in tenths of an edit as
// edit_cost counts them; small letters and capitals compare alike through
// `attributes` (may be null: bytes as they are), but a proposal with a
// capital where the word typed has none costs a little more.
int english_edit_cost(const unsigned char* typed, int typedLength, const unsigned char* meant,
                      int meantLength, const uint32_t* attributes);

}  // namespace lingu::LINGU_INSTANCE_NS
