// The entry of an in-memory store that an add would repeat.
#pragma once

#include <cstdint>

#include "engine/support/instance.h"
#include "engine/userdict/table.h"

namespace lingu::LINGU_INSTANCE_NS {

// An entry of the store: its index slot and its entry number.
struct StoredEntry {
  uint16_t indexSlot;
  uint16_t entry;
};

// Finds the entry spelled as `word` (capitals applied, no hyphen characters),
// with the same negative flag and, when the dictionary keeps entry data, the
// same data: the one entry that an add of that word must not repeat.
// Entries spelled alike that differ in capitals, flag or data are homographs
// and do not match. False when there is none.
bool find_same_entry(const DictionarySlot* slot, const unsigned char* word, bool negative,
                     const unsigned char* data, StoredEntry* found);

// True when the entry's stored text equals `stored` (the word with its hyphen
// characters as an add would store it) and its replacement text equals the
// `length` bytes of `replacement` (none when length is 0).
bool same_points_and_replacement(const DictionarySlot* slot, const StoredEntry& entry,
                                 const unsigned char* stored, int storedLength,
                                 const unsigned char* replacement, int length);

// The index slot that holds entry number `entry` now (a growth rehashes the
// index); false when none does.
bool index_slot_of(const DictionarySlot* slot, uint16_t entry, uint16_t* indexSlot);

}  // namespace lingu::LINGU_INSTANCE_NS
