// Spell records for the correction tests: a context with the English
// attribute table and an optional fragment table, a state with its result
// list, and helpers to list word beginnings and fragment matches by hand.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/support/charset.h"
#include "engine/userdict/spell_context.h"
#include "tests/engine/spell/lexicon_fixture.h"

namespace lingu::test {

inline const unsigned char* u(const char* s) { return reinterpret_cast<const unsigned char*>(s); }
inline int16_t len(const char* s) { return static_cast<int16_t>(std::strlen(s)); }

// Fragment records (record 0 is a blank record, never matched) with their
// pointers and letter counts, as the lexicon loader makes them.
struct FragmentRecords {
  std::vector<unsigned char> bytes;
  std::vector<const unsigned char*> fragments, replacements;
  std::vector<uint8_t> fragmentLengths, replacementLengths;

  // Records given in ascending order of their fragments.
  FragmentRecords(std::initializer_list<std::pair<std::string, std::string>> records) {
    bytes.assign(8, ' ');
    for (const auto& [f, r] : records) {
      std::string field = f + std::string(4 - f.size(), ' ') + r + std::string(4 - r.size(), ' ');
      bytes.insert(bytes.end(), field.begin(), field.end());
    }
    const std::size_t n = bytes.size() / 8;
    for (std::size_t k = 0; k < n; ++k) {
      fragments.push_back(bytes.data() + 8 * k);
      replacements.push_back(bytes.data() + 8 * k + 4);
      uint8_t fl = 0, rl = 0;
      while (fl < 4 && bytes[8 * k + fl] != ' ') ++fl;
      while (rl < 4 && bytes[8 * k + 4 + rl] != ' ') ++rl;
      fragmentLengths.push_back(fl);
      replacementLengths.push_back(rl);
    }
  }

  // Points the context at the records; every place byte gets `places`.
  void attach(SfContext* ctx, SfState* st, uint8_t places = 7) const {
    ctx->fragmentBlockSize = static_cast<uint16_t>(bytes.size());
    ctx->fragmentTable = bytes.data();
    ctx->fragmentText = const_cast<const unsigned char**>(fragments.data());
    ctx->replacementText = const_cast<const unsigned char**>(replacements.data());
    ctx->fragmentLengths = fragmentLengths.data();
    ctx->replacementLengths = replacementLengths.data();
    std::memset(ctx->fragmentPlaces, places, sizeof ctx->fragmentPlaces);
    st->fragmentCount = static_cast<int16_t>(bytes.size() / 8);
  }
};

// Writes a match list: pairs {letters from the position to the word's end,
// record}, then the end mark.
inline void set_matches(SfState* st, const std::vector<std::pair<int, int>>& matches) {
  std::size_t at = 0;
  for (const auto& [fromEnd, record] : matches) {
    st->fragmentMatches[at++] = static_cast<uint8_t>(fromEnd);
    st->fragmentMatches[at++] = static_cast<uint8_t>(record);
  }
  st->fragmentMatches[at] = st->fragmentMatches[at + 1] = 0xFF;
}

// Spell records over a word-beginning table of the given words only (no
// lexicon blocks): enough for the key-listing methods.
struct BeginningRecords : SpellRecords {
  std::vector<unsigned char> table;

  explicit BeginningRecords(const std::vector<std::string>& words) {
    context.attributeTable = SLLngToA(16);
    context.language = 16;
    table = make_quad_table(words);
    context.quadTable = table.data();
    context.quadTableSize = static_cast<uint16_t>(table.size());
    LexiconImage img;
    img.quadTable = table;
    point_quads(img, &state);
    set_matches(&state, {});
  }

  // The keys listed by the last method, as strings.
  std::vector<std::string> keys() const {
    std::vector<std::string> out;
    for (int k = 0; k < state.methodKeyCount; ++k)
      out.emplace_back(reinterpret_cast<const char*>(state.methodKeys[k]), 4);
    return out;
  }

  // Prepares the state for a method run over `word`.
  void begin(const char* word, int16_t level = 0, std::array<int16_t, 4> budgets = {0, 0, 0, 0}) {
    state.wordLength = len(word);
    state.endingLevel = level;
    for (int k = 0; k < 4; ++k) state.keyBudgets[k] = budgets[k];
    state.methodKeyCount = 0;
  }
};

}  // namespace lingu::test
