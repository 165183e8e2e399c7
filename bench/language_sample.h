// What the language benches share: the cache folder their downloaded texts
// and dictionaries live in, a word in the language's host set, and the seeded
// single edit they draw misspellings with.
#pragma once

#include <cstdlib>
#include <random>
#include <string>
#include <utility>

#include "tools/lingu/encoding.h"

namespace lingu::bench {

// ${XDG_CACHE_HOME:-$HOME/.cache}/lingu
inline std::string cache_dir() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  const char* home = std::getenv("HOME");
  return (xdg != nullptr && xdg[0] != 0 ? std::string(xdg)
                                        : std::string(home != nullptr ? home : ".") + "/.cache") +
         "/lingu";
}

// The UTF-8 word in host bytes; empty when a character is outside the host set.
inline std::string host_of(const std::string& utf8) {
  std::string out;
  for (size_t at = 0; at < utf8.size();) {
    const lingu::host::Decoded d = lingu::host::decode_one(utf8, at);
    if (d.byte == 0) return std::string();
    out += static_cast<char>(d.byte);
    at += static_cast<size_t>(d.size);
  }
  return out;
}

// One single edit of a word (host bytes) of the kind k (insert, delete,
// substitute, transpose), with a letter drawn from the language's letters.
inline std::string single_edit(const std::string& w, unsigned k, const std::string& letters,
                               std::mt19937& random) {
  std::string t = w;
  const size_t at = 1 + random() % (w.size() - 2);
  const char letter = letters[random() % letters.size()];
  switch (k % 4) {
    case 0: t.insert(at, 1, letter); break;
    case 1: t.erase(at, 1); break;
    case 2: t[at] = letter; break;
    default: std::swap(t[at], t[at + 1]); break;
  }
  return t;
}

}  // namespace lingu::bench
