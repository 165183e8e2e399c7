// The close-word step of the correction driver: when the passes are done and
// no proposal lies within two edits of the word, the words of the lexicon
// that do are looked for once more, with every beginning close enough listed
// (the passes list beginnings under their own key budgets, which cannot
// reach, say, two slips in the first letters or a letter moved two places).
#pragma once

#include <cstdint>

#include "engine/support/instance.h"
#include "engine/userdict/spell_context.h"

namespace lingu::LINGU_INSTANCE_NS {

// Edits from a to b (a letter replaced, dropped, added, or two neighbours
// swapped), letters compared without case through `attributes` (may be
// null: bytes compared as they are); any distance above `bound` answers
// bound + 1. Words longer than 64 letters answer bound + 1.
int bounded_edit_distance(const unsigned char* a, int al, const unsigned char* b, int bl, int bound,
                          const uint32_t* attributes);

// True when the list already holds a proposal within `bound` edits of the word.
bool has_close_proposal(const unsigned char* word, int length, const SfState* state,
                        const uint32_t* attributes, int bound);

// Keeps the first `keep` proposals of the list and frees the room the
// others took (their texts and slots).
void keep_first_proposals(SfState* state, int16_t keep);

// The most proposals the close-word step adds.
inline constexpr int kCloseWordsAdded = 10;

// Runs the close-word step for `word` (the driver's word buffer, `length`
// letters) and moves what it adds to the front of the list: those words are
// closer than any proposal before them. Answers 8 when the decoder failed,
// else 10. The state's pass rows are restored afterwards.
int32_t close_word_step(const unsigned char* word, int16_t length, SfContext* ctx, SfState* state);

}  // namespace lingu::LINGU_INSTANCE_NS
