// The digest trailer of the engines' data files: the last 24 bytes of a
// language data file or a hyphenation file are "LINGUDIG", the number of
// bytes before the trailer (u32, big-endian), the digest kind (u32: 2, the
// four-lane digest; the readers also take 1, 64-bit FNV-1a) and the digest
// of those bytes (u64, big-endian). The readers find every part of a file
// through its header, so they never reach the trailer; a loader that knows
// it checks the file before it takes anything from it.
#pragma once

#include <vector>

namespace lingu::build {

// Appends the trailer over all the bytes (after removing one they end with).
void append_digest(std::vector<unsigned char>& file);
// Removes the trailer when the bytes end with one.
void drop_digest(std::vector<unsigned char>& file);

}  // namespace lingu::build
