// Corrections over the reference engine's word index: the correction driver
// of the spell functions, run over the index's own pass table, fragment
// records and word-beginning table, its keys decoded by the word-index
// decoder (requests 100 and up), and the ranking of the search state's list.
//
// This belongs to the reference instance only.
#pragma once

#include <cstdint>

#include "engine/spell/word_index.h"

#if LINGU_REFERENCE && !LINGU_DICTIONARY_FORM

// One batch of alternatives for the misspelt `word` (NUL-terminated, at most
// 64 bytes, in the index's lowered form) into the state's suggestion list,
// ranked by closeness to the word. `flags` is the driver's mode (0 to 3):
// 0 returns the first proposals as soon as a pass finds some and the rest up
// to a pass limit on the next call; 1 returns after every pass once
// proposals exist; 2 runs every pass in one call; 3 returns after every pass.
// Before the first call of a request the caller empties the list, sets the
// word's case class and map and sets correctionPass to -1; a continuing call
// goes on after the words already in the list. Answers 0 when finished with
// nothing in the list, 1 when passes remain (call again with the same word
// and state), 2 when finished with alternatives listed. A database without
// a pass table offers none. The request code becomes 101; a read failure or
// a cancel by the progress callback ends the request.
LINGU_API int32_t RFcorrec(const unsigned char* word, uint8_t flags, RfContext* context,
                           RfState* state);

// Orders list positions `first` to `last` (inclusive) by ascending closeness
// score against `word`; equal scores keep their order. Answers 10.
LINGU_API int32_t RFcorsrt(const unsigned char* word, int16_t first, int16_t last,
                           RfContext* context, RfState* state);

namespace lingu::LINGU_INSTANCE_NS {

// The driver's hooks into the word index while RFcorrec runs: the block
// range of a 4-byte key (false when `state` is not RFcorrec's), and the
// decoding of a range for the driver's request.
bool word_index_key_range(const unsigned char key[4], const SfState* state, int16_t* first,
                          int16_t* count);
int32_t word_index_decode_range(const unsigned char* word, int16_t length, int16_t first,
                                int16_t count, SfState* state);

}  // namespace lingu::LINGU_INSTANCE_NS

#endif
