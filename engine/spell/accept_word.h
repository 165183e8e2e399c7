// Acceptance of a decoded word: language rules, negative user-dictionary
// entries, recapitalisation, accents on capitals and the clitics split off the
// word; accepted words go to the state's result list.
#pragma once

#include <cstdint>

#include "engine/support/instance.h"
#include "engine/userdict/spell_context.h"

// 10 added to the list, 11 rejected or already listed, 8 list full. `word`
// is a work buffer of at least 65 bytes that the call may change.
LINGU_API int32_t SFchkwrd(SfContext* context, SfState* state, unsigned char* word,
                           int16_t length, uint8_t caseCode, const uint32_t capitalMap[2]);
// Removes the accents of capital vowels of the NUL-terminated `word` in place.
// Answers 0.
LINGU_API int32_t SFremacc(unsigned char* word, const uint32_t* attributeTable, uint8_t language);
