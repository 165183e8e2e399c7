// The Boolean search call: queries of words and phrases joined by OR, AND,
// NOT and NEAR over the entry texts of a database with a full-text index,
// answered page by page with each hit's entry number and headword.
#pragma once

#include <cstdint>

#include "reference/core/blocks.h"

namespace lingu::reference::search {

inline constexpr uint16_t kFnWholeWords = 145;
inline constexpr uint16_t kFnSubstrings = 220;
inline constexpr uint16_t kModGetIniScan = 400;
inline constexpr uint16_t kModGetStpScan = 430;

}  // namespace lingu::reference::search

// Function 145 (whole words, through the full-text index) or 220
// (substrings); command 470 begins a search and delivers its first page, 430
// the next page, 240 checks a single word (function 145 only), 480 ends the
// search. Answers 0 (a page, more may follow), 4 (the last page or no hit:
// the record tells -352 or -350) or 8.
LINGU_API int32_t REsearch(RE_search_blk* block, uint16_t function, uint16_t command);
// One page of the search in the block's handle (the record's status).
LINGU_API int32_t REbolsch(RE_search_blk* block, uint16_t function, uint16_t command);
