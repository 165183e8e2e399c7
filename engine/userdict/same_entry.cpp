/*
 * Compares a word that is about to be added with the entries of an in-memory store. The searches
 * walk the index slots from 0 upwards, pass over free and deleted ones, and go from a slot to its
 * word record and from there to its entry. A match is handed on as a slot and entry pair, which
 * same_points_and_replacement then uses to compare stored text and replacement. Slot numbers hold
 * only until the index is rehashed, after which index_slot_of finds the slot again from the entry
 * number.
 */
#include "engine/userdict/same_entry.h"

#include <cstring>

#include "engine/userdict/ram_store.h"
#include "engine/userdict/replacements.h"
#include "engine/userdict/store_search.h"

namespace lingu::LINGU_INSTANCE_NS {

namespace {

// The record at an index slot, or null for a free or deleted slot.
const unsigned char* record_at(const RamStore& store, uint16_t indexSlot) {
  const uint16_t offset = store.index[indexSlot];
  if (offset == kIndexNeverUsed || offset == kIndexDeleted) return nullptr;
  return store.words + offset;
}

}  // namespace

bool find_same_entry(const DictionarySlot* slot, const unsigned char* word, bool negative,
                     const unsigned char* data, StoredEntry* found) {
  const RamStore* store = slot->ram;
  if (store == nullptr) return false;
  for (uint16_t s = 0; s < store->slotCount; ++s) {
    const unsigned char* record = record_at(*store, s);
    if (record == nullptr) continue;
    const uint16_t e = record_entry(*store, store->index[s]);
    // The entry number comes out of the record bytes, so it is checked against the capacity before
    // it indexes the entries.
    if (e >= store->entryCapacity) continue;
    const RamEntry& entry = store->entries[e];
    if (((entry.flags & kEntryNegative) != 0) != negative) continue;
    // When the dictionary keeps entry data, a null data pointer matches no entry.
    if (slot->dataBytes != 0 &&
        (data == nullptr || std::memcmp(entry.data, data, slot->dataBytes) != 0))
      continue;
    unsigned char text[kPdWordBufferSize];
    // Byte 2 of a record is the text length and the text starts at byte 3 without relying on a
    // terminator, so a copy with a NUL is made for PDcapcmp.
    std::memcpy(text, record + 3, record[2]);
    text[record[2]] = 0;
    if (PDcapcmp(word, text, slot->hyphenChar) != 0) continue;
    *found = StoredEntry{s, e};
    return true;
  }
  return false;
}

// Needs a dictionary with an in-memory store, because slot->ram is used without a test.
bool same_points_and_replacement(const DictionarySlot* slot, const StoredEntry& found,
                                 const unsigned char* stored, int storedLength,
                                 const unsigned char* replacement, int length) {
  const RamStore& store = *slot->ram;
  const unsigned char* record = record_at(store, found.indexSlot);
  if (record == nullptr || record[2] != storedLength ||
      std::memcmp(record + 3, stored, static_cast<size_t>(storedLength)) != 0)
    return false;
  const RamEntry& entry = store.entries[found.entry];
  const bool kept = (entry.flags & kEntryHasReplacement) != 0;
  // If either side lacks a replacement, the two agree only when both lack one; the file is not
  // read.
  if (!kept || length == 0) return !kept && length == 0;
  // Equal lengths are settled first, so the comparison below covers exactly the bytes that were
  // read.
  if (entry.altLength != length) return false;
  unsigned char text[kPdReplacementLength];
  return PDgetalt(text, entry.altLength, entry.altOffset, slot->did) == 0 &&
         std::memcmp(text, replacement, static_cast<size_t>(length)) == 0;
}

bool index_slot_of(const DictionarySlot* slot, uint16_t entry, uint16_t* indexSlot) {
  const RamStore& store = *slot->ram;
  for (uint16_t s = 0; s < store.slotCount; ++s) {
    if (record_at(store, s) == nullptr || record_entry(store, store.index[s]) != entry) continue;
    *indexSlot = s;
    return true;
  }
  return false;
}

}  // namespace lingu::LINGU_INSTANCE_NS
