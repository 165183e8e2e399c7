// Searching, sorting and comparing the entries of an in-memory store.
#pragma once

#include <cstdint>

#include "engine/support/instance.h"
#include "engine/userdict/records.h"
#include "engine/userdict/table.h"

struct RamEntry;

// Walks the word's probe sequence. Mode 1 adds every entry equal to the word
// (letters without regard to case) to the request's batch; mode 2 reports the
// first free or deleted slot (`free`) and the last match (`found`); mode 3
// finds the entry whose text equals the word byte for byte and whose data
// equals `data`. Answers 0 (a match), 5112 (none) or 5113 (mode 1, batch full).
LINGU_API int32_t PDsearch(DictionarySlot* slot, const unsigned char* word, uint16_t* found,
                           uint16_t* free, uint8_t mode, PdWordRequest* request,
                           const unsigned char* data);
// 0 when the asked word `a` equals the stored text `b`, letters compared
// without regard to case, hyphen characters stepped over.
LINGU_API int16_t PDcmp(const unsigned char* a, const unsigned char* b, uint8_t hyphenChar,
                        const uint32_t* attributes);
// 0 when the two equal byte for byte, hyphen characters stepped over.
LINGU_API int16_t PDcapcmp(const unsigned char* a, const unsigned char* b, uint8_t hyphenChar);
// Puts the store's record offsets into ascending order in the front of the index.
LINGU_API void PDsort(DictionarySlot* slot);
// keep 1: keeps a copy of the index of `did`'s store (8 when memory fails);
// keep 0: puts the copy back. 0 otherwise.
LINGU_API int32_t PDsavsort(uint16_t did, uint8_t keep);

namespace lingu::LINGU_INSTANCE_NS {
// The order of the sort: bytes ORed with 0x20, a text that begins another first.
int16_t AsciiStrCmp(const unsigned char* a, int16_t aLength, const unsigned char* b,
                    int16_t bLength);
// A word made ready for searching stores of one attribute table: lowered,
// with its hash values.
struct SearchKey {
  const unsigned char* word;  // the word as asked
  unsigned char lowered[kPdWordBufferSize];
  int length;
  uint16_t hash;
  uint16_t fold;
  const uint32_t* attributes;
};
// Prepares `key` for `word` (at most 128 bytes); false for an empty or
// longer word.
bool make_search_key(const unsigned char* word, const uint32_t* attributes, SearchKey* key);
// PDsearch with a prepared key.
int32_t search_store(DictionarySlot* slot, const SearchKey& key, uint16_t* found, uint16_t* free,
                     uint8_t mode, PdWordRequest* request, const unsigned char* data);

// Fills the batch's next record from a stored text already stripped of its
// hyphen characters (`n` letters, their marks in `mask`) and its entry.
void deliver_entry(DictionarySlot* slot, PdWordRequest* request, const unsigned char* stripped,
                   int n, const HyphenMask& mask, const RamEntry* entry);
}  // namespace lingu::LINGU_INSTANCE_NS
