// The correction driver: proposals for a word the lexicon rejected, pass by
// pass after the language's pass table, delivered in batches.
#pragma once

#include <cstdint>

#include "engine/support/instance.h"
#include "engine/userdict/spell_context.h"

#if LINGU_REFERENCE && !LINGU_DICTIONARY_FORM
// The reference instance's RFcorrec corrects over its word index
// (word_index_corrections.h) and runs this driver under a name of its own.
#undef SFcorrec
#define SFcorrec re_SFcorrec
#endif

// One batch of proposals for `word` (NUL-terminated, at most 64 bytes) into
// the state's list. `mode` (its low 16 bits): 0 returns the first proposals
// as soon as a pass finds some and the rest up to a pass limit on the next
// call; 1 returns after every pass once proposals exist; 2 runs every pass in
// one call and ranks the whole batch; 3 returns after every pass, without a
// limit. Answers 1 when passes remain (call again with the same word and
// state), 0 when finished. Before the first call the caller initialises the
// list and sets passNumber and lastPass to -1.
LINGU_API int32_t SFcorrec(const unsigned char* word, int32_t mode, SfContext* context,
                           SfState* state);
