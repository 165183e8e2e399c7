// Adding entries to and deleting entries from an in-memory dictionary.
#include "engine/userdict/edit_requests.h"

#include <cstring>

#include "engine/support/text.h"
#include "engine/userdict/hyphen_marks.h"
#include "engine/userdict/ram_store.h"
#include "engine/userdict/replacements.h"
#include "engine/userdict/same_entry.h"
#include "engine/userdict/store_search.h"
#include "engine/userdict/table.h"
#include "engine/userdict/change_count.h"

namespace lingu::LINGU_INSTANCE_NS {
namespace {

int32_t failed(PdEditRequest* request, uint16_t code) {
  pd_fail(request->status, code);
  return 8;
}

// Bytes that would break a line of the text forms, or be taken for a mark.
bool breaks_line(unsigned char c, uint8_t hyphenChar) {
  return c == '#' || c == '\r' || c == '\n' || c == hyphenChar;
}

// A word the dictionary can store and save: 1 to 64 letters.
bool storable_word(const unsigned char* word, uint8_t hyphenChar) {
  if (word == nullptr) return false;
  int n = 0;
  for (; word[n] != 0; ++n) {
    if (n == kPdWordLength || breaks_line(word[n], hyphenChar)) return false;
  }
  return n > 0;
}

bool storable_replacement(const PdEditRequest* request) {
  if (request->replacementLength == 0) return true;
  if (request->replacementLength < 0 || request->replacementLength > kPdReplacementLength)
    return false;
  if (request->replacement == nullptr) return true;  // dropped by the store (5158)
  for (int i = 0; i < request->replacementLength && request->replacement[i] != 0; ++i) {
    if (breaks_line(request->replacement[i], 0)) return false;
  }
  return true;
}

uint8_t free_percent(const DictionarySlot* slot) {
  const RamStore* store = slot->ram;
  return store->wordBytes == 0
             ? 0
             : static_cast<uint8_t>(static_cast<uint32_t>(slot->freeBytes) * 100 / store->wordBytes);
}

// The replacement text an add keeps: none when it is empty.
int replacement_kept(const PdEditRequest* request) {
  if (request->replacementLength <= 0 || request->replacement == nullptr) return 0;
  const auto* end = static_cast<const unsigned char*>(
      std::memchr(request->replacement, 0, static_cast<size_t>(request->replacementLength)));
  return end != nullptr ? static_cast<int>(end - request->replacement) : request->replacementLength;
}

// Removes an entry found in the store, as a delete does.
void remove_entry(DictionarySlot* slot, uint16_t indexSlot) {
  RamStore* store = slot->ram;
  PDdel(slot, indexSlot);
  store->index[indexSlot] = kIndexDeleted;
  --store->usedEntries;
  if (slot->entryCount > 0) --slot->entryCount;
  store->listCount = store->usedEntries;
  renew_store_counters(slot);
}

// An add of an entry the store holds already: 1 when it is the same in every
// respect (nothing to do), 2 when only its hyphenation points or its
// replacement text differ (the new entry takes its place), 0 otherwise.
int repeated_entry(const PdEditRequest* request, const DictionarySlot* slot,
                   const unsigned char* word, StoredEntry* same) {
  unsigned char stored[kPdWordBufferSize];
  const auto letters = static_cast<int16_t>(std::strlen(reinterpret_cast<const char*>(word)));
  std::memcpy(stored, word, static_cast<size_t>(letters) + 1);
  SLrecap(stored, letters, request->caseClass, request->capitalMap, 0, attributes_of(slot->language));
  if (!find_same_entry(slot, stored, request->negative != 0, request->data, same)) return 0;
  const int storedLength = PDhypins(stored, &request->hyphenPoints, slot->hyphenChar);
  return same_points_and_replacement(slot, *same, stored, storedLength, request->replacement,
                                     replacement_kept(request))
             ? 1
             : 2;
}

int32_t add_entry(PdEditRequest* request, DictionarySlot* slot, unsigned char* copy) {
  if (!storable_replacement(request)) {
    slot->ram->changed = 1;
    return failed(request, kPdBadWord);
  }
  StoredEntry same{};
  const int repeated = repeated_entry(request, slot, copy, &same);
  if (repeated == 1) {
    request->freePercent = free_percent(slot);
    return 0;
  }
  slot->ram->changed = 1;
  const int32_t answer =
      PDadd(slot, copy, request->negative, request->replacementLength != 0 ? 1 : 0,
            request->replacement, request->replacementLength, &request->hyphenPoints,
            request->capitalMap, request->caseClass, request->did, request->data);
  request->freePercent = free_percent(slot);
  switch (answer) {
    case 0: break;
    case kPdStoreLow:
    case kPdStoreGrew:
    case kPdReplacementDropped: pd_warn(request->status, static_cast<uint16_t>(answer)); break;
    default: return failed(request, static_cast<uint16_t>(answer));
  }
  ++slot->entryCount;
  // The new entry is in; the one it replaces goes (a growth moved it).
  uint16_t indexSlot = 0;
  if (repeated == 2 && index_slot_of(slot, same.entry, &indexSlot)) {
    remove_entry(slot, indexSlot);
    request->freePercent = free_percent(slot);
  }
  return 0;
}

int32_t delete_entry(PdEditRequest* request, DictionarySlot* slot, unsigned char* copy) {
  RamStore* store = slot->ram;
  const int16_t length = static_cast<int16_t>(std::strlen(reinterpret_cast<char*>(copy)));
  SLrecap(copy, length, request->caseClass, request->capitalMap, 0, attributes_of(slot->language));
  uint16_t found = 0;
  uint16_t free = 0;
  if (PDsearch(slot, copy, &found, &free, 3, nullptr, request->data) != 0 ||
      found == kIndexNeverUsed)
    return failed(request, kPdNothingFound);
  remove_entry(slot, found);
  request->freePercent = free_percent(slot);
  store->changed = 1;
  return 0;
}

}  // namespace
}  // namespace lingu::LINGU_INSTANCE_NS

using namespace lingu;
using namespace lingu::LINGU_INSTANCE_NS;

int32_t PDedit(PdEditRequest* request, uint16_t operation) {
  pd_note_change();
  if (request == nullptr) return 8;
  pd_clear(request->status);
  if (!application_registered(request->application)) return failed(request, kPdNotRegistered);
  DictionarySlot* slot = open_slot(request->did);
  // Another application's dictionary is not open for this one.
  if (slot == nullptr || slot->application != request->application)
    return failed(request, kPdNotOpen);
  if (slot->listing == 1) return failed(request, kPdListingRuns);
  if (!storable_word(request->word, slot->hyphenChar)) return failed(request, kPdBadWord);
  // Compressed dictionaries are read-only.
  if (slot->ram == nullptr) return failed(request, kPdReadOnly);
  unsigned char copy[kPdWordBufferSize];
  std::strcpy(reinterpret_cast<char*>(copy), reinterpret_cast<const char*>(request->word));
  switch (operation) {
    case kPdEditAdd: return add_entry(request, slot, copy);
    case kPdEditDelete: return delete_entry(request, slot, copy);
    case kPdEditCompact: return PDdefragalt(request->did);
    default: return failed(request, kPdUnknownOperation);
  }
}
