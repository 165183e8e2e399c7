/*
 * Checks byte-order reads and writes, an overflow-proof range test and a bitmap numbered from the
 * top bit down.
 */
#include "engine/support/byte_order.h"

#include <gtest/gtest.h>

namespace lingu {
namespace {

TEST(ByteOrder, ReadsAndWritesBigAndLittleEndian) {
  unsigned char b[4] = {};
  write_be32(b, 0x01020304u);
  EXPECT_EQ(b[0], 1);
  EXPECT_EQ(b[3], 4);
  EXPECT_EQ(read_be32(b), 0x01020304u);
  EXPECT_EQ(read_le32(b), 0x04030201u);
  write_be24(b, 0xABCDEFu);
  EXPECT_EQ(read_be24(b), 0xABCDEFu);
  write_le16(b, 0xBEEF);
  EXPECT_EQ(b[0], 0xEF);
  EXPECT_EQ(read_le16(b), 0xBEEF);
  write_be16(b, 0xFFFE);
  EXPECT_EQ(read_be16(b), 0xFFFE);
}

TEST(ByteOrder, RangeFitsNeverOverflows) {
  EXPECT_TRUE(range_fits(10, 0, 10));
  // An empty range may start right at the end.
  EXPECT_TRUE(range_fits(10, 10, 0));
  EXPECT_FALSE(range_fits(10, 11, 0));
  EXPECT_FALSE(range_fits(10, 5, 6));
  // The sum 5 + (2^n - 1) wraps round to 4, so a test that added offset and length would accept
  // it.
  EXPECT_FALSE(range_fits(10, 5, static_cast<std::size_t>(-1)));
}

TEST(ByteOrder, MapBitsRunFromTheTopOfTheFirstWord) {
  uint32_t map[2] = {0, 0};
  map_set(map, 0);
  map_set(map, 31);
  map_set(map, 32);
  map_set(map, 63);
  map_set(map, 64);  // outside the map: ignored
  map_set(map, -1);
  // Bit 0 is the top bit of a word and bit 31 the lowest, which gives 0x80000001.
  EXPECT_EQ(map[0], 0x80000001u);
  EXPECT_EQ(map[1], 0x80000001u);
  EXPECT_TRUE(map_test(map, 63));
  EXPECT_FALSE(map_test(map, 1));
  EXPECT_FALSE(map_test(map, 64));
}

}  // namespace
}  // namespace lingu
