// The lexicon's clitic section: the clitics of a language with their class
// bits, hashed into a table of 2^n four-byte entries (bits 16-31 the class
// bits, bits 0-14 the 15-bit hash of the text, 0 an empty entry), followed by
// the 2^n entries' texts, 14 bytes each, NUL-padded, so that a reader
// confirms every hash it matches against the text. An entry is placed on the
// first empty place of its probe sequence: the text's fold (the XOR value of
// its hash) masked to the entry count, then steps of 3 + (2k + 1)(hash & 7),
// at most 11 places.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lingu::build {

struct Clitic {
  std::string text;     // engine bytes, lower case, at most 13
  uint16_t classBits;   // not 0
};

// The section for `clitics`, in the smallest table that holds them all.
// Throws std::runtime_error for an empty or overlong text, class bits 0, a
// text listed twice, or two texts with one hash.
std::vector<unsigned char> make_clitic_section(const std::vector<Clitic>& clitics);

}  // namespace lingu::build
