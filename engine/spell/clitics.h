// Clitic and elision checks of the Romance languages: the hashed clitic
// table, the clitic classes an entry admits, and the rules that bind a split
// proclitic or enclitic to the word.
#pragma once

#include <cstdint>

#include "engine/support/instance.h"
#include "engine/userdict/spell_context.h"

// 10 when text[first..last] is in the clitic table (`hash` the text's 15-bit
// hash, `index` the entry that matched), 11 when not (`index` the last entry
// probed). A table of fewer than 4 bytes holds nothing.
LINGU_API int32_t SFcltchk(const unsigned char* text, int16_t first, int16_t last,
                           uint16_t* hash, uint16_t* index, uint16_t tableSize,
                           const unsigned char* table);
// Records in the clitic block which proclitic and enclitic classes the entry
// just decoded admits. Answers 1.
LINGU_API int32_t SFcltdb(SfContext* context, SfState* state);
// 10 when the word found admits the split proclitic and enclitic, else 11.
LINGU_API int32_t SFcltcmp(SfContext* context, SfState* state);
// 10 when the word fits its proclitic and enclitic by their letter rules,
// else 11.
LINGU_API int32_t SFcltscr(const unsigned char* word, int16_t length, SfContext* context,
                           CltState* block);
