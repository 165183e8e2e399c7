// The keys with which the texts of a language data file are scrambled. They
// only keep the texts from casual view; they are no secret. The data builder
// writes the files with these same keys.
#pragma once

#include <cstdint>

namespace lingu {

inline constexpr uint16_t kPrKeyLength = 7;
// Message texts of the rules.
inline constexpr unsigned char kPrMessageKey[kPrKeyLength] = {0x5A, 0x3C, 0x71, 0x2E,
                                                               0x94, 0x1D, 0x68};
// Explanation entries.
inline constexpr unsigned char kPrExplanationKey[kPrKeyLength] = {0x47, 0xB2, 0x19, 0x6E,
                                                                   0x3A, 0xD5, 0x0F};
// Names of rule classes and subtypes.
inline constexpr unsigned char kPrRuleNameKey[kPrKeyLength] = {0x2B, 0x8E, 0x53, 0x74,
                                                                0x1C, 0xA9, 0x36};

}  // namespace lingu
