// The in-memory store: creation, adding, growing and rehashing, removing, and
// the entry-by-entry readers.
#include "engine/userdict/ram_store.h"

#include <cstdlib>
#include <cstring>

#include "engine/support/charset.h"
#include "engine/support/hash.h"
#include "engine/support/text.h"
#include "engine/userdict/hyphen_marks.h"
#include "engine/userdict/store_search.h"
#include "engine/userdict/change_count.h"

namespace lingu::LINGU_INSTANCE_NS {

// Keeps the words of one dictionary in three tables: an index of 16-bit offsets, a packed buffer
// of word records, and an array of entry records that word records name by number. PDRDinit builds
// the tables and must run first. PDadd sends a lowered, hyphen-free key along a probe walk to a
// free index slot, appends the record and grows the store when room or a slot is lacking; PDdel
// closes the gap a record leaves. Growing renumbers slots and deleting shifts offsets, so callers
// must not keep either across such calls. The readers share listCursor and listCount, which
// nothing here rewinds.
StoreSizes store_sizes(uint16_t kilobytes) {
  const uint32_t bytes = static_cast<uint32_t>(kilobytes) * 1024;
  StoreSizes sizes{};
  // For 10 KB this gives 10240 * 32 / 147 = 2229 index bytes, hence 1114 slots. At the 95 KB limit
  // it gives 21176, which still fits 16 bits.
  sizes.indexBytes = static_cast<uint16_t>(bytes * 32 / 147);
  uint32_t wordBytes = bytes * 99 / 147;
  // The cap keeps every record offset below the two index marks 0xFFFE and 0xFFFF. At 95 KB the
  // share would be 65515 bytes, so 65500 is used.
  sizes.wordBytes = static_cast<uint16_t>(wordBytes > kStoreMaxWordBytes ? kStoreMaxWordBytes : wordBytes);
  uint16_t probe = static_cast<uint16_t>(sizes.indexBytes / 64 + 10);
  sizes.probeLimit = probe > 32 ? 32 : probe;
  sizes.slotCount = static_cast<uint16_t>(sizes.indexBytes / 2);
  // At most about three quarters of the slots may be filled, which keeps probe walks short: 1114
  // slots admit 278 * 3 = 834 entries.
  sizes.entryLimit = static_cast<uint16_t>((sizes.slotCount / 4) * 3);
  uint16_t bit = 32768;
  while (bit != 0 && (sizes.slotCount & bit) == 0) bit = static_cast<uint16_t>(bit >> 1);
  // The mask covers the highest set bit of slotCount and all bits below it: 1114 slots have 1024
  // as highest bit, so the mask is 2047. It stays below twice slotCount, so one subtraction brings
  // any masked value into range.
  sizes.hashMask = static_cast<uint16_t>(bit * 2 - 1);
  return sizes;
}

// Derives the start slot from the fold value and the stride from the low byte of the hash. The key
// must already be lowered and free of hyphen characters, as store_key makes it, or the walk visits
// other slots than those used when the word was added.
ProbeWalk::ProbeWalk(const unsigned char* key, int length, uint16_t slotCount, uint16_t hashMask,
                     uint16_t probeLimit)
    : slotCount_(slotCount), hashMask_(hashMask), left_(probeLimit) {
  uint16_t hash = 0;
  uint16_t fold = 0;
  SLfun(key, 0, static_cast<int16_t>(length - 1), &hash, &fold);
  slot_ = static_cast<uint16_t>(fold & hashMask);
  if (slot_ >= slotCount) slot_ = static_cast<uint16_t>(slot_ - slotCount);
  base_ = static_cast<uint16_t>(hash & 255);
  // Starts one stride early, because next() adds 2 * base_ before each move. With base_ 5 this
  // wraps to 65534, and the moves then become 8, 18, 28; the wrap does no harm in 16-bit
  // arithmetic.
  step_ = static_cast<uint16_t>(3 - base_);
}

// Must set up the same state as the constructor above, otherwise a search from ready hash values
// would miss entries placed by key.
ProbeWalk::ProbeWalk(uint16_t hash, uint16_t fold, uint16_t slotCount, uint16_t hashMask,
                     uint16_t probeLimit)
    : slotCount_(slotCount), hashMask_(hashMask), left_(probeLimit) {
  slot_ = static_cast<uint16_t>(fold & hashMask);
  if (slot_ >= slotCount) slot_ = static_cast<uint16_t>(slot_ - slotCount);
  base_ = static_cast<uint16_t>(hash & 255);
  step_ = static_cast<uint16_t>(3 - base_);
}

// The first call hands out the start slot; later calls move by a stride that grows by 2 * base_
// each time, so keys that share a start slot but differ in base_ soon part. The start slot counts
// towards the limit.
bool ProbeWalk::next(uint16_t* slot) {
  if (left_ == 0) return false;
  --left_;
  if (first_) {
    first_ = false;
    *slot = slot_;
    return true;
  }
  step_ = static_cast<uint16_t>(step_ + 2 * base_);
  uint16_t next = static_cast<uint16_t>((slot_ + step_) & hashMask_);
  if (next >= slotCount_) next = static_cast<uint16_t>(next - slotCount_);
  // A move that lands on the current slot would waste a probe, so the walk takes the slot below,
  // or slot 1 when it stands at slot 0.
  if (next == slot_) next = slot_ == 0 ? 1 : static_cast<uint16_t>(slot_ - 1);
  // A table of one slot has nowhere else to go.
  if (next >= slotCount_) next = 0;
  slot_ = next;
  *slot = slot_;
  return true;
}

// Must run after any change to usedEntries, usedBytes or the limits, since PDadd decides on growth
// from these copies. A count at or over its limit gives 0 instead of wrapping to a large unsigned
// value.
void renew_store_counters(DictionarySlot* slot) {
  const RamStore* store = slot->ram;
  slot->entryLimit = store->entryLimit;
  slot->freeEntries = store->usedEntries < store->entryLimit
                          ? static_cast<uint16_t>(store->entryLimit - store->usedEntries)
                          : 0;
  slot->freeBytes = store->usedBytes < store->wordBytes
                        ? static_cast<uint16_t>(store->wordBytes - store->usedBytes)
                        : 0;
}

// Clearing slot->ram at the end makes a second call return at once. Tables that were never
// allocated are null, which std::free accepts.
void free_store(DictionarySlot* slot) {
  RamStore* store = slot->ram;
  if (store == nullptr) return;
  std::free(store->index);
  std::free(store->words);
  std::free(store->entries);
  std::free(store->spareIndex);
  std::free(store);
  slot->ram = nullptr;
}

namespace {

// The hash key of a stored text: lowered, without hyphen characters.
int store_key(const unsigned char* text, int length, uint8_t hyphenChar, const uint32_t* attributes,
              unsigned char* key) {
  int n = 0;
  for (int i = 0; i < length; ++i) {
    unsigned char c = text[i];
    // A hyphenChar of 0 means there is none to skip. With '-' as the hyphen character, "Ta-ble"
    // becomes the key "table" with length 5, the same key its plain lower-case word gives.
    if (c == hyphenChar && hyphenChar != 0) continue;
    if (attributes[c] & kAttrCapital) c = static_cast<unsigned char>(c + 0x20);
    key[n++] = c;
  }
  key[n] = 0;
  return n;
}

// The first never-used slot of a key's walk through `index`, or 0xFFFF.
uint16_t PDhashSlot(const uint16_t* index, const unsigned char* key, int length,
                    const StoreSizes& sizes) {
  ProbeWalk walk(key, length, sizes.slotCount, sizes.hashMask, sizes.probeLimit);
  uint16_t slot;
  while (walk.next(&slot)) {
    // Suited to a freshly filled index only: deleted marks are passed over, not reused. The answer
    // 0xFFFF means that every slot within the probe limit was taken.
    if (index[slot] == kIndexNeverUsed) return slot;
  }
  return kIndexNeverUsed;
}

// Allocates the three tables of a new store; false (nothing kept) on failure.
bool PDRDalloc(RamStore* store, const StoreSizes& sizes) {
  store->index = static_cast<uint16_t*>(std::calloc(sizes.slotCount, sizeof(uint16_t)));
  store->words = static_cast<unsigned char*>(std::calloc(sizes.wordBytes, 1));
  store->entries = static_cast<RamEntry*>(std::calloc(sizes.entryLimit, sizeof(RamEntry)));
  if (store->index == nullptr || store->words == nullptr || store->entries == nullptr) {
    // Whichever tables were obtained are released together, so the caller only has to free the
    // store record itself.
    std::free(store->index);
    std::free(store->words);
    std::free(store->entries);
    store->index = nullptr;
    store->words = nullptr;
    store->entries = nullptr;
    return false;
  }
  return true;
}

void apply_sizes(RamStore* store, const StoreSizes& sizes, uint16_t kilobytes) {
  store->indexBytes = sizes.indexBytes;
  store->slotCount = sizes.slotCount;
  store->wordBytes = sizes.wordBytes;
  store->totalBytes = static_cast<uint32_t>(kilobytes) * 1024;
  store->entryLimit = sizes.entryLimit;
  store->probeLimit = sizes.probeLimit;
  store->hashMask = sizes.hashMask;
}

// Reallocates the word buffer for the new sizes and makes the new index
// (filled with never-used marks); false on failure, the old tables in force.
bool PDallocRD(RamStore* store, const StoreSizes& sizes, uint16_t** newIndex) {
  // The index is allocated before the word buffer is touched, so a failure here leaves the store
  // as it was.
  auto* index = static_cast<uint16_t*>(std::malloc(sizeof(uint16_t) * sizes.slotCount));
  if (index == nullptr) return false;
  if (sizes.wordBytes > store->wordBytes) {
    // The buffer may move, but records are named by offset, so the old index stays valid. On
    // failure realloc keeps the old block, and only the new index has to be released.
    auto* words = static_cast<unsigned char*>(std::realloc(store->words, sizes.wordBytes));
    if (words == nullptr) {
      std::free(index);
      return false;
    }
    std::memset(words + store->wordBytes, 0, sizes.wordBytes - store->wordBytes);
    store->words = words;
  }
  for (uint16_t i = 0; i < sizes.slotCount; ++i) index[i] = kIndexNeverUsed;
  *newIndex = index;
  return true;
}

// Grows the store by 10 KB (at most to 95 KB) and rehashes it; 0 or 8 (the
// store stays usable at its old size).
int32_t PDgrowRD(DictionarySlot* slot) {
  RamStore* store = slot->ram;
  uint16_t kilobytes = static_cast<uint16_t>(slot->ramKilobytes + kStoreGrowKilobytes);
  // The last step is shortened to reach the limit exactly: 80 KB grows to 90, 90 to 95 rather than
  // 100, and at 95 the next request is refused.
  if (kilobytes > kStoreMaxKilobytes && slot->ramKilobytes < kStoreMaxKilobytes)
    kilobytes = kStoreMaxKilobytes;
  if (kilobytes > kStoreMaxKilobytes) return 8;
  const StoreSizes sizes = store_sizes(kilobytes);
  uint16_t* index = nullptr;
  if (!PDallocRD(store, sizes, &index)) return 8;
  const uint32_t* attributes = attributes_of(slot->language);
  unsigned char key[kPdWordBufferSize];
  // Only the offsets move to new slots; the records stay where they are. Each key is rebuilt from
  // the stored text because neither the hash nor the lowered word is kept. Deleted slots are
  // skipped, so their marks vanish with the old index.
  for (uint16_t s = 0; s < store->slotCount; ++s) {
    uint16_t offset = store->index[s];
    if (offset >= kIndexDeleted) continue;
    int length = store_key(store->words + offset + 3, store->words[offset + 2], slot->hyphenChar,
                           attributes, key);
    uint16_t target = PDhashSlot(index, key, length, sizes);
    if (target == kIndexNeverUsed) {
      // The old index and the recorded sizes are still in force here. The word buffer may already
      // be larger than wordBytes says, which only leaves spare room.
      std::free(index);
      return 8;
    }
    index[target] = offset;
  }
  std::free(store->index);
  store->index = index;
  // The sizes may change only together with the index, since probe walks depend on slotCount,
  // hashMask and probeLimit. The entry array is not resized here; take_entry does that when it
  // runs out.
  apply_sizes(store, sizes, kilobytes);
  slot->ramKilobytes = kilobytes;
  store->changed = 1;
  renew_store_counters(slot);
  return 0;
}

// Takes a free entry record, growing the array by 1024 records while it
// stays within 65535 bytes; the record number or -1.
int32_t take_entry(RamStore* store) {
  // nextEntry is a hint that usually avoids the scan below, which finds records released by PDdel.
  // The record is not marked in use here, so a caller that gives up afterwards has nothing to
  // undo.
  if (store->nextEntry < store->entryCapacity && store->entries[store->nextEntry].inUse == 0)
    return store->nextEntry;
  for (uint16_t e = 0; e < store->entryCapacity; ++e) {
    if (store->entries[e].inUse == 0) return e;
  }
  const uint32_t capacity = static_cast<uint32_t>(store->entryCapacity) + kStoreEntryGrowth;
  // With 20-byte records, a store begun at 10 KB goes from 834 to 1858 to 2882 records; the next
  // step, 3906 records or 78120 bytes, is refused.
  if (capacity * sizeof(RamEntry) > 65535) return -1;
  auto* entries = static_cast<RamEntry*>(std::realloc(store->entries, capacity * sizeof(RamEntry)));
  if (entries == nullptr) return -1;
  // Zeroing the new part sets inUse to 0, which is what marks a record as free.
  std::memset(entries + store->entryCapacity, 0, kStoreEntryGrowth * sizeof(RamEntry));
  store->entries = entries;
  int32_t taken = store->entryCapacity;
  store->entryCapacity = static_cast<uint16_t>(capacity);
  return taken;
}

}  // namespace
}  // namespace lingu::LINGU_INSTANCE_NS

using namespace lingu;
using namespace lingu::LINGU_INSTANCE_NS;

// Expects slot->ram to hold a store record from the malloc family, because each failure after the
// null test frees it and clears the pointer.
int32_t PDRDinit(DictionarySlot* slot) {
  pd_note_change();
  RamStore* store = slot->ram;
  if (store == nullptr) return 8;
  if (slot->ramKilobytes == 0) slot->ramKilobytes = kStoreDefaultKilobytes;
  if (slot->ramKilobytes > kStoreMaxKilobytes) {
    std::free(store);
    slot->ram = nullptr;
    return 8;
  }
  const StoreSizes sizes = store_sizes(slot->ramKilobytes);
  apply_sizes(store, sizes, slot->ramKilobytes);
  if (!PDRDalloc(store, sizes)) {
    std::free(store);
    slot->ram = nullptr;
    return 8;
  }
  store->entryCapacity = sizes.entryLimit;
  store->nextEntry = 0;
  // Zeroed memory would not do for the index, as 0 is a valid offset: that of the first record.
  for (uint16_t i = 0; i < sizes.slotCount; ++i) store->index[i] = kIndexNeverUsed;
  store->usedEntries = 0;
  store->usedBytes = 0;
  store->tempHandle = kPdNoHandle;
  renew_store_counters(slot);
  return 0;
}

// Everything that can fail comes before the commit, so a refused word leaves no partial entry,
// though the store may have grown. A later notice in `answer` replaces an earlier one: a dropped
// replacement is no longer reported once the store runs low or grows.
int32_t PDadd(DictionarySlot* slot, unsigned char* word, int8_t negative, int8_t hasReplacement,
              const unsigned char* replacement, int16_t replacementLength,
              const HyphenMask* hyphenPoints, const uint32_t capitalMap[2], uint8_t capitalClass,
              uint16_t did, const unsigned char data[12]) {
  pd_note_change();
  RamStore* store = slot->ram;
  if (store == nullptr) return kPdStoreFull;
  if (slot->entryCount >= kStoreMaxEntries) return kPdStoreFull;
  const size_t letters = std::strlen(reinterpret_cast<const char*>(word));
  if (letters == 0) return 0;
  if (letters > static_cast<size_t>(kPdWordLength)) return kPdBadWord;
  if (replacementLength < 0 || replacementLength > kPdReplacementLength) return kPdBadWord;

  int32_t answer = 0;
  bool keepReplacement = hasReplacement != 0;
  // Only a claimed length without text drops the replacement. A length of 0 keeps it, and the
  // entry is then flagged as having a replacement.
  if (keepReplacement && replacementLength != 0 &&
      (replacement == nullptr || replacement[0] == 0)) {
    keepReplacement = false;
    answer = kPdReplacementDropped;
  }

  // The stored text: capitals applied, hyphen characters inserted.
  const uint32_t* attributes = attributes_of(slot->language);
  unsigned char text[kPdWordBufferSize];
  std::memcpy(text, word, letters + 1);
  SLrecap(text, static_cast<int16_t>(letters), capitalClass, capitalMap, 0, attributes);
  const uint8_t textLength = PDhypins(text, hyphenPoints, slot->hyphenChar);
  // The three extra bytes are the entry number and the length: "table" with one hyphen character
  // takes 3 + 6 = 9 bytes.
  const uint16_t recordBytes = static_cast<uint16_t>(3 + textLength);

  // Room: grow early when the word buffer or the entries run short.
  if (slot->freeBytes < 1000 || slot->freeEntries < 6) {
    // Grows while a reserve is still left. Between 100 and 999 free bytes, with at least 6 free
    // entries and room for the record, it only warns: 800 free bytes and a 9-byte record answer
    // 5152.
    if (slot->freeBytes < 100 || slot->freeEntries < 6 || slot->freeBytes < recordBytes) {
      if (PDgrowRD(slot) != 0) return kPdStoreFull;
      answer = kPdStoreGrew;
    } else if (answer != kPdStoreGrew) {
      answer = kPdStoreLow;
    }
  }
  while (slot->freeBytes < recordBytes) {
    if (PDgrowRD(slot) != 0) return kPdStoreFull;
    answer = kPdStoreGrew;
  }

  // A free index slot on the word's walk, growing as often as needed.
  uint16_t found = 0;
  uint16_t free = kIndexNeverUsed;
  for (;;) {
    // The search is repeated after each growth because the new index numbers its slots
    // differently. `found` is not read, so this function reports no duplicates itself.
    PDsearch(slot, word, &found, &free, 2, nullptr, nullptr);
    if (free != kIndexNeverUsed) break;
    if (PDgrowRD(slot) != 0) return kPdStoreFull;
    answer = kPdStoreGrew;
  }

  const int32_t entry = take_entry(store);
  if (entry < 0) return kPdStoreFull;

  uint32_t altOffset = 0;
  uint16_t altLength = 0;
  if (keepReplacement) {
    // The replacement goes to its file before the index, word buffer or entry record is touched,
    // so a write error can simply be returned.
    int32_t written = make_alt_entry(replacement, static_cast<uint16_t>(replacementLength),
                                     &altOffset, &altLength, slot);
    if (written != 0) return written;
  }

  // Commit.
  const uint16_t offset = store->usedBytes;
  store->index[free] = offset;
  unsigned char* record = store->words + offset;
  // The entry number is split in base 255, and record_entry must join it the same way: entry 834
  // is stored as 3 and 69, and 3 * 255 + 69 = 834.
  record[0] = static_cast<unsigned char>(entry / 255);
  record[1] = static_cast<unsigned char>(entry % 255);
  record[2] = textLength;
  std::memcpy(record + 3, text, textLength);
  store->usedBytes = static_cast<uint16_t>(store->usedBytes + recordBytes);
  RamEntry& e = store->entries[entry];
  e.inUse = 1;
  e.flags = static_cast<uint8_t>((negative ? kEntryNegative : 0) |
                                 (keepReplacement ? kEntryHasReplacement : 0));
  e.altOffset = altOffset;
  e.altLength = altLength;
  // A reused record still holds the data of its former entry, so without new data the bytes are
  // cleared.
  if (slot->dataBytes != 0 && data != nullptr) std::memcpy(e.data, data, kPdDataBytes);
  else std::memset(e.data, 0, kPdDataBytes);
  if (negative) ++slot->negativeCount;
  // Points the next take_entry at the following record and wraps to 0 at the end of the array,
  // from where released records can be met again.
  store->nextEntry = static_cast<uint16_t>(entry + 1 < store->entryCapacity ? entry + 1 : 0);
  (void)did;

  // The caller gets the stored form back, with its capitals and hyphen characters, which can be up
  // to twice as long as the word passed in. Only a completed add reaches this line.
  std::memcpy(word, text, static_cast<size_t>(textLength) + 1);
  ++store->usedEntries;
  store->listCount = store->usedEntries;
  renew_store_counters(slot);
  return answer;
}

// Keeps the word buffer packed by moving all later records down. The index slot still holds the
// old offset on return, which may now name the record that moved into the gap, so the caller must
// mark it before any other use of the index.
int32_t PDdel(DictionarySlot* slot, uint16_t indexSlot) {
  pd_note_change();
  RamStore* store = slot->ram;
  const uint16_t offset = store->index[indexSlot];
  if (offset >= kIndexDeleted) return 0;
  const uint16_t entry = record_entry(*store, offset);
  // Read before the move, which overwrites this record's length byte.
  const uint16_t cut = static_cast<uint16_t>(3 + store->words[offset + 2]);
  if (entry < store->entryCapacity) {
    RamEntry& e = store->entries[entry];
    // The negative count follows the entries, so it stays true after deletes.
    if (e.inUse && (e.flags & kEntryNegative) && slot->negativeCount > 0) --slot->negativeCount;
    e.inUse = 0;
  }
  // With records at 0, 9 and 17 and 23 bytes used, deleting the 8-byte record at 9 moves 23 - 9 -
  // 8 = 6 bytes down.
  std::memmove(store->words + offset, store->words + offset + cut,
               static_cast<size_t>(store->usedBytes - offset - cut));
  store->usedBytes = static_cast<uint16_t>(store->usedBytes - cut);
  for (uint16_t s = 0; s < store->slotCount; ++s) {
    uint16_t value = store->index[s];
    // Offsets past the removed record drop by its size, so 17 becomes 9 in that example. The test
    // against kIndexDeleted keeps the two marks from being shifted like offsets.
    if (value < kIndexDeleted && value > offset) store->index[s] = static_cast<uint16_t>(value - cut);
  }
  return 0;
}

namespace {

// The index slot of the next record of an entry-by-entry read, or -1.
int32_t next_record_slot(DictionarySlot* slot) {
  // Leaves the cursor on the slot it answers; the readers advance it after copying. The read ends
  // once listCount reaches slot->entryCount, or when no used slot is left.
  RamStore* store = slot->ram;
  if (store == nullptr || store->listCount >= slot->entryCount) return -1;
  while (store->listCursor < store->slotCount && store->index[store->listCursor] >= kIndexDeleted)
    ++store->listCursor;
  if (store->listCursor >= store->slotCount) return -1;
  return store->listCursor;
}

}  // namespace

// Words come in index slot order, not alphabetically. The two flags are handed out as masked bits,
// so `negative` is 0 or 1 but `hasReplacement` is 0 or 2: test them against zero.
int32_t PDgetrdwrd(DictionarySlot* slot, unsigned char* word, uint8_t* negative,
                   uint8_t* hasReplacement, uint32_t* altOffset, uint8_t* length,
                   uint16_t* altLength, unsigned char data[12]) {
  const int32_t s = next_record_slot(slot);
  if (s < 0) return 8;
  RamStore* store = slot->ram;
  const uint16_t offset = store->index[s];
  const uint8_t textLength = store->words[offset + 2];
  *length = textLength;
  std::memcpy(word, store->words + offset + 3, textLength);
  word[textLength] = 0;
  const uint16_t entry = record_entry(*store, offset);
  // An entry number outside the array gives a null pointer and flags of 0, so the replacement
  // fields below are answered as 0 without touching the pointer.
  const RamEntry* e = entry < store->entryCapacity ? &store->entries[entry] : nullptr;
  const uint8_t flags = e != nullptr ? e->flags : 0;
  *negative = flags & kEntryNegative;
  *hasReplacement = flags & kEntryHasReplacement;
  *altOffset = *hasReplacement ? e->altOffset : 0;
  *altLength = *hasReplacement ? e->altLength : 0;
  if (e != nullptr) std::memcpy(data, e->data, kPdDataBytes);
  else std::memset(data, 0, kPdDataBytes);
  ++store->listCursor;
  ++store->listCount;
  return 0;
}

// Shares its cursor with PDgetrdwrd, so mixing the two in one read makes each skip what the other
// handed out.
int32_t PDgetrdraw(DictionarySlot* slot, unsigned char* record, uint8_t* recordLength) {
  const int32_t s = next_record_slot(slot);
  if (s < 0) return 8;
  RamStore* store = slot->ram;
  const uint16_t offset = store->index[s];
  // A text of at most 128 bytes makes a record of at most 131, which fits the 8-bit length; the
  // NUL below is not counted in it.
  const uint8_t bytes = static_cast<uint8_t>(3 + store->words[offset + 2]);
  *recordLength = bytes;
  std::memcpy(record, store->words + offset, bytes);
  record[bytes] = 0;
  ++store->listCursor;
  ++store->listCount;
  return 0;
}
