#include "tools/lingu-build/rule_part.h"

#include <cstdlib>
#include <stdexcept>

namespace lingu::build {

size_t rule_directory(const std::vector<unsigned char>& file) {
  constexpr size_t kDirectoryBlockAt = 1000;
  if (file.size() < kDirectoryBlockAt + 2) throw std::runtime_error("not a language data file");
  const size_t block = size_t{file[kDirectoryBlockAt]} << 8 | file[kDirectoryBlockAt + 1];
  const size_t directory = block * 512;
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

bool parse_number(const std::string& text, unsigned long max, unsigned long* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  const unsigned long v = std::strtoul(text.c_str(), &end, 0);
  if (*end != 0 || v > max) return false;
  *out = v;
  return true;
}

}  // namespace lingu::build
