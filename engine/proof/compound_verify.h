// Compound verification of the languages whose lexicons carry a first-part
// filter (German, Dutch, the Nordic languages, Afrikaans): a word the
// lexicon does not hold whole is tried as first part + linking element +
// last part. Shared by compound_verify.cpp and compound_seams.cpp.
#pragma once

#include <cstdint>

#include "engine/proof/compound_state.h"
#include "engine/proof/word_context.h"

namespace lingu::LINGU_INSTANCE_NS {

// Outcome bits of the compound work block.
enum : int16_t {
  kCmpTrailingFirstPart = 0x0001,
  kCmpMissingLink = 0x0002,
  kCmpHyphenDropped = 0x0010,
  kCmpHyphenInserted = 0x0080,
  kCmpAltEnding = 0x0100,
  kCmpAlone = 0x0400,
  kCmpTwoForThree = 0x1000,
  kCmpThreeWritten = 0x2000,
};
inline constexpr uint16_t kCmpSpellingAtBreak = 0x8000;

// The linking element of index `index` (empty when there is none or the
// index lies past the table): its text and length.
int16_t link_text(const IcRequest* r, int index, unsigned char* text);
// Whether a first part with linking element `index` may join without it.
bool link_joins_bare(const IcRequest* r, int index);

// Marks the verification of a compound's parts, so that a part's spelling
// at a break stays the part's (nested marks keep the outer one).
struct PartsPending {
  CmpState* cmp;
  uint8_t kept;
  explicit PartsPending(CmpState* state) : cmp(state), kept(state->partsPending) {
    cmp->partsPending = 1;
  }
  ~PartsPending() { cmp->partsPending = kept; }
  PartsPending(const PartsPending&) = delete;
  PartsPending& operator=(const PartsPending&) = delete;
};

int32_t ICcmp(IcRequest* r);
int16_t ICcmplmc(IcRequest* r);
int32_t ICcmprmc(IcRequest* r, int16_t first, int16_t last);
int32_t ICcmpprm(IcRequest* r, int16_t firstLength, int16_t linkLength, int16_t join);

// The seam rules (compound_seams.cpp).
int32_t ICcmpexc(IcRequest* r, int16_t candidate, int16_t mode, int16_t* linkLength,
                 int16_t* altIndex, int8_t walk);
int32_t ICcmpdbl(IcRequest* r, int16_t candidate, int16_t mode, int8_t walk);
int32_t ICcmpalt(int16_t position, const unsigned char* text, int16_t count, bool insert,
                 IcRequest* r);
int32_t ICexpandSharpS(unsigned char* word, IcRequest* r);
// Dutch vowels at the seam (compound_vowels.cpp): mode 1 nothing written
// between the parts, mode 0 a hyphen or a diaeresis written there.
int32_t ICcmpvow(IcRequest* r, int16_t candidate, uint8_t mode, int8_t flag);
// 1 when a and b are one of the vowel pairs "ai", "au", "ei", "eu", "ie",
// "oe", "ou", "ui".
int32_t ICvowelPair(unsigned char a, unsigned char b);

}  // namespace lingu::LINGU_INSTANCE_NS
