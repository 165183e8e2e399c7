// The compressed branch of the dictionary calls: opening and releasing,
// replacement texts, the negative-entry filter, lookups, listings and the
// searches that run the dictionary's own spell functions over its blocks.
#include "engine/userdict/compressed_seam.h"

#include <cstdlib>

#include "engine/userdict/spell_context.h"
#include "engine/userdict/compressed_blocks.h"
#include "engine/userdict/compressed_format.h"
#include "engine/userdict/compressed_open.h"
#include "engine/userdict/spell_calls.h"

namespace lingu::LINGU_INSTANCE_NS {
namespace {

// The request and the dictionary go into the dictionary's spell state.
void point_state(DictionarySlot* slot, PdWordRequest* request) {
  // The spell functions get only the state and the context, so the request must be in the state
  // before they run. The lookup and both listing calls do this on each call, since the request may
  // differ from the last one.
  SfState* state = slot->spellState;
  state->userDictionaryRequest = request;
  state->searchDid = slot->did;
  state->listWords = 0;
}

}  // namespace

uint16_t compressed_open(DictionarySlot* slot, PdDbRequest* request) {
  // Zeroed memory is what PDSDinit expects to find. On a later failure the state stays with the
  // slot, whose release frees it.
  slot->compressed = static_cast<CompressedState*>(std::calloc(1, sizeof(CompressedState)));
  if (slot->compressed == nullptr) return kPdNoMemory;
  if (PDSDinit(slot, request->useHandle, request->handle) != 0) return kPdOpenFailed;
  // The filter comes second because it is built from the dictionary just opened. Other types get
  // none, and then every word counts as a possible negative entry.
  if (slot->type == kPdTypeCompressed && PDsdneg(request) != 0) return kPdNoMemory;
  return 0;
}

void compressed_release(DictionarySlot* slot) { release_compressed(slot); }

int32_t compressed_replacement_place(const DictionarySlot* slot, uint32_t altOffset,
                                     int32_t* handle, uint32_t* position) {
  const CompressedState* cs = slot->compressed;
  if (cs == nullptr || slot->fileHandle < 0) return 8;
  // Section F ends the dictionary: a text must begin inside it.
  if (altOffset > cs->replacementSize) return 8;
  // Added in 64 bits so that a place beyond 4 GB is refused: base 0xFFFFFF00 plus 0x200 gives
  // 0x100000100, which would wrap to 0x100 in 32 bits.
  const uint64_t at = uint64_t{slot->baseOffset} + cs->replacementOffset + altOffset;
  if (at > 0xFFFFFFFFu) return 8;
  *handle = slot->fileHandle;
  *position = static_cast<uint32_t>(at);
  return 0;
}

bool compressed_may_be_negative(const DictionarySlot* slot, const unsigned char* word, int length) {
  return filter_admits(slot->compressed, word, length);
}

int32_t compressed_lookup(DictionarySlot* slot, PdWordRequest* request, const unsigned char* word,
                          int length) {
  if (slot->compressed == nullptr) return kPdNothingFound;
  point_state(slot, request);
  return PDget(word, static_cast<int16_t>(length), slot);
}

void compressed_listing_begin(DictionarySlot* slot, PdWordRequest* request) {
  if (slot->compressed == nullptr) return;
  point_state(slot, request);
  // Block and position are kept in the slot, not in the request, so a slot carries one listing at
  // a time and a new begin restarts it.
  slot->compressed->listBlock = 0;
  slot->compressed->listPosition = 0;
}

int32_t compressed_listing_next(DictionarySlot* slot, PdWordRequest* request) {
  if (slot->compressed == nullptr) return 8;
  // Points the state at this batch's request and sets its word count back to 0; the place in the
  // file stays as the last batch left it.
  point_state(slot, request);
  return PDgetword(slot);
}

int32_t compressed_wildcard(DictionarySlot* slot, unsigned char* pattern, int length) {
  if (slot->compressed == nullptr) return 11;
  return compressed_spell_calls().wild(pattern, static_cast<int16_t>(length), slot->spellContext,
                                       slot->spellState);
}

int32_t compressed_anagrams(DictionarySlot* slot, unsigned char* word, int length) {
  if (slot->compressed == nullptr) return 11;
  return compressed_spell_calls().anagrm(word, static_cast<int16_t>(length), slot->spellState,
                                         slot->spellContext);
}

int32_t compressed_corrections(DictionarySlot* slot, unsigned char* word, int mode) {
  // Without a decoding state the answer is 0, the corrections' sign that nothing more is to come,
  // where the other searches answer 11.
  if (slot->compressed == nullptr) return 0;
  return compressed_spell_calls().correc(word, mode, slot->spellContext, slot->spellState);
}

}  // namespace lingu::LINGU_INSTANCE_NS
