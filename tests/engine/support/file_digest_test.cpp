#include "engine/support/file_digest.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>

#include <gtest/gtest.h>

#include "engine/support/files.h"
#include "tests/support/temp_dir.h"

namespace {

namespace inst = lingu::LINGU_INSTANCE_NS;
using lingu::test::TempDir;

// 64-bit FNV-1a by its definition, one byte at a time.
uint64_t fnv1a(const std::string& bytes) {
  uint64_t h = 0xcbf29ce484222325u;
  for (unsigned char b : bytes) {
    h ^= b;
    h *= 0x100000001b3u;
  }
  return h;
}

uint64_t rotl(uint64_t v, int n) { return (v << n) | (v >> (64 - n)); }

// The four-lane digest by its definition: lane k takes the little-endian
// u64 at 32 j + 8 k of every whole 32-byte group j; the bytes after the last
// group go into the lanes' sum by FNV-1a steps, then the length, then a
// final mix.
uint64_t four_lanes(const std::string& bytes) {
  const uint64_t golden = 0x9E3779B97F4A7C15u;
  uint64_t lane[4] = {golden, 2 * golden, 3 * golden, 4 * golden};
  const size_t groups = bytes.size() / 32;
  for (size_t j = 0; j < groups; ++j)
    for (int k = 0; k < 4; ++k) {
      uint64_t word = 0;
      for (int b = 0; b < 8; ++b)
        word |= uint64_t{static_cast<unsigned char>(bytes[32 * j + 8 * static_cast<size_t>(k) +
                                                       static_cast<size_t>(b)])}
                << (8 * b);
      lane[k] = rotl(lane[k] + word * 0xC2B2AE3D27D4EB4Fu, 31) * golden;
    }
  uint64_t h = rotl(lane[0], 1) + rotl(lane[1], 7) + rotl(lane[2], 12) + rotl(lane[3], 18);
  for (size_t i = 32 * groups; i < bytes.size(); ++i)
    h = (h ^ static_cast<unsigned char>(bytes[i])) * 0x100000001b3u;
  h ^= static_cast<uint32_t>(bytes.size());
  h = (h ^ (h >> 33)) * 0xff51afd7ed558ccdu;
  return h ^ (h >> 33);
}

void put_be32(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

// The bytes followed by a trailer over them with the digest and kind given.
std::string with_trailer(const std::string& bytes, uint64_t digest, uint32_t kind = 1) {
  std::string out = bytes + "LINGUDIG";
  put_be32(out, static_cast<uint32_t>(bytes.size()));
  put_be32(out, kind);
  put_be32(out, static_cast<uint32_t>(digest >> 32));
  put_be32(out, static_cast<uint32_t>(digest));
  return out;
}

inst::FileDigest check(const TempDir& dir, const std::string& file) {
  dir.write("data", file);
  int32_t handle = -1;
  if (SLOpen(dir.path().c_str(), "data", &handle, lingu::kSlOpenReadOnly) != 0) return inst::FileDigest::kAbsent;
  const inst::FileDigest answer = inst::check_file_digest(handle);
  SLClose(handle);
  return answer;
}

TEST(FileDigestReference, PublishedValues) {
  EXPECT_EQ(fnv1a(""), 0xcbf29ce484222325u);
  EXPECT_EQ(fnv1a("a"), 0xaf63dc4c8601ec8cu);
  EXPECT_EQ(fnv1a("foobar"), 0x85944171f73967e8u);
}

// Both kinds, at every length around the eight-byte steps, the 32-byte
// groups and the read pieces of 16384: a good digest passes, and one changed
// byte anywhere (first, last, the middle) or a wrong digest fails.
TEST(FileDigest, GoodAndDamagedAtEveryLength) {
  TempDir dir;
  const size_t lengths[] = {1, 2, 7, 8, 9, 15, 16, 17, 23, 31, 32, 33, 63, 64, 65, 16383, 16384, 16385,
                            16416, 65535, 65536, 65537, 65543, 131079};
  struct Kind {
    uint32_t number;
    uint64_t (*digest)(const std::string&);
  };
  for (const Kind kind : {Kind{1, fnv1a}, Kind{2, four_lanes}}) {
    for (size_t length : lengths) {
      std::string bytes(length, '\0');
      for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>((i * 131 + length) & 0xFF);
      const uint64_t digest = kind.digest(bytes);
      EXPECT_EQ(check(dir, with_trailer(bytes, digest, kind.number)), inst::FileDigest::kGood)
          << kind.number << " " << length;
      EXPECT_EQ(check(dir, with_trailer(bytes, digest ^ 1, kind.number)), inst::FileDigest::kDamaged)
          << kind.number << " " << length;
      for (size_t at : {size_t{0}, length / 2, length - 1}) {
        std::string changed = bytes;
        changed[at] = static_cast<char>(changed[at] ^ 0x40);
        EXPECT_EQ(check(dir, with_trailer(changed, digest, kind.number)), inst::FileDigest::kDamaged)
            << kind.number << " " << length << " at " << at;
      }
    }
  }
}

// Damage the four lanes could miss if a word's top bits stayed where they
// are: the top bit of two words in a row of one lane, the same word in two
// lanes, and two words swapped.
TEST(FileDigest, FourLanesCatchPairedDamage) {
  TempDir dir;
  std::string bytes(256, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 37 + 11) & 0xFF);
  const uint64_t digest = four_lanes(bytes);
  auto flipped = [&](std::initializer_list<size_t> places) {
    std::string changed = bytes;
    for (size_t at : places) changed[at] = static_cast<char>(changed[at] ^ 0x80);
    return changed;
  };
  std::string swapped = bytes;
  std::swap_ranges(swapped.begin(), swapped.begin() + 8, swapped.begin() + 32);
  for (const std::string& changed : {flipped({7, 39}), flipped({7, 15}), flipped({7, 71}), swapped})
    EXPECT_EQ(check(dir, with_trailer(changed, digest, 2)), inst::FileDigest::kDamaged);
  EXPECT_EQ(check(dir, with_trailer(bytes, digest, 3)), inst::FileDigest::kDamaged) << "an unknown kind";
}

TEST(FileDigest, EmptyCoveredPartAndNoTrailer) {
  TempDir dir;
  EXPECT_EQ(check(dir, with_trailer("", fnv1a(""))), inst::FileDigest::kGood);
  EXPECT_EQ(check(dir, with_trailer("", four_lanes(""), 2)), inst::FileDigest::kGood);
  EXPECT_EQ(check(dir, "plain data without a trailer, longer than one"), inst::FileDigest::kAbsent);
  std::string wrongSize = with_trailer("abcdefghij", fnv1a("abcdefghij"));
  wrongSize[10 + 11] = static_cast<char>(wrongSize[10 + 11] + 1);
  EXPECT_EQ(check(dir, wrongSize), inst::FileDigest::kDamaged);
}

}  // namespace
