/*
 * Finds word breaks by walking a letter trie of patterns and combining the digits of those that
 * match. Patterns and exceptions are loaded first: each line is converted to the engine's set,
 * lowered, and stored in the trie or in the exception map. A lookup then takes its mask from the
 * map if the word is there, else from the trie, and trims it to the margins. Loading and lookup
 * share the lowering and the bit order, so keys and masks agree.
 */
#include "tools/lingu-build/hyphenation_liang.h"

#include <algorithm>

#include "engine/support/charset.h"
#include "tools/lingu-build/word_list.h"

namespace lingu::build {
namespace {

// Equals the number of bits in a mask, one for each letter.
constexpr int kMaxWord = 64;

// Position 0 is the top bit. Positions outside 0 to 63 give 0, since shifting by them would be
// undefined; callers rely on this for overlong words.
uint64_t bit(int position) {
  return position >= 0 && position < 64 ? uint64_t{1} << (63 - position) : 0;
}

// Calls `line` for each line of a text without its line end; stops at false.
template <typename F>
bool each_line(std::string_view text, F line) {
  std::size_t number = 0;
  while (!text.empty()) {
    // Counted before skipping, so error messages give the line as it stands in the text.
    ++number;
    const std::size_t end = text.find('\n');
    std::string_view one = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!one.empty() && one.back() == '\r') one.remove_suffix(1);
    while (!one.empty() && (one.back() == ' ' || one.back() == '\t')) one.remove_suffix(1);
    while (!one.empty() && (one.front() == ' ' || one.front() == '\t')) one.remove_prefix(1);
    if (one.empty() || one.front() == '%') continue;
    if (!line(one, number)) return false;
  }
  return true;
}

}  // namespace

// Node 0 is the root where each walk starts, so it must exist before a pattern is added.
LiangHyphenator::LiangHyphenator(int16_t language)
    : language_(language), attributes_(SLLngToA(language)), nodes_(1) {}

bool LiangHyphenator::to_engine(std::string_view utf8, std::string& engine) const {
  std::string host;
  if (attributes_ == nullptr || utf8_to_host(utf8, host) != HostConversion::ok) return false;
  engine.assign(host.size() + 1, '\0');
  if (SLchcnv(reinterpret_cast<const unsigned char*>(host.data()), static_cast<int16_t>(host.size()),
              reinterpret_cast<unsigned char*>(engine.data()), 1, language_) != 0)
    return false;
  engine.resize(host.size());
  return true;
}

// Changes bytes in place and keeps the length, so break positions hold for either case.
std::string LiangHyphenator::lower(std::string_view word) const {
  std::string out(word);
  for (char& c : out) {
    const auto b = static_cast<unsigned char>(c);
    if (attributes_ != nullptr && (attributes_[b] & kAttrCapital) != 0)
      c = static_cast<char>(b + 32);
  }
  return out;
}

// Lines read before a failing one stay in the trie.
bool LiangHyphenator::add_patterns(std::string_view text, const std::string& name,
                                   std::string& error) {
  return each_line(text, [&](std::string_view line, std::size_t number) {
    std::string engine;
    if (!to_engine(line, engine)) {
      error = name + ":" + std::to_string(number) + ": pattern outside the language's character set";
      return false;
    }
    std::string letters;
    // One value for each gap, so always one more than the letters: ".ach4" gives 0 0 0 0 4 and
    // "4ab." gives 4 0 0 0.
    std::vector<uint8_t> values(1, 0);
    for (char c : engine) {
      if (c >= '0' && c <= '9') {
        values.back() = static_cast<uint8_t>(c - '0');
      } else {
        letters.push_back(c);
        values.push_back(0);
      }
    }
    // Digits alone would end at the root, whose values a lookup never reads.
    if (letters.empty()) {
      error = name + ":" + std::to_string(number) + ": pattern without letters";
      return false;
    }
    letters = lower(letters);
    int32_t node = 0;
    for (char c : letters) {
      const auto b = static_cast<unsigned char>(c);
      auto it = nodes_[node].children.find(b);
      if (it == nodes_[node].children.end()) {
        // Growing the vector may move the nodes, so they are linked by index and looked up again
        // here.
        nodes_.emplace_back();
        it = nodes_[node].children.emplace(b, static_cast<int32_t>(nodes_.size() - 1)).first;
      }
      node = it->second;
    }
    // A repeated pattern replaces the earlier values but is still counted.
    nodes_[node].values = std::move(values);
    ++patternCount_;
    return true;
  });
}

bool LiangHyphenator::add_exceptions(std::string_view text, const std::string& name,
                                     std::string& error) {
  return each_line(text, [&](std::string_view line, std::size_t number) {
    std::string engine;
    if (!to_engine(line, engine)) {
      error = name + ":" + std::to_string(number) + ": exception outside the language's character set";
      return false;
    }
    std::string word;
    uint64_t mask = 0;
    for (char c : engine) {
      if (c == '-') {
        // "as-so-ciate" sets positions 1 and 3, bits 62 and 60. A leading hyphen has no letter
        // before it and is dropped.
        if (!word.empty()) mask |= bit(static_cast<int>(word.size()) - 1);
      } else {
        word.push_back(c);
      }
    }
    if (word.empty() || word.size() > static_cast<std::size_t>(kMaxWord)) {
      error = name + ":" + std::to_string(number) + ": not a word";
      return false;
    }
    // A hyphen at the very end marks nothing.
    mask &= ~bit(static_cast<int>(word.size()) - 1);
    exceptions_[lower(word)] = mask;
    return true;
  });
}

uint64_t LiangHyphenator::breaks(std::string_view word, int leftMin, int rightMin,
                                 bool useExceptions) const {
  const int n = static_cast<int>(word.size());
  if (n > kMaxWord || n == 0) return 0;
  const std::string lowered = lower(word);
  uint64_t mask = 0;
  const auto exception = useExceptions ? exceptions_.find(lowered) : exceptions_.end();
  if (exception != exceptions_.end()) {
    mask = exception->second;
  } else {
    // values[j] belongs to the gap before dotted[j] in ".word.".
    const std::string dotted = "." + lowered + ".";
    // The extra place takes the value after the closing dot.
    std::vector<uint8_t> values(dotted.size() + 1, 0);
    for (std::size_t start = 0; start < dotted.size(); ++start) {
      int32_t node = 0;
      for (std::size_t i = start; i < dotted.size(); ++i) {
        const auto it = nodes_[node].children.find(static_cast<unsigned char>(dotted[i]));
        if (it == nodes_[node].children.end()) break;
        node = it->second;
        const std::vector<uint8_t>& v = nodes_[node].values;
        // The highest value wins in each gap, and an odd one breaks: "a1b" in ".cab." matches at
        // start 2 and sets values[3] to 1, giving "ca-b" if the margins allow.
        for (std::size_t k = 0; k < v.size(); ++k)
          values[start + k] = std::max(values[start + k], v[k]);
      }
    }
    // The break after letter k sits in the gap before dotted[k + 1].
    for (int k = 1; k < n; ++k)
      if ((values[k + 1] & 1) != 0) mask |= bit(k - 1);
  }
  // Exceptions are trimmed here too; with rightMin 2, "ca-b" loses its break.
  for (int k = 1; k < n; ++k)
    if (k < leftMin || n - k < rightMin) mask &= ~bit(k - 1);
  return mask;
}

std::string show_breaks(std::string_view word, uint64_t mask) {
  std::string out;
  for (std::size_t i = 0; i < word.size(); ++i) {
    out.push_back(word[i]);
    if (i + 1 < word.size() && (mask & bit(static_cast<int>(i))) != 0) out.push_back('-');
  }
  return out;
}

}  // namespace lingu::build
