// Entries of a synonym-ring database (type 8): no entry text is stored; an
// entry number is the index number of a word, whose index entry names the
// ring's next word. The text is made by walking the ring until it closes.
#pragma once

#include <cstdint>

#include "reference/core/blocks.h"

struct RE_rdb;
struct RE_vdb;

namespace lingu::reference {

inline constexpr uint16_t kModRings = 215;
inline constexpr int16_t kWarnRingTooLong = -476;

// Functions 145, 495 and 160 of the entry call on a ring database, through
// a handle its caller holds awake: command 470 makes the entry's text
//   <DS>w1 \n <PS>label \n <SY>w1<D1>w2 ... <D1>wn</SY>
// in the block's text, 480 answers 0. Answers 4 with warning -352 when the
// ring closed, 4 with -476 when the text would outgrow the chunk (it keeps
// the members that fit, never a cut word), 8 on a word number the index
// does not place or a ring step that cannot be decoded (-304).
int32_t REcircent(RE_rdb* rdb, RE_vdb* vdb, RE_ent_blk* block, uint16_t function, uint16_t command);

// The label-code writer: value mod 64 in decimal, at most width - 1 digits
// (the last ones), NUL-terminated; answers the number of digits.
int label_code_text(char* out, uint8_t value, int width);

}  // namespace lingu::reference
