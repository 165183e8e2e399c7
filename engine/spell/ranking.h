// Ranking of correction proposals by closeness to the word typed, and the
// language's fixed-correction list.
#pragma once

#include <cstdint>

#include "engine/support/instance.h"
#include "engine/userdict/spell_context.h"

#if LINGU_REFERENCE && !LINGU_DICTIONARY_FORM
// The reference instance's RFcorsrt ranks the list of its word-index search
// state (word_index_corrections.h); the ranking over the spell functions'
// records keeps a name of its own there.
#undef SFcorsrt
#define SFcorsrt re_SFcorsrt
#endif

// Orders list positions `first` to `last` (inclusive) by ascending score
// against `word` (the word as typed, with the clitic texts split off it put
// back around it); equal scores keep their order. Answers 10.
LINGU_API int32_t SFcorsrt(const unsigned char* word, int16_t first, int16_t last,
                           SfContext* context, SfState* state);
// The closeness score of a candidate to the typed word; lower is closer.
LINGU_API int16_t SFcorval(const unsigned char* typed, const unsigned char* candidate,
                           const uint32_t* attributeTable);
// When the word is a listed misspelling, adds its replacement to the list:
// the list's answer (10 added, 11 already listed, 8 full); 11 when the word
// is not listed or the language has no list.
LINGU_API int32_t SFcorrig(const unsigned char* word, SfContext* context, SfState* state);
