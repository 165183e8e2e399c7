// Accent variants: the lexicon words that differ from a word only in its
// accents. Correction method 4 of the driver, and a direct call of the word
// layer while it verifies words.
#pragma once

#include <cstdint>

#include "engine/support/instance.h"
#include "engine/userdict/spell_context.h"

// Adds every accent variant of `word` (`length` letters) to the state's list.
// Answers the list count afterwards, or 0 when the word offers no accent
// position (nothing is decoded then).
LINGU_API int32_t SFaccent(const unsigned char* word, int16_t length, SfContext* context,
                           SfState* state);
// The base letter of one code of the language's character set.
LINGU_API int32_t SFbasechr(uint8_t code, uint8_t language, const uint32_t* attributeTable);
