// The table of contents' run-length coding: any bytes decode within the
// capacity or answer 0, and coding any bitmap decodes back to it.
#define LINGU_REFERENCE 1

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "reference/core/toc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  uint32_t capacity = data[0];
  std::vector<uint8_t> out(capacity + 1, 0xA5);
  uint32_t n = move_decompress(out.data(), capacity, data + 1, static_cast<uint32_t>(size - 1));
  if (n > capacity || out[capacity] != 0xA5) std::abort();
  std::vector<uint8_t> coded(2 * size + 8), back(size);
  uint32_t c = move_compress(coded.data(), static_cast<uint32_t>(coded.size()), data,
                             static_cast<uint32_t>(size));
  if (c == 0) std::abort();
  if (move_decompress(back.data(), static_cast<uint32_t>(size), coded.data(), c) != size ||
      std::memcmp(back.data(), data, size) != 0)
    std::abort();
  return 0;
}
