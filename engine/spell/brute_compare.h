// Candidate comparisons of the correction passes: the brute-force comparison
// of a decoded candidate with the misspelt word under the pass's five limits,
// and the acceptance test of the short-word method.
#pragma once

#include <cstdint>

#include "engine/support/instance.h"
#include "engine/userdict/spell_context.h"

// 1 when `candidate` (cl bytes) can be turned into `word` (wl bytes) within
// the limits general e, vowel v, consonant c, fragment r and length
// difference d, else 0. The caller sets the state's candidateLength and
// wordLength to the whole lengths first; both strings are NUL-terminated.
// A search that would grow past a fixed number of steps answers 0.
LINGU_API int32_t SFcorbru(const SfContext* context, const SfState* state,
                           const unsigned char* candidate, int16_t cl, const unsigned char* word,
                           int16_t wl, int16_t e, int16_t v, int16_t c, int16_t r, int16_t d);

// The short-word test: 1 when the candidate is the word with one listed
// fragment replaced, the word with one letter too many, or the word when full
// stops are ignored; else 0.
LINGU_API int32_t SFcorbr8(const SfContext* context, const SfState* state,
                           const unsigned char* candidate, int16_t cl, const unsigned char* word,
                           int16_t wl);
