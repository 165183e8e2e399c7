// The trie writer. A set of keys is written as the node of its smallest key,
// followed by one entry per prefix length k of that key: the keys that share
// exactly its first k letters (without them), and after its last letter the
// keys that continue it. Each node's subtree size is written in as many bits
// as the reader's running limit leaves at that depth, so the sizes and the
// widths are settled together (the size shrinks when deeper widths apply).
#include "tools/lingu-build/morph_finnish_trie.h"

#include <algorithm>
#include <map>

namespace lingu::build {
namespace {

// Packs a sorted key set into a bit stream in three passes. Writer::build turns the keys into
// Nodes and moves long letter runs into the shared string table; settle computes each subtree's
// size in bits, which depends on the field widths and the depth; write emits the bits and checks
// them against those sizes. build_trie_block drives this: it sorts, builds, derives the widths
// from the finished nodes and strings, then tries size widths from 8 to 32 until the block fits.
// settle and write must count the same fields, or the size check fails.
struct Node {
  std::string letters;
  uint16_t record;
  bool hasMap;
  uint32_t map;
  int string = -1;          // shared string index, or -1
  int inlineCount;
  std::vector<int> entries; // one per prefix length; -1 a terminator
  bool noSize() const {
    return std::all_of(entries.begin(), entries.end(), [](int e) { return e < 0; });
  }
};

class Writer {
 public:
  Writer(std::vector<std::string>& strings) : strings_(strings) {}

  // Needs sorted keys. From AB, ABC, AD, B the node takes AB, and the groups are {B}, {D}, {C} for
  // 0, 1 and 2 shared letters. Cutting a common prefix keeps a group sorted, so the recursion need
  // not sort again. A duplicate key lands in the last group with no letters left and becomes a
  // child node of its own.
  int build(std::vector<FinnishTrieKey> keys) {
    if (keys.empty()) return -1;
    const FinnishTrieKey first = keys.front();
    std::vector<std::vector<FinnishTrieKey>> groups(first.rest.size() + 1);
    for (size_t i = 1; i < keys.size(); ++i) {
      const std::string& r = keys[i].rest;
      size_t k = 0;
      while (k < first.rest.size() && k < r.size() && r[k] == first.rest[k]) ++k;
      FinnishTrieKey x = keys[i];
      x.rest = r.substr(k);
      groups[k].push_back(x);
    }
    Node n{};
    n.letters = first.rest;
    n.record = first.record;
    n.hasMap = first.hasMap;
    n.map = first.map;
    n.inlineCount = static_cast<int>(n.letters.size());
    // At most four letters are stored inline, which is what lets the inline count fit in 3 bits.
    // The rest is stored reversed: ABCDE keeps AB and shares "EDC".
    if (n.letters.size() >= 5) {
      n.inlineCount = 2;
      std::string stored(n.letters.rbegin(), n.letters.rend() - 2);
      auto it = std::find(strings_.begin(), strings_.end(), stored);
      n.string = static_cast<int>(it - strings_.begin());
      if (it == strings_.end()) strings_.push_back(stored);
    }
    const int index = static_cast<int>(nodes_.size());
    nodes_.push_back(n);
    std::vector<int> entries;
    for (auto& g : groups) entries.push_back(build(g));
    // Goes through the index, because the recursive calls push into nodes_ and may move its
    // elements.
    nodes_[index].entries = entries;
    return index;
  }

  // Settled sizes hold only for the widths they were computed with, so the memo is dropped here.
  void set_widths(const uint8_t w[5]) {
    std::copy(w, w + 5, widths_);
    memo_.clear();
  }

  // Bits of an entry read with the state (depth).
  uint64_t entry_size(int node, int depth) {
    if (node < 0) return widths_[4];
    return settle(node, depth).size;
  }

  struct Settled {
    uint64_t size;
    int childDepth;
  };

  // Size and child depth depend on each other: a smaller subtree lets children use narrower size
  // fields, which shrinks it again. The loop repeats until the depth reproduces itself. A node
  // whose entries are all terminators writes neither a size nor the entries.
  Settled settle(int node, int depth) {
    const auto key = std::make_pair(node, depth);
    auto it = memo_.find(key);
    if (it != memo_.end()) return it->second;
    const Node& n = nodes_[node];
    uint64_t own = widths_[4] + 1u + widths_[1] + 8u * n.inlineCount + (n.string >= 0 ? widths_[2] : 0u) +
                   widths_[3] + (n.hasMap ? 32u : 0u);
    Settled s{own, depth};
    if (!n.noSize()) {
      own += static_cast<uint64_t>(std::max(0, widths_[0] - depth));
      int childDepth = depth;
      for (int round = 0; round < 64; ++round) {
        uint64_t size = own;
        for (int e : n.entries) size += entry_size(e, childDepth);
        const int next = halve(depth, size);
        if (next == childDepth || round == 63) {
          s = {size, childDepth};
          if (next == childDepth) break;
        }
        childDepth = next;
      }
    }
    memo_[key] = s;
    return s;
  }

  // Halves the limit until it no longer exceeds size. With widths_[0] = 8 the limit starts at 127;
  // for 40 bits it goes to 63, then 31, so depth 0 becomes 2 and the children get 6-bit sizes.
  int halve(int depth, uint64_t size) const {
    uint64_t limit = limit_at(depth);
    while (limit > size) {
      limit /= 2;
      ++depth;
    }
    return depth;
  }

  uint64_t limit_at(int depth) const {
    uint64_t limit = ((uint64_t{1} << widths_[0]) - 1) / 2;
    for (int d = 0; d < depth; ++d) limit /= 2;
    return limit;
  }

  // Writes the lowest bit first and fills each byte from its lowest bit; unused bits of the last
  // byte stay 0.
  void put(uint64_t value, int bits) {
    for (int i = 0; i < bits; ++i) {
      if (bit_ % 8 == 0) bytes_.push_back(0);
      if (((value >> i) & 1u) != 0) bytes_.back() = static_cast<unsigned char>(bytes_.back() | (1u << (bit_ % 8)));
      ++bit_;
    }
  }

  bool write(int node, int depth, std::string& error) {
    if (node < 0) {
      // The value 1 is free to mark a missing entry: nodes without a shared string write 0 here,
      // and those with one write at least 2 (five letters, less 3).
      put(1, widths_[4]);
      return true;
    }
    const Node& n = nodes_[node];
    const Settled s = settle(node, depth);
    const uint64_t start = bit_;
    const uint32_t suffix = n.string >= 0 ? static_cast<uint32_t>(n.letters.size() - 2 - 1) : 0u;
    put(suffix, widths_[4]);
    const bool noSize = n.noSize();
    put(noSize ? 1 : 0, 1);
    if (!noSize) {
      const int width = widths_[0] - depth;
      if (width <= 0 || (width < 64 && s.size >= (uint64_t{1} << width))) {
        error = "a subtree size does not fit its width";
        return false;
      }
      put(s.size, width);
    }
    put(static_cast<uint64_t>(n.inlineCount), widths_[1]);
    for (int i = 0; i < n.inlineCount; ++i) put(static_cast<unsigned char>(n.letters[static_cast<size_t>(i)]), 8);
    if (n.string >= 0) put(static_cast<uint64_t>(n.string), widths_[2]);
    put(n.record, widths_[3]);
    // No bit in the node announces the map; the model header ties it to 0x20 in the record's A2.
    if (n.hasMap) put(n.map, 32);
    if (!noSize)
      for (int e : n.entries)
        if (!write(e, s.childDepth, error)) return false;
    if (!noSize && bit_ - start != s.size) {
      error = "internal: subtree size mismatch";
      return false;
    }
    return true;
  }

  std::vector<Node> nodes_;
  std::vector<unsigned char> bytes_;
  uint64_t bit_ = 0;

 private:
  std::vector<std::string>& strings_;
  uint8_t widths_[5] = {};
  std::map<std::pair<int, int>, Settled> memo_;
};

// Returns at least 1, even for 0, and at most 32; 4 needs 3.
int bits_for(uint64_t value) {
  int n = 1;
  while (n < 32 && (value >> n) != 0) ++n;
  return n;
}

}  // namespace

bool build_trie_block(std::vector<FinnishTrieKey> keys, int recordCount, std::vector<std::string>& strings,
                      FinnishTrieBlock& block, std::string& error) {
  std::stable_sort(keys.begin(), keys.end(), [](const FinnishTrieKey& a, const FinnishTrieKey& b) {
    return std::lexicographical_compare(a.rest.begin(), a.rest.end(), b.rest.begin(), b.rest.end(),
                                        [](char x, char y) { return static_cast<unsigned char>(x) < static_cast<unsigned char>(y); });
  });
  Writer w(strings);
  const int root = w.build(keys);
  size_t longest = 0;
  for (const Node& n : w.nodes_)
    if (n.string >= 0) longest = std::max(longest, n.letters.size() - 2);
  uint8_t widths[5];
  widths[1] = 3;
  // Has to follow build(), which may have added strings; the table can also hold strings from
  // other blocks.
  widths[2] = static_cast<uint8_t>(bits_for(strings.empty() ? 0 : strings.size() - 1));
  widths[3] = static_cast<uint8_t>(bits_for(recordCount > 0 ? static_cast<uint64_t>(recordCount - 1) : 0));
  widths[4] = static_cast<uint8_t>(std::max(2, bits_for(longest > 0 ? longest - 1 : 1)));
  if (widths[4] > 8 || widths[3] > 16 || widths[2] > 16) {
    error = "a trie field is wider than the format allows";
    return false;
  }
  for (int w0 = 8; w0 <= 32; ++w0) {
    widths[0] = static_cast<uint8_t>(w0);
    w.set_widths(widths);
    const uint64_t size = root < 0 ? widths[4] : w.settle(root, 0).size;
    // Takes the smallest width whose starting limit covers the root: a size of 200 is refused at 8
    // (128) but passes at 9 (256). An empty key set gives a single terminator.
    if (size >= (uint64_t{1} << w0) / 2) continue;
    w.bytes_.clear();
    w.bit_ = 0;
    if (!w.write(root, 0, error)) return false;
    std::copy(widths, widths + 5, block.widths);
    block.bytes = w.bytes_;
    return true;
  }
  error = "a trie block is too large";
  return false;
}

}  // namespace lingu::build
