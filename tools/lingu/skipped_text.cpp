#include "tools/lingu/skipped_text.h"

#include <array>
#include <cctype>
#include <cstring>
#include <vector>

#include "tools/lingu/encoding.h"

namespace lingu::host {
namespace {

// The blanking works on bytes: the marks it looks for (blanks, '\\', '%',
// brackets, punctuation, "://", '@', '/') are ASCII, and an ASCII byte is
// always a character of its own, never inside a longer one. So the only
// table is one flag a byte, set on every byte of a skipped character, and
// the characters are told apart only when the line is written out again.

// The number of bytes of the character at `at`, as the word splitter counts
// them: invalid UTF-8 is one character a byte.
size_t char_size(std::string_view line, size_t at) {
  if (static_cast<unsigned char>(line[at]) < 0x80) return 1;
  return static_cast<size_t>(decode_one(line, at).size);
}

bool ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool blank(char c) { return c == ' ' || c == '\t'; }

// Marks TeX's control sequences, their optional arguments and comments.
void mark_tex(std::string_view line, std::vector<char>& skip) {
  const size_t n = line.size();
  for (size_t i = 0; i < n; ++i) {
    const char c = line[i];
    if (c == '%') {
      for (size_t k = i; k < n; ++k) skip[k] = true;
      return;
    }
    if (c != '\\') continue;
    skip[i] = true;
    if (i + 1 >= n) return;
    if (!ascii_letter(line[i + 1])) {
      // \\, \%, \{ ... and a backslash before any other character.
      const size_t size = char_size(line, i + 1);
      for (size_t k = i + 1; k <= i + size; ++k) skip[k] = true;
      i += size;
      continue;
    }
    while (i + 1 < n && ascii_letter(line[i + 1])) skip[++i] = true;
    if (i + 1 < n && line[i + 1] == '[') {
      while (i + 1 < n) {
        skip[++i] = true;
        if (line[i] == ']') break;
      }
    }
  }
}

bool opening(char c) { return c == '(' || c == '[' || c == '<' || c == '"' || c == '\'' || c == '{'; }
bool closing(char c) {
  return c == '.' || c == ',' || c == ';' || c == ':' || c == '!' || c == '?' || c == ')' ||
         c == ']' || c == '>' || c == '"' || c == '\'' || c == '}';
}

// Whether the bytes [from, to) are a URL, an e-mail address or a path.
bool not_prose(std::string_view line, size_t from, size_t to) {
  const std::string_view run = line.substr(from, to - from);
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
void mark_runs(std::string_view line, std::vector<char>& skip) {
  const size_t n = line.size();
  size_t i = 0;
  while (i < n) {
    if (blank(line[i]) || skip[i]) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < n && !blank(line[end]) && !skip[end]) ++end;
    size_t from = i;
    size_t to = end;
    while (from < to && opening(line[from])) ++from;
    while (to > from && closing(line[to - 1])) --to;
    if (from < to && not_prose(line, from, to))
      for (size_t k = from; k < to; ++k) skip[k] = true;
    i = end;
  }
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
  std::vector<char> skip(line.size(), false);
  if (tex) mark_tex(line, skip);
  mark_runs(line, skip);
  // A skipped character, of any length, becomes one blank.
  std::string out;
  out.reserve(line.size());
  for (size_t at = 0; at < line.size();) {
    if (!skip[at]) {
      out += line[at++];
      continue;
    }
    out += ' ';
    at += char_size(line, at);
  }
  return out;
}

}  // namespace lingu::host
