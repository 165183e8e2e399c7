/*
 * Builds Huffman codes from byte counts and packs bytes into bits with them. Scaled counts are
 * stored as runs and turned by build_tree into a tree, from which convert_tree_to_code makes the
 * codes for writing and build_decoding_table the lookup steps for reading. The counts have to be
 * written before build_tree runs, because it clears them. Bits pass through a rack and a mask,
 * where mask 0x80 stands for a byte boundary.
 */
#include "engine/userdict/huffman.h"

#include <cstdlib>
#include <cstring>

#include "engine/support/files.h"

namespace lingu::LINGU_INSTANCE_NS {

// Each count has to fit the single byte that counts_run_form writes. A largest count of 1000 gives
// divisor 4 and becomes 250; a count of 3 would become 0 and is raised to 1, as a symbol without a
// count gets no code.
void scale_counts(const uint32_t counts[256], HuffmanNode* nodes) {
  uint32_t local[256];
  std::memcpy(local, counts, sizeof local);
  uint32_t max = 0;
  for (int i = 0; i < 256; ++i)
    if (local[i] > max) max = local[i];
  // Without input, byte 0 gets a count so that the tree has two leaves, this one and the end
  // symbol.
  if (max == 0) {
    local[0] = 1;
    max = 1;
  }
  const uint32_t divisor = max / 255 + 1;
  for (int i = 0; i < 256; ++i) {
    uint32_t scaled = local[i] / divisor;
    if (scaled == 0 && local[i] != 0) scaled = 1;
    nodes[i].count = static_cast<uint16_t>(scaled);
  }
  nodes[kHuffmanEnd].count = 1;
}

uint32_t counts_run_form(const HuffmanNode* nodes, unsigned char* out) {
  uint32_t n = 0;
  int first = 0;
  if (nodes[0].count == 0) {
    first = 1;
    while (first < 256 && nodes[first].count == 0) ++first;
  }
  while (first < 256) {
    int last = first + 1;
    int next = 256;
    for (;;) {
      while (last < 256 && nodes[last].count != 0) ++last;
      --last;
      next = last + 1;
      while (next < 256 && nodes[next].count == 0) ++next;
      // Up to two zero counts stay inside a run, as a new run would cost two bytes for its bounds.
      // Counts at 97, 98 and 101 make one run; with 102 in place of 101 a second begins.
      if (next > 255 || next - last > 3) break;
      last = next;
    }
    out[n++] = static_cast<unsigned char>(first);
    out[n++] = static_cast<unsigned char>(last);
    for (int i = first; i <= last; ++i) out[n++] = static_cast<unsigned char>(nodes[i].count);
    first = next;
  }
  out[n++] = 0;
  return n;
}

int32_t output_counts(BitOutputFile* file, const HuffmanNode* nodes) {
  if (file == nullptr || file->handle < 0) return 8;
  unsigned char bytes[3 * 256 + 1];
  const uint32_t n = counts_run_form(nodes, bytes);
  uint32_t written = 0;
  if (SLFWrite(file->handle, n, bytes, &written) != 0 || written != n) return 8;
  return 0;
}

bool get_counts(const unsigned char* bytes, uint32_t size, HuffmanNode* nodes) {
  for (int i = 0; i < 256; ++i) nodes[i].count = 0;
  uint32_t at = 0;
  int previousLast = -1;
  for (;;) {
    if (at + 2 > size) return false;
    const int first = bytes[at];
    const int last = bytes[at + 1];
    at += 2;
    // Runs ascend and never overlap; only the first may begin at 0.
    if (last < first || first <= previousLast) return false;
    const uint32_t n = static_cast<uint32_t>(last - first + 1);
    if (n > size - at) return false;
    for (int i = first; i <= last; ++i) nodes[i].count = bytes[at++];
    previousLast = last;
    if (at >= size) return false;
    if (bytes[at] == 0) break;
  }
  // The end symbol's count is not stored in the runs; it has to be 1 here as in scale_counts, or
  // the trees would differ.
  nodes[kHuffmanEnd].count = 1;
  return true;
}

// Joins the two smallest counts until one node is left, the root. A joined node's count moves to
// savedCount and becomes 0, which takes it out of the search. Sums stay below the sentinel's
// 65535: 256 counts of 255 and the end symbol's 1 make 65281.
int16_t build_tree(HuffmanNode* nodes) {
  nodes[kHuffmanSentinel].count = 65535;
  int nextFree = kHuffmanSymbols;
  for (;;) {
    int min1 = kHuffmanSentinel;
    int min2 = kHuffmanSentinel;
    for (int i = 0; i < nextFree; ++i) {
      const uint16_t c = nodes[i].count;
      if (c == 0) continue;
      // Strict comparisons leave ties to the lower index, so equal counts give the same tree when
      // writing and reading.
      if (c < nodes[min1].count) {
        min2 = min1;
        min1 = i;
      } else if (c < nodes[min2].count) {
        min2 = i;
      }
    }
    if (min2 == kHuffmanSentinel) break;
    if (nextFree >= kHuffmanSentinel) break;  // every inner node is made
    HuffmanNode& made = nodes[nextFree];
    made.count = static_cast<uint16_t>(nodes[min1].count + nodes[min2].count);
    made.child0 = static_cast<uint16_t>(min1);
    made.child1 = static_cast<uint16_t>(min2);
    nodes[min1].savedCount = nodes[min1].count;
    nodes[min1].count = 0;
    nodes[min2].savedCount = nodes[min2].count;
    nodes[min2].count = 0;
    ++nextFree;
  }
  const int root = nextFree - 1;
  nodes[root].savedCount = nodes[root].count;
  return static_cast<int16_t>(root);
}

// child0 adds a 0 bit and child1 a 1 bit: below the code 10 lie 100 and 101. code holds the low 16
// bits of the path.
void convert_tree_to_code(const HuffmanNode* nodes, HuffmanCode* codes, uint16_t codeSoFar,
                          int bits, int node) {
  if (node <= kHuffmanEnd) {
    codes[node].code = codeSoFar;
    codes[node].codeBits = static_cast<uint16_t>(bits);
    return;
  }
  if (bits >= 64) return;
  const uint16_t shifted = static_cast<uint16_t>(codeSoFar << 1);
  convert_tree_to_code(nodes, codes, shifted, bits + 1, nodes[node].child0);
  convert_tree_to_code(nodes, codes, static_cast<uint16_t>(shifted + 1), bits + 1,
                       nodes[node].child1);
}

namespace {

// Depth of the deepest leaf below `node`; -1 for a malformed tree.
int depth_below(const HuffmanNode* nodes, int node, int depth) {
  if (node < 0 || node >= kHuffmanSentinel) return -1;
  if (node <= kHuffmanEnd) return depth;
  // An inner node's children were made before it: a walk that does not go
  // down to lower numbers has met a cycle.
  if (depth > 64) return -1;
  const int c0 = nodes[node].child0;
  const int c1 = nodes[node].child1;
  if (c0 >= node || c1 >= node) return -1;
  const int a = depth_below(nodes, c0, depth + 1);
  const int b = depth_below(nodes, c1, depth + 1);
  if (a < 0 || b < 0) return -1;
  return a > b ? a : b;
}

}  // namespace

int longest_code(const HuffmanNode* nodes, int root) { return depth_below(nodes, root, 0); }

// Walks the tree for every prefix, top bit first, noting up to three whole symbols. bits then
// covers whole codes alone: after codes of 3 and 4 bits it is 7. If no symbol is complete, node
// tells where the walk stopped and bits how far it got.
bool build_decoding_table(const HuffmanNode* nodes, int root, HuffmanStep* table) {
  if (root <= kHuffmanEnd || root >= kHuffmanSentinel) return false;
  for (int prefix = 0; prefix < (1 << kHuffmanFastBits); ++prefix) {
    HuffmanStep step{};
    int used = 0;
    int node = root;
    int length = 0;
    while (used + length < kHuffmanFastBits) {
      const int bit = (prefix >> (kHuffmanFastBits - 1 - used - length)) & 1;
      const int child = bit ? nodes[node].child1 : nodes[node].child0;
      if (child >= node) return false;
      node = child;
      ++length;
      if (node > kHuffmanEnd) continue;
      // Behind other symbols the end symbol's bits are left for the next lookup; met first, it is
      // stored in node.
      if (node == kHuffmanEnd) break;
      step.symbols[step.count] = static_cast<uint8_t>(node);
      step.lengths[step.count] = static_cast<uint8_t>(length);
      ++step.count;
      used += length;
      length = 0;
      node = root;
      if (step.count == 3) break;
    }
    if (step.count > 0) {
      step.bits = static_cast<uint8_t>(used);
    } else {
      step.node = static_cast<uint16_t>(node);
      step.bits = static_cast<uint8_t>(length);
    }
    table[prefix] = step;
  }
  return true;
}

BitBuffer* OpenOutputBuffer(uint32_t capacity) {
  auto* buffer = static_cast<BitBuffer*>(std::calloc(1, sizeof(BitBuffer)));
  if (buffer == nullptr) return nullptr;
  buffer->data = static_cast<unsigned char*>(std::calloc(capacity + 64u, 1));
  if (buffer->data == nullptr) {
    std::free(buffer);
    return nullptr;
  }
  buffer->capacity = capacity + 64u;
  buffer->mask = 0x80;
  return buffer;
}

// Sends the highest bit first: 101 into an empty rack leaves rack 0xA0 and mask 0x10. Past
// capacity bytes are dropped but index still counts, up to 0xFFFF, so it shows the size that was
// needed.
void OutputsBuffer(BitBuffer* buffer, uint32_t code, int bits) {
  for (int k = bits - 1; k >= 0; --k) {
    if ((code >> k) & 1u) buffer->rack = static_cast<uint16_t>(buffer->rack | buffer->mask);
    buffer->mask = static_cast<uint8_t>(buffer->mask >> 1);
    if (buffer->mask == 0) {
      if (buffer->index < buffer->capacity)
        buffer->data[buffer->index] = static_cast<unsigned char>(buffer->rack);
      if (buffer->index < 0xFFFF) ++buffer->index;
      buffer->rack = 0;
      buffer->mask = 0x80;
    }
  }
}

// last is the index of the final byte, not a count, and goes ahead of the codes, high byte first.
// Bits of an unfinished byte stay in the rack and are not in the answer; FlushOutputBuffer stores
// them.
uint16_t compress_buffer(const unsigned char* bytes, uint16_t last, BitBuffer* buffer,
                         const HuffmanCode* codes) {
  buffer->index = 2;
  buffer->rack = 0;
  buffer->mask = 0x80;
  buffer->data[0] = static_cast<unsigned char>(last >> 8);
  buffer->data[1] = static_cast<unsigned char>(last);
  // i is wider than last, as a 16-bit counter could never pass 65535.
  for (uint32_t i = 0; i <= last; ++i)
    OutputsBuffer(buffer, codes[bytes[i]].code, codes[bytes[i]].codeBits);
  OutputsBuffer(buffer, codes[kHuffmanEnd].code, codes[kHuffmanEnd].codeBits);
  return buffer->index;
}

// Does nothing on a byte boundary. Rack 0xA0 with mask 0x10 is filled up with 0x1F and stored as
// 0xBF.
void FlushOutputBuffer(BitBuffer* buffer) {
  if (buffer->mask == 0x80) return;
  // The unused bits read as the block's 0xFF fill does.
  const uint8_t fill = static_cast<uint8_t>((buffer->mask << 1) - 1);
  if (buffer->index < buffer->capacity)
    buffer->data[buffer->index] = static_cast<unsigned char>(buffer->rack | fill);
  if (buffer->index < 0xFFFF) ++buffer->index;
  buffer->rack = 0;
  buffer->mask = 0x80;
}

void CloseOutputBuffer(BitBuffer* buffer) {
  if (buffer == nullptr) return;
  std::free(buffer->data);
  std::free(buffer);
}

BitOutputFile* OpenOutputBitFile(const char* dir, const char* name) {
  auto* file = static_cast<BitOutputFile*>(std::calloc(1, sizeof(BitOutputFile)));
  if (file == nullptr) return nullptr;
  int32_t handle = -1;
  if (SLOpen(dir, name, &handle, kSlOpenReadWrite | kSlOpenCreate | kSlOpenTruncate) != 0 ||
      handle < 0) {
    std::free(file);
    return nullptr;
  }
  file->handle = handle;
  file->mask = 0x80;
  return file;
}

// The memory is freed even when the last write or the close fails, so file must not be used again
// after either answer.
int32_t CloseOutputBitFile(BitOutputFile* file) {
  if (file == nullptr) return 8;
  int32_t answer = 0;
  if (file->mask != 0x80) {
    const unsigned char byte = static_cast<unsigned char>(file->rack);
    uint32_t written = 0;
    if (SLFWrite(file->handle, 1, &byte, &written) != 0 || written != 1) answer = 8;
  }
  if (SLClose(file->handle) != 0) answer = 8;
  std::free(file);
  return answer;
}

// Loads a byte when the mask is at 0x80, so index is one ahead of the byte being read. Beyond
// capacity it yields 1 bits without end.
int InputBit(BitBuffer* buffer) {
  if (buffer->mask == 0x80) {
    buffer->rack = buffer->index < buffer->capacity ? buffer->data[buffer->index] : 0xFF;
    if (buffer->index < 0xFFFF) ++buffer->index;
  }
  const int bit = (buffer->rack & buffer->mask) != 0 ? 1 : 0;
  buffer->mask = static_cast<uint8_t>(buffer->mask >> 1);
  if (buffer->mask == 0) buffer->mask = 0x80;
  return bit;
}

}  // namespace lingu::LINGU_INSTANCE_NS
