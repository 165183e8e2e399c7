// The in-memory store of an open text dictionary: entries found by open
// hashing over a table of 16-bit offsets into one packed word buffer.
#pragma once

#include <cstdint>

#include "engine/support/instance.h"
#include "engine/userdict/records.h"
#include "engine/userdict/table.h"

namespace lingu {
inline constexpr uint16_t kIndexNeverUsed = 0xFFFF;
inline constexpr uint16_t kIndexDeleted = 0xFFFE;
inline constexpr uint16_t kStoreMaxEntries = 2882;
inline constexpr uint16_t kStoreMaxKilobytes = 95;
inline constexpr uint16_t kStoreDefaultKilobytes = 10;
inline constexpr uint16_t kStoreGrowKilobytes = 10;
inline constexpr uint16_t kStoreMaxWordBytes = 65500;
inline constexpr uint16_t kStoreEntryGrowth = 1024;
inline constexpr uint8_t kEntryNegative = 1;
inline constexpr uint8_t kEntryHasReplacement = 2;
}  // namespace lingu

struct RamEntry {
  unsigned char data[kPdDataBytes];
  uint32_t altOffset;    // offset of the replacement text in the replacement-text file
  uint16_t altLength;
  uint8_t inUse;
  uint8_t flags;         // bit 0 negative, bit 1 has a replacement text
};

// Word record in `words`: entry number / 255, entry number % 255, length L,
// then the L bytes of the stored text (capitals applied, hyphen characters
// after the letters that carry a hyphenation point).
struct RamStore {
  uint8_t changed;
  uint16_t indexBytes;
  uint16_t slotCount;
  uint16_t wordBytes;
  uint32_t totalBytes;
  uint16_t entryLimit;
  uint16_t probeLimit;
  uint16_t hashMask;
  uint16_t listCursor;
  uint16_t listCount;
  uint16_t usedEntries;
  uint16_t usedBytes;
  uint16_t* index;
  unsigned char* words;
  RamEntry* entries;
  uint16_t entryCapacity;
  uint16_t nextEntry;
  uint16_t* spareIndex;  // the real index while a sorted listing or save runs
  char tempName[256];    // the replacement-text file
  int32_t tempHandle;    // its open handle, -2 when none
};

namespace lingu::LINGU_INSTANCE_NS {

// Sizes of a store of `kilobytes`.
struct StoreSizes {
  uint16_t indexBytes;
  uint16_t wordBytes;
  uint16_t probeLimit;
  uint16_t slotCount;
  uint16_t entryLimit;
  uint16_t hashMask;
};
StoreSizes store_sizes(uint16_t kilobytes);

// The probe walk of a key through an index of `slotCount` slots.
class ProbeWalk {
 public:
  ProbeWalk(const unsigned char* key, int length, uint16_t slotCount, uint16_t hashMask,
            uint16_t probeLimit);
  // The same walk from a key's SLfun values.
  ProbeWalk(uint16_t hash, uint16_t fold, uint16_t slotCount, uint16_t hashMask,
            uint16_t probeLimit);
  // The next slot to visit; false once `probeLimit` slots were visited.
  bool next(uint16_t* slot);

 private:
  uint16_t slot_;
  uint16_t step_;
  uint16_t base_;
  uint16_t slotCount_;
  uint16_t hashMask_;
  uint16_t left_;
  bool first_ = true;
};

// Entry number of the record at `offset`.
inline uint16_t record_entry(const RamStore& store, uint16_t offset) {
  return static_cast<uint16_t>(store.words[offset] * 255 + store.words[offset + 1]);
}

// Renews the slot's copies of the store's counters.
void renew_store_counters(DictionarySlot* slot);
// Releases the store, its tables and its record; the replacement-text file is
// the caller's.
void free_store(DictionarySlot* slot);

// Appends `length` bytes of `text` (fewer when a NUL comes first) to the
// slot's replacement-text file: 0 with the text's offset and length, 1010
// (the end could not be found) or 1011 (the write failed).
int32_t make_alt_entry(const unsigned char* text, uint16_t length, uint32_t* altOffset,
                       uint16_t* altLength, DictionarySlot* slot);

}  // namespace lingu::LINGU_INSTANCE_NS

// Builds the tables of the store hung at the slot's `ram`; 0 or 8 (the store
// record is freed then).
LINGU_API int32_t PDRDinit(DictionarySlot* slot);
// Adds one entry; `word` (a buffer of at least 129 bytes, lower case, no
// hyphen characters, at most 64 letters) is changed in place. Answers 0,
// 5152, 5156, 5158 (added), 5107 (store full), 1010 or 1011 (the replacement
// text could not be written), 5102 (word or replacement text out of bounds).
LINGU_API int32_t PDadd(DictionarySlot* slot, unsigned char* word, int8_t negative,
                        int8_t hasReplacement, const unsigned char* replacement,
                        int16_t replacementLength, const HyphenMask* hyphenPoints,
                        const uint32_t capitalMap[2], uint8_t capitalClass, uint16_t did,
                        const unsigned char data[12]);
// Removes the entry whose record the index slot names; answers 0. The caller
// marks the slot deleted and renews the counters.
LINGU_API int32_t PDdel(DictionarySlot* slot, uint16_t indexSlot);
// Hands out the next entry of an entry-by-entry read (`word` takes up to 128
// bytes and a NUL); 0, or 8 when no entry is left.
LINGU_API int32_t PDgetrdwrd(DictionarySlot* slot, unsigned char* word, uint8_t* negative,
                             uint8_t* hasReplacement, uint32_t* altOffset, uint8_t* length,
                             uint16_t* altLength, unsigned char data[12]);
// Hands out the next word record as stored followed by a NUL (`record` takes
// up to 132 bytes); 0 or 8.
LINGU_API int32_t PDgetrdraw(DictionarySlot* slot, unsigned char* record, uint8_t* recordLength);
