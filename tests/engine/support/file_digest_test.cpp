#include "engine/support/file_digest.h"

#include <cstdint>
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

void put_be32(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

// The bytes followed by a trailer over them with the digest given.
std::string with_trailer(const std::string& bytes, uint64_t digest) {
  std::string out = bytes + "LINGUDIG";
  put_be32(out, static_cast<uint32_t>(bytes.size()));
  put_be32(out, 1);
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

// Every length around the eight-byte steps and the read chunk of 65536:
// a good digest passes, and one changed byte anywhere (first, last, the
// middle) or a wrong digest fails.
TEST(FileDigest, GoodAndDamagedAtEveryLength) {
  TempDir dir;
  const size_t lengths[] = {1, 2, 7, 8, 9, 15, 16, 17, 23, 63, 64, 65, 65535, 65536, 65537, 65543, 131079};
  for (size_t length : lengths) {
    std::string bytes(length, '\0');
    for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>((i * 131 + length) & 0xFF);
    const uint64_t digest = fnv1a(bytes);
    EXPECT_EQ(check(dir, with_trailer(bytes, digest)), inst::FileDigest::kGood) << length;
    EXPECT_EQ(check(dir, with_trailer(bytes, digest ^ 1)), inst::FileDigest::kDamaged) << length;
    for (size_t at : {size_t{0}, length / 2, length - 1}) {
      std::string changed = bytes;
      changed[at] = static_cast<char>(changed[at] ^ 0x40);
      EXPECT_EQ(check(dir, with_trailer(changed, digest)), inst::FileDigest::kDamaged) << length << " at " << at;
    }
  }
}

TEST(FileDigest, EmptyCoveredPartAndNoTrailer) {
  TempDir dir;
  EXPECT_EQ(check(dir, with_trailer("", fnv1a(""))), inst::FileDigest::kGood);
  EXPECT_EQ(check(dir, "plain data without a trailer, longer than one"), inst::FileDigest::kAbsent);
  std::string wrongSize = with_trailer("abcdefghij", fnv1a("abcdefghij"));
  wrongSize[10 + 11] = static_cast<char>(wrongSize[10 + 11] + 1);
  EXPECT_EQ(check(dir, wrongSize), inst::FileDigest::kDamaged);
}

}  // namespace
