// Key comparison of the key-listing correction methods: can a word beginning
// of at most four letters become the beginning of the misspelt word within a
// few edits?
#pragma once

#include <cstdint>

#include "engine/support/instance.h"
#include "engine/userdict/spell_context.h"

// 10 when the key (kl letters; the buffer holds blanks up to four places and
// then a NUL) can be matched against the beginning of `word` (wl letters)
// within the budgets general e, vowel v, consonant c and fragment r; else 11.
// A search that would grow past a fixed number of steps answers 11.
LINGU_API int32_t SFcorqbr(const SfContext* context, const SfState* state,
                           const unsigned char* key, int16_t kl, const unsigned char* word,
                           int16_t wl, int16_t e, int16_t v, int16_t c, int16_t r);

namespace lingu::LINGU_INSTANCE_NS {

// SFcorqbr's answer for a context, state, key and word the caller has
// checked (none null), called by the methods for every beginning they list.
int32_t key_fit_answer(const SfContext* context, const SfState* state, const unsigned char* key, int kl,
                       const unsigned char* word, int wl, int e, int v, int c, int r);

}  // namespace lingu::LINGU_INSTANCE_NS
