// The break points of a hyphenated word written into it: a HyphenMask (bit k,
// the most significant bit of the first word first, set means a break may
// follow letter k + 1) becomes a '-' after each such letter.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/userdict/records.h"

namespace lingu::host {

// Whether the mask allows a break after the letter at index `letter` (0: the
// first letter); positions past the mask's 64 never do.
bool may_break_after(const HyphenMask& mask, size_t letter);

// The UTF-8 word with a '-' at each break; letters are its characters, and a
// break after the last letter is not written.
std::string with_breaks_utf8(std::string_view utf8, const HyphenMask& mask);

// The same for a word in the host's code (Windows-1252), answered in UTF-8.
std::string with_breaks_host(std::string_view host, const HyphenMask& mask);

}  // namespace lingu::host
