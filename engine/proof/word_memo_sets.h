// What the word layer's small memos of look-ups share: their entries lie in
// sets of a few ways, chosen by a hash of the word, and a memo is one block
// of zeroed entries whose count is a power of two of sets.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace lingu::LINGU_INSTANCE_NS {

// The set of `word` in a memo of setMask + 1 sets, hashed from `seed` (the
// look-up's other keys).
inline uint32_t word_memo_set(uint32_t seed, const unsigned char* word, int16_t length, uint32_t setMask) {
  uint32_t h = 2166136261u ^ seed;
  for (int k = 0; k < length; ++k) h = (h ^ word[k]) * 16777619u;
  h ^= h >> 15;
  return h & setMask;
}

// Makes a memo of `sets` sets of `ways` entries (at least one set, at most
// `mostSets`, rounded down to a power of two), all zero. Null when memory
// runs out.
template <class Memo, class Entry>
Memo* word_memo_make(uint32_t sets, int ways, uint32_t mostSets) {
  if (sets < 1) sets = 1;
  if (sets > mostSets) sets = mostSets;
  while ((sets & (sets - 1)) != 0) sets &= sets - 1;
  auto* memo = static_cast<Memo*>(std::calloc(1, sizeof(Memo)));
  if (memo == nullptr) return nullptr;
  memo->sets = static_cast<Entry*>(std::calloc(static_cast<size_t>(sets) * static_cast<size_t>(ways), sizeof(Entry)));
  if (memo->sets == nullptr) {
    std::free(memo);
    return nullptr;
  }
  memo->setMask = sets - 1;
  return memo;
}

template <class Memo>
void word_memo_free(Memo* memo) {
  if (memo == nullptr) return;
  std::free(memo->sets);
  std::free(memo);
}

// Makes room for a new entry at the front of a set of `ways` entries: the
// oldest drops out and the front entry is zeroed.
template <class Entry>
Entry& word_memo_push(Entry* set, int ways) {
  std::memmove(set + 1, set, sizeof(Entry) * static_cast<size_t>(ways - 1));
  std::memset(&set[0], 0, sizeof(Entry));
  return set[0];
}

}  // namespace lingu::LINGU_INSTANCE_NS
