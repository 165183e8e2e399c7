#include "engine/support/file_digest.h"

#include <cstring>

#include "engine/support/byte_order.h"
#include "engine/support/files.h"

namespace lingu::LINGU_INSTANCE_NS {

namespace {

constexpr unsigned char kMagic[8] = {'L', 'I', 'N', 'G', 'U', 'D', 'I', 'G'};
constexpr uint32_t kFnv1a = 1;
constexpr uint32_t kFourLanes = 2;
// Read in pieces on the stack: a buffer kept for the thread's lifetime
// would be cleared in every process at start, whether a file is ever read.
// Every piece but the last is whole groups of the four-lane digest.
constexpr uint32_t kChunk = 16384;
constexpr uint32_t kGroup = 32;
static_assert(kChunk % kGroup == 0);

uint64_t read_be64(const unsigned char* p) {
  return (uint64_t{read_be32(p)} << 32) | read_be32(p + 4);
}

constexpr uint64_t kFnvBasis = 0xcbf29ce484222325u;
constexpr uint64_t kFnvPrime = 0x100000001b3u;

// 64-bit FNV-1a, continued from `h`. The bytes go eight to a step: the same
// chain of steps, with a loop test per eight bytes instead of per byte.
uint64_t fnv1a(uint64_t h, const unsigned char* bytes, uint32_t n) {
  uint32_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const unsigned char* p = bytes + i;
    h = (h ^ p[0]) * kFnvPrime;
    h = (h ^ p[1]) * kFnvPrime;
    h = (h ^ p[2]) * kFnvPrime;
    h = (h ^ p[3]) * kFnvPrime;
    h = (h ^ p[4]) * kFnvPrime;
    h = (h ^ p[5]) * kFnvPrime;
    h = (h ^ p[6]) * kFnvPrime;
    h = (h ^ p[7]) * kFnvPrime;
  }
  for (; i < n; ++i) h = (h ^ bytes[i]) * kFnvPrime;
  return h;
}

// The four-lane digest (kind 2): each 32-byte group gives one little-endian
// u64 to each lane, and the lanes' chains of multiplications run side by
// side instead of one multiplication per byte in a row, which makes it
// about ten times faster than FNV-1a. The bytes after the last whole group
// and the length go into the lanes' sum by FNV-1a steps.
constexpr uint64_t kLaneFactor = 0x9E3779B97F4A7C15u;
constexpr uint64_t kWordFactor = 0xC2B2AE3D27D4EB4Fu;

uint64_t rotl(uint64_t v, int n) { return (v << n) | (v >> (64 - n)); }

uint64_t read_le64(const unsigned char* p) {
  return uint64_t{read_le32(p)} | (uint64_t{read_le32(p + 4)} << 32);
}

struct FourLanes {
  uint64_t lane[4] = {kLaneFactor, 2 * kLaneFactor, 3 * kLaneFactor, 4 * kLaneFactor};

  // Whole groups only: n is a multiple of kGroup.
  void groups(const unsigned char* bytes, uint32_t n) {
    uint64_t a = lane[0], b = lane[1], c = lane[2], d = lane[3];
    for (uint32_t i = 0; i < n; i += kGroup) {
      const unsigned char* p = bytes + i;
      a = rotl(a + read_le64(p) * kWordFactor, 31) * kLaneFactor;
      b = rotl(b + read_le64(p + 8) * kWordFactor, 31) * kLaneFactor;
      c = rotl(c + read_le64(p + 16) * kWordFactor, 31) * kLaneFactor;
      d = rotl(d + read_le64(p + 24) * kWordFactor, 31) * kLaneFactor;
    }
    lane[0] = a, lane[1] = b, lane[2] = c, lane[3] = d;
  }

  uint64_t finish(const unsigned char* tail, uint32_t n, uint32_t covered) const {
    uint64_t h = rotl(lane[0], 1) + rotl(lane[1], 7) + rotl(lane[2], 12) + rotl(lane[3], 18);
    h = fnv1a(h, tail, n) ^ covered;
    h = (h ^ (h >> 33)) * 0xff51afd7ed558ccdu;
    return h ^ (h >> 33);
  }
};

bool read_at(int32_t handle, uint32_t offset, uint32_t n, unsigned char* buffer) {
  uint32_t got = 0;
  return SLSeek(handle, offset, 0) == 0 && SLHRead(handle, n, buffer, &got) == 0 && got == n;
}

}  // namespace

FileDigest check_file_digest(int32_t handle) {
  uint32_t size = 0;
  if (SLSeek(handle, 0, 2) != 0 || SLFpos(handle, &size) != 0) return FileDigest::kDamaged;
  if (size < kDigestTrailerSize) return FileDigest::kAbsent;
  unsigned char trailer[kDigestTrailerSize];
  if (!read_at(handle, size - kDigestTrailerSize, kDigestTrailerSize, trailer))
    return FileDigest::kDamaged;
  if (std::memcmp(trailer, kMagic, sizeof kMagic) != 0) return FileDigest::kAbsent;
  const uint32_t covered = read_be32(trailer + 8);
  const uint32_t kind = read_be32(trailer + 12);
  if (covered != size - kDigestTrailerSize || (kind != kFnv1a && kind != kFourLanes))
    return FileDigest::kDamaged;
  unsigned char chunk[kChunk];
  uint64_t h = kFnvBasis;
  FourLanes lanes;
  if (SLSeek(handle, 0, 0) != 0) return FileDigest::kDamaged;
  for (uint32_t done = 0; done < covered;) {
    const uint32_t n = covered - done < kChunk ? covered - done : kChunk;
    uint32_t got = 0;
    if (SLHRead(handle, n, chunk, &got) != 0 || got != n) return FileDigest::kDamaged;
    done += n;
    if (kind == kFnv1a) {
      h = fnv1a(h, chunk, n);
    } else {
      const uint32_t whole = n - n % kGroup;
      lanes.groups(chunk, whole);
      if (done == covered) h = lanes.finish(chunk + whole, n - whole, covered);
    }
  }
  if (kind == kFourLanes && covered == 0) h = lanes.finish(chunk, 0, 0);
  return h == read_be64(trailer + 16) ? FileDigest::kGood : FileDigest::kDamaged;
}

}  // namespace lingu::LINGU_INSTANCE_NS
