// The results of the compound languages' lexicon look-ups that found their
// word, remembered for the open language. A compound language looks up the
// same words again and again (the first and last parts of every compound,
// and whole words the verified-word cache does not answer: those with
// several results, and those it has let go), and each time the blocks are
// decoded anew.
//
// In a lexicon with compound data the decoding of a found word sets, for
// each result, the slot's case code, capital map, usage, entry number, flag
// word, class, extra byte and mark, then the slot count and the entry flags,
// and nothing else in the spell state; it reads only the word, the dialect
// bits and the word's case class (which decides the entry flags). So an
// entry keyed by those three gives back exactly the slots the decoding
// would fill. Not kept: words with more results than an entry holds, and
// results whose tail mark goes into the hyphenation mask (spellings at a
// break, and entries whose flags may take it there).
#pragma once

#include <cstdint>

#include "engine/support/instance.h"
#include "engine/userdict/spell_context.h"

inline constexpr int kFoundWays = 2;
inline constexpr int kFoundText = 28;   // longest word kept
inline constexpr int kFoundSlots = 3;   // most results kept
inline constexpr int kFoundMostSets = 2048;

struct FoundWord {
  uint8_t length;     // 0: empty
  uint8_t caseClass;  // the word's case class at the look-up
  int16_t dialect;    // the dialect bits of the look-up
  unsigned char text[kFoundText];
  uint8_t slots;
  int16_t entryFlags;
  uint8_t caseCodes[kFoundSlots];
  uint8_t usage[kFoundSlots];
  uint8_t classes[kFoundSlots];
  uint8_t extras[kFoundSlots];
  uint8_t marks[kFoundSlots];
  uint16_t flags[kFoundSlots];
  uint16_t entryNumbers[kFoundSlots];
  uint32_t capitalMaps[kFoundSlots][2];
};

struct FoundWords {
  uint32_t setMask;  // sets - 1, a power of two
  FoundWord* sets;   // (setMask + 1) * kFoundWays entries
};

namespace lingu::LINGU_INSTANCE_NS {

// Makes the memo for a cache of `cacheBytes` (none for 0). Null when there is
// none or memory ran out.
FoundWords* found_words_make(uint32_t cacheBytes);
void found_words_free(FoundWords* memo);

// Gives the slots, slot count and entry flags back for a word kept with the
// state's dialect bits and case class: true. False, with the state as it
// was, for a word not kept.
bool found_word_recall(const FoundWords* memo, const unsigned char* word, int16_t length, SfState* s);
// Keeps what the decoding of a found word left in the state, when it can be
// kept (see above).
void found_word_keep(FoundWords* memo, const unsigned char* word, int16_t length, const SfState* s);

}  // namespace lingu::LINGU_INSTANCE_NS
