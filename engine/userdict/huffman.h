// The static Huffman code of a compressed dictionary: the scaled byte
// counts and their run form (the counts section), the code tree that writer
// and reader build from them with one routine, the code table of the writer,
// the memory bit buffer a block is coded into and the bit stream of the
// counts file. The order of the tree's scans and its tie-breaks are part of
// the file format.
#pragma once

#include <cstdint>

#include "engine/support/instance.h"

namespace lingu {
inline constexpr int kHuffmanLeaves = 256;     // byte values 0 to 255
inline constexpr int kHuffmanEnd = 256;        // the end symbol
inline constexpr int kHuffmanSymbols = 257;
inline constexpr int kHuffmanSentinel = 513;
inline constexpr int kHuffmanNodes = 514;
// Longest code a code table holds.
inline constexpr int kHuffmanMaxBits = 16;
// Bits the decoding table of an open dictionary looks at in one step.
inline constexpr int kHuffmanFastBits = 11;
}  // namespace lingu

struct HuffmanNode {
  uint16_t count;
  uint16_t savedCount;
  uint16_t child0;
  uint16_t child1;
};

struct HuffmanCode {
  uint16_t code;      // the code's bits, right-aligned
  uint16_t codeBits;  // its length
};

// A bit buffer in memory: a block being coded, or a block read from a file.
struct BitBuffer {
  unsigned char* data;  // capacity + 64 bytes
  uint16_t index;       // next byte to write or read
  uint8_t mask;         // the current bit, 0x80 first
  uint16_t rack;        // the byte being assembled or read
  uint32_t capacity;
};

// The counts file, written bit by bit through one stream.
struct BitOutputFile {
  int32_t handle;
  uint8_t mask;
  uint16_t rack;
};

// One step of the decoding table, for the next kHuffmanFastBits bits of a
// code: the `count` whole symbols they begin with (up to three, never the end
// symbol) with each one's length, `bits` in all; or, with count 0, the node
// reached after `bits` bits (an inner node of a longer code, or the end
// symbol).
struct HuffmanStep {
  uint16_t node;
  uint8_t count;
  uint8_t bits;
  uint8_t symbols[3];
  uint8_t lengths[3];
};

namespace lingu::LINGU_INSTANCE_NS {

// Node counts 0 to 256 from the 256 byte counters (scaled to at most 255,
// a counted byte never scaled to 0); the end symbol counts 1.
void scale_counts(const uint32_t counts[256], HuffmanNode* nodes);
// Writes the counts of nodes 0 to 255 in run form; 0, or 8 when a write fails.
int32_t output_counts(BitOutputFile* file, const HuffmanNode* nodes);
// The run form of the counts into `out` (at most 3 * 256 + 1 bytes); its length.
uint32_t counts_run_form(const HuffmanNode* nodes, unsigned char* out);
// Reads the run form of `size` bytes into nodes 0 to 255 and sets the end
// symbol's count to 1. False when the runs are malformed or leave the bytes.
bool get_counts(const unsigned char* bytes, uint32_t size, HuffmanNode* nodes);
// Builds the tree over the counts of nodes 0 to 256; answers the root.
int16_t build_tree(HuffmanNode* nodes);
// Fills the code table from the tree (codes of at most 16 bits are kept;
// the caller checks the longest code with longest_code first).
void convert_tree_to_code(const HuffmanNode* nodes, HuffmanCode* codes, uint16_t codeSoFar,
                          int bits, int node);
// The length of the longest code of the tree, or -1 for a tree that is not
// one (a cycle, a child outside the table, deeper than 64).
int longest_code(const HuffmanNode* nodes, int root);
// Builds the decoding table of 2^kHuffmanFastBits steps; false for a
// malformed tree.
bool build_decoding_table(const HuffmanNode* nodes, int root, HuffmanStep* table);

// A zeroed buffer of capacity + 64 bytes, index 0, rack 0, mask 0x80; null
// when memory is short.
BitBuffer* OpenOutputBuffer(uint32_t capacity);
// Appends the low `bits` bits of `code`, most significant first. Bits past
// the buffer's capacity are dropped (callers measure first).
void OutputsBuffer(BitBuffer* buffer, uint32_t code, int bits);
// Codes bytes 0 to `last` and the end symbol behind two count bytes holding
// `last`; answers the index (complete bytes, the count bytes included).
uint16_t compress_buffer(const unsigned char* bytes, uint16_t last, BitBuffer* buffer,
                         const HuffmanCode* codes);
// Appends the partly filled byte, if any, with its unused bits set.
void FlushOutputBuffer(BitBuffer* buffer);
// Frees the buffer (null is fine).
void CloseOutputBuffer(BitBuffer* buffer);
// The counts file dir + name, created or truncated; null when it cannot be
// created or memory is short (nothing is left open then).
BitOutputFile* OpenOutputBitFile(const char* dir, const char* name);
// Writes a pending byte, closes and frees; 0, or 8 when the write or the
// close fails (the record is freed and the file closed in every case).
int32_t CloseOutputBitFile(BitOutputFile* file);
// The next bit of a buffer being read.
int InputBit(BitBuffer* buffer);

}  // namespace lingu::LINGU_INSTANCE_NS
