// The module character set: for one language (14 Hungarian, 21 Polish) and
// host code page 4250, the capital and small form of every host byte, its
// internal letter code (the alphabet of the morph data file, the frequent
// words, the number words and the pattern file) and back, its attribute word
// and the spoken names of a few symbols.
#pragma once

#include <cstdint>

namespace lingu::hungarian {

inline constexpr uint32_t kModuleHungarian = 14;
inline constexpr uint32_t kModulePolish = 21;
inline constexpr uint32_t kCodePage4250 = 4250;

// Attribute bits.
enum : uint32_t {
  kAtLetter = 1,
  kAtCapital = 2,
  kAtSmall = 4,
  kAtVowel = 8,
  kAtConsonant = 0x10,
  kAtDigit = 0x20,
  kAtPunctuation = 0x40,
  kAtSentenceEnd = 0x80,
  kAtPeriod = 0x100,
  kAtDecimal = 0x200,
  kAtAbbrevPeriod = 0x400,
  kAtSlash = 0x800,
  kAtHyphen = 0x1000,
  kAtMainHyphen = 0x2000,
  kAtPlus = 0x4000,
  kAtJoin8000 = 0x8000,
  kAtNoRole = 0x10000,
  kAtJoin20000 = 0x20000,
  kAtOpening = 0x40000,
  kAtClosing = 0x80000,
  kAtBracket = 0x100000,
  kAtDoubleQuote = 0x200000,
  kAtApostrophe = 0x400000,
  kAtSymbol = 0x800000,
  kAtNumberSymbol = 0x1000000,
  kAtEllipsis = 0x2000000,
};

struct CharsetSymbol {
  uint8_t host;
  uint32_t length;
  char name[20];
};

struct charset {
  uint8_t upper[256];
  uint8_t lower[256];
  uint8_t code[256];
  uint8_t reverse[256];
  uint32_t attributes[256];
  uint32_t symbolCount;
  CharsetSymbol symbols[16];
  uint32_t language;
  uint32_t codePage;
};

struct CharsetRequest {
  uint8_t abbreviationPeriod;
  uint8_t decimalSeparator;
  uint8_t mainHyphen;
  uint8_t alternativeHyphen;
  uint8_t extraHyphen;
  uint32_t module;
  uint32_t codePage;
};

int32_t charset_init(charset** out, const CharsetRequest* request);
int32_t charset_alloc(charset** out);
int32_t charset_reinit(charset* set, const CharsetRequest* request);
void charset_finish(charset* set);
uint32_t get_he_language(const charset* set);
uint32_t get_he_codepage(const charset* set);
int has_lang_nont(uint32_t module);

// The composed letters of a language: {internal code, base letter, accent},
// ended by a 0 code. Null for an unknown module code.
struct ComposedLetter {
  uint8_t code;
  uint8_t base;
  uint8_t accent;
};
const ComposedLetter* composed_letters(uint32_t module);

// Converts a NUL-ended text of internal codes to host bytes through the
// reverse map (at most `size` - 1 bytes; stops at a code without a host byte).
void internal_to_host(const charset* set, const unsigned char* text, unsigned char* out, int size);

}  // namespace lingu::hungarian
