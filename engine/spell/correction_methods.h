// The key-listing correction methods. Each walks the word-beginning table
// and appends to methodKeys the 4-letter beginnings with which a proposal for
// the word may begin; the correction driver then decodes their blocks. All
// take the driver's word buffer (NUL-terminated, wordLength letters), append
// at most 500 keys in total and answer 10.
#pragma once

#include <cstdint>

#include "engine/support/instance.h"
#include "engine/userdict/spell_context.h"

// Method 1: typing errors in the first letters (a swap, a doubled, dropped
// or added letter), each beginning checked under the pass's key budgets.
LINGU_API int32_t SFcor1qd(const unsigned char* word, SfContext* context, SfState* state);
// Methods 2 and 7: beginnings that keep as many of the word's first letters
// as the pass's ending level says.
LINGU_API int32_t SFcor2qd(const unsigned char* word, SfContext* context, SfState* state);
// Method 3: beginnings made by replacing a known fragment at the word's first
// or second letter.
LINGU_API int32_t SFcor3qd(const unsigned char* word, SfContext* context, SfState* state);
// Method 6: beginnings with another first vowel, or a replaced leading
// fragment, checked under the pass's brute-force limits.
LINGU_API int32_t SFcor6qd(const unsigned char* word, SfContext* context, SfState* state);
// Method 8 (words of at most four letters): beginnings of the word with
// abbreviation dots added or removed, a letter dropped or a fragment replaced.
LINGU_API int32_t SFcor8qd(const unsigned char* word, SfContext* context, SfState* state);
