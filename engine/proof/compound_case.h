// The case class and capital map of a word made of two parts (a compound,
// or the parts of a hyphenated token): the first part's facts up to the
// seam, the last part's from there on.
#pragma once

#include <cstdint>

#include "engine/support/instance.h"

namespace lingu::LINGU_INSTANCE_NS {

// The class of the whole from the parts' classes (0 to 5); the whole's
// capital map goes to maps[slot]: the first part's map, with positions from
// `seam` up to 61 taken from the last part's map read from its position 0.
// A seam at 62 or beyond leaves the first part's map.
uint8_t ICcomcap(uint8_t firstClass, const uint32_t firstMap[2], int16_t seam, uint8_t lastClass,
                 const uint32_t lastMap[2], uint32_t (*maps)[2], int slot);

}  // namespace lingu::LINGU_INSTANCE_NS
