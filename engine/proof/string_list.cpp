/*
 * Keeps NUL-terminated texts back to back in one buffer and lets numbered slots point into it by
 * offset. A list begins as one block, made with free slots alone or with buffer room as well;
 * PRaddList picks slots, grows the buffer if needed and only then writes. Whether the slots and
 * the buffer belong to that block is told by comparing addresses, and growing, replacing and
 * freeing rely on that test. Clearing marks the slots free and resets the byte count, so the next
 * add writes from offset 0.
 */
#include "engine/proof/string_list.h"

#include <cstdlib>
#include <cstring>

#include "engine/proof/app_table.h"
#include "engine/proof/call_blocks.h"
#include "engine/proof/status.h"

using namespace lingu;
using namespace lingu::LINGU_INSTANCE_NS;

namespace {

constexpr uint16_t kListMakeFid = 560;
constexpr uint32_t kBufferStep = 64;
constexpr uint32_t kMaxBuffer = 0xFFC0;

// First free slot at or after `from`, or -1.
int32_t free_slot_from(const PrStringList* list, uint32_t from) {
  for (uint32_t s = from; s < list->slotCount; ++s)
    if (list->slots[s] == kPrFreeSlot) return static_cast<int32_t>(s);
  return -1;
}

}  // namespace

namespace lingu::LINGU_INSTANCE_NS {

uint16_t* string_list_inline_slots(PrStringList* list) {
  return reinterpret_cast<uint16_t*>(list + 1);
}

// The place depends on slotCount, so that count must not change once the list is made, or
// PRaddList and PRfreeList would misjudge who owns the buffer.
unsigned char* string_list_inline_buffer(PrStringList* list) {
  return reinterpret_cast<unsigned char*>(string_list_inline_slots(list) + list->slotCount);
}

// Copies nothing: the slots and bytesUsed stay, so the new buffer must already hold the texts at
// the same offsets unless the caller clears the list.
void string_list_replace_buffer(PrStringList* list, unsigned char* buffer, uint16_t capacity) {
  if (list->buffer != string_list_inline_buffer(list)) std::free(list->buffer);
  list->buffer = buffer;
  list->capacity = capacity;
}

PrStringList* string_list_make_for(uint16_t slotCount, const unsigned char* texts, uint16_t n) {
  uint32_t bytes = 0;
  const unsigned char* text = texts;
  for (uint16_t k = 0; k < n; ++k) {
    const size_t len = std::strlen(reinterpret_cast<const char*>(text));
    bytes += static_cast<uint32_t>(len) + 1;
    text += len + 1;
    // PRaddList refuses at the same limit, so a list made here never promises more than an add
    // accepts.
    if (bytes >= kMaxBuffer) return nullptr;
  }
  // The room PRaddList would grow an empty buffer to for these bytes.
  const uint32_t capacity = bytes == 0 ? 0 : (bytes / kBufferStep + 1) * kBufferStep;
  // For example, the texts "ab" and "c" take 3 + 2 = 5 bytes, so the capacity is (5 / 64 + 1) * 64
  // = 64; 64 bytes would give 128.
  auto* list = static_cast<PrStringList*>(
      std::malloc(sizeof(PrStringList) + size_t{slotCount} * sizeof(uint16_t) + capacity));
  if (list == nullptr) return nullptr;
  *list = PrStringList{};
  list->slotCount = slotCount;
  if (slotCount > 0) {
    list->slots = string_list_inline_slots(list);
    for (uint16_t s = 0; s < slotCount; ++s) list->slots[s] = kPrFreeSlot;
  }
  if (capacity > 0) {
    list->buffer = string_list_inline_buffer(list);
    list->capacity = static_cast<uint16_t>(capacity);
  }
  return list;
}

}  // namespace lingu::LINGU_INSTANCE_NS

int32_t PRmkList(PrAppElem* app, PrStringList** out, int16_t n) {
  if (out == nullptr) return kPrBadCall;
  *out = nullptr;
  // A negative n makes a list without slots, as 0 does; its slots pointer is then null.
  const uint16_t count = n > 0 ? static_cast<uint16_t>(n) : 0;
  // One allocation: the slots lie right after the list.
  auto* list = static_cast<PrStringList*>(
      std::calloc(1, sizeof(PrStringList) + size_t{count} * sizeof(uint16_t)));
  if (list == nullptr) return pr_fail(app, kPrErrMemory, kPrResourceFailure, kListMakeFid);
  uint16_t* slots = count > 0 ? string_list_inline_slots(list) : nullptr;
  for (uint16_t s = 0; s < count; ++s) slots[s] = kPrFreeSlot;
  list->slots = slots;
  list->slotCount = count;
  *out = list;
  return kPrDone;
}

int32_t PRaddList(PrStringList* list, const unsigned char* texts, uint16_t n, uint16_t slot) {
  if (list == nullptr || (n > 0 && texts == nullptr)) return kPrResourceFailure;
  if (n == 0) return kPrDone;

  // Choose every slot and measure every text before anything changes, so a
  // list without room, or whose buffer cannot grow, stays as it was.
  uint16_t chosen[256];
  uint16_t* picks = n <= 256 ? chosen : static_cast<uint16_t*>(std::malloc(n * sizeof(uint16_t)));
  if (picks == nullptr) return kPrResourceFailure;
  // A taken first slot moves the search on; one past the end gives -1, and the add fails at the
  // first text.
  int32_t next = slot < list->slotCount && list->slots[slot] == kPrFreeSlot
                     ? slot
                     : free_slot_from(list, uint32_t{slot} + 1);
  uint32_t added = 0;
  const unsigned char* text = texts;
  bool ok = true;
  for (uint16_t k = 0; k < n; ++k) {
    if (next < 0) {
      ok = false;
      break;
    }
    picks[k] = static_cast<uint16_t>(next);
    const size_t len = std::strlen(reinterpret_cast<const char*>(text));
    added += static_cast<uint32_t>(len) + 1;
    text += len + 1;
    // After the last text this may be -1 without harm, as the loop ends before looking at it.
    next = free_slot_from(list, static_cast<uint32_t>(next) + 1);
  }
  // Offsets and the capacity are u16 and 0xFFFF marks a free slot: the
  // buffer stays below the largest multiple of 64 that a u16 holds.
  const uint32_t used = uint32_t{list->bytesUsed} + added;
  if (ok && used >= kMaxBuffer) ok = false;
  if (ok && used > list->capacity) {
    // At the largest `used`, 65,471, this gives 1,023 * 64 = 65,472, which still fits the u16
    // capacity.
    const uint32_t capacity = (used / kBufferStep + 1) * kBufferStep;
    if (list->buffer != nullptr && list->buffer == string_list_inline_buffer(list)) {
      // A buffer in the list's own block cannot grow where it lies.
      auto* moved = static_cast<unsigned char*>(std::malloc(capacity));
      if (moved == nullptr) {
        ok = false;
      } else {
        std::memcpy(moved, list->buffer, list->bytesUsed);
        list->buffer = moved;
        list->capacity = static_cast<uint16_t>(capacity);
      }
    } else {
      // A null buffer gets its first allocation here. When realloc fails, the old buffer is still
      // the list's, so nothing is lost.
      auto* grown = static_cast<unsigned char*>(std::realloc(list->buffer, capacity));
      if (grown == nullptr) {
        ok = false;
      } else {
        list->buffer = grown;
        list->capacity = static_cast<uint16_t>(capacity);
      }
    }
  }
  if (!ok) {
    if (picks != chosen) std::free(picks);
    return kPrResourceFailure;
  }

  uint32_t offset = list->bytesUsed;
  std::memcpy(list->buffer + offset, texts, added);
  text = texts;
  for (uint16_t k = 0; k < n; ++k) {
    list->slots[picks[k]] = static_cast<uint16_t>(offset);
    const size_t len = std::strlen(reinterpret_cast<const char*>(text));
    offset += static_cast<uint32_t>(len) + 1;
    text += len + 1;
  }
  list->entries = static_cast<uint16_t>(list->entries + n);
  list->bytesUsed = static_cast<uint16_t>(used);
  if (picks != chosen) std::free(picks);
  return kPrDone;
}

void PRfreeList(PrStringList* list) {
  if (list == nullptr) return;
  // A null buffer also takes this path, where free does nothing. The list goes last, because its
  // fields and its inline parts lie in that block.
  if (list->buffer != string_list_inline_buffer(list)) std::free(list->buffer);
  if (list->slots != string_list_inline_slots(list)) std::free(list->slots);
  std::free(list);
}

int32_t PRhasFreeSlots(const PrStringList* list, uint16_t n, uint16_t slot) {
  if (list == nullptr) return 0;
  // With no slot from here on, only a request for none can be met.
  if (slot >= list->slotCount) return n == 0 ? 1 : 0;
  uint32_t free = 0;
  for (uint32_t s = slot; s < list->slotCount; ++s)
    if (list->slots[s] == kPrFreeSlot) ++free;
  return free >= n ? 1 : 0;
}

int32_t PRnextFreeSlot(const PrStringList* list, uint16_t slot) {
  if (list == nullptr) return -1;
  // The search starts after `slot`, so slot 0 is never answered; the wider sum keeps 0xFFFF from
  // wrapping to 0.
  return free_slot_from(list, uint32_t{slot} + 1);
}

namespace lingu::LINGU_INSTANCE_NS {

const unsigned char* string_list_text(const PrStringList* list, uint16_t slot) {
  if (list == nullptr || slot >= list->slotCount || list->buffer == nullptr) return nullptr;
  const uint16_t offset = list->slots[slot];
  if (offset == kPrFreeSlot || offset >= list->bytesUsed) return nullptr;
  return list->buffer + offset;
}

void string_list_clear(PrStringList* list) {
  if (list == nullptr) return;
  for (uint16_t s = 0; s < list->slotCount; ++s) list->slots[s] = kPrFreeSlot;
  list->entries = 0;
  list->position = 0;
  list->bytesUsed = 0;
}

}  // namespace lingu::LINGU_INSTANCE_NS
