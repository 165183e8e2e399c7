// The sound-alike step of the English correction driver: words spelt the
// way they sound (fizics, sikology, filosofy) begin with other letters than
// the words meant, and the passes, which keep or budget the first letters,
// never list those words' beginnings. The step codes the word by its sound,
// decodes the blocks of the beginnings that sound like the word's own, and
// puts the words that sound the same as the word and lie more than two edits
// from it (nearer ones are the passes' to find and rank) after the first
// batch of proposals.
#pragma once

#include <cstdint>

#include "engine/support/instance.h"
#include "engine/userdict/spell_context.h"

namespace lingu::LINGU_INSTANCE_NS {

// The longest sound code: a letter gives at most two symbols (x: ks).
inline constexpr int kSoundCodeMax = 2 * kSfMaxWord;

// The sound code of an English spelling of `length` letters, compared
// without case through `attributes` (may be null: bytes as they are):
// "ph" sounds f, "ch" and a hard c k, a soft c s, z s, y i, a doubled sound
// once, a silent first letter (psy, kn, wr) and a final silent e dropped.
// `whole` is false for a word's first letters only: a last letter that may
// sound otherwise with the letter after it is left out. Writes at most
// kSoundCodeMax symbols to `code` and gives their number; -1 for more than
// 64 letters.
int sound_code(const unsigned char* word, int length, bool whole, const uint32_t* attributes,
               unsigned char* code);

// The most proposals the step adds.
inline constexpr int kSoundAlikeAdded = 3;

// Runs the step for `word` (the driver's word buffer, `length` letters, its
// fragment matches built): what sounds like the word, lies more than two
// edits from it and is not yet listed goes at the end of the list, the list
// kept within its room (its last proposals give way, never the first).
// Answers 8 when the decoder failed, else 10; the state's pass rows and
// key list are restored.
int32_t sound_alike_step(const unsigned char* word, int16_t length, SfContext* ctx, SfState* state);

}  // namespace lingu::LINGU_INSTANCE_NS
