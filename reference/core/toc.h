// The table of contents: a tree of topics over the entries, each topic a
// range of entry numbers or an entry bitmap (raw or run-length coded), and
// the selection a handle makes from it.
#pragma once

#include <cstdint>
#include <vector>

#include "reference/core/blocks.h"

struct RE_rdb;
struct RE_vdb;

namespace lingu::reference {

// Builds the shared node table from sub-block 40 (row parameter 18: rows
// with bitmaps; otherwise 16-byte rows). False for a table whose rows,
// levels, ranges or bitmaps do not hold together.
bool REtocbuild(RE_rdb* rdb, const std::vector<unsigned char>& rows, uint16_t count,
                uint32_t parameter);

int32_t REtocini(RE_rdb* rdb, RE_vdb* vdb, RE_db_blk* block);
int32_t REtocsel(RE_rdb* rdb, RE_vdb* vdb, RE_db_blk* block);
int32_t REtoclix(const RE_vdb* vdb, uint32_t entry);
int32_t REtoctop(const RE_rdb* rdb, RE_vdb* vdb, uint32_t entry, uint16_t* path, RE_err_rec* err);
int32_t REtocstp(RE_rdb* rdb, RE_vdb* vdb, RE_db_blk* block, int whole);

}  // namespace lingu::reference

LINGU_API void RESetIndexFilter(uint8_t filter[2], const uint8_t* codes);
LINGU_API uint32_t find_first_true_byte(const uint8_t* bytes, uint32_t length);
LINGU_API uint32_t find_last_true_byte(const uint8_t* bytes, uint32_t length);
// Run-length coding of a bitmap (control byte: low 6 bits a count N, high
// bits 11 N literal bytes follow, 10 N bytes 0xFF, 01 N bytes 0x00).
LINGU_API uint32_t move_decompress(uint8_t* out, uint32_t capacity, const uint8_t* in,
                                   uint32_t length);
LINGU_API uint32_t move_compress(uint8_t* out, uint32_t capacity, const uint8_t* in,
                                 uint32_t length);
