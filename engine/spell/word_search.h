// Wildcard and anagram listings over the main lexicon.
#pragma once

#include <cstdint>

#include "engine/support/instance.h"
#include "engine/userdict/spell_context.h"

#if !LINGU_REFERENCE || LINGU_DICTIONARY_FORM
// All words that fit a prepared pattern (SLwldpro) into the result list.
// 10 listed, 11 none, 8 pattern longer than the lexicon's longest word.
LINGU_API int32_t SFwild(const unsigned char* pattern, int16_t length, SfContext* context,
                         SfState* state);
// All words that can be spelled with the letters of `word` (requestCode 6,
// anagramMinLength set by the caller). 10, 11, or 8 for an overlong word.
LINGU_API int32_t SFanagrm(const unsigned char* word, int16_t length, SfState* state,
                           SfContext* context);
// The word-beginning walk of an anagram of fewer than 25 letters. Answers 10.
LINGU_API int32_t SFanaqua(const unsigned char* word, int16_t length, SfState* state,
                           SfContext* context);
// Decodes the blocks of the keys listed in methodKeys and empties the list.
// Answers 10.
LINGU_API int32_t SFanafnd(const unsigned char* word, int16_t length, SfState* state,
                           SfContext* context);
#endif
// 1 when no byte occurs in the candidate more often than `counts` allows.
LINGU_API int32_t SFanachk(const unsigned char* candidate, int16_t length, const uint8_t* counts);
