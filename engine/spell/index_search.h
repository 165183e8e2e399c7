// The index search: which lexicon blocks can hold words that begin with the
// given letters.
#pragma once

#include <cstdint>

#include "engine/support/instance.h"
#include "engine/userdict/spell_context.h"

#if !LINGU_REFERENCE || LINGU_DICTIONARY_FORM
// The block to begin with (the block before the first whose key equals the
// key made of word[first..last], or the last block with a smaller key); the
// number of blocks with an equal key goes to `count`.
LINGU_API int16_t SFbisrch(const unsigned char* word, int16_t first, int16_t last,
                           uint16_t* count, const SfContext* context);
#endif
