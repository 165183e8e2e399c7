// Kinds 4, 5, 6 and 10 of PDword: each chosen dictionary gets the request's
// word and language tables in its own spell records, then the search of its
// form runs over it and adds its hits to the request's batch.
#include "engine/userdict/searches.h"

#include <cstdlib>
#include <cstring>

#include "engine/userdict/spell_context.h"
#include "engine/support/wildcard.h"
#include "engine/userdict/compressed_seam.h"
#include "engine/userdict/memory_search.h"
#include "engine/userdict/spell_storage.h"
#include "engine/userdict/table.h"
#include "engine/userdict/word_requests.h"

namespace lingu::LINGU_INSTANCE_NS {
namespace {

// A fragment record is two fields of four bytes, the fragment and then its replacement, each
// padded with blanks.
constexpr int kFragmentRecordBytes = 8;
// The pass table has one column per pass, so its size divided by the rows gives the number of
// passes.
constexpr int kPassRows = 13;

int32_t failed(PdWordRequest* request, uint16_t code) {
  pd_fail(request->status, code);
  return 8;
}

// Counts the letters of one blank-padded field: "ab" and two blanks give 2, and a field with no
// blank gives 4. The bound comes first in the test, so the next field is never read.
uint8_t letters_before_blank(const unsigned char* field) {
  uint8_t n = 0;
  while (n < 4 && field[n] != ' ') ++n;
  return n;
}

// Copies the caller's fragment table into the dictionary's context, with a
// pointer and a length per record for however many records it holds.
bool take_fragments(const PdWordRequest* request, SpellStorage* storage) {
  SfContext& ctx = storage->context;
  SfState& state = storage->state;
  // A null table counts as size 0 whatever size the request states.
  const uint16_t size = request->fragments != nullptr ? request->fragmentSize : 0;
  // A table of the size already held is taken as being in place, so the copy and the per-record
  // arrays stay as they are.
  if (ctx.fragmentBlockSize == size && (size == 0 || ctx.fragmentTable != nullptr)) return true;
  // Only whole records count: 20 bytes give 2 records, and the last 4 bytes are copied but not
  // used.
  const uint16_t records = static_cast<uint16_t>(size / kFragmentRecordBytes);
  // The buffer only grows. The old one is freed once its successor exists, and a smaller table
  // later reuses the larger room.
  if (storage->fragmentBytes < size) {
    auto* table = static_cast<unsigned char*>(std::calloc(size, 1));
    if (table == nullptr) return false;
    std::free(storage->fragmentTable);
    storage->fragmentTable = table;
    storage->fragmentBytes = size;
  }
  if (storage->fragmentRecords < records) {
    auto* fragmentText = static_cast<const unsigned char**>(std::calloc(records, sizeof(void*)));
    auto* replacementText = static_cast<const unsigned char**>(std::calloc(records, sizeof(void*)));
    auto* fragmentLengths = static_cast<uint8_t*>(std::calloc(records, 1));
    auto* replacementLengths = static_cast<uint8_t*>(std::calloc(records, 1));
    // The four arrays are replaced together or not at all, since fragmentRecords is the one
    // capacity that covers them all. Freeing a null pointer does nothing, so the cleanup need not
    // know which allocation failed.
    if (fragmentText == nullptr || replacementText == nullptr || fragmentLengths == nullptr ||
        replacementLengths == nullptr) {
      std::free(fragmentText);
      std::free(replacementText);
      std::free(fragmentLengths);
      std::free(replacementLengths);
      return false;
    }
    std::free(storage->fragmentText);
    std::free(storage->replacementText);
    std::free(storage->fragmentLengths);
    std::free(storage->replacementLengths);
    storage->fragmentText = fragmentText;
    storage->replacementText = replacementText;
    storage->fragmentLengths = fragmentLengths;
    storage->replacementLengths = replacementLengths;
    storage->fragmentRecords = records;
  }
  if (size > 0) std::memcpy(storage->fragmentTable, request->fragments, size);
  // The pointers lead into the dictionary's own copy, not into the caller's table, and are rebuilt
  // after each copy because the buffer may have moved. Record 2 starts at byte 16, with its
  // replacement at byte 20.
  for (uint16_t i = 0; i < records; ++i) {
    const unsigned char* record = storage->fragmentTable + kFragmentRecordBytes * i;
    storage->fragmentText[i] = record;
    storage->replacementText[i] = record + 4;
    storage->fragmentLengths[i] = letters_before_blank(record);
    storage->replacementLengths[i] = letters_before_blank(record + 4);
  }
  // The context is updated last, when the copy and the arrays are complete; this size is also what
  // the test at the top compares on the next request.
  ctx.fragmentBlockSize = size;
  ctx.fragmentTable = storage->fragmentTable;
  ctx.fragmentText = storage->fragmentText;
  ctx.replacementText = storage->replacementText;
  ctx.fragmentLengths = storage->fragmentLengths;
  ctx.replacementLengths = storage->replacementLengths;
  state.fragmentCount = static_cast<int16_t>(records);
  return true;
}

// Takes the pass table in the same way as take_fragments: kept when the size is unchanged,
// otherwise copied into a buffer that only grows. False means that memory ran out.
bool take_passes(const PdWordRequest* request, SpellStorage* storage) {
  SfContext& ctx = storage->context;
  const uint16_t size = request->passes != nullptr ? request->passSize : 0;
  if (ctx.passTableSize == size && (size == 0 || ctx.passTable != nullptr)) return true;
  if (storage->passBytes < size) {
    auto* table = static_cast<unsigned char*>(std::calloc(size, 1));
    if (table == nullptr) return false;
    std::free(storage->passTable);
    storage->passTable = table;
    storage->passBytes = size;
  }
  if (size > 0) std::memcpy(storage->passTable, request->passes, size);
  ctx.passTableSize = size;
  ctx.passTable = storage->passTable;
  return true;
}

// The caller's clitic block and its clitic section, copied into the
// dictionary's state; a section larger than the slot's work buffer gets a
// buffer of its own.
bool take_clitics(const PdWordRequest* request, DictionarySlot* slot) {
  SpellStorage* storage = slot->spellStorage;
  // Having no clitic block is not an error; the state's cliticSplit is then left alone.
  if (request->cliticSize == 0 || request->cliticBlock == nullptr) return true;
  CltState& block = storage->clitics;
  // The block is copied whole, so its table pointer still leads to the caller's section until it
  // is redirected below.
  std::memcpy(&block, request->cliticBlock, sizeof(CltState));
  const unsigned char* section = block.table;
  const uint16_t size = request->cliticSize;
  if (section == nullptr) return true;
  // A section of up to kPdWordWorkSize bytes is held in the slot's wordWork, so that buffer must
  // not be reused while the search still reads the clitic rules.
  unsigned char* copy = slot->wordWork;
  if (size > kPdWordWorkSize) {
    if (storage->cliticBytes < size) {
      auto* buffer = static_cast<unsigned char*>(std::malloc(size));
      if (buffer == nullptr) return false;
      std::free(storage->cliticSection);
      storage->cliticSection = buffer;
      storage->cliticBytes = size;
    }
    copy = storage->cliticSection;
  }
  std::memcpy(copy, section, size);
  block.table = copy;
  // The state is linked to the block only after the table pointer leads to the copy.
  storage->state.cliticSplit = &block;
  return true;
}

// Steps shared by every kind: the request's word and tables into the slot.
int32_t prepare(PdWordRequest* request, DictionarySlot* slot) {
  // The settings made here stay in the slot's spell records after the call. next_corrections does
  // not repeat this step, so later batches run with the tables, limits and request pointer left by
  // the first call.
  SpellStorage* storage = slot->spellStorage;
  SfState& state = storage->state;
  SfContext& ctx = storage->context;
  // The copy has no length check, so the request's word must be NUL-terminated and fit the slot's
  // word buffer.
  std::strcpy(reinterpret_cast<char*>(slot->wordBuffers[1]),
              reinterpret_cast<const char*>(request->word));
  state.userDictionaryRequest = request;
  state.searchDid = slot->did;
  state.listWords = 0;
  if (!take_clitics(request, slot) || !take_fragments(request, storage) ||
      !take_passes(request, storage))
    return failed(request, kPdNoMemory);
  ctx.maxWordLength = kPdWordLength;
  ctx.language = slot->language;
  state.listText = storage->listText;
  state.listOffsets = storage->listOffsets;
  // The list has room for twenty words whatever the batch holds.
  state.listMax = request->capacity < kSpellListWords ? static_cast<int16_t>(request->capacity)
                                                      : kSpellListWords;
  state.listUsed = 0;
  state.listSize = kSpellListBytes;
  state.wordCaseClass = request->caseClass;
  state.wordCapitalMap[0] = request->capitalMap[0];
  state.wordCapitalMap[1] = request->capitalMap[1];
  state.listWords = 0;
  return 0;
}

// Puts the correction state back to its start: no batch under way and pass number -1, before pass
// 0. With 13 rows, a pass table of 39 bytes gives 3 passes.
void begin_corrections(DictionarySlot* slot, const PdWordRequest* request) {
  SfContext& ctx = slot->spellStorage->context;
  SfState& state = slot->spellStorage->state;
  slot->correcting = 0;
  ctx.passCount = static_cast<uint8_t>(request->passSize / kPassRows);
  state.requestCode = 100;
  state.passNumber = -1;
}

// One dictionary's part of a search; 0, or 8 when the call must end.
int32_t search_dictionary(PdWordRequest* request, DictionarySlot* slot, uint16_t kind) {
  // The tables are taken again for each dictionary, because each has its own context and state.
  // Failing to prepare one ends the whole call.
  if (prepare(request, slot) != 0) return 8;
  SpellStorage* storage = slot->spellStorage;
  SfState& state = storage->state;
  SfContext& ctx = storage->context;
  unsigned char* copy = slot->wordBuffers[1];
  const bool inMemory = slot->ram != nullptr;
  switch (kind) {
    case kPdKindWildcard: {
      state.requestCode = 5;
      // SLwldpro gets the copy as writable text together with the places for the minimum and
      // maximum, so the length is measured only afterwards.
      SLwldpro(copy, &storage->wildcardMin, &storage->wildcardMax, kPdWordLength);
      const int16_t length = static_cast<int16_t>(std::strlen(reinterpret_cast<char*>(copy)));
      if (inMemory) {
        if (PDdecode(copy, length, &ctx, &state, 5) == 8) return 8;
      } else {
        // The mode is 1 only around the compressed search and goes back to 0 afterwards, because
        // the same state serves later requests.
        state.userDictionaryMode = 1;
        compressed_wildcard(slot, copy, length);
        state.userDictionaryMode = 0;
      }
      return 0;
    }
    case kPdKindAnagrams: {
      state.requestCode = 6;
      state.anagramMinLength = static_cast<int16_t>(request->anagramMin);
      const int16_t length = static_cast<int16_t>(std::strlen(reinterpret_cast<char*>(copy)));
      // An in-memory store is searched with the request's own word, a compressed dictionary with
      // the slot's copy. Only the in-memory search can end the call with 8; the answer of the
      // compressed one is not looked at.
      if (inMemory) {
        PDanagrm(request->word, &state);
        if (PDdecode(request->word, length, &ctx, &state, 6) == 8) return 8;
      } else {
        state.userDictionaryMode = 1;
        compressed_anagrams(slot, copy, length);
        state.userDictionaryMode = 0;
      }
      return 0;
    }
    default: {  // corrections, all at once (5) or in batches (10)
      begin_corrections(slot, request);
      // A store in memory gives all its corrections in this one call, even for kind 10, so the
      // request is marked as done at once.
      if (inMemory) {
        if (PDcorrec(request->word, 0, &ctx, &state) == 8) return 8;
        pd_warn(request->status, kPdCorrectionsDone);
        return 0;
      }
      const bool batched = kind == kPdKindBatchedCorrections;
      // This mark is what next_corrections requires before it continues; begin_corrections has
      // just cleared it, so a search of kind 5 leaves it at 0.
      if (batched) slot->correcting = 1;
      state.userDictionaryMode = 1;
      const int32_t answer = compressed_corrections(slot, copy, batched ? 3 : 2);
      state.userDictionaryMode = 0;
      // An unbatched search is complete after one call. A batched one is complete only when the
      // answer is 0; otherwise the caller fetches more through next_corrections.
      if (!batched || answer == 0) pd_warn(request->status, kPdCorrectionsDone);
      return 0;
    }
  }
}

}  // namespace

// Runs the search over one dictionary, or over all of them when did is 0. With didCount 3, did 0
// visits 1, 2 and 3, and did 2 visits only 2. A did of 7 visits none and answers 0 with count 0.
int32_t begin_search(PdWordRequest* request, uint16_t kind) {
  request->count = 0;
  const DictionaryTable* table = pMCPbuff;
  const uint16_t first = request->did == 0 ? 1 : request->did;
  const uint16_t last = request->did == 0 ? table->didCount : request->did;
  for (uint16_t did = first; did <= last && did <= table->didCount; ++did) {
    // The batch is shared by all dictionaries of the call, so the loop stops as soon as it is
    // full; without a batch nothing is searched.
    if (request->count >= request->capacity || request->batch == nullptr) break;
    const int chosen = chosen_dictionary(request, did, true);
    // A negative choice ends the call with an error, while 0 merely passes over this dictionary.
    if (chosen < 0) return failed(request, kPdNotOpen);
    if (chosen == 0) continue;
    DictionarySlot* slot = table->slots[did];
    if (slot->spellStorage == nullptr) continue;
    if (search_dictionary(request, slot, kind) != 0) return 8;
  }
  return 0;
}

// Continues a batched correction search that begin_search started with kind 10. The pass position
// and tables are those kept in each slot, so only the word and the list count are set again.
int32_t next_corrections(PdWordRequest* request) {
  request->count = 0;
  const DictionaryTable* table = pMCPbuff;
  const uint16_t first = request->did == 0 ? 1 : request->did;
  const uint16_t last = request->did == 0 ? table->didCount : request->did;
  for (uint16_t did = first; did <= last && did <= table->didCount; ++did) {
    if (request->count >= request->capacity) break;
    const int chosen = chosen_dictionary(request, did, false);
    if (chosen < 0) return failed(request, kPdNotOpen);
    if (chosen == 0) continue;
    DictionarySlot* slot = table->slots[did];
    // In-memory dictionaries gave all their corrections with operation 1.
    if (slot->ram != nullptr || slot->spellStorage == nullptr) continue;
    // A compressed dictionary with no batched search under way fails the whole call, not just its
    // own part.
    if (slot->correcting != 1) return failed(request, kPdNoApplications);
    SfState& state = slot->spellStorage->state;
    std::strcpy(reinterpret_cast<char*>(slot->wordBuffers[1]),
                reinterpret_cast<const char*>(request->word));
    state.listWords = 0;
    state.userDictionaryMode = 1;
    const int32_t answer = compressed_corrections(slot, slot->wordBuffers[1], 3);
    state.userDictionaryMode = 0;
    // The answer 0 means that this dictionary has no further batch. The correcting mark stays set
    // until begin_corrections clears it.
    if (answer == 0) pd_warn(request->status, kPdCorrectionsDone);
  }
  return 0;
}

}  // namespace lingu::LINGU_INSTANCE_NS
