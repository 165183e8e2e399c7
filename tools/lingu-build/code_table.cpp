/*
 * Learns pair codes from sample text, lays them out as a table for one code width, and splits byte
 * sequences into the fewest codes of such a table. Training works on symbol ids that do not depend
 * on the width, so one vocabulary can serve several widths; `make_code_table` then maps ids to
 * code numbers and cuts the pairs that find no room. The tokenizer needs only the expanded text of
 * each code. It keeps the best coding of each prefix while bytes arrive, so `codes` can answer for
 * any prefix that could be coded.
 */
#include "tools/lingu-build/code_table.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <unordered_map>

#include "engine/support/byte_order.h"

namespace lingu::build {
namespace {

// Stands for "no coding" in the tokenizer and for "no pair counted just before" in the training.
constexpr std::size_t kUnreachable = std::numeric_limits<std::size_t>::max();

uint32_t pair_key(uint16_t a, uint16_t b) { return (uint32_t{a} << 16) | b; }

}  // namespace

CodeVocabulary train_codes(const std::string& text, std::size_t maxPairs,
                           const std::string& extraLiterals) {
  CodeVocabulary vocabulary;
  bool present[256] = {};
  for (char c : text) present[static_cast<unsigned char>(c)] = true;
  for (char c : extraLiterals) present[static_cast<unsigned char>(c)] = true;
  uint16_t idOf[256] = {};
  for (int b = 0; b < 256; ++b) {
    if (!present[b]) continue;
    vocabulary.literals.push_back(static_cast<unsigned char>(b));
    // Taken after the push, so ids begin at 1 and 0 stays free for bytes that do not occur.
    idOf[b] = static_cast<uint16_t>(vocabulary.literals.size());
  }
  const std::size_t literalCount = vocabulary.literals.size();
  // Text length and expansion depth of every symbol id.
  std::vector<std::size_t> length(literalCount + 1, 1);
  std::vector<int> depth(literalCount + 1, 0);
  // Ids are 16 bits wide, so literals and pairs together must stay below 0xFFFF.
  maxPairs = std::min<std::size_t>(maxPairs, 0xFFFF - literalCount - 1);

  std::vector<uint16_t> sequence(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) sequence[i] = idOf[static_cast<unsigned char>(text[i])];

  std::unordered_map<uint32_t, uint32_t> counts;
  std::unordered_map<uint32_t, uint16_t> chosen;
  std::vector<std::pair<uint32_t, uint32_t>> candidates;  // (count, key)
  std::vector<uint16_t> next;
  while (vocabulary.pairs.size() < maxPairs && sequence.size() >= 2) {
    counts.clear();
    counts.reserve(sequence.size() / 4 + 16);
    std::size_t lastCounted = kUnreachable;
    for (std::size_t i = 0; i + 1 < sequence.size(); ++i) {
      const uint32_t key = pair_key(sequence[i], sequence[i + 1]);
      // In a run like "aaa" the pair "aa" can be taken once, not twice.
      if (lastCounted != kUnreachable && lastCounted + 1 == i && sequence[i] == sequence[i + 1] &&
          sequence[i - 1] == sequence[i]) {
        // In "aaaa" the pair at 0 counts, the one at 1 overlaps it and is skipped, and this reset
        // lets the one at 2 count again, which makes 2. That is how often the replacement below
        // can take it.
        lastCounted = kUnreachable;
        continue;
      }
      ++counts[key];
      lastCounted = i;
    }
    candidates.clear();
    for (const auto& [key, count] : counts) {
      if (count < 2) continue;
      const auto a = static_cast<uint16_t>(key >> 16);
      const auto b = static_cast<uint16_t>(key & 0xFFFF);
      // Both limits are applied before a pair can be chosen, so every pair in the vocabulary keeps
      // them, as do all pairs built from it.
      if (length[a] + length[b] > kMaxCodeText) continue;
      if (std::max(depth[a], depth[b]) + 1 > kMaxPairDepth) continue;
      candidates.emplace_back(count, key);
    }
    if (candidates.empty()) break;
    // A batch of the most frequent pairs per pass: small while the counts are
    // steep, larger as they flatten.
    const std::size_t room = maxPairs - vocabulary.pairs.size();
    // With 200 pairs made, a pass takes up to 50 more; below 64 pairs the floor of 16 applies. The
    // counts are not refreshed within a batch, so a larger batch is faster but less exact.
    const std::size_t batch =
        std::min({room, candidates.size(), std::max<std::size_t>(16, vocabulary.pairs.size() / 4)});
    std::partial_sort(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(batch),
                      candidates.end(), [](const auto& x, const auto& y) {
                        // Equal counts are ordered by key, because the hash map's iteration order
                        // is not fixed and the same text must give the same vocabulary.
                        return x.first != y.first ? x.first > y.first : x.second < y.second;
                      });
    chosen.clear();
    for (std::size_t k = 0; k < batch; ++k) {
      const uint32_t key = candidates[k].second;
      const auto a = static_cast<uint16_t>(key >> 16);
      const auto b = static_cast<uint16_t>(key & 0xFFFF);
      vocabulary.pairs.emplace_back(a, b);
      // Computed after the pair is stored, so the first pair gets the id right after the literals.
      // `length` and `depth` grow in step and stay indexed by id.
      const auto id = static_cast<uint16_t>(literalCount + vocabulary.pairs.size());
      length.push_back(length[a] + length[b]);
      depth.push_back(std::max(depth[a], depth[b]) + 1);
      chosen.emplace(key, id);
    }
    next.clear();
    next.reserve(sequence.size());
    // Replaces from left to right, and the leftmost pair wins where two overlap: if "ab" and "bc"
    // are both chosen, "abc" becomes the code for "ab" followed by c.
    for (std::size_t i = 0; i < sequence.size();) {
      if (i + 1 < sequence.size()) {
        auto it = chosen.find(pair_key(sequence[i], sequence[i + 1]));
        if (it != chosen.end()) {
          next.push_back(it->second);
          i += 2;
          continue;
        }
      }
      next.push_back(sequence[i]);
      ++i;
    }
    sequence.swap(next);
  }
  return vocabulary;
}

CodeTable make_code_table(const CodeVocabulary& vocabulary, int width) {
  if (width < kMinCodeWidth || width > kMaxCodeWidth) throw std::invalid_argument("code width out of range");
  const std::size_t total = std::size_t{1} << width;
  const std::size_t literals = vocabulary.literals.size();
  // The extra one is code 0, which ends a block and cannot stand for text.
  if (literals + 1 > total) throw std::runtime_error("more literal bytes than codes of the width");
  CodeTable t;
  t.width = width;
  t.literalCount = literals;
  // Cutting the list at the end is sound because a pair names only earlier ids, so no remaining
  // pair refers to a dropped one.
  t.pairCount = std::min(vocabulary.pairs.size(), total - 1 - literals);
  // For width 9 with 60 literals and 100 pairs the limit is 511 - 100 = 411. Codes 61 to 411 are
  // then unused and keep an empty text.
  t.literalLimit = static_cast<int>(total - 1 - t.pairCount);
  t.codeText.assign(vocabulary.literals.begin(), vocabulary.literals.end());
  t.codeTable.assign(2 * total, 0);
  t.codeLengths.assign(total, 0);
  t.texts.assign(total, std::string());

  // Symbol id -> code number: literals keep their ids, the pairs take the
  // highest codes in the order they were made.
  const std::size_t firstPair = total - t.pairCount;
  // In that example id 61, the first pair, becomes code 412. The mapping depends on the width, so
  // ids must not be written to the table directly.
  auto code_of = [&](uint16_t id) -> std::size_t {
    return id <= literals ? id : firstPair + (id - literals - 1);
  };
  write_be16(t.codeTable.data(), static_cast<uint16_t>(t.pairCount));
  for (std::size_t i = 1; i <= literals; ++i) {
    // Each literal is a single byte of the pool, so the offset of literal i is i - 1.
    write_le16(&t.codeTable[2 * i], static_cast<uint16_t>(i - 1));
    t.codeLengths[i] = 1;
    t.texts[i] = std::string(1, static_cast<char>(vocabulary.literals[i - 1]));
  }
  for (std::size_t j = 0; j < t.pairCount; ++j) {
    const std::size_t c = firstPair + j;
    const std::size_t first = code_of(vocabulary.pairs[j].first);
    const std::size_t second = code_of(vocabulary.pairs[j].second);
    // Halves 0x1A3 and 0x2C5 are stored as 0x32 and 0x1A, with the remaining 0xC5 going into the
    // length byte.
    t.codeTable[2 * c] = static_cast<unsigned char>(((first & 15) << 4) | ((second >> 8) & 15));
    t.codeTable[2 * c + 1] = static_cast<unsigned char>(first >> 4);
    t.codeLengths[c] = static_cast<unsigned char>(second & 0xFF);
    // Both halves already have their texts, since literals were filled in first and pairs follow
    // in the order they were made.
    t.texts[c] = t.texts[first] + t.texts[second];
  }
  return t;
}

Tokenizer::Tokenizer(const CodeTable& table) {
  std::fill(std::begin(rootChildren_), std::end(rootChildren_), -1);
  for (std::size_t c = 1; c < table.texts.size(); ++c) {
    const std::string& text = table.texts[c];
    if (text.empty()) continue;
    int32_t node = -1;
    // Texts are entered from their last byte, so that `append` can start at the newest byte and
    // walk back through the sequence.
    for (std::size_t k = text.size(); k-- > 0;) {
      const auto b = static_cast<unsigned char>(text[k]);
      int32_t found = node < 0 ? rootChildren_[b] : child(node, b);
      if (found < 0) {
        found = static_cast<int32_t>(nodes_.size());
        Node fresh;
        fresh.byte = b;
        if (node < 0) {
          rootChildren_[b] = found;
        } else {
          // Links the new node in front of its siblings before it is stored. Nodes refer to each
          // other by index, which stays valid when the vector reallocates.
          fresh.nextSibling = nodes_[static_cast<std::size_t>(node)].firstChild;
          nodes_[static_cast<std::size_t>(node)].firstChild = found;
        }
        nodes_.push_back(fresh);
      }
      node = found;
    }
    Node& end = nodes_[static_cast<std::size_t>(node)];
    // Different pairs can expand to the same text, such as "ab" + "c" and "a" + "bc"; the lowest
    // code number is kept.
    if (end.code == 0) end.code = static_cast<uint16_t>(c);
  }
  textLength_.resize(table.texts.size());
  for (std::size_t c = 0; c < table.texts.size(); ++c) textLength_[c] = table.texts[c].size();
  clear();
}

int32_t Tokenizer::child(int32_t node, unsigned char byte) const {
  for (int32_t c = nodes_[static_cast<std::size_t>(node)].firstChild; c >= 0;
       c = nodes_[static_cast<std::size_t>(c)].nextSibling)
    if (nodes_[static_cast<std::size_t>(c)].byte == byte) return c;
  return -1;
}

void Tokenizer::clear() {
  bytes_.clear();
  // The empty prefix needs no codes; every coding builds on this entry, so the constructor calls
  // `clear` too.
  best_.assign(1, 0);
  lastCode_.assign(1, 0);
}

bool Tokenizer::append(unsigned char byte) {
  bytes_.push_back(static_cast<char>(byte));
  const std::size_t n = bytes_.size();
  std::size_t best = kUnreachable;
  uint16_t bestCode = 0;
  int32_t node = rootChildren_[byte];
  std::size_t start = n - 1;
  while (node >= 0) {
    const Node& here = nodes_[static_cast<std::size_t>(node)];
    // Each code whose text ends at the new byte is tried on top of the best coding of the bytes
    // before it. The unreachable test also keeps the addition from wrapping to 0. On a tie the
    // code found first stays, which is the one with the shortest text.
    if (here.code != 0 && best_[start] != kUnreachable && best_[start] + 1 < best) {
      best = best_[start] + 1;
      bestCode = here.code;
    }
    if (start == 0) break;
    --start;
    node = child(node, static_cast<unsigned char>(bytes_[start]));
  }
  best_.push_back(best);
  lastCode_.push_back(bestCode);
  return best != kUnreachable;
}

void Tokenizer::codes(std::size_t length, std::vector<uint16_t>& codes,
                      std::vector<std::size_t>& starts) const {
  codes.clear();
  starts.clear();
  for (std::size_t end = length; end > 0;) {
    // Follows the last code of each prefix back to the start, which yields the codes in reverse.
    // `length` must not exceed `size()`. A code of 0 means that this prefix has no coding.
    const uint16_t code = lastCode_[end];
    if (code == 0) throw std::logic_error("no coding for the byte sequence");
    const std::size_t start = end - textLength_[code];
    codes.push_back(code);
    starts.push_back(start);
    end = start;
  }
  std::reverse(codes.begin(), codes.end());
  std::reverse(starts.begin(), starts.end());
}

}  // namespace lingu::build
