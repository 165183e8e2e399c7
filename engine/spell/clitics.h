// Clitic and elision checks of the Romance languages: the hashed clitic
// table, the clitic classes an entry admits, and the rules that bind a split
// proclitic or enclitic to the word.
#pragma once

#include <cstdint>

#include "engine/support/instance.h"
#include "engine/userdict/spell_context.h"

// The clitic section: 2^n big-endian u32 entries (bits 16-31 the clitic's
// class bits, bits 0-14 the 15-bit hash of its text, 0 an empty entry),
// optionally followed by the 2^n entries' texts, kCliticTextBytes each,
// NUL-padded. Answers whether `sectionSize` is one of these layouts, with the
// entry count and whether the texts are there.
inline constexpr int kCliticTextBytes = 14;
inline bool clitic_table_layout(uint32_t sectionSize, unsigned* entries, bool* withTexts) {
  *entries = 0;
  *withTexts = false;
  auto power_of_two = [](uint32_t n) { return n != 0 && (n & (n - 1)) == 0; };
  if (sectionSize % 4 == 0 && power_of_two(sectionSize / 4)) {
    *entries = sectionSize / 4;
    return true;
  }
  constexpr uint32_t kWithText = 4 + kCliticTextBytes;
  if (sectionSize % kWithText == 0 && power_of_two(sectionSize / kWithText)) {
    *entries = sectionSize / kWithText;
    *withTexts = true;
    return true;
  }
  return false;
}

// 10 when text[first..last] is in the clitic table (`hash` the text's 15-bit
// hash, `index` the entry that matched), 11 when not (`index` the last entry
// probed). A section of another size than the two layouts holds nothing; with
// texts, a hash matches only with its own text.
LINGU_API int32_t SFcltchk(const unsigned char* text, int16_t first, int16_t last,
                           uint16_t* hash, uint16_t* index, uint16_t tableSize,
                           const unsigned char* table);
// Records in the clitic block which proclitic and enclitic classes the entry
// just decoded admits. Answers 1.
LINGU_API int32_t SFcltdb(SfContext* context, SfState* state);
// 10 when the word found admits the split proclitic and enclitic, else 11.
LINGU_API int32_t SFcltcmp(SfContext* context, SfState* state);
// 10 when the word fits its proclitic and enclitic by their letter rules,
// else 11.
LINGU_API int32_t SFcltscr(const unsigned char* word, int16_t length, SfContext* context,
                           CltState* block);
// Whether the word's first letter may follow the block's proclitic (a vowel
// or h; French d' also before "yeux"): the first of SFcltscr's rules, which
// refuses every other word with a proclitic whatever the rest says.
LINGU_API bool SFcltfirst(const unsigned char* word, int16_t length, const SfContext* context,
                          const CltState* block);
