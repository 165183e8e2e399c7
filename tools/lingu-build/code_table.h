// The code tables of a main lexicon and the coding of a byte sequence with
// them.
//
// Codes are numbers of `width` bits (9 to 12). Code 0 ends a block. Codes 1
// to the literal limit are literals, each standing for a run of bytes in the
// code text pool; every higher code is a pair of two codes whose texts follow
// one another. In the file:
//   code text     the literal texts, one pool
//   code table    two bytes per code: for a literal the little-endian offset
//                 of its text in the pool; for a pair c with halves f and s
//                 (12-bit code numbers) byte 2c = (f mod 16) * 16 + s / 256,
//                 byte 2c+1 = f / 16; bytes 0-1 (code 0) hold the number of
//                 pair codes, big-endian
//   code lengths  one byte per code: a literal's text length, the low 8 bits
//                 of a pair's second half
// so that the literal limit is 2^width - 1 - (number of pairs) and the pairs
// are the highest codes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lingu::build {

inline constexpr int kMinCodeWidth = 9;
inline constexpr int kMaxCodeWidth = 12;
// Limits that keep a code within what a reader needs to expand it: its text
// length and the number of pending second halves on the expansion stack.
inline constexpr std::size_t kMaxCodeText = 64;
inline constexpr int kMaxPairDepth = 16;

// Codes as training finds them, independent of the code width: symbol ids
// 1..literals.size() are the literal bytes, the next ids the pairs in the
// order they were made (a pair names only earlier ids). The first n pairs of
// a vocabulary are a vocabulary too.
struct CodeVocabulary {
  std::vector<unsigned char> literals;
  std::vector<std::pair<uint16_t, uint16_t>> pairs;
};

// Trains pair codes over `text` (byte-pair merging: the most frequent
// neighbouring pairs become codes, repeatedly), at most `maxPairs` of them.
// Every byte of `text` and of `extraLiterals` becomes a literal.
CodeVocabulary train_codes(const std::string& text, std::size_t maxPairs,
                           const std::string& extraLiterals = {});

struct CodeTable {
  int width = 0;
  int literalLimit = 0;
  std::size_t literalCount = 0;
  std::size_t pairCount = 0;
  std::vector<unsigned char> codeText;     // section: code text
  std::vector<unsigned char> codeTable;    // section: 2 bytes per code
  std::vector<unsigned char> codeLengths;  // section: 1 byte per code
  std::vector<std::string> texts;          // by code number: the full expansion ("" unused)
};

// The code table of `vocabulary` for a code width: its literals, and as many
// of its first pairs as the width leaves room for. Fails (throws) when the
// literals alone do not fit.
CodeTable make_code_table(const CodeVocabulary& vocabulary, int width);

// Codes a growing byte sequence with the fewest codes of a table. Bytes are
// appended one by one; the fewest codes for every prefix are known at once.
class Tokenizer {
 public:
  explicit Tokenizer(const CodeTable& table);
  void clear();
  // Appends a byte. Answers false when no code can end here (a byte with no
  // literal); the sequence is then unusable until clear().
  bool append(unsigned char byte);
  std::size_t size() const { return bytes_.size(); }
  // Fewest codes that spell the first `length` bytes (length 0 to size()).
  std::size_t codes_for(std::size_t length) const { return best_[length]; }
  // Those codes for the first `length` bytes, with the offset each begins at.
  void codes(std::size_t length, std::vector<uint16_t>& codes,
             std::vector<std::size_t>& starts) const;

 private:
  struct Node {
    uint16_t code = 0;  // a code whose text, read backwards, ends at this node
    int32_t firstChild = -1;
    int32_t nextSibling = -1;
    unsigned char byte = 0;
  };
  int32_t child(int32_t node, unsigned char byte) const;

  std::vector<Node> nodes_;  // trie of the code texts, read from their last byte
  int32_t rootChildren_[256];
  std::string bytes_;
  std::vector<std::size_t> best_;
  std::vector<uint16_t> lastCode_;  // code of the best coding ending at each length
  std::vector<std::size_t> textLength_;  // by code number
};

}  // namespace lingu::build
