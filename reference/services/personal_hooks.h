// The personal dictionaries' part in what the core answers.
#pragma once

#include <cstdint>
#include <string>

#include "reference/core/blocks.h"
#include "reference/core/personal_hooks.h"

namespace lingu::reference {

int32_t REPDMVerify(RE_err_rec* err, const unsigned char* word, RE_rdb* rdb, RE_vdb* vdb,
                    RfContext* context, RfState* state, int16_t handle);
int32_t PDMfillHwd(RE_err_rec* err, uint8_t* label, unsigned char* headword, size_t size,
                   RE_vdb* vdb, int16_t handle, int32_t entry);
int32_t PDMreviseSynData(RE_etpar_blk* block);
int32_t REPDvalidEntNo(RE_vdb* vdb, int16_t handle, int32_t entry);

// Changes of a parsed entry (walker mode 2): 1, or 0 with the reason in
// the record's internal code.
int32_t PDMReviseMng(RE_err_rec* err, RE_etpar_blk* block, const std::string& group,
                     const std::string& value, uint16_t mode);
int32_t PDMReviseSyn(RE_err_rec* err, RE_etpar_blk* block, bool ring, const std::string& group,
                     const std::string& synonym, const std::string& value, uint16_t mode);

}  // namespace lingu::reference
