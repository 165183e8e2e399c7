#include "engine/support/charset.h"

#include <cstdint>
#include <cstring>

namespace {

using lingu::ConversionPair;
using lingu::kLanguageSlots;
namespace tables = lingu::LINGU_INSTANCE_NS;

// The tables of each engine language slot (the low 8 bits of the language
// number). They are constant data, ready before the first call, so the slots
// never need filling at run time and concurrent first calls cannot race.
struct Slots {
  const uint32_t* attributes[kLanguageSlots];
  const ConversionPair* conversions[kLanguageSlots];
};

constexpr Slots make_slots() {
  Slots slots{};
#if LINGU_REFERENCE
  // One Western set for the Western languages; every other slot is empty.
  for (int slot : {0, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19}) {
    slots.attributes[slot] = tables::RLatt1_tab.data();
    slots.conversions[slot] = &tables::kWesternConversion;
  }
#else
  for (int slot = 0; slot < 20; ++slot) {
    slots.attributes[slot] = tables::SLatt1_tab.data();
    slots.conversions[slot] = &tables::kWesternConversion;
  }
  for (int slot : {1, 4, 18}) {  // Czech, Hungarian, Polish
    slots.attributes[slot] = tables::SLatt2_tab.data();
    slots.conversions[slot] = &tables::kCentralEuropeanConversion;
  }
  slots.attributes[2] = tables::SLatt5_tab.data();  // Russian
  slots.conversions[2] = &tables::kCyrillicConversion;
  slots.attributes[15] = tables::SLatt7_tab.data();  // Greek
  slots.conversions[15] = &tables::kGreekConversion;
#endif
  return slots;
}

constinit const Slots kSlots = make_slots();

// The slot of a language, or -1 when the low 8 bits lie beyond the slots.
int slot_of(int16_t language) {
  const int slot = language & 0xFF;
  return slot < kLanguageSlots ? slot : -1;
}

const unsigned char* conversion_table(int16_t direction, int16_t language) {
  const int slot = slot_of(language);
  if (slot < 0 || (direction != 0 && direction != 1)) return nullptr;
  const ConversionPair* pair = kSlots.conversions[slot];
  return pair == nullptr ? nullptr : pair->direction[direction].data();
}

}  // namespace

const uint32_t* SLLngToA(int16_t language) {
  const int slot = slot_of(language);
  return slot < 0 ? nullptr : kSlots.attributes[slot];
}

int32_t SLLtoCInit() { return 0; }

const unsigned char* SLLngToC(int16_t direction, int16_t language) {
  return conversion_table(direction, language);
}

int32_t SLchcnv(const unsigned char* source, int16_t length, unsigned char* target,
                int16_t direction, int16_t language) {
  const unsigned char* table = conversion_table(direction, language);
  if (table == nullptr) return 8;
  if (length < 1) {
    target[0] = 0;
    return 0;
  }
  int i = 0;
  // Bytes below 128 stay as they are: eight of them are copied at once, when
  // the two texts are one or do not overlap (the byte loop is the rule).
  const auto from = reinterpret_cast<uintptr_t>(source);
  const auto to = reinterpret_cast<uintptr_t>(target);
  if (from == to || from + static_cast<uintptr_t>(length) <= to || to + static_cast<uintptr_t>(length) <= from) {
    for (; i + 8 <= length; i += 8) {
      uint64_t v;
      std::memcpy(&v, source + i, sizeof v);
      if ((v & 0x8080808080808080ull) != 0) break;
      std::memcpy(target + i, &v, sizeof v);
    }
  }
  for (; i < length; ++i) {
    const unsigned char b = source[i];
    target[i] = b < 128 ? b : table[b - 128];
  }
  target[length] = 0;
  return 0;
}
