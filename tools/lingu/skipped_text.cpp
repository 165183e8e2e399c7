#include "tools/lingu/skipped_text.h"

#include <array>
#include <cctype>
#include <cstring>
#include <vector>

#include "tools/lingu/encoding.h"

namespace lingu::host {
namespace {

// One character of the line: where its bytes are, and the byte itself when
// it is ASCII (0 otherwise).
struct Char {
  size_t at;
  size_t size;
  char ascii;
};

// The characters of a line, decoded once.
struct DecodedChars {
  explicit DecodedChars(std::string_view line) {
    for (size_t at = 0; at < line.size();) {
      // Characters as the word splitter counts them: invalid UTF-8 is one
      // character per byte.
      const auto b = static_cast<unsigned char>(line[at]);
      const auto size = b < 0x80 ? size_t{1} : static_cast<size_t>(decode_one(line, at).size);
      chars.push_back({at, size, b < 0x80 ? static_cast<char>(b) : '\0'});
      at += size;
    }
  }
  size_t size() const { return chars.size(); }
  char ascii(size_t i) const { return chars[i].ascii; }
  size_t at(size_t i) const { return chars[i].at; }
  size_t end(size_t i) const { return chars[i].at + chars[i].size; }
  std::vector<Char> chars;
};

// The characters of a line of ASCII alone: each byte is one.
struct AsciiChars {
  explicit AsciiChars(std::string_view text) : line(text) {}
  size_t size() const { return line.size(); }
  char ascii(size_t i) const { return line[i]; }
  size_t at(size_t i) const { return i; }
  size_t end(size_t i) const { return i + 1; }
  std::string_view line;
};

bool ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool blank(char c) { return c == ' ' || c == '\t'; }

// Marks TeX's control sequences, their optional arguments and comments.
template <class Chars>
void mark_tex(const Chars& chars, std::vector<char>& skip) {
  const size_t n = chars.size();
  for (size_t i = 0; i < n; ++i) {
    const char c = chars.ascii(i);
    if (c == '%') {
      for (size_t k = i; k < n; ++k) skip[k] = true;
      return;
    }
    if (c != '\\') continue;
    skip[i] = true;
    if (i + 1 >= n) return;
    if (!ascii_letter(chars.ascii(i + 1))) {
      skip[++i] = true;  // \\, \%, \{ ...
      continue;
    }
    while (i + 1 < n && ascii_letter(chars.ascii(i + 1))) skip[++i] = true;
    if (i + 1 < n && chars.ascii(i + 1) == '[') {
      while (i + 1 < n) {
        skip[++i] = true;
        if (chars.ascii(i) == ']') break;
      }
    }
  }
}

bool opening(char c) { return c == '(' || c == '[' || c == '<' || c == '"' || c == '\'' || c == '{'; }
bool closing(char c) {
  return c == '.' || c == ',' || c == ';' || c == ':' || c == '!' || c == '?' || c == ')' ||
         c == ']' || c == '>' || c == '"' || c == '\'' || c == '}';
}

// Whether the characters [from, to) are a URL, an e-mail address or a path.
template <class Chars>
bool not_prose(std::string_view line, const Chars& chars, size_t from, size_t to) {
  const size_t begin = chars.at(from);
  const size_t end = chars.end(to - 1);
  const std::string_view run = line.substr(begin, end - begin);
  if (run.find("://") != std::string_view::npos) return true;
  if (run.size() > 4) {
    std::string head(run.substr(0, 4));
    for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (head == "www.") return true;
  }
  const size_t atSign = run.find('@');
  if (atSign != std::string_view::npos && atSign > 0) {
    const size_t dot = run.find('.', atSign + 1);
    if (dot != std::string_view::npos && dot > atSign + 1 && dot + 1 < run.size()) return true;
  }
  if (run.size() > 1 && run[0] == '/') return true;
  if (run.size() > 2 && run.substr(0, 2) == "~/") return true;
  if (run.size() > 2 && run.substr(0, 2) == "./") return true;
  if (run.size() > 3 && run.substr(0, 3) == "../") return true;
  return false;
}

// Marks the blank-separated runs that are not prose, without the
// punctuation around them.
template <class Chars>
void mark_runs(std::string_view line, const Chars& chars, std::vector<char>& skip) {
  const size_t n = chars.size();
  size_t i = 0;
  while (i < n) {
    if (blank(chars.ascii(i)) || skip[i]) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < n && !blank(chars.ascii(end)) && !skip[end]) ++end;
    size_t from = i;
    size_t to = end;
    while (from < to && opening(chars.ascii(from))) ++from;
    while (to > from && closing(chars.ascii(to - 1))) --to;
    if (from < to && not_prose(line, chars, from, to))
      for (size_t k = from; k < to; ++k) skip[k] = true;
    i = end;
  }
}

template <class Chars>
std::string blanked(std::string_view line, const Chars& chars, bool tex) {
  std::vector<char> skip(chars.size(), false);
  if (tex) mark_tex(chars, skip);
  mark_runs(line, chars, skip);
  std::string out;
  out.reserve(line.size());
  for (size_t i = 0; i < chars.size(); ++i) {
    if (skip[i])
      out += ' ';
    else
      out.append(line.data() + chars.at(i), chars.end(i) - chars.at(i));
  }
  return out;
}

bool all_ascii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

}  // namespace

bool may_hold_skipped_text(std::string_view line, bool tex) {
  // '/' and '@' start paths, URLs and addresses, "ww." ends a www. name;
  // '\\' and '%' matter in TeX mode. In a longer line each byte is looked
  // for with memchr, which reads many bytes a step: most lines hold none.
  const char* data = line.data();
  const size_t n = line.size();
  // A short line (a word a line) costs less one byte at a time.
  if (n < 32) {
    static constexpr auto kMayMatter = [] {
      std::array<bool, 256> t{};
      for (unsigned char c : {'/', '@', '.', '\\', '%'}) t[c] = true;
      return t;
    }();
    for (size_t at = 0; at < n; ++at) {
      const char c = data[at];
      if (!kMayMatter[static_cast<unsigned char>(c)]) continue;
      if (c == '/' || c == '@') return true;
      if (c == '.' && at >= 2 && (data[at - 1] | 0x20) == 'w' && (data[at - 2] | 0x20) == 'w')
        return true;
      if (tex && (c == '\\' || c == '%')) return true;
    }
    return false;
  }
  const auto has = [&](char c) { return n > 0 && std::memchr(data, c, n) != nullptr; };
  if (has('/') || has('@') || (tex && (has('\\') || has('%')))) return true;
  for (size_t at = 2; at < n;) {
    const void* dot = std::memchr(data + at, '.', n - at);
    if (dot == nullptr) return false;
    at = static_cast<size_t>(static_cast<const char*>(dot) - data);
    if ((data[at - 1] | 0x20) == 'w' && (data[at - 2] | 0x20) == 'w') return true;
    ++at;
  }
  return false;
}

std::string blank_skipped(std::string_view line, bool tex) {
  // Most lines are ASCII: a character is a byte, nothing to decode.
  if (all_ascii(line)) return blanked(line, AsciiChars(line), tex);
  return blanked(line, DecodedChars(line), tex);
}

}  // namespace lingu::host
