/*
 * Holds independent helpers without shared state for builders of rule tables: one finds the
 * directory in a file's bytes, and the others hash texts, test primes and take source lines apart.
 */
#include "tools/lingu-build/rule_part.h"

#include <cstdlib>
#include <stdexcept>

namespace lingu::build {

size_t rule_directory(const std::vector<unsigned char>& file) {
  constexpr size_t kDirectoryBlockAt = 1000;
  if (file.size() < kDirectoryBlockAt + 2) throw std::runtime_error("not a language data file");
  const size_t block = size_t{file[kDirectoryBlockAt]} << 8 | file[kDirectoryBlockAt + 1];
  const size_t directory = block * 512;
  // Block 0 means there is no rule part. The check also guarantees 1024 directory bytes, so
  // callers can write at fixed offsets below that.
  if (directory == 0 || directory + 1024 > file.size())
    throw std::runtime_error("the file carries no rule part");
  return directory;
}

bool is_prime(uint32_t n) {
  if (n < 2) return false;
  for (uint32_t d = 2; d * d <= n; ++d)
    if (n % d == 0) return false;
  return true;
}

void rule_text_hash(const std::string& text, bool forward, uint16_t* key, uint16_t* slotHash) {
  uint32_t h = 0, x = 0;
  const size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(text[forward ? i : n - 1 - i]);
    // This is h * 256 + c modulo 32749 without a division: 128 * 256 = 32768 leaves 19, hence the
    // factor for the high bits. The sum stays below 2 * 32749, so one subtraction is enough.
    h = (h >> 7) * 19 + c + (h & 127) * 256;
    if (h > 32748) h -= 32749;
    x = (x ^ h) & 0x7FFF;
  }
  *key = static_cast<uint16_t>(h);
  *slotHash = static_cast<uint16_t>(x);
}

bool parse_number(const std::string& text, unsigned long max, unsigned long* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  const unsigned long v = std::strtoul(text.c_str(), &end, 0);
  if (*end != 0 || v > max) return false;
  *out = v;
  return true;
}

bool split_rule_words(const std::string& line, bool slashPatterns, std::vector<std::string>* words) {
  size_t k = 0;
  while (k < line.size()) {
    if (line[k] == ' ' || line[k] == '\t') {
      ++k;
      continue;
    }
    // Only at the start of a word; a '#' inside a word or a quoted text is kept.
    if (line[k] == '#') break;
    if (line[k] == '"' || (slashPatterns && line[k] == '/')) {
      const char quote = line[k];
      size_t end = k + 1;
      while (end < line.size() && line[end] != quote) end += line[end] == '\\' && quote == '/' ? 2 : 1;
      if (end >= line.size()) return false;
      words->push_back(line.substr(k, end - k));
      k = end + 1;
      continue;
    }
    size_t end = k;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
    words->push_back(line.substr(k, end - k));
    k = end;
  }
  return true;
}

}  // namespace lingu::build
