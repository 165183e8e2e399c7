// The compound cases beside the plain split (compound_special.cpp): a
// compound written with a hyphen, digits joined to a word, and the German
// special cases (sharp s written "ss" in capitals, entries written apart).
// Each answers 10 valid, 2 a proposal was made, 11 none.
#pragma once

#include <cstdint>

#include "engine/proof/compound_verify.h"

namespace lingu::LINGU_INSTANCE_NS {

// A compound written with a hyphen: the parts on both sides of the first
// hyphen, or else the joined word as a compound (proposed).
int32_t ICcmphhy(IcRequest* r);
// Digits followed by a word that may follow a number (`word` is the
// request's word); 2 when the form with a hyphen after the digits is
// proposed.
int32_t ICcmpnum(unsigned char* word, int16_t length, IcRequest* r);
// German: the sharp s of an all-capital word, then entries written apart.
int32_t ICcmpspc(unsigned char* word, int16_t length, IcRequest* r);
// An all-capital word with one "ss" standing for ß.
int32_t ICcmpspcWord(unsigned char* word, int16_t length, IcRequest* r);
// An entry written as two words: the split at its first hyphen point is
// proposed (2); 10 when the word stands as written; 11 no such entry.
int32_t ICcmpspcHyph(unsigned char* word, int16_t length, IcRequest* r);

}  // namespace lingu::LINGU_INSTANCE_NS
