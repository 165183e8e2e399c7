// Integers in the engines' data files are big-endian (a few sections of some
// formats are little-endian, and the language modules' files are). These
// helpers read and write them byte by byte, so the result is the same on every
// host; callers check offsets and sizes before they read.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lingu {

inline uint16_t read_be16(const unsigned char* p) {
  return static_cast<uint16_t>((p[0] << 8) | p[1]);
}
inline uint32_t read_be24(const unsigned char* p) {
  return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
}
inline uint32_t read_be32(const unsigned char* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
inline uint16_t read_le16(const unsigned char* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t read_le32(const unsigned char* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

inline void write_be16(unsigned char* p, uint16_t v) {
  p[0] = static_cast<unsigned char>(v >> 8);
  p[1] = static_cast<unsigned char>(v);
}
inline void write_be24(unsigned char* p, uint32_t v) {
  p[0] = static_cast<unsigned char>(v >> 16);
  p[1] = static_cast<unsigned char>(v >> 8);
  p[2] = static_cast<unsigned char>(v);
}
inline void write_be32(unsigned char* p, uint32_t v) {
  p[0] = static_cast<unsigned char>(v >> 24);
  p[1] = static_cast<unsigned char>(v >> 16);
  p[2] = static_cast<unsigned char>(v >> 8);
  p[3] = static_cast<unsigned char>(v);
}
inline void write_le16(unsigned char* p, uint16_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}
inline void write_le32(unsigned char* p, uint32_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
  p[2] = static_cast<unsigned char>(v >> 16);
  p[3] = static_cast<unsigned char>(v >> 24);
}

// True when [offset, offset + length) lies inside a buffer of `size` bytes,
// without overflowing.
inline bool range_fits(std::size_t size, std::size_t offset, std::size_t length) {
  return offset <= size && length <= size - offset;
}

// 64-position maps (capitals, hyphen points, slashes, dashes) keep position 0
// in the most significant bit of the first of two 32-bit words.
inline void map_set(uint32_t map[2], int position) {
  if (position >= 0 && position < 64)
    map[position >> 5] |= uint32_t{0x80000000u} >> (position & 31);
}
inline bool map_test(const uint32_t map[2], int position) {
  return position >= 0 && position < 64 &&
         (map[position >> 5] & (uint32_t{0x80000000u} >> (position & 31))) != 0;
}

}  // namespace lingu
