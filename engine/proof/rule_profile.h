// A user's rule profile: a file that keeps the three rule switch blocks of one
// engine language, "PRMDBPRF0000001", the language number and the blocks.
#pragma once

#include <cstdint>

#include "engine/support/instance.h"

struct PrAppElem;
struct PrDbElem;
struct PrProfile;

namespace lingu {
inline constexpr char kPrProfileMagic[] = "PRMDBPRF0000001";
inline constexpr uint32_t kPrProfileMagicSize = 15;
inline constexpr uint32_t kPrProfileHeaderSize = 16;
}  // namespace lingu

// Creates the profile from the language's defaults when it is missing and
// loads block 2 into the current switch map. No name: the defaults are used.
// Group must be 0. 0 or the failure's class.
LINGU_API int32_t PRinitProfile(PrAppElem* app, PrDbElem* db, uint8_t group, const char* directory,
                                const char* name);
// Writes a changed block back, then loads `block` (1 to 3) into the current
// switch map, from the defaults when `fromDefaults` is set. Block 0 only
// saves. Group must be 0.
LINGU_API int32_t PRloadProfile(PrAppElem* app, PrDbElem* db, uint8_t group, uint8_t block,
                                uint8_t fromDefaults);

namespace lingu::LINGU_INSTANCE_NS {
void profile_free(PrProfile*& profile);
}  // namespace lingu::LINGU_INSTANCE_NS
