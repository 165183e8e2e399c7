// Suggestion lists: a word count, a caller-owned byte buffer holding the words
// one after another (each NUL-terminated, in the order added) and a table of
// 16-bit offsets into it, one per word. The list functions only append and
// empty; ranking reorders the offsets, never the text.
#pragma once

#include <cstdint>

#include "engine/support/instance.h"

// Appends the `length` bytes of `word` (a length below 1 adds an empty word)
// unless the list already holds the word: 10 added, 11 duplicate, 8 no room
// (`maxCount` words, or the word and its NUL do not fit into `maxBytes`).
LINGU_API int32_t SFadd(const unsigned char* word, int16_t length, int16_t* count, int16_t* used,
                        int16_t maxCount, int16_t maxBytes, unsigned char* buffer,
                        uint16_t* offsets);

// Empties a list: no words, no bytes used, an empty first word. Answers 10.
LINGU_API int32_t SFlstini(int16_t* count, int16_t* used, unsigned char* buffer,
                           uint16_t* offsets);

namespace lingu::LINGU_INSTANCE_NS {

// Which listed words an addition is compared with.
enum class DuplicateCheck : uint8_t { kNone = 0, kEveryWord = 1, kLastWord = 2 };

// The add step behind SFadd and the spell state's list: the same answers as
// SFadd, `size` the buffer size (SFadd's i16 limit or the spell state's u16
// buffer size).
int32_t suggestion_list_add(const unsigned char* word, int16_t length, int16_t* count,
                            int16_t maxCount, int16_t* used, int32_t size, unsigned char* buffer,
                            uint16_t* offsets, DuplicateCheck check);

}  // namespace lingu::LINGU_INSTANCE_NS
