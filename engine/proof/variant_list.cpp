// The caller's copy of the language's variant list: a chain of entries
// {engine language, name, variant codes}, built from the list's data
// {u8 language, u8 n, n codes, NUL-terminated name} repeated.
#include <cstdlib>
#include <cstring>

#include "engine/proof/language_tables.h"

namespace lingu::LINGU_INSTANCE_NS {

void variant_list_free(PrVariantList* list) {
  if (list == nullptr) return;
  PrVariantEntry* entry = list->first;
  while (entry != nullptr) {
    PrVariantEntry* next = entry->next;
    std::free(entry);
    entry = next;
  }
  std::free(list->data);
  std::free(list);
}

PrVariantList* variant_list_build(const unsigned char* data, uint32_t size, uint8_t count,
                                  bool* damaged) {
  *damaged = false;
  auto* list = static_cast<PrVariantList*>(std::calloc(1, sizeof(PrVariantList)));
  if (list == nullptr) return nullptr;
  list->data = static_cast<unsigned char*>(std::malloc(size > 0 ? size : 1));
  if (list->data == nullptr) {
    std::free(list);
    return nullptr;
  }
  if (size > 0) std::memcpy(list->data, data, size);
  PrVariantEntry** tail = &list->first;
  uint32_t at = 0;
  for (uint8_t k = 0; k < count; ++k) {
    const unsigned char* name = nullptr;
    if (at + 2 <= size) {
      const uint8_t n = list->data[at + 1];
      const uint32_t nameAt = at + 2 + n;
      const void* end =
          nameAt < size ? std::memchr(list->data + nameAt, 0, size - nameAt) : nullptr;
      // An entry holds at most 8 codes; its name must end inside the data.
      if (n <= kPrMaxVariantCodes && end != nullptr) name = list->data + nameAt;
    }
    if (name == nullptr) {
      *damaged = true;
      variant_list_free(list);
      return nullptr;
    }
    auto* entry = static_cast<PrVariantEntry*>(std::calloc(1, sizeof(PrVariantEntry)));
    if (entry == nullptr) {
      variant_list_free(list);
      return nullptr;
    }
    entry->language = list->data[at];
    entry->codeCount = list->data[at + 1];
    std::memcpy(entry->codes, list->data + at + 2, entry->codeCount);
    entry->name = reinterpret_cast<const char*>(name);
    *tail = entry;
    tail = &entry->next;
    ++list->count;
    at = static_cast<uint32_t>(name - list->data) +
         static_cast<uint32_t>(std::strlen(reinterpret_cast<const char*>(name))) + 1;
  }
  return list;
}

}  // namespace lingu::LINGU_INSTANCE_NS
