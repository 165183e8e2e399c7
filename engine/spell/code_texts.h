// The texts of a lexicon's codes, each expanded the first time a block read
// needs it rather than all at open: a check of a few words reads a small
// share of the codes.
#pragma once

#include <cstdint>

#include "engine/support/instance.h"
#include "engine/userdict/spell_context.h"

namespace lingu::LINGU_INSTANCE_NS {

// Prepares `codes` to give codes 0 to count - 1 their texts as
// expand_lexicon_code gives them from the code tables of `tables` (which
// must stay in place until free_code_texts). False when memory runs out
// (nothing is then left allocated).
bool prepare_code_texts(const SfContext* tables, uint32_t count, SfExpandedCodes* codes);
void free_code_texts(SfExpandedCodes* codes);

// Code `code` (below codes->count) when it has not been read before:
// expands it, keeps its text and length in `codes`, and answers its text
// with *length set (kSfDamagedCode for a code that cannot be expanded).
// When no room is left for the text it is written to `own` (kCodeTextMax
// bytes) and not kept.
const unsigned char* code_text_on_first_need(const SfExpandedCodes* codes, unsigned code,
                                             unsigned char* own, int* length);

}  // namespace lingu::LINGU_INSTANCE_NS
