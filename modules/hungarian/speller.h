// The speller: tokenises the word block's word, accepts very frequent words
// from a built-in list, converts the token to internal letter codes and asks
// the word checks (and through them the analyser) whether it is a word.
#pragma once

#include <cstdint>

#include "modules/hungarian/analyser.h"
#include "modules/hungarian/module_charset.h"

struct HUstate;

namespace lingu::hungarian {

// The record through which the binding, the speller and the hyphenator
// exchange one word.
struct WordBlock {
  char* word;       // 65 bytes, host code page 4250
  char* boundary;   // 65 bytes of boundary marks, or null
  char* hyphens;    // 65 bytes of hyphen marks, or null
  int32_t length;
  uint32_t flags;
  int32_t tokenBegin;
  int32_t tokenEnd;
  int32_t outside;
  int32_t initialCapital;
  int32_t capitals;
  int32_t smallLetters;
  int32_t resultCode;
};

// Word block flags.
enum : uint32_t {
  kWbFrequent = 1,
  kWbRoman = 2,
  kWbMarks = 4,
  kWbNoVowelBreak = 0x10,
  kWbVowelBreakBeforeTwo = 0x20,
  kWbNoBreakAtBoundary = 0x40,
};

struct FrequentList {
  uint32_t count;
  unsigned char** words;
};

struct speller {
  const charset* set;
  analyser* an;
  FrequentList* frequent;
};

int32_t spell_init(::HUstate* state, const charset* set, const char* path, const int32_t cache[6]);
int32_t spell_finish(speller* sp);
int32_t spell_check(speller* sp, WordBlock* block);

int32_t freq_init(FrequentList** out, const charset* set);
void freq_finish(FrequentList* list);
int is_frequent_word(const FrequentList* list, const unsigned char* word);

// Room kept in front of a converted token, where a number word is written.
inline constexpr int kNumberWordRoom = 16;

// Word checks (the token in internal codes, `kNumberWordRoom` bytes of room
// in front of it).
int32_t spell_word(speller* sp, const charset* set, unsigned char* token, char* marks, int32_t length,
                   uint32_t flags);
int32_t spell_compound(speller* sp, const charset* set, unsigned char* token, char* marks, int32_t length,
                       uint32_t flags);
int32_t spell_numeral(speller* sp, const charset* set, unsigned char* letters, char* marks, int32_t length,
                      const unsigned char* prefix, int32_t prefixLength, uint32_t flags);
int spell_digraph_overlap(const unsigned char* word, int32_t length, const unsigned char* suffix,
                          int32_t suffixLength);
int spell_ordinal_suffix(const unsigned char* suffix);
unsigned char spell_small_letter(unsigned char code, uint32_t module);
int32_t spell_marks(speller* sp, const charset* set, const unsigned char* word, char* marks,
                    const AnalysisRecord* record, int nested, int32_t firstPosition);
int32_t roman2int(const char* text);
int roman_class(int c);

}  // namespace lingu::hungarian
