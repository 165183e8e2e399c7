#include "engine/support/file_digest.h"

#include <cstring>

#include "engine/support/byte_order.h"
#include "engine/support/files.h"

namespace lingu::LINGU_INSTANCE_NS {

namespace {

constexpr unsigned char kMagic[8] = {'L', 'I', 'N', 'G', 'U', 'D', 'I', 'G'};
constexpr uint32_t kFnv1a = 1;
// Read in pieces on the stack: a buffer kept for the thread's lifetime
// would be cleared in every process at start, whether a file is ever read.
constexpr uint32_t kChunk = 16384;

uint64_t read_be64(const unsigned char* p) {
  return (uint64_t{read_be32(p)} << 32) | read_be32(p + 4);
}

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
  if (covered != size - kDigestTrailerSize || read_be32(trailer + 12) != kFnv1a)
    return FileDigest::kDamaged;
  unsigned char chunk[kChunk];
  uint64_t h = 0xcbf29ce484222325u;
  if (SLSeek(handle, 0, 0) != 0) return FileDigest::kDamaged;
  for (uint32_t done = 0; done < covered;) {
    const uint32_t n = covered - done < kChunk ? covered - done : kChunk;
    uint32_t got = 0;
    if (SLHRead(handle, n, chunk, &got) != 0 || got != n) return FileDigest::kDamaged;
    h = fnv1a(h, chunk, n);
    done += n;
  }
  return h == read_be64(trailer + 16) ? FileDigest::kGood : FileDigest::kDamaged;
}

}  // namespace lingu::LINGU_INSTANCE_NS
