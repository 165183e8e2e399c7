// The entries of a database in entry order, through the handle's selection:
// page by page, each entry with the headword of its first line.
#pragma once

#include <cstdint>

#include "reference/core/blocks.h"

struct RE_vdb;

namespace lingu::reference {

inline constexpr uint16_t kFnEntryOrder = 230;
inline constexpr uint16_t kModTocListing = 810;

// Command 470 the first page, 430 the next, 480 ends the listing. The
// block's capacity is the page size; each item gets an entry number and its
// headword. Between pages the handle stays reserved for the listing. Answers
// 0, 4 (warning -352 after the last page, -900 when the progress callback
// stopped it) or 8.
int32_t REtoclst(RE_entlst_blk* block, uint16_t command);

// Releases a handle's listing state.
void REtoclstFree(RE_vdb* vdb);

}  // namespace lingu::reference
