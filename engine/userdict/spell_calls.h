// The spell functions the user dictionaries call back. The entry tests of a
// search (acceptance, entry codes, the anagram and brute-force tests) and the
// block search of a compressed dictionary are spell functions, and those sit
// above the user dictionaries: the spell layer hands them down in two tables
// when it is loaded (engine/spell/spell_calls.cpp). A store in memory is
// tested with the main-lexicon form (SF names), a compressed dictionary is
// searched with the form compiled against compressed dictionaries (PDSF).
#pragma once

#include <cstdint>

#include "engine/support/instance.h"
#include "engine/userdict/spell_context.h"

// The entry test of a search over a store in memory.
struct MemorySpellCalls {
  int32_t (*chkwrd)(SfContext* context, SfState* state, unsigned char* word, int16_t length,
                    uint8_t caseCode, const uint32_t capitalMap[2]);
  int32_t (*dc)(const unsigned char* word, int16_t length, SfContext* context, SfState* state);
  int32_t (*anachk)(const unsigned char* candidate, int16_t length, const uint8_t* counts);
};

// The searches of a compressed dictionary and their entry tests.
struct CompressedSpellCalls {
  int32_t (*chkwrd)(SfContext* context, SfState* state, unsigned char* word, int16_t length,
                    uint8_t caseCode, const uint32_t capitalMap[2]);
  int32_t (*dc)(const unsigned char* word, int16_t length, SfContext* context, SfState* state);
  int32_t (*anachk)(const unsigned char* candidate, int16_t length, const uint8_t* counts);
  int32_t (*corbru)(const SfContext* context, const SfState* state,
                    const unsigned char* candidate, int16_t cl, const unsigned char* word,
                    int16_t wl, int16_t e, int16_t v, int16_t c, int16_t r, int16_t d);
  int16_t (*bisrch)(const unsigned char* word, int16_t first, int16_t last, uint16_t* count,
                    const SfContext* context);
  int32_t (*wild)(const unsigned char* pattern, int16_t length, SfContext* context,
                  SfState* state);
  int32_t (*anagrm)(const unsigned char* word, int16_t length, SfState* state,
                    SfContext* context);
  int32_t (*correc)(const unsigned char* word, int32_t mode, SfContext* context, SfState* state);
};

namespace lingu::LINGU_INSTANCE_NS {

// Called by the spell layer with its two tables (they must outlive every use).
void hand_spell_calls(const MemorySpellCalls* memory, const CompressedSpellCalls* compressed);

// The tables handed over; until then, tables whose functions accept nothing
// and find nothing.
const MemorySpellCalls& memory_spell_calls();
const CompressedSpellCalls& compressed_spell_calls();

}  // namespace lingu::LINGU_INSTANCE_NS
