// Hyphenation of one word over a loaded pattern set (operation 1 of IHhyp):
// leading elisions and suffixes split off for the Romance languages, split
// patterns looked up by the letters around each possible break, word-beginning
// entries (prefix boundaries, whole-word corrections), the vowel rule, the
// result cache, hyphens and slashes, and spellings that change at a break.
#pragma once

#include <cstdint>

#include "engine/proof/hyphen_request.h"
#include "engine/support/instance.h"

namespace lingu::LINGU_INSTANCE_NS {

// Engine languages with rules of their own here.
inline constexpr uint8_t kIhCzech = 1;
inline constexpr uint8_t kIhCatalan = 3;
inline constexpr uint8_t kIhFrench = 5;
inline constexpr uint8_t kIhGerman = 6;
inline constexpr uint8_t kIhSwedish = 7;
inline constexpr uint8_t kIhSpanish = 8;
inline constexpr uint8_t kIhItalian = 9;
inline constexpr uint8_t kIhDanish = 10;
inline constexpr uint8_t kIhDutch = 11;
inline constexpr uint8_t kIhPortuguese = 12;
inline constexpr uint8_t kIhNorwegian = 13;
inline constexpr uint8_t kIhEnglish = 16;

// A changed spelling is hyphenated again, and that word may change once
// more; changes are followed this many levels deep, and a spelling-change rule
// met deeper does not act, so data can never make the lookup recurse without
// end.
inline constexpr int kIhMaxChangeDepth = 3;

// Hyphenates the NUL-terminated word into the request; 0, or 8 when nothing
// is loaded, the word is longer than 64 letters or its padded core does not
// fit. `depth` counts the changed spellings being hyphenated (0 for the
// caller's word).
int32_t hyphenate_word(const unsigned char* word, IhRequest* request, int depth);

// The vowel rule on a core mask (position k in bit 63 - k): a break that
// would leave a part without a vowel (or 'y') goes, with the break before
// it; no break at or after the core's last letter stays.
void IHclean(const unsigned char* core, int length, uint64_t* mask, const uint32_t* attributes);

}  // namespace lingu::LINGU_INSTANCE_NS
