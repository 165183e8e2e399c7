// The main lexicon's trie blocks: the keys (reversed stems) of one first
// letter as a bit-packed trie, written the way the module's reader walks it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lingu::build {

struct FinnishTrieKey {
  std::string rest;     // the key without its first letter
  uint16_t record;
  bool hasMap;          // a 32-bit capital map follows the record index
  uint32_t map;
};

struct FinnishTrieBlock {
  uint8_t widths[5];    // subtree size, inline count, string index, record index, suffix length
  std::vector<unsigned char> bytes;
};

// Builds one block. Shared strings (the node letters after the first two of
// nodes with five letters or more) are added to `strings` (stored in stem
// order, the reader compares them from their end); answers false with a
// message when a table would exceed its limits.
bool build_trie_block(std::vector<FinnishTrieKey> keys, int recordCount, std::vector<std::string>& strings,
                      FinnishTrieBlock& block, std::string& error);

}  // namespace lingu::build
