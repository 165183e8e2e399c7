// The digest trailer that the data builder puts at the end of a language data
// file or a hyphenation file: "LINGUDIG", the number of bytes it covers (u32,
// big-endian, every byte before the trailer), the digest kind (u32: 2 for
// the four-lane digest the builder writes, 1 for 64-bit FNV-1a, which older
// files carry) and the digest (u64, big-endian). Files without one are taken
// as they are; a file whose trailer does not match its bytes is damaged.
#pragma once

#include <cstdint>

#include "engine/support/instance.h"

namespace lingu::LINGU_INSTANCE_NS {

inline constexpr uint32_t kDigestTrailerSize = 24;

enum class FileDigest { kAbsent, kGood, kDamaged };

// Checks the open file's trailer against its bytes (reading the whole file;
// the position is left anywhere). A file that cannot be read is damaged.
FileDigest check_file_digest(int32_t handle);

}  // namespace lingu::LINGU_INSTANCE_NS
