// Builds a compressed dictionary's word-beginning table (its section B) from
// the distinct 4-letter beginnings of its words.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/support/instance.h"

// Reads the 4-byte beginnings of dir + beginningsName (ascending, distinct)
// and writes the table to outDir + tableName. 0; 1012 when a file cannot be
// opened or created; 1030 memory; 1011 the table cannot be written whole;
// 5107 when the beginnings need a table of 32768 bytes or more.
LINGU_API int32_t PDngrams(const char* dir, const char* beginningsName, const char* outDir,
                           const char* tableName);

namespace lingu::LINGU_INSTANCE_NS {
// The table of `count` beginnings (4 bytes each, the end mark not included)
// into `table`; 0 or 5107 when it would not fit the table's limit.
int32_t build_beginnings(const unsigned char* beginnings, uint32_t count,
                         std::vector<unsigned char>* table);
}  // namespace lingu::LINGU_INSTANCE_NS
