// Front coding of lexicon entries into the byte sequence that a block's codes
// expand to. Each entry is:
//   H        bits 0-5 letters dropped from the end of the previous entry,
//            bit 7 the first letter is a capital, bit 6 the capitals of this
//            entry's new letters are written as capital letters (the reader
//            lowers them and marks their positions in the capital map)
//   letters  the letters from the kept prefix on, every byte 8 or more
//   0        ends the letters
//   M        bits 3-7 the entry's mark (0 here), bits 0-2 attribute number bits 8-10
//   A        attribute number bits 0-7
// The reader's capital map at each header keeps the previous entry's bits for
// the kept positions when that entry had bit 6, and is cleared otherwise; the
// coder shortens the kept prefix whenever that would give the wrong map.
#pragma once

#include <cstdint>
#include <string>

#include "tools/lingu-build/lexicon_entries.h"

namespace lingu::build {

inline constexpr unsigned char kHeaderFirstCapital = 0x80;
inline constexpr unsigned char kHeaderStoredCapitals = 0x40;
inline constexpr unsigned char kLettersEnd = 0;
// Front coding keeps at most this many letters of the previous entry.
inline constexpr std::size_t kMaxCodedLength = 63;

// What the reader knows after an entry: its letters, whether it had bit 6 and
// its capital map. The default state is the beginning of a block.
struct CodingState {
  std::string letters;
  bool storedCapitals = false;
  uint32_t map[2] = {0, 0};
};

struct CodedEntry {
  std::string bytes;
  std::size_t kept = 0;   // letters kept from the previous entry
  CodingState state;      // the reader's state after this entry
};

// Codes `entry` after `previous`. With skip directories (anchorLimit above 0)
// an entry whose kept prefix is below anchorLimit is an anchor, which the
// reader may reach by jumping from `lastAnchor` (the block's previous anchor):
// its capital map must then come out the same from either state.
CodedEntry code_entry(const LexiconEntry& entry, const CodingState& previous,
                      const CodingState* lastAnchor, std::size_t anchorLimit);

}  // namespace lingu::build
