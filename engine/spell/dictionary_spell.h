// The spell functions compiled against compressed user dictionaries (the
// PDSF form, RDSF in the reference instance). They are the spell functions
// built a second time with LINGU_DICTIONARY_FORM; spell code built without
// it reaches them through these declarations.
#pragma once

#include <cstdint>

#include "engine/support/instance.h"
#include "engine/userdict/spell_context.h"

LINGU_API int32_t PDSFwild(const unsigned char* pattern, int16_t length, SfContext* context,
                           SfState* state);
LINGU_API int32_t PDSFanagrm(const unsigned char* word, int16_t length, SfState* state,
                             SfContext* context);
LINGU_API int32_t PDSFanachk(const unsigned char* candidate, int16_t length,
                             const uint8_t* counts);
LINGU_API int32_t PDSFcorrec(const unsigned char* word, int32_t mode, SfContext* context,
                             SfState* state);
LINGU_API int16_t PDSFbisrch(const unsigned char* word, int16_t first, int16_t last,
                             uint16_t* count, const SfContext* context);
LINGU_API int32_t PDSFchkwrd(SfContext* context, SfState* state, unsigned char* word,
                             int16_t length, uint8_t caseCode, const uint32_t capitalMap[2]);
LINGU_API int32_t PDSFdc(const unsigned char* word, int16_t length, SfContext* context,
                         SfState* state);
LINGU_API int32_t PDSFcorbru(const SfContext* context, const SfState* state,
                             const unsigned char* candidate, int16_t cl, const unsigned char* word,
                             int16_t wl, int16_t e, int16_t v, int16_t c, int16_t r, int16_t d);
