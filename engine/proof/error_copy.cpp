#include "engine/proof/error_copy.h"

#include <cstdlib>
#include <cstring>

#include "engine/proof/string_list.h"

namespace lingu::LINGU_INSTANCE_NS {
namespace {

// A list as PRmkList and PRaddList leave it: its slots, a buffer of the
// same room, all in one block (PRfreeList and PRaddList know a buffer that
// lies there). Answers false only when memory runs out.
bool list_copy(const PrStringList* from, PrStringList** out) {
  *out = nullptr;
  if (from == nullptr) return true;
  const bool slots = from->slotCount > 0 && from->slots != nullptr;
  const size_t slotBytes = size_t{from->slotCount} * sizeof(uint16_t);
  const bool buffer = from->buffer != nullptr && from->capacity > 0;
  const size_t bufferBytes = buffer ? from->capacity : 0;
  auto* list = static_cast<PrStringList*>(std::malloc(sizeof(PrStringList) + slotBytes + bufferBytes));
  if (list == nullptr) return false;
  *list = *from;
  list->slots = nullptr;
  list->buffer = nullptr;
  if (slots) {
    list->slots = string_list_inline_slots(list);
    std::memcpy(list->slots, from->slots, slotBytes);
  }
  if (buffer) {
    list->buffer = string_list_inline_buffer(list);
    const uint16_t used = from->bytesUsed <= from->capacity ? from->bytesUsed : from->capacity;
    std::memcpy(list->buffer, from->buffer, used);
  }
  *out = list;
  return true;
}

_PR_ERROR* record_copy(const _PR_ERROR* from) {
  // The record and its texts' block in one (PRfreeErr knows texts that lie
  // there).
  const size_t textBytes = from->texts != nullptr ? sizeof(PrErrorTexts) : 0;
  auto* error = static_cast<_PR_ERROR*>(std::malloc(sizeof(_PR_ERROR) + textBytes));
  if (error == nullptr) return nullptr;
  *error = *from;
  error->next = nullptr;
  error->alternatives = nullptr;
  error->texts = nullptr;
  // An absent list stays null without a call.
  bool ok = from->alternatives == nullptr || list_copy(from->alternatives, &error->alternatives);
  if (ok && from->texts != nullptr) {
    error->texts = error_inline_texts(error);
    *error->texts = PrErrorTexts{};
    ok = (from->texts->fillers == nullptr ||
          list_copy(from->texts->fillers, &error->texts->fillers)) &&
         (from->texts->references == nullptr ||
          list_copy(from->texts->references, &error->texts->references));
  }
  if (!ok) {
    PRfreeErr(error);
    return nullptr;
  }
  return error;
}

}  // namespace

_PR_ERROR* error_chain_copy(const _PR_ERROR* chain) {
  _PR_ERROR* head = nullptr;
  _PR_ERROR** tail = &head;
  for (const _PR_ERROR* e = chain; e != nullptr; e = e->next) {
    _PR_ERROR* copy = record_copy(e);
    if (copy == nullptr) {
      error_chain_free(head);
      return nullptr;
    }
    *tail = copy;
    tail = &copy->next;
  }
  return head;
}

void error_chain_free(_PR_ERROR* chain) {
  while (chain != nullptr) {
    _PR_ERROR* next = chain->next;
    PRfreeErr(chain);
    chain = next;
  }
}

}  // namespace lingu::LINGU_INSTANCE_NS
