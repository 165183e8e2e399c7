// Entry codes derived from a word's spelling, for words that have no
// attribute record (user-dictionary hits): English article codes, the clitic
// codes of the Romance languages, the compound flags of the Germanic ones.
#pragma once

#include <cstdint>

#include "engine/support/instance.h"
#include "engine/userdict/spell_context.h"

// Writes the codes of the word into the state's slots and clitic block.
// Answers 0.
LINGU_API int32_t SFdc(const unsigned char* word, int16_t length, SfContext* context,
                       SfState* state);

// Each writes two ASCII digits and a NUL into `code`.
LINGU_API int32_t DCengan(const unsigned char* word, uint8_t caseCode,
                          const uint32_t* attributeTable, char* code);
LINGU_API int32_t DCposclt(uint8_t language, const unsigned char* word, int16_t length,
                           char* code);
LINGU_API int32_t DCposcls(uint8_t language, const unsigned char* word, int16_t length,
                           const uint32_t* attributeTable, char* code);
LINGU_API int32_t DCpreclt(const unsigned char* word, const uint32_t* attributeTable, char* code);
LINGU_API int32_t DCprecls(uint8_t language, char* code);
LINGU_API int32_t DCposacc(const unsigned char* word, int16_t length,
                           const uint32_t* attributeTable, char* code);
LINGU_API int32_t DCcalacc(const unsigned char* word, int16_t length,
                           const uint32_t* attributeTable, char* code);
LINGU_API int32_t DCrmcc(uint8_t language, uint8_t caseCode, char* code);
LINGU_API int32_t DClnkcod(uint8_t language, char* code);
// '0', '1' or '2': the last two letters are the same consonant (1) or, in
// German, the same vowel (2).
LINGU_API char DCdblend(uint8_t language, const unsigned char* word,
                        const uint32_t* attributeTable, int16_t length);
