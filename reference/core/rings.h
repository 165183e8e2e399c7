// Entries of a synonym-ring database (type 8): no entry text is stored; an
// entry number is the index number of a word, whose index entry names the
// ring's next word. The text is made by walking the ring until it closes.
#pragma once

#include <cstdint>
#include <string>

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

// Functions 145 and 495 of the token stream on a ring database, through a
// handle its caller holds awake: command 470 makes the entry's token text
//   <DS>w1 \n <PS>label \n <SY>w2,w3 ... ,wn</SY>
// in the block's text area and its tokens from the first record on: w1
// (class 0), the label code (class 1), then every later member (class 7)
// with a comma token (class 7) between two of them. 480 answers 0. Answers
// 4 with warning -352 when the ring closed, 4 with -476 when the text area
// or the records would overflow (the pieces that fit stay, none is cut), 8
// as REcircent does.
int32_t REcirctok(RE_rdb* rdb, RE_vdb* vdb, RE_token_blk* block, uint16_t function, uint16_t command);

// Most members a ring walk visits before it gives up on a ring that never
// comes back.
inline constexpr uint32_t kMaxRingSteps = 65536;

// One ring step through a handle its caller holds awake: the word of index
// number `number`, the next member's number and the label code. False when
// the index does not place the number or its entry cannot be decoded.
bool ring_member(RE_rdb* rdb, RE_vdb* vdb, uint32_t number, std::string* word, uint32_t* next,
                 uint8_t* label);
// The member whose next member is `number` (a word's own index number, when
// the look-up gave its next member's): its number, word and label code.
bool ring_predecessor(RE_rdb* rdb, RE_vdb* vdb, uint32_t number, uint32_t* own, std::string* word,
                      uint8_t* label);

// The label-code writer: value mod 64 in decimal, at most width - 1 digits
// (the last ones), NUL-terminated; answers the number of digits.
int label_code_text(char* out, uint8_t value, int width);

}  // namespace lingu::reference
