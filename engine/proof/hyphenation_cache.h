// The lookup's cache of recent results: 256 slots of words longer than 10
// letters whose breaks all lie among the first 14 positions. A slot is chosen
// and keyed by the word's hash (SLfun); its value keeps the top 14 bits of the
// mask's first word and two bits of the length. The slot also keeps the word
// itself, and a hit is confirmed against it, so two words that share a slot
// and a key never get each other's breaks.
#pragma once

#include <cstdint>

#include "engine/proof/hyphen_request.h"
#include "engine/support/instance.h"

namespace lingu::LINGU_INSTANCE_NS {

inline constexpr int kIhCacheSlots = 256;
// Words of more than this many letters go through the cache.
inline constexpr int kIhCacheMinLength = 10;
// Stored masks keep breaks at positions 0 to 13 only.
inline constexpr int kIhCacheLastPosition = 13;

struct HyphenationCacheSlot {
  uint16_t key;
  uint16_t value;
  uint8_t length;
  unsigned char text[64];
};

struct HyphenationCache {
  HyphenationCacheSlot slots[kIhCacheSlots] = {};
};

// Commands of IHcache.
inline constexpr int kIhCacheStore = 1;
inline constexpr int kIhCacheLookup = 2;

// Command 2 looks text[0..length) up: 1 on a hit, which sets the first word
// of the request's mask (the second word is left as it is). Command 1 stores
// the first word of the request's mask under the text, when the text is long
// enough and the mask has no break beyond position 13 (either word); answers
// 1 when stored. Anything else answers 0. Texts of 11 to 64 letters.
int IHcache(const unsigned char* text, int length, int command, IhRequest* request);

}  // namespace lingu::LINGU_INSTANCE_NS
