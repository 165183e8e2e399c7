/*
 * Gives a dictionary slot one zeroed heap block for its spell context, state and arrays, plus a
 * work area obtained separately. The state points into that same block, so the block must not be
 * moved or copied while the slot uses it. Release needs the block intact until its work area and
 * added tables are gone.
 */
#include "engine/userdict/spell_records.h"

#include <cstdlib>

#include "engine/userdict/spell_context.h"
#include "engine/userdict/spell_storage.h"

namespace lingu::LINGU_INSTANCE_NS {

bool make_spell_records(DictionarySlot* slot) {
  // The zeroing leaves table pointers null until something fills them, and std::free accepts null.
  auto* storage = static_cast<SpellStorage*>(std::calloc(1, sizeof(SpellStorage)));
  if (storage == nullptr) return false;
  SfContext& context = storage->context;
  SfState& state = storage->state;
  state.slotEntryNumbers = storage->slotEntryNumbers;
  state.slotCaseCodes = storage->slotCaseCodes;
  state.slotCapitalMaps = storage->slotCapitalMaps;
  state.slotMarks = storage->slotMarks;
  state.slotUsage = storage->slotUsage;
  state.slotFlags = storage->slotFlags;
  state.slotClasses = storage->slotClasses;
  state.slotExtras = storage->slotExtras;
  state.cliticSplit = &storage->clitics;
  state.listText = storage->listText;
  state.listOffsets = storage->listOffsets;
  state.listSize = kSpellListBytes;
  state.listMax = kSpellListWords;
  state.scores = storage->scores;
  state.heldBlock = -1;
  // On a zero answer the slot's pointers have not been written yet.
  if (PDSFmemory(&state.work, kSfWordBuffer, 1) == 0) {
    std::free(storage);
    return false;
  }
  context.ready = 1;
  context.blockBase = 1024;
  context.maxWordLength = kSfMaxWord;
  slot->spellStorage = storage;
  slot->spellContext = &storage->context;
  slot->spellState = &storage->state;
  return true;
}

void free_spell_records(DictionarySlot* slot) {
  SpellStorage* storage = slot->spellStorage;
  if (storage == nullptr) return;
  // The work area is reached through the block, so it goes first.
  PDSFmemory(&storage->state.work, kSfWordBuffer, 0);
  std::free(storage->fragmentTable);
  std::free(storage->fragmentText);
  std::free(storage->replacementText);
  std::free(storage->fragmentLengths);
  std::free(storage->replacementLengths);
  std::free(storage->passTable);
  std::free(storage->cliticSection);
  std::free(storage);
  slot->spellStorage = nullptr;
  slot->spellContext = nullptr;
  slot->spellState = nullptr;
}

}  // namespace lingu::LINGU_INSTANCE_NS
