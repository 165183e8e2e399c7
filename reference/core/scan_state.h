// The full-text scan state of a handle, begun by REgetini mode 2 and ended
// by REgetstp mode 2: the work buffers and the query that a scan over the
// entry texts (the Boolean search) reads and fills.
#pragma once

#include <cstdint>
#include <vector>

#include "reference/core/blocks.h"

struct RE_rdb;

namespace lingu::reference {

inline constexpr int16_t kErrNoFullText = -213;
inline constexpr int16_t kErrBadMode = -214;
inline constexpr uint32_t kScanQueryBytes = 1024;

struct ScanState {
  const RE_rdb* database = nullptr;      // the database the scan began on
  std::vector<uint8_t> groupMarks;       // a byte per group of the group index
  std::vector<unsigned char> work;       // 1025 bytes
  std::vector<uint8_t> codeMarks;        // a byte per code of table A
  std::vector<unsigned char> text;       // the size REgetini was given
  std::vector<unsigned char> headword;   // the longest headword + 1
  uint32_t counter = 0;                  // 1 once begun
  char query[kScanQueryBytes] = {};      // at most 1023 characters and a NUL
  uint8_t option1 = 0;
  uint8_t option2 = 0;
};

// Mode 2 of REgetini and REgetstp: 0, or 8 with the code recorded (-213 a
// database without full-text data, -250 the handle not woken, -100 memory).
int32_t scan_begin(int16_t handle, uint16_t size, const char* query, uint8_t option1,
                   uint8_t option2, RE_err_rec* err);
int32_t scan_end(int16_t handle, RE_err_rec* err);

// The handle's scan state, or null when none was begun on its database.
ScanState* scan_state_of(int16_t handle, const RE_rdb* rdb);

}  // namespace lingu::reference
