/*
 * Keeps recent hyphenation masks in the pattern set, one word per slot. Lookup and store derive
 * slot, key and length bits from the text in the same way, so a stored word is found until another
 * takes its slot. Masks pass in and out through the request.
 */
#include "engine/proof/hyphenation_cache.h"

#include <cstring>

#include "engine/proof/hyphenation_file.h"
#include "engine/support/hash.h"

namespace lingu::LINGU_INSTANCE_NS {
namespace {

struct CachePlace {
  int slot;
  uint16_t key;
  uint16_t lengthBits;
};

CachePlace place_of(const unsigned char* text, int length) {
  uint16_t hash = 0;
  uint16_t fold = 0;
  SLfun(text, 0, static_cast<int16_t>(length - 1), &hash, &fold);
  CachePlace place;
  place.slot = fold & (kIhCacheSlots - 1);
  // The top bit holds the length's parity and lengthBits the two bits above it: length 11 gives
  // 0x8000 and 5 & 3 = 1.
  place.key = static_cast<uint16_t>(hash | ((length & 1) != 0 ? 0x8000 : 0));
  place.lengthBits = static_cast<uint16_t>((length / 2) & 3);
  return place;
}

}  // namespace

int IHcache(const unsigned char* text, int length, int command, IhRequest* request) {
  IhPatternSet* set = request->patterns;
  if (set == nullptr || length <= kIhCacheMinLength || length > kIhMaxWord) return 0;
  const CachePlace place = place_of(text, length);
  HyphenationCacheSlot& slot = set->cache.slots[place.slot];
  if (command == kIhCacheLookup) {
    // An unused slot has length 0, which no text that gets this far has.
    if (slot.key != place.key || (slot.value & 3) != place.lengthBits || slot.length != length ||
        std::memcmp(slot.text, text, static_cast<size_t>(length)) != 0)
      return 0;
    request->mask.bits[0] = static_cast<uint32_t>(slot.value & 0xFFFC) << 16;
    return 1;
  }
  if (command == kIhCacheStore) {
    // Positions 14 to 63 must be free: bits 17..0 of the first word and the
    // whole second word.
    constexpr uint32_t kBeyond = (uint32_t{1} << (31 - kIhCacheLastPosition)) - 1;
    // A refused store leaves the slot's former word in place.
    if ((request->mask.bits[0] & kBeyond) != 0 || request->mask.bits[1] != 0) return 0;
    slot.key = place.key;
    slot.value = static_cast<uint16_t>(((request->mask.bits[0] >> 16) & 0xFFFC) | place.lengthBits);
    slot.length = static_cast<uint8_t>(length);
    std::memcpy(slot.text, text, static_cast<size_t>(length));
    return 1;
  }
  return 0;
}

}  // namespace lingu::LINGU_INSTANCE_NS
