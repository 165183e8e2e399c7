// The memo of words the lexicon does not hold (see missed_words.h).
#include "engine/proof/missed_words.h"

#include <cstdlib>
#include <cstring>

namespace lingu::LINGU_INSTANCE_NS {
namespace {

uint32_t set_of(const MissedWords* memo, const unsigned char* word, int16_t length, int16_t dialect) {
  uint32_t h = 2166136261u ^ static_cast<uint16_t>(dialect);
  for (int k = 0; k < length; ++k) h = (h ^ word[k]) * 16777619u;
  h ^= h >> 15;
  return h & memo->setMask;
}

bool holds(const MissedWord& e, const unsigned char* word, int16_t length, int16_t dialect) {
  return e.length == length && e.dialect == dialect &&
         std::memcmp(e.text, word, static_cast<size_t>(length)) == 0;
}

}  // namespace

MissedWords* missed_words_make(uint32_t cacheBytes) {
  if (cacheBytes == 0) return nullptr;
  // Two entries for every byte of four of the cache: 4,096 entries (128 KB)
  // for the usual 8 KB cache.
  uint32_t sets = cacheBytes / 2 / kMissedWays;
  if (sets < 1) sets = 1;
  if (sets > kMissedMostSets) sets = kMissedMostSets;
  while ((sets & (sets - 1)) != 0) sets &= sets - 1;
  auto* memo = static_cast<MissedWords*>(std::calloc(1, sizeof(MissedWords)));
  if (memo == nullptr) return nullptr;
  memo->sets = static_cast<MissedWord*>(std::calloc(static_cast<size_t>(sets) * kMissedWays, sizeof(MissedWord)));
  if (memo->sets == nullptr) {
    std::free(memo);
    return nullptr;
  }
  memo->setMask = sets - 1;
  return memo;
}

void missed_words_free(MissedWords* memo) {
  if (memo == nullptr) return;
  std::free(memo->sets);
  std::free(memo);
}

bool missed_word_known(const MissedWords* memo, const unsigned char* word, int16_t length,
                       int16_t dialect) {
  if (memo == nullptr || length < 1 || length > kMissedText) return false;
  const MissedWord* set = memo->sets + static_cast<size_t>(set_of(memo, word, length, dialect)) * kMissedWays;
  for (int k = 0; k < kMissedWays; ++k)
    if (holds(set[k], word, length, dialect)) return true;
  return false;
}

void missed_word_keep(MissedWords* memo, const unsigned char* word, int16_t length, int16_t dialect) {
  if (memo == nullptr || length < 1 || length > kMissedText) return;
  MissedWord* set = memo->sets + static_cast<size_t>(set_of(memo, word, length, dialect)) * kMissedWays;
  // The newest word goes first and the oldest of the set drops out.
  std::memmove(set + 1, set, sizeof(MissedWord) * (kMissedWays - 1));
  MissedWord& e = set[0];
  std::memset(&e, 0, sizeof e);
  e.length = static_cast<uint8_t>(length);
  e.dialect = dialect;
  std::memcpy(e.text, word, static_cast<size_t>(length));
}

}  // namespace lingu::LINGU_INSTANCE_NS
