// The edits of a personal dictionary: new entries, deletions, changes, and
// the headword upkeep that the command walker runs.
#pragma once

#include <cstdint>
#include <string>

#include "reference/core/blocks.h"
#include "reference/services/personal_state.h"

namespace lingu::reference {

int32_t REPDMAdd(RE_pdedit_blk* block, PdState* state, PdRecord* record, bool isNew);
int32_t REPDMModify(RE_pdedit_blk* block, PdState* state, PdRecord* record, uint16_t command);

// Headword upkeep (walker mode 1): 0, or 8 with the code recorded.
int32_t PDMaddSyn(RE_err_rec* err, PdState* state, PdRecord* record, const std::string& word,
                  int32_t store, uint8_t label);
int32_t PDMdelSyn(RE_err_rec* err, PdState* state, PdRecord* record, const std::string& word,
                  int32_t store, uint8_t label);
int32_t PDMaddGrp(RE_err_rec* err, PdState* state, PdRecord* record, const std::string& word,
                  int32_t store, uint8_t label, bool ring);
int32_t PDMdelGrp(RE_err_rec* err, PdState* state, PdRecord* record, const std::string& word,
                  int32_t store, uint8_t label, bool ring);

}  // namespace lingu::reference
