// Block decoding of compressed dictionaries: the decoder that walks blocks
// and tests each entry against the request (exact lookup, listing, wildcard,
// anagram, correction), the lookup of one word and the next batch of a
// listing. Hits go to the batch of the state's userDictionaryRequest.
#pragma once

#include <cstdint>

#include "engine/support/instance.h"
#include "engine/userdict/spell_context.h"
#include "engine/userdict/table.h"

// Decodes block `block` and up to `further` blocks after it for the state's
// request code (3 lookup or listing, 5 wildcard, 6 anagram, 100 and up
// correction). 10 when entries were added (a lookup or listing: by this
// call), 11 when none, 5113 when the batch is full. A dictionary of the older
// form is decoded by its own entry rules.
LINGU_API int32_t PDdecod2(const unsigned char* word, int16_t length, int16_t block,
                           int16_t further, SfContext* ctx, SfState* state);
// The same walk, always with the entry rules of the older form.
LINGU_API int32_t PDdecodOldSD(const unsigned char* word, int16_t length, int16_t block,
                               int16_t further, SfContext* ctx, SfState* state);
// Looks `word` up in the slot's compressed dictionary: 5112 for a word longer
// than the dictionary's longest, else the decoder's answer.
LINGU_API int32_t PDget(const unsigned char* word, int16_t length, DictionarySlot* slot);
// The next batch of a listing: 0 the batch is full and more may follow, 8 the
// listing had already ended, else the decoder's last answer (10 or 11).
LINGU_API int32_t PDgetword(DictionarySlot* slot);

namespace lingu::LINGU_INSTANCE_NS {
// Calls `visit` with the word of every negative entry of the slot's
// compressed dictionary, block by block; false when a block cannot be read.
bool each_negative_word(DictionarySlot* slot,
                        void (*visit)(void* context, const unsigned char* word, int length),
                        void* context);
}  // namespace lingu::LINGU_INSTANCE_NS
