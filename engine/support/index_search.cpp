/*
 * Narrows a word to a run of index blocks: its leading bytes are binary-searched among the
 * ascending 4-byte block keys, and a hit is widened over neighbours with the same key. The return
 * value is the starting block, and `count` tells how many blocks after it carry the word's key.
 */
#include "engine/support/index_search.h"

#include <cstring>

namespace {

int compare_key(const unsigned char* key, const unsigned char* blockKey, int n) {
  for (int k = 0; k < n; ++k)
    if (key[k] != blockKey[k]) return key[k] < blockKey[k] ? -1 : 1;
  return 0;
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
  // A word shorter than the key keeps the trailing spaces.
  if (word != nullptr)
    for (int p = first; copied < keyLength && p <= last; ++p) key[copied++] = word[p];

  const unsigned char* keys = context->blockKeys;
  const int blocks = context->blockCount;
  int found = 0;
  if (blocks >= 2) {
    int lo = 0, hi = blocks, span = blocks, mid = hi / 2, below = 0;
    found = -1;
    while (span >= 2) {
      int c = compare_key(key, keys + 4 * mid, keyLength);
      if (c < 0) {
        hi = mid;
        span = mid - lo;
        mid = (mid + lo) / 2;
      } else if (c > 0) {
        below = mid;
        lo = mid;
        span = hi - mid;
        mid = (hi + mid) / 2;
      } else {
        found = mid;
        break;
      }
    }
    // Without an equal key, the last block with a smaller key is taken, or block 0.
    if (found < 0) found = below;
  }
  int n = 0;
  // Backs up to the block before the equal run: keys A, B, B, C with B hit 2, then give 0 and
  // count 2.
  while (found > 0 && compare_key(key, keys + 4 * found, keyLength) == 0) {
    --found;
    ++n;
  }
  while (found + n + 1 < blocks && compare_key(key, keys + 4 * (found + n + 1), keyLength) == 0) ++n;
  if (count != nullptr) *count = static_cast<uint16_t>(n);
  return static_cast<int16_t>(found);
}
