// Writer of the Finnish hyphenation file. Every sibling list is laid out with
// its special node first ('?' with the pattern values), each node's children
// directly behind it, and a blank behind every node without children, so that
// "the first child of node n is node n + 1" holds everywhere.
#include "tools/lingu-build/morph_finnish_hyphenation.h"

#include <map>
#include <memory>
#include <sstream>

#include "modules/finnish/hyphenation_alphabet.h"

namespace lingu::build {
namespace {

// Turns TeX hyphenation patterns into the text form of a flat trie. write_finnish_hyphenation
// splits each line with letters_of, hangs the values on the TrieNode that the letters lead to, and
// only then lets Layout flatten the tree into two parallel arrays, chars and links. The output is
// the encoded chars, a '$', the links in hex, and a closing '$'. Links are indexes into chars, so
// nothing may be inserted or moved once list() has run; further nodes can only be appended.
constexpr size_t kTable = 9300;

struct TrieNode {
  std::map<unsigned char, std::unique_ptr<TrieNode>> children;
  std::vector<std::pair<int, int>> values;  // (position, value)
};

// Keeps values one longer than letters: values[p] is the digit standing before letter p, and the
// last one follows the final letter. "a1b" gives "ab" and {0, 1, 0}. Of two digits in a row the
// later wins, and a line of digits alone is refused.
bool letters_of(const std::string& line, std::string& letters, std::vector<int>& values) {
  letters.clear();
  values.assign(1, 0);
  for (size_t i = 0; i < line.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    if (c >= '0' && c <= '9') {
      values.back() = c - '0';
    } else if ((c >= 'a' && c <= 'z') || c == '.') {
      letters += static_cast<char>(c);
      values.push_back(0);
    } else if (c == 0xc3 && i + 1 < line.size()) {
      const unsigned char d = static_cast<unsigned char>(line[++i]);
      if (d == 0xa4) letters += '{';
      else if (d == 0xb6) letters += '|';
      else if (d == 0xa5) letters += '}';
      else return false;
      values.push_back(0);
    } else {
      return false;
    }
  }
  return !letters.empty();
}

struct Layout {
  std::vector<unsigned char> chars;
  std::vector<uint16_t> links;

  size_t add(unsigned char c) {
    chars.push_back(c);
    links.push_back(0);
    return chars.size() - 1;
  }

  // Relies on add() order for the first child and on links for the next sibling. "a1b" and "a2c"
  // lay out as a b ? 1 1 c ? 1 2, with links[1] = 5 taking b to c. Zero can mean "no sibling"
  // because node 0 is never a link's target.
  void list(const TrieNode& n) {
    size_t previous = SIZE_MAX;
    const auto link = [&](size_t at) {
      if (previous != SIZE_MAX) links[previous] = static_cast<uint16_t>(at);
      previous = at;
    };
    if (!n.values.empty()) {
      const size_t q = add('?');
      link(q);
      size_t pair = SIZE_MAX;
      for (const auto& [position, value] : n.values) {
        const size_t at = add(static_cast<unsigned char>('0' + position));
        add(static_cast<unsigned char>('0' + value));
        if (pair != SIZE_MAX) links[pair] = static_cast<uint16_t>(at);
        pair = at;
      }
    }
    for (const auto& [c, child] : n.children) {
      const size_t at = add(c);
      link(at);
      if (child->children.empty() && child->values.empty()) add(' ');
      else list(*child);
    }
    if (previous == SIZE_MAX) add(' ');
  }
};

}  // namespace

bool write_finnish_hyphenation(std::string_view patterns, const std::string& name, std::vector<unsigned char>& out,
                               std::string& error) {
  TrieNode root;
  std::stringstream in{std::string(patterns)};
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (line.empty() || line[0] == '%') continue;
    std::string letters;
    std::vector<int> values;
    // Nine letters give positions 0 to 9, the most that '0' + position can write as one digit.
    if (!letters_of(line, letters, values) || letters.size() > 9) {
      error = name + ":" + std::to_string(number) + ": pattern the Finnish file cannot hold: " + line;
      return false;
    }
    TrieNode* n = &root;
    for (char c : letters) {
      auto& child = n->children[static_cast<unsigned char>(c)];
      if (!child) child = std::make_unique<TrieNode>();
      n = child.get();
    }
    // Patterns with equal letters share a node, so the last one read replaces the earlier values
    // entirely.
    n->values.clear();
    for (size_t p = 0; p < values.size(); ++p)
      if (values[p] != 0) n->values.emplace_back(static_cast<int>(p), values[p]);
  }
  Layout layout;
  layout.list(root);
  // The blank that every list end (a zero link) leads to; it stands last, so
  // that node 0 stays the root list's first node.
  layout.add(' ');
  if (layout.chars.size() > kTable) {
    error = name + ": the pattern trie needs more than 9300 entries";
    return false;
  }
  out.clear();
  for (unsigned char c : layout.chars) out.push_back(lingu::finnish::hyphenation_encode(c));
  out.push_back('$');
  static const char kHex[] = "0123456789abcdef";
  for (uint16_t l : layout.links) {
    std::string digits;
    uint16_t v = l;
    // The do loop writes a zero link as "0"; 300 becomes "12c".
    do {
      digits.insert(digits.begin(), kHex[v % 16]);
      v = static_cast<uint16_t>(v / 16);
    } while (v != 0);
    out.insert(out.end(), digits.begin(), digits.end());
    out.push_back(' ');
  }
  out.push_back('$');
  return true;
}

}  // namespace lingu::build
