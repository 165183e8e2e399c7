// Clitic splitting of the Romance languages (Catalan, French, Spanish,
// Italian, Portuguese): a token the lexicon does not hold whole is split into
// proclitic, stem and enclitic, and the stem verified; clitic_rules.cpp holds
// the per-language agreement rules. Shared by the two files only.
#pragma once

#include <cstdint>

#include "engine/proof/word_context.h"

namespace lingu::LINGU_INSTANCE_NS {

// Answers of the search steps that mean "go on searching"; never returned
// by ICclt.
inline constexpr int32_t kCltNothingApplies = 888;
inline constexpr int32_t kCltNotInTable = 889;

// Bits of the spell state's flag word (`SfState::wordFlags`) the split sets.
inline constexpr int16_t kCltPostFound = 0x80;
inline constexpr int16_t kCltPreFound = 0x100;
inline constexpr int16_t kCltApostrophe = 0x400;  // the word holds an apostrophe

// What a post-clitic search keeps of a longer clitic while it tries a
// shorter one (Italian and French).
struct CltStemState {
  uint16_t savedClass = 0;
  int16_t savedLast = 0;
  unsigned char saved[13] = {};
};

// The Spanish trial record.
struct CltTrial {
  bool sDropped = false;
  bool foundWithS = false;
  bool accentedCandidate = false;
};

// 10 and the clitic's class bits when text[0..length-1] (compared in lower
// case) is in the lexicon's clitic table, else 11.
int32_t clitic_lookup(const unsigned char* text, int length, IcRequest* r, uint16_t* classBits);
// The plain look-up of the split's stem.
int32_t VERIFY(unsigned char* word, int16_t length, IcRequest* r);
// Catalan: the look-up with '.' between two l read as the middle dot.
int32_t middle_dot_ver(unsigned char* word, int16_t length, IcRequest* r);
// Catalan: the look-up with a user hyphen point between two l read as the middle dot.
int32_t middle_dot(unsigned char* word, int16_t length, IcRequest* r);
// Clears the found proclitic (which 1) or enclitic (which 0).
void clear_preorpost(IcRequest* r, uint8_t which);

// The agreement rules (clitic_rules.cpp).
int32_t stemnpre(const unsigned char* stem, IcRequest* r);
int32_t prenotstem(const unsigned char* stem, IcRequest* r);
int32_t stemnpost(unsigned char* stem, const unsigned char* clitic, IcRequest* r,
                  CltTrial* trial, CltStemState* stemState, bool preFound);
int32_t postnotstem(unsigned char* stem, const unsigned char* clitic, IcRequest* r,
                    CltTrial* trial);
int32_t pandstemfr(const unsigned char* stem, const unsigned char* clitic, IcRequest* r,
                   int32_t resultSoFar);

// The Spanish accent rules (clitic_spanish.cpp).
// 11 when a word with two acute accents, or a grave accent, circumflex or
// diaeresis, was not found (no split can mend it), else 0.
int32_t spanish_accentchk(const unsigned char* word, IcRequest* r, int32_t lookup);
// A verb form with enclitics: 10 right, 2 the form with its accent proposed.
int32_t ICcltstm(unsigned char* stem, uint8_t classByte, CltTrial* trial, const unsigned char* word,
                 IcRequest* r);
// 1 when the capitals at the beginning of the word cover the accent's place.
int32_t ICcltstmMask(IcRequest* r, int16_t p);
// The accent moved to the stem's stressed vowel: 10 or 2.
int32_t ICcltacc(unsigned char* stem, CltTrial* trial, const unsigned char* word, IcRequest* r);
// A stem not found as written: its accented forms are tried.
int32_t spanish_postnotstem(unsigned char* stem, IcRequest* r, CltTrial* trial);

// The Portuguese enclitic rules (clitic_portuguese.cpp): a found stem and
// its pronoun (10, 2 the right form proposed, 3 flagged, 11), and a stem not
// found.
int32_t ICcltrp(unsigned char* stem, unsigned char* pronoun, IcRequest* r);
int32_t portuguese_postnotstem(unsigned char* stem, IcRequest* r);

}  // namespace lingu::LINGU_INSTANCE_NS
