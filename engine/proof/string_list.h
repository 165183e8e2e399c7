// Slot-indexed string lists: the alternatives, fillers and references of
// error records, the word call's proposals and listing results.
#pragma once

#include <cstdint>

#include "engine/support/instance.h"

struct PrAppElem;

inline constexpr uint16_t kPrFreeSlot = 0xFFFF;

// The texts, each NUL-terminated, lie back to back in `buffer`; every slot
// holds the offset of its text or kPrFreeSlot.
struct PrStringList {
  unsigned char* buffer;
  uint16_t* slots;
  uint16_t slotCount;  // fixed when made
  uint16_t entries;    // texts added
  uint16_t position;   // a caller's cursor
  uint16_t capacity;   // bytes allocated for the buffer, a multiple of 64
  uint16_t bytesUsed;
};

// Makes a list of n free slots; 0, or 220 (120, function 560) through the
// application's status.
LINGU_API int32_t PRmkList(PrAppElem* app, PrStringList** out, int16_t n);
// Adds n consecutive NUL-terminated texts from `slot` on (a taken slot passes
// the text to the next free one); 0, or 220 without a status when the slots
// run out, the buffer would pass 65,535 bytes or memory runs out. A failed add
// leaves the list as it was.
LINGU_API int32_t PRaddList(PrStringList* list, const unsigned char* texts, uint16_t n,
                            uint16_t slot);
LINGU_API void PRfreeList(PrStringList* list);
// True when at least n slots are free from `slot` to the end.
LINGU_API int32_t PRhasFreeSlots(const PrStringList* list, uint16_t n, uint16_t slot);
// The first free slot after `slot`, or -1 when none.
LINGU_API int32_t PRnextFreeSlot(const PrStringList* list, uint16_t slot);

namespace lingu::LINGU_INSTANCE_NS {
// The text of a slot, or null when the slot is free or out of range.
const unsigned char* string_list_text(const PrStringList* list, uint16_t slot);
// Empties the list: every slot free, no entries, no bytes (the buffer stays).
void string_list_clear(PrStringList* list);
// Where the slots of a list lie when they were allocated with it (a list
// of PRmkList: sizeof(PrStringList) + 2 bytes a slot in one block);
// PRfreeList frees any other slot array on its own.
uint16_t* string_list_inline_slots(PrStringList* list);
// Where the buffer of a list lies when it was allocated with the list and
// its slots (a copy of a list: one block of the list, its slots and then its
// buffer); PRfreeList frees any other buffer on its own, and a list whose
// buffer must grow past its room moves it to a block of its own.
unsigned char* string_list_inline_buffer(PrStringList* list);
// A list of slotCount free slots made, in one block, with the buffer room
// that adding the n texts would give it (as PRaddList grows an empty
// buffer), so that adding them takes no allocation of its own; null when
// memory runs out or the texts would not fit a list.
PrStringList* string_list_make_for(uint16_t slotCount, const unsigned char* texts, uint16_t n);
// Gives the list a buffer of `capacity` bytes made with malloc in place of
// the one it had, which is freed unless it lies in the list's own block.
void string_list_replace_buffer(PrStringList* list, unsigned char* buffer, uint16_t capacity);
}  // namespace lingu::LINGU_INSTANCE_NS
