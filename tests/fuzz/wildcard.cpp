// Wildcard patterns: a pattern prepared by SLwldpro (or SLWildPro) must match
// exactly the words that a plain glob matcher accepts for the pattern as
// typed, and every match must lie inside the prepared length window.
//
// Input: byte 0 gives the pattern length (modulo 127), the pattern bytes
// follow, the rest is the word. High bytes are folded onto a small alphabet
// so that matches are frequent.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/support/wildcard.h"

namespace {

constexpr int16_t kMaxWordLength = 255;

unsigned char pattern_byte(unsigned char b) {
  if (b >= 0xC0) return static_cast<unsigned char>("ab?*"[b & 3]);
  if (b == 0) return '*';
  if (b == 1) return '?';  // preparation reserves the byte 1
  return b;
}

unsigned char word_byte(unsigned char b) {
  return b >= 0xC0 ? static_cast<unsigned char>("ab"[b & 1]) : b;
}

void check(bool condition) {
  if (!condition) std::abort();
}

using Chars = std::vector<std::string>;

bool is_lead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEF); }

// Splits NUL-free text into characters: in mode 2 a lead byte and the byte
// after it form one character (a lead byte at the end stands alone).
Chars characters(const std::string& s, int mode) {
  Chars out;
  for (size_t i = 0; i < s.size();) {
    size_t length =
        (mode == 2 && is_lead(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) ? 2 : 1;
    out.push_back(s.substr(i, length));
    i += length;
  }
  return out;
}

bool star(const std::string& c, int mode) { return c == "*" || (mode == 2 && c == "\x81\x96"); }
bool question(const std::string& c, int mode) {
  return c == "?" || (mode == 2 && c == "\x81\x48");
}

// Plain glob by dynamic programming over characters.
bool glob(const Chars& w, const Chars& p, int mode) {
  std::vector<std::vector<char>> ok(p.size() + 1, std::vector<char>(w.size() + 1, 0));
  ok[p.size()][w.size()] = 1;
  for (size_t i = p.size(); i-- > 0;) {
    for (size_t j = w.size() + 1; j-- > 0;) {
      if (star(p[i], mode))
        ok[i][j] = ok[i + 1][j] || (j < w.size() && ok[i][j + 1]);
      else
        ok[i][j] = j < w.size() && (question(p[i], mode) || p[i] == w[j]) && ok[i + 1][j + 1];
    }
  }
  return ok[0][0] != 0;
}

std::string prepare(const std::string& pattern, int16_t* minimum, int16_t* maximum, int mode,
                    bool counted) {
  std::vector<unsigned char> buffer(pattern.begin(), pattern.end());
  buffer.push_back(0);
  int32_t answer = counted ? SLwldpro(buffer.data(), minimum, maximum, kMaxWordLength)
                           : SLWildPro(buffer.data(), minimum, maximum, kMaxWordLength,
                                       static_cast<int16_t>(mode));
  check(answer == 1);
  return reinterpret_cast<const char*>(buffer.data());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  size_t patternLength = data[0] % 127;
  if (patternLength > size - 1) patternLength = size - 1;
  std::string pattern;
  for (size_t i = 0; i < patternLength; ++i) pattern += static_cast<char>(pattern_byte(data[1 + i]));
  std::string word;
  for (size_t i = 1 + patternLength; i < size && word.size() < 255; ++i)
    word += static_cast<char>(word_byte(data[i]));

  // Length-counted family: the word may hold any byte, NUL included.
  {
    int16_t minimum = 0;
    int16_t maximum = 0;
    std::string prepared = prepare(pattern, &minimum, &maximum, 0, true);
    int answer = SLwldcmp(reinterpret_cast<const unsigned char*>(word.data()),
                          static_cast<int16_t>(word.size()),
                          reinterpret_cast<const unsigned char*>(prepared.data()),
                          static_cast<int16_t>(prepared.size()));
    check(answer == 0 || answer == 1);
    check((answer == 1) == glob(characters(word, 0), characters(pattern, 0), 0));
    if (answer == 1) check(minimum <= static_cast<int>(word.size()) && static_cast<int>(word.size()) <= maximum);
  }

  // NUL-terminated family, single-byte and double-byte.
  std::string text = word.substr(0, word.find('\0'));
  for (int mode : {0, 2}) {
    int16_t minimum = 0;
    int16_t maximum = 0;
    std::string prepared = prepare(pattern, &minimum, &maximum, mode, false);
    int answer = SLWildCmp(reinterpret_cast<const unsigned char*>(text.c_str()),
                           reinterpret_cast<const unsigned char*>(prepared.c_str()),
                           static_cast<int16_t>(mode));
    check(answer == 0 || answer == 1);
    Chars wordChars = characters(text, mode);
    check((answer == 1) == glob(wordChars, characters(pattern, mode), mode));
    if (answer == 1)
      check(minimum <= static_cast<int>(wordChars.size()) &&
            static_cast<int>(text.size()) <= maximum);
  }
  return 0;
}

extern "C" void LinguFuzzSeeds(std::vector<std::string>* seeds) {
  auto seed = [seeds](const std::string& pattern, const std::string& word) {
    seeds->push_back(std::string(1, static_cast<char>(pattern.size())) + pattern + word);
  };
  seed("a*?b", "axxb");
  seed("*a*b*c*", "xxaxxbxxcxx");
  seed("?*b*?", "abcabc");
  seed("a**b", "ab");
  seed("*\x81\x48\x81\x96" "a", "\x88\x9f" "xa");
  seed("h*s?", "houses");
  seed("*a*a*a*a*a*a*b", std::string(60, 'a'));
}
