// Per-language character attribute tables and conversion between the host's
// 8-bit set and the engine's 8-bit set of each language family.
#pragma once

#include <array>
#include <cstdint>

#include "engine/support/instance.h"

namespace lingu {

// Bits of an attribute word (one 32-bit word per byte value of the engine's set).
enum AttributeBit : uint32_t {
  kAttrLetterH = 1u << 31,         // H and h
  kAttrCapital = 1u << 30,
  kAttrSmall = 1u << 29,
  kAttrVowel = 1u << 28,
  kAttrDigit = 1u << 27,
  kAttrAcute = 1u << 26,
  kAttrWhiteSpace = 1u << 25,
  kAttrPunctuation = 1u << 24,
  kAttrSentenceEnd = 1u << 23,
  kAttrBeforeWord = 1u << 22,      // may stand before a word
  kAttrAfterWord = 1u << 21,       // may stand after a word
  kAttrControl = 1u << 20,
  kAttrPlainVowel = 1u << 19,      // a e i o u
  kAttrDiaeresis = 1u << 18,
  kAttrGrave = 1u << 17,
  kAttrGreek16 = 1u << 16,
  kAttrGreek15 = 1u << 15,
  kAttrCircumflex = 1u << 14,
  kAttrQuoteOrBracket = 1u << 13,
  kAttrLetterI = 1u << 12,         // I and i
  kAttrLetterEI = 1u << 11,        // E e I i (Western also C8 E8)
  kAttrSeparator = 1u << 10,       // token separator
  kAttrSymbol = 1u << 9,           // symbol or punctuation sign
  kAttrCurrency = 1u << 8,
  kAttrRoman = 1u << 7,            // roman-numeral letter
  kAttrCaseless = 1u << 6,         // letter without case (sharp s, ordinal indicators)
  kAttrEdgeFirst = 1u << 5,
  kAttrEdgeSecond = 1u << 4,
  kAttrGreek3 = 1u << 3,
};

// A byte is a letter when its word has any of these bits.
inline constexpr uint32_t kAttrLetter = kAttrCapital | kAttrSmall | kAttrCaseless;

inline constexpr int kLanguageSlots = 38;

using AttributeTable = std::array<uint32_t, 256>;
// Entry k converts byte 128 + k; bytes below 128 are never converted.
using ConversionTable = std::array<unsigned char, 128>;
// direction[0] engine to host, direction[1] host to engine; each is the exact
// inverse of the other.
struct ConversionPair {
  ConversionTable direction[2];
};

}  // namespace lingu

// The built-in tables of this instance (charset_tables.cpp).
namespace lingu::LINGU_INSTANCE_NS {
#if LINGU_REFERENCE
// Western, with the letters Y acute and Y diaeresis made case pairs.
extern const AttributeTable RLatt1_tab;
extern const ConversionPair kWesternConversion;
#else
extern const AttributeTable SLatt1_tab;  // Western
extern const AttributeTable SLatt2_tab;  // Central European
extern const AttributeTable SLatt5_tab;  // Russian
extern const AttributeTable SLatt7_tab;  // Greek
extern const ConversionPair kWesternConversion;
extern const ConversionPair kCentralEuropeanConversion;
extern const ConversionPair kCyrillicConversion;
extern const ConversionPair kGreekConversion;
#endif
}  // namespace lingu::LINGU_INSTANCE_NS

// Engine languages choose their tables by the low 8 bits of the language
// number; slots 20 to 37 (and anything above 37) have none.

// The attribute table of an engine language, or null for an empty slot.
LINGU_API const uint32_t* SLLngToA(int16_t language);
// Makes the conversion slots of every language ready; answers 0.
LINGU_API int32_t SLLtoCInit();
// The 128-byte table of a direction (0 engine to host, 1 host to engine), or
// null for an empty slot or another direction.
LINGU_API const unsigned char* SLLngToC(int16_t direction, int16_t language);
// Converts exactly `length` bytes of `source` into `target` (may be the same
// buffer) and writes a NUL behind them; answers 0, or 8 without touching
// `target` when the language has no table for the direction.
LINGU_API int32_t SLchcnv(const unsigned char* source, int16_t length, unsigned char* target,
                          int16_t direction, int16_t language);
