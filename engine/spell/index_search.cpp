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
  const unsigned blocks = static_cast<unsigned>(context->blockCount);
  // The first block whose key does not sort below the word's, by a search
  // without branches on the keys (which would be mispredicted half the time).
  unsigned base = 0;
  for (unsigned left = blocks; left > 1;) {
    const unsigned half = left / 2;
    base = key_value(keys + 4 * (base + half), mask) < value ? base + half : base;
    left -= half;
  }
  const unsigned start = base + (key_value(keys + 4 * base, mask) < value ? 1u : 0u);
  unsigned equal = 0;
  while (start + equal < blocks && key_value(keys + 4 * (start + equal), mask) == value) ++equal;
  // The block before the first equal (or larger) one; the first block itself
  // when there is none before it, the equal keys after it counted.
  const int found = start > 0 ? static_cast<int>(start) - 1 : 0;
  const int n = static_cast<int>(start > 0 || equal == 0 ? equal : equal - 1);
  if (count != nullptr) *count = static_cast<uint16_t>(n);
  return static_cast<int16_t>(found);
}
