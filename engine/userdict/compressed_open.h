// Opening a compressed dictionary: its header, the sections every lookup
// needs (block index, word-beginning table, Huffman counts), the decoding
// tree, the dictionary's own spell records, and the negative-entry filter.
#pragma once

#include <cstdint>

#include "engine/support/instance.h"
#include "engine/userdict/compressed_format.h"
#include "engine/userdict/dictionaries.h"
#include "engine/userdict/table.h"

// Opens the compressed dictionary of the slot (type 5 or 7; names, base
// offset and a zeroed `compressed` state set by the caller). `useHandle`
// nonzero: the dictionary lies in the caller's open file `handle` at the
// slot's base offset. Answers 0, or 8 for a file that cannot be read or is
// not a whole, well-formed compressed dictionary; what was made is left for
// the slot's release.
LINGU_API int32_t PDSDinit(DictionarySlot* slot, int32_t useHandle, int32_t handle);
// Builds the negative-entry filter of a type-5 dictionary just opened by the
// request (its `did` and `application`); 0, or 8 when it cannot be built.
LINGU_API int32_t PDsdneg(PdDbRequest* request);
// Frees a word request made by PDsdneg: its 20 entry records, word buffer,
// batch array and the request.
LINGU_API void PDFullCleanSDNeg(PdWordRequest* request);

namespace lingu::LINGU_INSTANCE_NS {

// Releases the decoding state and what the opener placed in the spell
// records; closes the dictionary file unless it is the caller's.
void release_compressed(DictionarySlot* slot);
// The filter bit of a word: whether it may be a negative entry (true when the
// dictionary has no filter).
bool filter_admits(const CompressedState* state, const unsigned char* word, int length);

}  // namespace lingu::LINGU_INSTANCE_NS
