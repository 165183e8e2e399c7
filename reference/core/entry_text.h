// Entry text: the coded stream of a database's entry section expanded into
// the entries' 8-bit text, delivered in chunks through REentry.
#pragma once

#include <cstdint>
#include <vector>

#include "reference/core/blocks.h"

struct RE_rdb;
struct RE_vdb;

namespace lingu::reference {

inline constexpr uint16_t kFnEntryText = 145;
inline constexpr uint16_t kFnEntryTextParse = 495;
inline constexpr uint16_t kFnTocPosition = 160;
inline constexpr uint16_t kModEntry = 320;
inline constexpr uint16_t kModDecode = 300;
inline constexpr uint16_t kModGetDat = 370;
inline constexpr uint16_t kModGetIni = 400;
inline constexpr uint16_t kModGetStp = 430;
inline constexpr int16_t kWarnEntryEnded = -352;
inline constexpr int16_t kErrNoReadRecord = -400;
inline constexpr int16_t kErrEntryDamaged = -211;
inline constexpr int16_t kErrReadBegin = -490;
inline constexpr int16_t kErrReadChunk = -459;
inline constexpr int16_t kErrNotSelected = -472;
// Deepest nesting of pairs and most characters one code may expand to: a
// damaged or cyclic pair table is refused at these bounds.
inline constexpr int kPairStackDepth = 100;
inline constexpr uint32_t kMaxCodeExpansion = 4096;
// Positions are 16-bit: a longer entry is refused, never wrapped.
inline constexpr uint32_t kMaxEntryCharacters = 65535;

// Expands pair-table `code` into `out` (cleared first); false for a code
// outside the tables, a pool string outside the pool, nesting deeper than
// kPairStackDepth or an expansion longer than kMaxCodeExpansion.
bool expand_code(const RE_rdb* rdb, uint32_t code, std::vector<unsigned char>* out);

// The whole text of `entry` (0xFF bytes turned into '\n') into out[0..size-1],
// NUL-terminated, through a handle that is awake. 0 when the entry ended in
// the buffer, 4 when the buffer was too small, 8 on a damaged or short stream
// (recorded in err, module 300).
int32_t read_whole_entry(int16_t handle, int32_t entry, unsigned char* out, uint32_t size,
                         uint32_t* length, RE_err_rec* err);
// The beginning of `entry` (at most size - 1 characters) into out,
// NUL-terminated, through the handle state of a handle its caller holds
// awake. 0, or 8 on a bad entry number or a damaged or short stream.
int32_t read_entry_beginning(const RE_rdb* rdb, RE_vdb* vdb, int32_t entry, unsigned char* out,
                             uint32_t size, uint32_t* length, RE_err_rec* err);

}  // namespace lingu::reference

// Functions 145 and 495 (commands 470 first chunk, 430 next chunk, 490 next
// chunk from the block's saved position, 480 stop) and 160 (command 470: the
// entry's table-of-contents position). Answers 0, 4 or 8.
LINGU_API int32_t REentry(RE_ent_blk* block, uint16_t function, uint16_t command);
// Mode 1 begins reading `entry` on the handle with a decode buffer of `size`;
// mode 2 begins a full-text scan with the query text and the two options
// (scan_state.h; -213 for a database without full-text data).
LINGU_API int32_t REgetini(int16_t handle, int32_t entry, uint16_t size, const char* query,
                           uint8_t option1, uint8_t option2, RE_err_rec* err, uint16_t mode);
// The next chunk into the block's text.
LINGU_API int32_t REgetdat(RE_ent_blk* block, uint16_t function, uint16_t command);
// Mode 1 ends the reading of the handle, mode 2 its full-text scan; another
// mode records -214.
LINGU_API int32_t REgetstp(int16_t handle, RE_err_rec* err, uint16_t mode);
