// Hyphenation of compounds and the spellings words take at a hyphenation
// point (compound_hyphenation.cpp). Hyphen masks keep bit k (a break after
// letter k + 1) in the most significant bit first.
#pragma once

#include <cstdint>

#include "engine/proof/compound_verify.h"

namespace lingu::LINGU_INSTANCE_NS {

// Adds the break a part's extra code asks for before `position` (code 1, 2
// or 4: one, two or three letters before it); other codes change nothing.
void ICcmpsup(uint32_t mask[2], int16_t code, int16_t position);
// Sets the word flag 8 when the user wrote no points, or when the part's
// first break (below length - offset) is not one of the user's points at
// `offset`. Always answers 1.
int32_t icsfthypchk(int16_t length, const uint32_t partMask[2], const uint32_t userMask[2],
                    int16_t offset, IcRequest* r);
// Builds the compound's HyphenMask over `text` from its parts' masks and a
// break at the seam.
void ICcmphyp(const unsigned char* text, IcRequest* r);
// The HyphenMask of the spelling a compound takes at its seam (the third
// letter written back): the parts' breaks in their places in that spelling
// and the seam, added to the changed spelling's mask.
void compound_changed_mask(IcRequest* r);
// Mode 0: finds the spelling of `length` letters of `text` at a hyphenation
// point (answers 2); other modes find the ordinary spelling of a spelling at
// a hyphenation point (answers 10). 11: none. `out` holds 65 bytes.
int32_t ICcmpsmh(const unsigned char* text, unsigned char* out, const uint32_t mask[2], int16_t mode,
                 int16_t length, IcRequest* r);
// With hyphenation, a compound whose first or last part is spelt otherwise
// at a break (Bäckerauto: Bäk-ker-au-to) gets that spelling as the whole
// word's changed spelling, with the compound's breaks moved to it.
void compound_part_spelling(IcRequest* r);
// Gives a plain word its changed spelling: 10, or 11 when it has none.
int32_t ICcmpmnd(IcRequest* r);
// The spelling of a whole compound at a hyphenation point, or its ordinary
// spelling: 10, or 2 when the rebuilt compound was proposed.
int32_t ICcmpfnd(IcRequest* r);

}  // namespace lingu::LINGU_INSTANCE_NS
