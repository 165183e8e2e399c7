#include "engine/spell/index_search.h"

#include <cstring>

namespace {

// A key of up to 4 bytes as a big-endian number with the bytes past the key
// length masked off: comparing two such numbers orders the keys as comparing
// their bytes one by one does.
uint32_t key_value(const unsigned char* key, uint32_t mask) {
  return ((uint32_t{key[0]} << 24) | (uint32_t{key[1]} << 16) | (uint32_t{key[2]} << 8) |
          uint32_t{key[3]}) &
         mask;
}

int compare_key(uint32_t key, const unsigned char* blockKey, uint32_t mask) {
  const uint32_t other = key_value(blockKey, mask);
  return key < other ? -1 : key > other ? 1 : 0;
}

}  // namespace

int16_t SFbisrch(const unsigned char* word, int16_t first, int16_t last, uint16_t* count,
                 const SfContext* context) {
  if (count != nullptr) *count = 0;
  if (context == nullptr || context->blockKeys == nullptr || context->blockCount < 1) return 0;
  // Keys are at most 4 letters; the index holds 4 bytes per block.
  int keyLength = context->indexKeyLength;
  if (keyLength > 4) keyLength = 4;
  if (keyLength < 1) keyLength = 1;
  unsigned char key[4] = {' ', ' ', ' ', ' '};
  int copied = 0;
  if (word != nullptr)
    for (int p = first; copied < keyLength && p <= last; ++p) key[copied++] = word[p];

  // Every block key is 4 bytes long, whatever the key length.
  const uint32_t mask = ~uint32_t{0} << (8 * (4 - keyLength));
  const uint32_t value = key_value(key, mask);
  const unsigned char* keys = context->blockKeys;
  const int blocks = context->blockCount;
  int found = 0;
  if (blocks >= 2) {
    // The bounds are never negative: halved as unsigned numbers.
    unsigned lo = 0, hi = static_cast<unsigned>(blocks), span = hi, mid = hi / 2, below = 0;
    found = -1;
    while (span >= 2) {
      const uint32_t other = key_value(keys + 4 * mid, mask);
      if (value < other) {
        hi = mid;
        span = mid - lo;
        mid = (mid + lo) / 2;
      } else if (value > other) {
        below = mid;
        lo = mid;
        span = hi - mid;
        mid = (hi + mid) / 2;
      } else {
        found = static_cast<int>(mid);
        break;
      }
    }
    if (found < 0) found = static_cast<int>(below);
  }
  int n = 0;
  while (found > 0 && compare_key(value, keys + 4 * found, mask) == 0) {
    --found;
    ++n;
  }
  while (found + n + 1 < blocks && compare_key(value, keys + 4 * (found + n + 1), mask) == 0) ++n;
  if (count != nullptr) *count = static_cast<uint16_t>(n);
  return static_cast<int16_t>(found);
}
