/*
 * Keeps the two tables of spell functions through which the dictionary searches call upwards into
 * the spell layer. Both pointers start at built-in tables of do-nothing functions, so the getters
 * can return a reference without a null test at any time. hand_spell_calls redirects the pointers,
 * and later calls of the getters see the new tables.
 */
#include "engine/userdict/spell_calls.h"

namespace lingu::LINGU_INSTANCE_NS {
namespace {

// Until the spell layer is there: nothing is accepted and nothing is found.
int32_t accept_nothing(SfContext*, SfState*, unsigned char*, int16_t, uint8_t, const uint32_t*) {
  return 0;
}
int32_t no_codes(const unsigned char*, int16_t, SfContext*, SfState*) { return 0; }
int32_t no_anagram(const unsigned char*, int16_t, const uint8_t*) { return 0; }
int32_t not_close(const SfContext*, const SfState*, const unsigned char*, int16_t,
                  const unsigned char*, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t) {
  return 0;
}
int16_t first_block(const unsigned char*, int16_t, int16_t, uint16_t* count, const SfContext*) {
  // The count is cleared as well, so a caller does not go on with an unset value.
  if (count != nullptr) *count = 0;
  return 0;
}
int32_t no_words(const unsigned char*, int16_t, SfContext*, SfState*) { return 11; }
int32_t no_anagrams(const unsigned char*, int16_t, SfState*, SfContext*) { return 11; }
int32_t no_corrections(const unsigned char*, int32_t, SfContext*, SfState*) { return 0; }

constexpr MemorySpellCalls kNoMemoryCalls = {accept_nothing, no_codes, no_anagram};
// The functions are matched to the members by position, so their order must follow the order of
// declaration in CompressedSpellCalls.
constexpr CompressedSpellCalls kNoCompressedCalls = {
    accept_nothing, no_codes, no_anagram, not_close, first_block, no_words, no_anagrams,
    no_corrections};

const MemorySpellCalls* g_memory = &kNoMemoryCalls;
const CompressedSpellCalls* g_compressed = &kNoCompressedCalls;

}  // namespace

// Stores the pointers without copying the tables. Each is handled on its own, and a null puts the
// do-nothing table back in place.
void hand_spell_calls(const MemorySpellCalls* memory, const CompressedSpellCalls* compressed) {
  g_memory = memory != nullptr ? memory : &kNoMemoryCalls;
  g_compressed = compressed != nullptr ? compressed : &kNoCompressedCalls;
}

const MemorySpellCalls& memory_spell_calls() { return *g_memory; }
const CompressedSpellCalls& compressed_spell_calls() { return *g_compressed; }

}  // namespace lingu::LINGU_INSTANCE_NS
