// PDword: lookups in the user dictionaries, listings of one dictionary, and
// the entry to the searches.
#include "engine/userdict/word_requests.h"

#include <cstring>

#include "engine/userdict/compressed_seam.h"
#include "engine/userdict/hyphen_marks.h"
#include "engine/userdict/ram_store.h"
#include "engine/userdict/searches.h"
#include "engine/userdict/store_search.h"
#include "engine/userdict/change_count.h"

namespace lingu::LINGU_INSTANCE_NS {

bool language_admitted(uint32_t languageMask, uint8_t language) {
  // 0xFFFF stands for every language, not just the first 16: language 20 is admitted although its
  // bit 19 is clear in that mask.
  if (languageMask == 0xFFFFu || languageMask == 0xFFFFFFFFu) return true;
  if (language == 0) return languageMask != 0;
  if (language > 32) return false;
  // Language 1 has bit 0, so language 3 needs mask 0x4. The two tests above keep the shift between
  // 0 and 31, where it is defined.
  return (languageMask >> (language - 1)) & 1u;
}

int chosen_dictionary(const PdWordRequest* request, uint16_t did, bool full) {
  const DictionaryTable* table = pMCPbuff;
  const DictionarySlot* slot = table->slots[did];
  // Empty slots, other applications' dictionaries and those being listed are passed over silently.
  // PDcheckDID comes only after this, so -1 can arise only for a dictionary in use by the
  // request's own application.
  if (slot == nullptr || slot->application != request->application ||
      table->didMarks[did] != kPdInUse || slot->listing == 1)
    return 0;
  if (PDcheckDID(did) != 0) return -1;
  if (!language_admitted(request->languageMask, slot->language)) return 0;
  // A request with selection 1 has nothing to gain from a dictionary without negative entries.
  if (request->selection == 1 && slot->negativeCount == 0) return 0;
  // A want of 0 means no wish. The byte and the word must match exactly, while the tag is a lower
  // bound.
  if (full) {
    if (request->wantByte3 != 0 && slot->headerByte3 != request->wantByte3) return 0;
    if (request->wantWord != 0 && slot->headerWord != request->wantWord) return 0;
    if (request->minTag != 0 && slot->dictionaryTag < request->minTag) return 0;
  }
  // One shared bit is enough to leave the dictionary out: excludeBits1 of 6 against a header byte
  // of 2 gives 2, so it is skipped.
  if ((request->excludeBits1 & slot->headerByte1) != 0) return 0;
  if ((request->excludeBits2 & slot->headerByte2) != 0) return 0;
  return 1;
}

bool no_dictionary_to_look_up(uint16_t application) {
  const DictionaryTable* table = pMCPbuff;
  if (table == nullptr) return true;
  const uint16_t didCount = published_count(table->didCount);
  for (uint16_t did = 1; did <= didCount; ++did) {
    const DictionarySlot* slot = table->slots[did];
    // These are the first tests of chosen_dictionary and must stay in step with them. If this one
    // were stricter, the word layer would skip lookups that could find something.
    if (slot != nullptr && slot->application == application && table->didMarks[did] == kPdInUse &&
        slot->listing != 1)
      return false;
  }
  return true;
}

namespace {

int32_t failed(PdWordRequest* request, uint16_t code) {
  pd_fail(request->status, code);
  return 8;
}

// A word of at most 64 letters, the limit of every stored word.
bool word_in_bounds(const unsigned char* word) {
  if (word == nullptr) return false;
  // Reads at most 65 bytes. A NUL at index 64 ends a word of 64 letters and passes; an empty word
  // passes too.
  for (int n = 0; n <= kPdWordLength; ++n) {
    if (word[n] == 0) return true;
  }
  return false;
}

// Asks each chosen dictionary in DID order. Answers 0 if one of them had the word, kPdNothingFound
// if none did, and 8 if a dictionary fails its check. PDword has already bounded the word, so
// strlen ends.
int32_t lookup(PdWordRequest* request) {
  request->count = 0;
  const DictionaryTable* table = pMCPbuff;
  // A DID of 0 means all dictionaries, from 1 to the count; any other DID makes a range of one. A
  // DID above the count leaves the loop at once, and the answer is kPdNothingFound.
  const uint16_t first = request->did == 0 ? 1 : request->did;
  const uint16_t last = request->did == 0 ? table->didCount : request->did;
  const int length = static_cast<int>(std::strlen(reinterpret_cast<const char*>(request->word)));
  // The key is made once per attribute table, not once per dictionary.
  SearchKey key;
  const uint32_t* keyAttributes = nullptr;
  bool keyUsable = false;
  bool found = false;
  for (uint16_t did = first; did <= last && did <= table->didCount; ++did) {
    // Tested before each dictionary, so a capacity of 0 or a null batch searches nothing and ends
    // as not found.
    if (request->count >= request->capacity || request->batch == nullptr) break;
    const int chosen = chosen_dictionary(request, did, true);
    if (chosen < 0) return failed(request, kPdNotOpen);
    if (chosen == 0) continue;
    DictionarySlot* slot = table->slots[did];
    int32_t answer;
    if (slot->ram != nullptr) {
      const uint32_t* attributes = attributes_of(slot->language);
      // Two neighbouring dictionaries with the same table share one key. keyUsable is kept with
      // it, so a word that gives no key is not tried again until the table changes.
      if (attributes != keyAttributes) {
        keyAttributes = attributes;
        keyUsable = make_search_key(request->word, attributes, &key);
      }
      uint16_t match = 0;
      uint16_t free = 0;
      answer = keyUsable ? search_store(slot, key, &match, &free, 1, request, nullptr)
                         : kPdNothingFound;
    } else {
      if (request->selection == 1 && !compressed_may_be_negative(slot, request->word, length))
        continue;
      std::memcpy(slot->wordBuffers[1], request->word, static_cast<size_t>(length) + 1);
      answer = compressed_lookup(slot, request, request->word, length);
    }
    // Ends the walk and counts as found, so the later dictionaries are not asked.
    if (answer == kPdListingEnd) {
      found = true;
      break;
    }
    // Answer 11 is a miss just like kPdNothingFound; next_listing_batch reads it the same way.
    if (answer != kPdNothingFound && answer != 11) found = true;
  }
  if (found) return 0;
  pd_fail(request->status, kPdNothingFound);
  return kPdNothingFound;
}

// The open dictionary `did` of the request's application, or null.
DictionarySlot* own_slot(const PdWordRequest* request) {
  DictionarySlot* slot = open_slot(request->did);
  return slot != nullptr && slot->application == request->application ? slot : nullptr;
}

int32_t begin_listing(PdWordRequest* request, uint16_t kind) {
  DictionarySlot* slot = own_slot(request);
  if (slot == nullptr) return failed(request, kPdNotOpen);
  // From here until end_request, lookups skip this dictionary and PDword refuses to begin anything
  // else on it by its DID.
  slot->listing = 1;
  // Setting or clearing the listing mark changes what no_dictionary_to_look_up answers, so each
  // such step is followed by this call, the undo below included.
  pd_note_change();
  if (slot->ram == nullptr) {
    compressed_listing_begin(slot, request);
    return 0;
  }
  if (kind == kPdKindSortedListing) {
    // The copy of the index must be kept before PDsort changes the order; end_request brings it
    // back. If there is no memory for it, the listing mark is undone and the dictionary stays open
    // to lookups.
    if (PDsavsort(slot->did, 1) != 0) {
      slot->listing = 0;
      pd_note_change();
      return failed(request, kPdNoMemory);
    }
    PDsort(slot);
  }
  slot->ram->listCursor = 0;
  slot->ram->listCount = 0;
  return 0;
}

// Fills the batch from where the last call stopped, as only begin_listing sets the cursor back.
// The end of the list is told in the status while the answer stays 0, so a caller must look at the
// status, and at the count, since the last batch may hold entries.
int32_t next_listing_batch(PdWordRequest* request) {
  DictionarySlot* slot = own_slot(request);
  if (slot == nullptr) return failed(request, kPdNotOpen);
  if (slot->listing != 1) return failed(request, kPdListingRuns);
  request->count = 0;
  if (slot->ram == nullptr) {
    const int32_t answer = compressed_listing_next(slot, request);
    if (answer == 8) pd_fail(request->status, kPdListingEnd);
    else if (answer == 11) pd_fail(request->status, kPdNothingFound);
    return 0;
  }
  unsigned char* word = slot->wordBuffers[1];
  while (request->count < static_cast<int32_t>(request->capacity) && request->batch != nullptr) {
    uint8_t negative = 0;
    uint8_t hasReplacement = 0;
    uint32_t altOffset = 0;
    uint8_t length = 0;
    uint16_t altLength = 0;
    unsigned char data[kPdDataBytes];
    // The end shows only when one more entry is asked for. If the last entry just fills the batch,
    // the status stays clear and the next call answers with an empty batch and kPdListingEnd.
    if (PDgetrdwrd(slot, word, &negative, &hasReplacement, &altOffset, &length, &altLength,
                   data) != 0) {
      pd_fail(request->status, kPdListingEnd);
      return 0;
    }
    // Stored texts carry the dictionary's own hyphen character.
    HyphenMask mask;
    // Takes the marks out of the word and into the mask; n is the number of letters left.
    const int n = PDhypstrip(word, &mask, slot->hyphenChar);
    // Built on the stack just to hand the fields to deliver_entry in the form of a store entry.
    // The fields not set below stay zero.
    RamEntry entry{};
    std::memcpy(entry.data, data, kPdDataBytes);
    entry.altOffset = altOffset;
    entry.altLength = altLength;
    entry.inUse = 1;
    entry.flags = static_cast<uint8_t>((negative ? kEntryNegative : 0) | (hasReplacement ? kEntryHasReplacement : 0));
    deliver_entry(slot, request, word, n, mask, &entry);
  }
  return 0;
}

// Ending batched corrections only clears a mark and succeeds even when the DID is not open. Every
// other kind ends a listing, which must be running and belong to the request's application.
int32_t end_request(PdWordRequest* request, uint16_t kind) {
  DictionarySlot* slot = open_slot(request->did);
  if (kind == kPdKindBatchedCorrections) {
    if (slot != nullptr) slot->correcting = 0;
    return 0;
  }
  if (slot == nullptr || slot->application != request->application || slot->listing != 1)
    return failed(request, kPdListingRuns);
  // A kept copy of the index always goes back, whichever listing kind ends.
  if (slot->ram != nullptr) PDsavsort(slot->did, 0);
  // Cleared only after the index is back, so no lookup is let into a dictionary that is still in
  // listing order.
  slot->listing = 0;
  pd_note_change();
  return 0;
}

}  // namespace
}  // namespace lingu::LINGU_INSTANCE_NS

using namespace lingu;
using namespace lingu::LINGU_INSTANCE_NS;

// Checks the request from the outside in: table, application, dictionaries, operation, and last
// the kind. The answer is often just 8, with the reason in the status.
int32_t PDword(PdWordRequest* request, uint16_t kind, uint16_t operation) {
  if (request == nullptr) return 8;
  pd_clear(request->status);
  const DictionaryTable* table = pMCPbuff;
  if (table == nullptr) return failed(request, kPdNotRegistered);
  // Application numbers start at 1. The range is checked first, so application_registered gets
  // only numbers within the count.
  if (request->application == 0 || request->application > published_count(table->appCount))
    return failed(request, kPdNotOpen);
  if (!application_registered(request->application)) return failed(request, kPdNotRegistered);
  if (published_count(table->didCount) == 0) return failed(request, kPdNotOpen);
  if (operation != kPdOpBegin && operation != kPdOpEnd && operation != kPdOpNext)
    return failed(request, kPdUnknownWordOperation);

  if (operation == kPdOpNext) {
    if (kind == kPdKindSortedListing) return next_listing_batch(request);
    if (kind == kPdKindBatchedCorrections) {
      // The word is checked again for each batch, because the caller passes it anew with every
      // request.
      if (!word_in_bounds(request->word)) return failed(request, kPdBadWord);
      return next_corrections(request);
    }
    return 0;
  }
  // Must come before the listing test below, or a running listing could never be ended.
  if (operation == kPdOpEnd) return end_request(request, kind);

  // A dictionary named by its DID is refused while it is being listed, even for a second listing.
  // With DID 0, lookup passes over it silently.
  if (request->did != 0) {
    const DictionarySlot* slot = open_slot(request->did);
    if (slot != nullptr && slot->listing == 1) return failed(request, kPdListingRuns);
  }
  switch (kind) {
    case kPdKindLookup:
    case kPdKindWildcard:
    case kPdKindCorrections:
    case kPdKindAnagrams:
    case kPdKindBatchedCorrections:
      // These kinds work from the request's word, so it must end within the limit; the listings
      // below do without one.
      if (!word_in_bounds(request->word)) return failed(request, kPdBadWord);
      if (kind == kPdKindLookup) return lookup(request);
      return begin_search(request, kind);
    case kPdKindSortedListing:
    case kPdKindStorageListing: return begin_listing(request, kind);
    default: return failed(request, kPdUnknownOperation);
  }
}
