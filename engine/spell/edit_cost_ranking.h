// The final ranking of the languages whose proposals are ranked over the
// whole list by what it costs to type the word so: the passes find a word
// with a letter dropped among its first letters only in a late pass, so
// ranking pass by pass put it behind every earlier pass's proposals, also
// those two slips away. Their driver runs every pass it would run before the
// caller sees the list, and this ranking orders the whole list once by edit
// cost; equal costs keep the passes' order.
#pragma once

#include <cstdint>

#include "engine/support/instance.h"
#include "engine/userdict/spell_context.h"

namespace lingu::LINGU_INSTANCE_NS {

// True for the engine languages whose proposals are ranked so: Czech,
// Russian, Catalan, French, German, Swedish, Spanish, Italian, Danish, Dutch,
// Portuguese, Norwegian, Greek and English (not Hungarian, Finnish).
bool ranks_by_edit_cost(uint8_t language);

// True for the languages ranked by edit cost whose proposals pay for a
// first letter other than the word's and whose first batch goes on with the
// passes when it fills the list: Czech, Russian, Catalan, Swedish, Spanish,
// Italian, Danish, Dutch, Portuguese, Norwegian and Greek.
bool weighs_first_letter(uint8_t language);

// The cost of typing `typed` for `meant` (at most 96 letters each; longer
// ones cost kUnrankedCost), in tenths of an edit: a letter left out 10, two
// neighbours swapped 10, a letter typed in addition 12 (11 when it doubles
// its neighbour), a letter replaced 12, letters with another accent 5 for
// the first and 1 for each further one (a word typed without its marks is
// close to its marked form), a capital for its small letter nothing. A letter left out or swapped is
// likelier than a given letter added or replaced, which has every other
// letter beside it to be. `language` names the letters that carry accents.
inline constexpr int kUnrankedCost = 0x7FFF;
int edit_cost(const unsigned char* typed, int typedLength, const unsigned char* meant,
              int meantLength, uint8_t language, const uint32_t* attributes);

// Orders the list's proposals from `first` on by their edit cost (English's
// from english_edit_cost.h) from the word as typed (with the clitic texts
// around it that the proposals carry), stable: equal costs keep their
// order. The state's scores move with them.
void rank_by_edit_cost(const unsigned char* word, int16_t first, const SfContext* context,
                       SfState* state);

// Makes room in a full list while a correction pass runs with the state's
// room word set: the list is ranked by edit cost against that word and
// keeps its kKeptWhenFull cheapest proposals, so that the pass and the later
// ones go on finding words that compete with them. A letter left out behind
// the first (abolado for arbolado) is found only by the pass that varies the
// second letter, after the passes that keep the first three letters have
// filled the list with words a letter replaced away. True when room was
// made.
inline constexpr int16_t kKeptWhenFull = 15;
bool make_room_by_edit_cost(const SfContext* context, SfState* state);

}  // namespace lingu::LINGU_INSTANCE_NS
