// The searches over a dictionary held in memory: the entry test of wildcard,
// anagram and correction requests (PDdecode), the ranking of corrections
// (PDcorrec, PDcorsrt, PDsimilarity) and the letter counts of an anagram.
#pragma once

#include <cstdint>

#include "engine/support/instance.h"
#include "engine/userdict/spell_context.h"
#include "engine/userdict/table.h"

// Tests every entry of the store of the dictionary being searched (the
// state's searchDid) against the request code's test (5 wildcard, 6 anagram,
// 100 and up correction) and adds the accepted ones to the batch of the
// state's userDictionaryRequest. 304 some added, 0 none, 5113 batch full.
LINGU_API int32_t PDdecode(const unsigned char* word, int16_t length, SfContext* ctx,
                           SfState* state, int32_t previous);
// Corrections of `word` from the dictionary being searched, ranked; 0.
LINGU_API int32_t PDcorrec(const unsigned char* word, int32_t mode, SfContext* ctx,
                           SfState* state);
// Ranks batch positions first to last by PDsimilarity to `word`; 10.
LINGU_API int32_t PDcorsrt(const unsigned char* word, int16_t first, int16_t last,
                           SfContext* ctx, SfState* state);
// Letter-histogram distance of b from a (both non-empty); lower is closer.
LINGU_API int16_t PDsimilarity(const unsigned char* a, const unsigned char* b,
                               const uint32_t* attributes);
// Counts the bytes of `word` into the state's anagram letter counts.
LINGU_API void PDanagrm(const unsigned char* word, SfState* state);

namespace lingu::LINGU_INSTANCE_NS {

// The brute-force comparison of a correction candidate with the misspelt
// word under the state's limits: true when the candidate is close enough.
bool candidate_close_enough(SfContext* ctx, SfState* state, const unsigned char* candidate,
                            int16_t candidateLength, const unsigned char* word,
                            int16_t wordLength);

}  // namespace lingu::LINGU_INSTANCE_NS
