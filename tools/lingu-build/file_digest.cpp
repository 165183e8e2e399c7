/*
 * Hashes a data file's bytes and keeps the result in a 24-byte trailer at the end of the same
 * vector. append_digest strips an old trailer through drop_digest, hashes what is left, then
 * writes the magic, the covered length, the kind and the digest.
 */
#include "tools/lingu-build/file_digest.h"

#include <cstdint>
#include <cstring>

namespace lingu::build {
namespace {

constexpr char kMagic[8] = {'L', 'I', 'N', 'G', 'U', 'D', 'I', 'G'};
constexpr std::size_t kTrailerSize = 24;

// The four-lane digest (kind 2), written out plainly: the readers run it
// in pieces as they read.
uint64_t rotate_left(uint64_t v, int n) { return (v << n) | (v >> (64 - n)); }

uint64_t four_lane_digest(const unsigned char* bytes, std::size_t n) {
  constexpr uint64_t kLaneFactor = 0x9E3779B97F4A7C15u;
  constexpr uint64_t kWordFactor = 0xC2B2AE3D27D4EB4Fu;
  uint64_t lanes[4];
  for (int k = 0; k < 4; ++k) lanes[k] = static_cast<uint64_t>(k + 1) * kLaneFactor;
  const std::size_t whole = n - n % 32;
  for (std::size_t at = 0; at < whole; at += 8) {
    uint64_t word = 0;
    // The highest byte is taken first, so words are little-endian, while put_be writes the trailer
    // big-endian. Words go to the lanes in turn; with 40 bytes, 32 fill the four lanes and the
    // last 8 are mixed in singly below.
    for (int b = 7; b >= 0; --b) word = (word << 8) | bytes[at + static_cast<std::size_t>(b)];
    uint64_t& lane = lanes[(at / 8) % 4];
    lane = rotate_left(lane + word * kWordFactor, 31) * kLaneFactor;
  }
  uint64_t h = rotate_left(lanes[0], 1) + rotate_left(lanes[1], 7) + rotate_left(lanes[2], 12) +
               rotate_left(lanes[3], 18);
  for (std::size_t at = whole; at < n; ++at) h = (h ^ bytes[at]) * 0x100000001b3u;
  h ^= static_cast<uint32_t>(n);
  h = (h ^ (h >> 33)) * 0xff51afd7ed558ccdu;
  return h ^ (h >> 33);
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
  // The old trailer must go before hashing, or the digest would cover it.
  drop_digest(file);
  const uint64_t digest = four_lane_digest(file.data(), file.size());
  const auto covered = static_cast<uint32_t>(file.size());
  file.insert(file.end(), kMagic, kMagic + sizeof kMagic);
  put_be(file, covered, 4);
  put_be(file, 2, 4);
  put_be(file, digest, 8);
}

}  // namespace lingu::build
