// The database's string table: display texts addressed by kind and code
// (0: the database's name, 1: labels such as parts of speech, 2: relation
// names), each in two forms, for functions 110 and 145.
#pragma once

#include <cstdint>

#include "reference/core/blocks.h"

namespace lingu::reference {

inline constexpr uint16_t kModStringTable = 755;
inline constexpr int16_t kWarnNoString = -456;
inline constexpr int16_t kWarnLanguage = -417;

// The block's request fields, in the block's state words.
inline uint16_t& strtab_kind(RE_strtab_blk* b) { return b->state16[0]; }
inline uint16_t& strtab_code(RE_strtab_blk* b) { return b->state16[1]; }
inline uint16_t& strtab_language(RE_strtab_blk* b) { return b->state16[2]; }
inline uint16_t& strtab_mask(RE_strtab_blk* b) { return b->state16[3]; }

}  // namespace lingu::reference

// Functions 110 and 145, command 470: the text of (kind, code) into the
// block's buffer. 0, 4 (no such text: the buffer is emptied) or 8.
LINGU_API int32_t REstrtab(RE_strtab_blk* block, uint16_t function, uint16_t command);
