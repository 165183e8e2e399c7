// Cutting the sorted entries into the fixed-size blocks of a main lexicon.
//
// A block is a bit stream of codes (most significant bit first, no gaps)
// that expand to the front-coded entries of the block, the first entry
// written in full; code 0 ends it. With skip directories (lexicon version 6)
// the block's last byte is the anchor limit T, and below it, downwards, one
// 3-byte entry per anchor (an entry whose kept prefix is below T; the first
// entry of a block is one). Read from the highest address, the entry of
// anchor i is: S, the low 8 bits of a code index, and a byte with the length
// of the entry before anchor i + 1 in bits 2-7 and the code index's bits 8-9
// in bits 0-1. The code index (1-based, counted in codes from the start of
// the block) is the code in which anchor i + 1's header byte lies, S - 1 the
// number of bytes of that code's text before it. The last anchor's entry is
// all zero (no further anchor).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/lingu-build/code_table.h"
#include "tools/lingu-build/front_coding.h"
#include "tools/lingu-build/lexicon_entries.h"

namespace lingu::build {

// Anchor limit written into blocks with a skip directory. A reader that jumps
// from an anchor compares up to 4 letters (5 when T is 5 or more) before it
// skips to the next anchor, so every entry it skips must share those letters
// with the anchor: T may not be below 4. A larger T makes more anchors (and
// shorter walks between them) at 3 directory bytes each.
inline constexpr std::size_t kAnchorLimit = 4;
inline constexpr std::size_t kMaxAnchorLimit = 8;
// A code index has 10 bits.
inline constexpr std::size_t kMaxDirectoryCodes = 1023;
// Letters of a block key.
inline constexpr std::size_t kIndexKeyLength = 4;

struct BlockLayout {
  std::size_t blockSize = 1024;
  bool skipDirectories = true;
  std::size_t anchorLimit = kAnchorLimit;  // T, kAnchorLimit to kMaxAnchorLimit
};

struct PackedBlocks {
  std::vector<unsigned char> bytes;                 // blockCount * blockSize
  std::vector<std::array<unsigned char, 4>> keys;   // first letters of each block's first word
  std::vector<std::size_t> firstEntry;              // index of each block's first entry
  std::size_t codes = 0;                            // codes written, end codes included
  std::size_t anchors = 0;
  std::size_t streamBytes = 0;                      // bytes the codes expand to
  std::string missingLiterals;                      // bytes the table has no literal for
  std::size_t block_count() const { return keys.size(); }
};

// Packs every entry into blocks, as many entries a block as fit. When some
// byte has no literal in `table`, packing stops and `missingLiterals` names
// the bytes (the caller retrains with them). Throws when an entry does not
// fit into an empty block.
PackedBlocks pack_blocks(const std::vector<LexiconEntry>& entries, const CodeTable& table,
                         const BlockLayout& layout);

// The front-coded byte sequence of all entries as one run (no block
// boundaries), the text that pair codes are trained on.
std::string coded_text(const std::vector<LexiconEntry>& entries, bool skipDirectories,
                       std::size_t anchorLimit = kAnchorLimit);

// Writes `codes` of `width` bits, most significant bit first, into `out`
// from bit 0; answers the number of bytes touched.
std::size_t write_codes(const std::vector<uint16_t>& codes, int width, unsigned char* out,
                        std::size_t size);

// The block key of a word: its first kIndexKeyLength letters, blank padded.
std::array<unsigned char, 4> block_key(const std::string& letters);

}  // namespace lingu::build
