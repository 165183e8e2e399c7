/*
 * Finds words in a slot's hashed in-memory store and puts that store's records into text order.
 * PDsearch turns a word into a key of lowered letters and hash values; search_store then follows
 * the key's probe sequence through the index, comparing texts and, in mode 1, copying matches into
 * the request's batch. Sorting reorders that same index and gives up its hash positions, so
 * PDsavsort has to keep a copy before PDsort and put it back before the next search.
 */
#include "engine/userdict/store_search.h"

#include <cstdlib>
#include <cstring>

#include "engine/support/charset.h"
#include "engine/support/hash.h"
#include "engine/support/text.h"
#include "engine/userdict/hyphen_marks.h"
#include "engine/userdict/ram_store.h"

namespace lingu::LINGU_INSTANCE_NS {

// Equal nonempty texts give -1, because a tie is settled by length with <=; 0 comes back only for
// an empty b. "Cat" against "car" gives 0x74 - 0x72 = 2, and "cart" against "car" gives 1.
int16_t AsciiStrCmp(const unsigned char* a, int16_t aLength, const unsigned char* b,
                    int16_t bLength) {
  if (bLength < 1) return 0;
  if (aLength < 1) return -1;
  const int16_t n = aLength < bLength ? aLength : bLength;
  for (int16_t i = 0; i < n; ++i) {
    int ca = a[i] | 0x20;
    int cb = b[i] | 0x20;
    if (ca != cb) return static_cast<int16_t>(ca - cb);
  }
  return aLength <= bLength ? -1 : 1;
}

// Writes batch[count] without a bounds check, so the caller must first see that count is below
// capacity. A null entry gives a positive record with zeroed data and no replacement.
void deliver_entry(DictionarySlot* slot, PdWordRequest* request, const unsigned char* stripped,
                   int n, const HyphenMask& mask, const RamEntry* entry) {
  const uint32_t* attributes = attributes_of(slot->language);
  PdWordEntry* out = request->batch[request->count];
  if (n > kPdWordLength) n = kPdWordLength;
  // Capitals are recorded here because the loop below lowers the letters in the delivered word.
  out->caseClass = static_cast<uint8_t>(
      SLcap(stripped, 0, static_cast<int16_t>(n - 1), out->capitalMap, attributes));
  for (int i = 0; i < n; ++i) {
    unsigned char c = stripped[i];
    out->word[i] = (attributes[c] & kAttrCapital) ? static_cast<unsigned char>(c + 0x20) : c;
  }
  out->word[n] = 0;
  out->hyphenPoints = mask;
  const uint8_t flags = entry != nullptr ? entry->flags : 0;
  out->negative = flags & kEntryNegative;
  out->altOffset = (flags & kEntryHasReplacement) ? entry->altOffset : 0;
  out->altLength = (flags & kEntryHasReplacement) ? entry->altLength : 0;
  out->did = slot->did;
  out->language = slot->language;
  out->headerByte1 = slot->headerByte1;
  out->headerByte2 = slot->headerByte2;
  out->headerWord = slot->headerWord;
  out->dictionaryTag = slot->dictionaryTag;
  if (entry != nullptr) std::memcpy(out->data, entry->data, kPdDataBytes);
  else std::memset(out->data, 0, kPdDataBytes);
  ++request->count;
}

namespace {

// The heap sort of the index's first n record offsets by their texts.
class IndexHeap {
 public:
  IndexHeap(uint16_t* values, const unsigned char* words) : values_(values), words_(words) {}

  // Builds a heap with the greatest text at the root, then swaps the root behind the shrinking
  // heap. For n = 5, last is 4 and building starts at (4 - 1) / 2 = 1, the last position with a
  // child.
  void sort(int n) {
    if (n < 2) return;
    int last = n - 1;
    for (int k = (last - 1) / 2; k >= 0; --k) sift(k, last);
    while (last > 0) {
      uint16_t t = values_[0];
      values_[0] = values_[last];
      values_[last] = t;
      --last;
      sift(0, last);
    }
  }

 private:
  bool below(uint16_t a, uint16_t b) const {
    return AsciiStrCmp(words_ + a + 3, words_[a + 2], words_ + b + 3, words_[b + 2]) < 0;
  }
  // Moves the greater child up until x is not below it, then drops x into the gap. Equal texts
  // count as below, so x sinks past them; the loop still ends because k grows each round.
  void sift(int k, int last) {
    const uint16_t x = values_[k];
    while (2 * k + 1 <= last) {
      int c = 2 * k + 1;
      if (c + 1 <= last && below(values_[c], values_[c + 1])) ++c;
      if (!below(x, values_[c])) break;
      values_[k] = values_[c];
      k = c;
    }
    values_[k] = x;
  }

  uint16_t* values_;
  const unsigned char* words_;
};

}  // namespace
}  // namespace lingu::LINGU_INSTANCE_NS

using namespace lingu;
using namespace lingu::LINGU_INSTANCE_NS;

namespace lingu::LINGU_INSTANCE_NS {

// The key stores the pointer to word, not a copy, so word must outlive it. When the answer is
// false, hash and fold are not set.
bool make_search_key(const unsigned char* word, const uint32_t* attributes, SearchKey* key) {
  key->word = word;
  key->attributes = attributes;
  int length = 0;
  for (; word[length] != 0 && length < kPdMarkedWordLength; ++length) {
    unsigned char c = word[length];
    key->lowered[length] = (attributes[c] & kAttrCapital) ? static_cast<unsigned char>(c + 0x20) : c;
  }
  key->lowered[length] = 0;
  key->length = length;
  // A nonzero byte here means the loop stopped at the length limit while the word went on.
  if (length == 0 || word[length] != 0) return false;
  SLfun(key->lowered, 0, static_cast<int16_t>(length - 1), &key->hash, &key->fold);
  return true;
}

namespace {

// PDcmp of the key against a stored text of `length` bytes with its hyphen
// characters removed, without copying the text.
bool equals_stored(const SearchKey& key, const unsigned char* text, int length, uint8_t hyphenChar) {
  const uint32_t* attributes = key.attributes;
  const unsigned char* a = key.lowered;
  int j = 0;
  for (;;) {
    if (hyphenChar != 0)
      while (j < length && text[j] == hyphenChar) ++j;
    const unsigned char ca = *a;
    const unsigned char cb = j < length ? text[j] : 0;
    const int fa = ca < 128 ? (ca | 0x20) : ca;
    int fb = (attributes[cb] & kAttrCapital) ? cb + 0x20 : cb;
    if (cb < 128) fb |= 0x20;
    // A NUL ORed with 0x20 looks like a space, so both ends are ruled out here and tested
    // separately.
    if (ca != 0 && cb != 0 && fa == fb) {
      ++a;
      ++j;
      continue;
    }
    if (ca == 0 && cb == 0) return true;
    // Stored hyphens were skipped above, so one in the key is stepped over alone: with '-' as
    // hyphenChar, "co-op" matches a stored "coop".
    if (hyphenChar != 0 && ca == hyphenChar) {
      ++a;
      continue;
    }
    return false;
  }
}

}  // namespace

int32_t search_store(DictionarySlot* slot, const SearchKey& key, uint16_t* found, uint16_t* free,
                     uint8_t mode, PdWordRequest* request, const unsigned char* data) {
  *found = kIndexNeverUsed;
  *free = kIndexNeverUsed;
  RamStore* store = slot->ram;
  if (store == nullptr) return kPdNothingFound;
  const uint8_t hyphenChar = slot->hyphenChar;
  unsigned char* stripped = slot->wordBuffers[2];
  int matches = 0;
  ProbeWalk walk(key.hash, key.fold, store->slotCount, store->hashMask, store->probeLimit);
  uint16_t s;
  while (walk.next(&s)) {
    const uint16_t offset = store->index[s];
    // Covers both marks of a slot without a record. A deleted slot is only noted, since the word
    // may lie further along the sequence; a never-used one ends the walk.
    if (offset >= kIndexDeleted) {
      if (*free == kIndexNeverUsed) *free = s;
      if (offset == kIndexNeverUsed) break;
      continue;
    }
    const uint8_t textLength = store->words[offset + 2];
    const unsigned char* text = store->words + offset + 3;
    const uint16_t e = record_entry(*store, offset);
    const RamEntry* entry = e < store->entryCapacity ? &store->entries[e] : nullptr;

    if (mode == 3) {
      std::memcpy(stripped, text, textLength);
      stripped[textLength] = 0;
      HyphenMask mask;
      PDhypstrip(stripped, &mask, hyphenChar);
      // Case counts here. With dataBytes 0 the text alone decides; otherwise a missing entry or
      // null data rules the record out.
      if (PDcapcmp(key.word, stripped, hyphenChar) == 0 &&
          (slot->dataBytes == 0 ||
           (entry != nullptr && data != nullptr &&
            std::memcmp(entry->data, data, slot->dataBytes) == 0))) {
        *found = s;
        return 0;
      }
      continue;
    }
    if (!equals_stored(key, text, textLength, hyphenChar)) continue;
    // Counted before the selection filter, so the answer can be 0 although nothing was added to
    // the batch.
    ++matches;
    *found = s;
    if (mode != 1 || request == nullptr || request->batch == nullptr) continue;
    const bool negative = entry != nullptr && (entry->flags & kEntryNegative);
    if (request->selection == 2 && negative) continue;
    if (request->selection == 1 && !negative) continue;
    if (request->count < 0 || request->count >= request->capacity) return kPdListingEnd;
    std::memcpy(stripped, text, textLength);
    stripped[textLength] = 0;
    HyphenMask mask;
    const int n = PDhypstrip(stripped, &mask, hyphenChar);
    deliver_entry(slot, request, stripped, n, mask, entry);
    // Filling the batch ends the walk even if no further match exists: capacity 1 with a single
    // match answers kPdListingEnd, not 0.
    if (request->count >= request->capacity) return kPdListingEnd;
  }
  return matches != 0 ? 0 : kPdNothingFound;
}

}  // namespace lingu::LINGU_INSTANCE_NS

int32_t PDsearch(DictionarySlot* slot, const unsigned char* word, uint16_t* found, uint16_t* free,
                 uint8_t mode, PdWordRequest* request, const unsigned char* data) {
  *found = kIndexNeverUsed;
  *free = kIndexNeverUsed;
  SearchKey prepared;
  // A rejected word leaves both outputs at kIndexNeverUsed, so no free slot is reported for it.
  if (!make_search_key(word, attributes_of(slot->language), &prepared)) return kPdNothingFound;
  return search_store(slot, prepared, found, free, mode, request, data);
}

// Only b goes through the attribute table, so letters of a from 128 up must already be lowered.
int16_t PDcmp(const unsigned char* a, const unsigned char* b, uint8_t hyphenChar,
              const uint32_t* attributes) {
  for (;;) {
    const unsigned char ca = *a;
    const unsigned char cb = *b;
    const int fa = ca < 128 ? (ca | 0x20) : ca;
    int fb = (attributes[cb] & kAttrCapital) ? cb + 0x20 : cb;
    if (cb < 128) fb |= 0x20;
    // The end of either text matches only the end of the other.
    if (ca != 0 && cb != 0 && fa == fb) {
      ++a;
      ++b;
      continue;
    }
    if (ca == 0 && cb == 0) return 0;
    // Hyphens are stepped over only after a mismatch, so two that line up are consumed together as
    // equal bytes.
    if (hyphenChar != 0 && ca == hyphenChar) {
      ++a;
      continue;
    }
    if (hyphenChar != 0 && cb == hyphenChar) {
      ++b;
      continue;
    }
    const int ua = ca < 128 ? (ca | 0x20) : ca;
    const int ub = cb < 128 ? (cb | 0x20) : cb;
    const int16_t d = static_cast<int16_t>(ua - ub);
    // Keeps unequal texts from answering 0: an ended a against a space gives 0x20 - 0x20 = 0,
    // which becomes -1.
    return d != 0 ? d : static_cast<int16_t>(ca == 0 ? -1 : 1);
  }
}

int16_t PDcapcmp(const unsigned char* a, const unsigned char* b, uint8_t hyphenChar) {
  for (;;) {
    // Testing equality first also stops the walk at a shared NUL, so neither pointer runs past its
    // text.
    if (*a == *b) {
      if (*a == 0) return 0;
      ++a;
      ++b;
      continue;
    }
    if (hyphenChar != 0 && *a == hyphenChar) {
      ++a;
      continue;
    }
    if (hyphenChar != 0 && *b == hyphenChar) {
      ++b;
      continue;
    }
    return static_cast<int16_t>(*a - *b);
  }
}

void PDsort(DictionarySlot* slot) {
  RamStore* store = slot->ram;
  if (store == nullptr) return;
  int n = 0;
  // Packs the live offsets in place; n never passes s, so no unread slot is overwritten. Slots
  // from n on keep their old contents, and n is not handed back.
  for (uint16_t s = 0; s < store->slotCount; ++s) {
    if (store->index[s] < kIndexDeleted) store->index[n++] = store->index[s];
  }
  IndexHeap(store->index, store->words).sort(n);
}

// Any keep other than 1 restores, and without a copy that leaves the index alone and answers 0.
// Both directions copy slotCount offsets, so slotCount must not change in between.
int32_t PDsavsort(uint16_t did, uint8_t keep) {
  DictionarySlot* slot = open_slot(did);
  if (slot == nullptr || slot->ram == nullptr) return 8;
  RamStore* store = slot->ram;
  if (keep == 1) {
    auto* copy = static_cast<uint16_t*>(std::malloc(sizeof(uint16_t) * store->slotCount));
    if (copy == nullptr) return 8;
    std::memcpy(copy, store->index, sizeof(uint16_t) * store->slotCount);
    // The older copy is dropped only once the new one is complete, so a failed allocation leaves
    // it usable.
    std::free(store->spareIndex);
    store->spareIndex = copy;
    return 0;
  }
  if (store->spareIndex != nullptr) {
    std::memcpy(store->index, store->spareIndex, sizeof(uint16_t) * store->slotCount);
    std::free(store->spareIndex);
    store->spareIndex = nullptr;
  }
  return 0;
}
