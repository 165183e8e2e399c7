#include "tools/lingu-build/file_digest.h"

#include <cstdint>
#include <cstring>

namespace lingu::build {
namespace {

constexpr char kMagic[8] = {'L', 'I', 'N', 'G', 'U', 'D', 'I', 'G'};
constexpr std::size_t kTrailerSize = 24;

uint64_t fnv1a(const unsigned char* bytes, std::size_t n) {
  uint64_t h = 0xcbf29ce484222325u;
  for (std::size_t i = 0; i < n; ++i) {
    h ^= bytes[i];
    h *= 0x100000001b3u;
  }
  return h;
}

void put_be(std::vector<unsigned char>& out, uint64_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

}  // namespace

void drop_digest(std::vector<unsigned char>& file) {
  if (file.size() >= kTrailerSize &&
      std::memcmp(file.data() + file.size() - kTrailerSize, kMagic, sizeof kMagic) == 0)
    file.resize(file.size() - kTrailerSize);
}

void append_digest(std::vector<unsigned char>& file) {
  drop_digest(file);
  const uint64_t digest = fnv1a(file.data(), file.size());
  const auto covered = static_cast<uint32_t>(file.size());
  file.insert(file.end(), kMagic, kMagic + sizeof kMagic);
  put_be(file, covered, 4);
  put_be(file, 1, 4);
  put_be(file, digest, 8);
}

}  // namespace lingu::build
