// A small Liang hyphenator: TeX hyphenation patterns and exception lists (the
// text exports of hyph-utf8, one pattern or exception a line) applied to words
// in the engine's 8-bit set. The hyphenation builder uses it to find the
// breaks of every word of a language's word list; those breaks are what the
// engine's split patterns are compiled from.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace lingu::build {

class LiangHyphenator {
 public:
  // `language` is the engine language whose character set the patterns and
  // words are in; the pattern texts are UTF-8 and converted like word lists.
  explicit LiangHyphenator(int16_t language);

  // Reads a pattern list (".ach4", "4ab."): letters with digits between them,
  // '.' for the word's edge. Empty lines and lines beginning with '%' are
  // skipped. Answers false with a message naming the line.
  bool add_patterns(std::string_view text, const std::string& name, std::string& error);
  // Reads an exception list ("as-so-ciate"): a word with '-' at its breaks;
  // it replaces what the patterns say for that word.
  bool add_exceptions(std::string_view text, const std::string& name, std::string& error);

  std::size_t pattern_count() const { return patternCount_; }
  const std::map<std::string, uint64_t>& exceptions() const { return exceptions_; }

  // The breaks of a word (engine set, any case; compared in lower case), as a
  // mask with the break after letter k + 1 in bit 63 - k, keeping only breaks
  // with at least `leftMin` letters before and `rightMin` after them. Words of
  // more than 64 letters give no breaks.
  uint64_t breaks(std::string_view word, int leftMin, int rightMin, bool useExceptions = true) const;

  // The word in lower case as the patterns see it.
  std::string lower(std::string_view word) const;

 private:
  struct Node {
    std::map<unsigned char, int32_t> children;
    std::vector<uint8_t> values;  // empty when no pattern ends here
  };
  bool to_engine(std::string_view utf8, std::string& engine) const;

  int16_t language_;
  const uint32_t* attributes_;
  std::vector<Node> nodes_;
  std::size_t patternCount_ = 0;
  std::map<std::string, uint64_t> exceptions_;  // lower-case word -> all its breaks
};

// "hy-phen-ation" from a word and its mask, for messages and tests.
std::string show_breaks(std::string_view word, uint64_t mask);

}  // namespace lingu::build
