// What the dictionary calls ask of compressed dictionaries (types 5 and 7).
#pragma once

#include <cstdint>

#include "engine/support/instance.h"
#include "engine/userdict/dictionaries.h"
#include "engine/userdict/records.h"
#include "engine/userdict/table.h"

namespace lingu::LINGU_INSTANCE_NS {

// Opens the compressed dictionary described by the slot (and, for type 5,
// builds its negative-entry filter): 0, or the status code of the failure.
uint16_t compressed_open(DictionarySlot* slot, PdDbRequest* request);
// Releases the decoding state and what the opener placed in the spell context.
void compressed_release(DictionarySlot* slot);
// File handle and position of a replacement text in the dictionary file; 0 or 8.
int32_t compressed_replacement_place(const DictionarySlot* slot, uint32_t altOffset,
                                     int32_t* handle, uint32_t* position);
// True when the negative-entry filter may hold the word (no filter: true).
bool compressed_may_be_negative(const DictionarySlot* slot, const unsigned char* word, int length);
// Looks the word up for the request, adding hits to its batch:
// 5112 or 11 none, 5113 batch full, anything else found.
int32_t compressed_lookup(DictionarySlot* slot, PdWordRequest* request, const unsigned char* word,
                          int length);
// Begins a listing for the request, in the file's order.
void compressed_listing_begin(DictionarySlot* slot, PdWordRequest* request);
// The next batch of a listing: 0 more to come, 8 ended before, 10 or 11 ended now.
int32_t compressed_listing_next(DictionarySlot* slot, PdWordRequest* request);
// Wildcard (kind 4), anagram (kind 6) and correction (kinds 5 and 10) searches
// over a prepared slot; `mode` of a correction is 2 (all at once) or 3 (in
// batches). The corrections answer 0 when nothing more is to come.
int32_t compressed_wildcard(DictionarySlot* slot, unsigned char* pattern, int length);
int32_t compressed_anagrams(DictionarySlot* slot, unsigned char* word, int length);
int32_t compressed_corrections(DictionarySlot* slot, unsigned char* word, int mode);

}  // namespace lingu::LINGU_INSTANCE_NS
