// The comparison of a correction candidate from a store in memory with the
// misspelt word: the brute-force comparison of the spell functions in their
// user-dictionary form (handed down with the compressed dictionaries' calls),
// under the state's five limits. The whole lengths are set first, as every
// decoder does, so that the comparison knows where each word begins.
#include "engine/userdict/memory_search.h"
#include "engine/userdict/spell_calls.h"

namespace lingu::LINGU_INSTANCE_NS {

bool candidate_close_enough(SfContext* ctx, SfState* state, const unsigned char* candidate,
                            int16_t candidateLength, const unsigned char* word,
                            int16_t wordLength) {
  state->candidateLength = candidateLength;
  state->wordLength = wordLength;
  const int16_t* limits = state->bruteLimits;
  return compressed_spell_calls().corbru(ctx, state, candidate, candidateLength, word, wordLength,
                                         limits[1], limits[2], limits[3], limits[4],
                                         limits[0]) != 0;
}

}  // namespace lingu::LINGU_INSTANCE_NS
