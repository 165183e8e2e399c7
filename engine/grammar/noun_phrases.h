// Noun-phrase agreement for French, Spanish, Italian and Portuguese: the
// walk that groups a sentence's words into noun phrases by their gender,
// number and role bits, and the marking of one closed phrase.
#pragma once

#include <cstdint>

#include "engine/grammar/grammar_api.h"

// Marks the phrase from `start` to `end` on its nodes and raises 58/52-54
// when its gender or number conflict was not excused; 0 or the failure of
// the error record.
LINGU_API int32_t PRnpMark(TokenNode* start, TokenNode* end, uint8_t gender, uint8_t number,
                           PrAppElem* app, PrDbElem* db, SentenceState* state,
                           uint8_t genderExcused, uint8_t numberExcused);
// The 1-based position of `word` among the blank-separated words of `list`,
// 0 when it is none of them (whole words, byte for byte).
LINGU_API int32_t PRwordInList(const unsigned char* word, const char* list);
