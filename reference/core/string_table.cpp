/*
 * Looks up one text by kind and code in two tables of the shared word index and copies it,
 * zero-terminated, into the caller's block. REstrtab checks the request, wakes the database,
 * applies the language and mask conditions and puts the handle back to sleep; find_text searches
 * between wake and sleep. Once the database is awake, a refused or unsuccessful request leaves an
 * empty string in the buffer.
 */
#include "reference/core/string_table.h"

#include <cstring>

#include "engine/support/byte_order.h"
#include "reference/core/engine_lock.h"
#include "reference/core/registries.h"

using namespace lingu::reference;
using lingu::read_be16;

namespace {

// 0 found (text copied), 4 not found, 8 a damaged row or pool.
int32_t find_text(const RE_rdb* rdb, RE_strtab_blk* block, uint16_t function) {
  const SubBlock& rows = rdb->words.extra290;
  const SubBlock& pool = rdb->words.extra300;
  if (!rows.present) return kReWarning;
  size_t count = rows.row.count;
  if (count * 8 > rows.bytes.size()) return kReError;
  // Kind and code are compared as signed values. Adding 0x8000 to the code lets one integer
  // comparison order both: code -1 becomes 0x7FFF and code 0 becomes 0x8000. The binary search
  // relies on rows sorted this way.
  int32_t key = (int32_t{static_cast<int16_t>(strtab_kind(block))} << 16) |
                static_cast<uint16_t>(static_cast<int16_t>(strtab_code(block)) + 0x8000);
  size_t low = 0, high = count;
  while (low < high) {
    size_t middle = low + (high - low) / 2;
    const unsigned char* row = &rows.bytes[middle * 8];
    int32_t rowKey = (int32_t{static_cast<int16_t>(read_be16(row))} << 16) |
                     static_cast<uint16_t>(static_cast<int16_t>(read_be16(row + 2)) + 0x8000);
    if (rowKey < key) {
      low = middle + 1;
    } else if (rowKey > key) {
      high = middle;
    } else {
      // Function 110 takes the row's second offset and 145 the first; both count bytes into the
      // pool.
      uint16_t at = read_be16(row + (function == 110 ? 6 : 4));
      if (at >= pool.bytes.size()) return kReError;
      const void* end = memchr(&pool.bytes[at], 0, pool.bytes.size() - at);
      if (end == nullptr) return kReError;
      size_t length = static_cast<size_t>(static_cast<const unsigned char*>(end) - &pool.bytes[at]);
      if (length > block->bufferSize) return kReError;
      memcpy(block->buffer, &pool.bytes[at], length);
      block->buffer[length] = 0;
      return kReOk;
    }
  }
  return kReWarning;
}

}  // namespace

int32_t REstrtab(RE_strtab_blk* block, uint16_t function, uint16_t command) {
  EngineGuard guard(engine_mutex());
  if (block == nullptr || block->err == nullptr) return kReError;
  RE_err_rec* err = block->err;
  REErrClear(err);
  if (block->buffer == nullptr) {
    REErrAPI(err, kReError, kErrNoBuffer, kModStringTable);
    return kReError;
  }
  if (function != 110 && function != 145) {
    REErrAPI(err, kReError, kErrFunction, kModStringTable);
    return err->status;
  }
  if (command != kCmdOpen) {
    REErrAPI(err, kReError, kErrCommand, kModStringTable);
    return kReError;
  }
  RE_rdb* rdb = nullptr;
  if (REWakeDatabase(block->handleId, kModeStringTable, &rdb, nullptr, err) != 0) {
    REErrAPI(err, kReError, kErrWake, kModStringTable);
    return kReError;
  }
  int32_t answer;
  uint16_t language = strtab_language(block);
  uint16_t mask = strtab_mask(block);
  // Bit 128 is allowed for every database. The mask needs at least one allowed bit and no other:
  // with attributes 3, 0x81 passes, while 0 and 0x84 are refused.
  uint16_t allowed = static_cast<uint16_t>(rdb->attributes | 128);
  if (language != 0 && language != rdb->language) {
    REErrSet(err, kReWarning, kWarnLanguage, kModStringTable);
    answer = kReWarning;
  } else if ((mask & allowed) == 0 || (mask & ~allowed) != 0) {
    REErrSet(err, kReWarning, kWarnMask, kModStringTable);
    answer = kReWarning;
  } else {
    answer = find_text(rdb, block, function);
  }
  RESleepDatabase(block->handleId, kHandleIdle, err);
  // A missing text leaves no text behind, so no caller reads an earlier one.
  if (answer != kReOk) block->buffer[0] = 0;
  if (answer != kReOk) REErrAPI(err, answer, kWarnNoString, kModStringTable);
  return err->status;
}
