// The facts of Greek lexicon entries that the engine's Greek rules read,
// from the spelling: the words before which the final ν of τη(ν), δε(ν) and
// μη(ν) drops (they begin with a consonant other than κ π τ ξ ψ, μπ ντ γκ
// τσ τζ: record byte 1 bit 1), the words that take the aspirated elided form
// (αφ', καθ', μεθ', εφ' before όλα, ημέρα, ώρα ...: byte 4 bit 0), and the
// endings written after a numeral (1ος, 2η: byte 6 bit 2), which are added
// as entries when the list lacks them.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/lingu-build/lexicon_entries.h"

namespace lingu::build {

void apply_greek_facts(std::vector<LexiconEntry>& entries, const uint32_t* attributes);

}  // namespace lingu::build
