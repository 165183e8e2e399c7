// Letters of the engine's code that stand for spellings of several
// characters (sharp s, the ligatures oe and ae, a dash, an ellipsis), written
// out in single texts and in string lists; the ligature form of a word; and
// accented capitals written unaccented.
#pragma once

#include <cstdint>

#include "engine/support/instance.h"

struct PrAppElem;
struct PrStringList;

// 1 with the spelling's characters (c is 0 for two-character spellings), or 0.
LINGU_API int32_t PRmultiChr(uint8_t code, unsigned char* a, unsigned char* b, unsigned char* c);
// Writes out every occurrence of the code among the first *length bytes of
// *text; the new text (NUL-terminated) replaces the old one and its length is
// handed back. 0 or 220 (120, function 840).
LINGU_API int32_t OneToMultiChrCnv(unsigned char** text, uint16_t* length, uint8_t code,
                                   PrAppElem* app);
// The extra bytes that writing out the code in every text of the list needs;
// also stored in *extra.
LINGU_API uint16_t CalExtBytesAfterCnv(const PrStringList* list, uint16_t* extra, uint8_t code);
// Writes out the code in every text of the list. 0 or 220 (120, function 842).
LINGU_API int32_t AltOneToMultiChrCnv(PrStringList* list, uint8_t code, uint16_t extra,
                                      PrAppElem* app);
// Accented capitals 192 to 220 become unaccented capitals; Spanish keeps the
// letters whose attribute has bit 0x40000.
LINGU_API void ToUpUnaccentedCnv(unsigned char* text, int16_t length, uint8_t language,
                                 const uint32_t* attributes);
// The word with "oe" written as 247 and "ae" as 230, in a new string.
// 0 or 220 (120, function 841).
LINGU_API int32_t PRmkLigature(const unsigned char* word, uint16_t length, unsigned char** out,
                               PrAppElem* app);
