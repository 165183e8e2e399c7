// Lists of words from a database's word index: wildcard matches in pages,
// anagrams, the words of an index block, the words around a word, the
// verification of a word, and alternatives for a misspelt word.
#pragma once

#include <cstdint>

#include "reference/core/blocks.h"

// Functions 120 anagrams, 130/140/240 nothing, 147 block list, 150
// inflected forms (any command), 180 words
// around, 210 alternatives (470, 440 more), 250 wildcards (470 first, 430
// next, 420 previous, 480 end), 260 verification. Answers 0, 4 or 8.
LINGU_API int32_t REidxlst(RE_idxlst_blk* block, uint16_t function, uint16_t command);
