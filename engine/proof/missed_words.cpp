// The memo of words the lexicon does not hold (see missed_words.h).
#include "engine/proof/missed_words.h"

#include <cstring>

#include "engine/proof/word_memo_sets.h"

namespace lingu::LINGU_INSTANCE_NS {
namespace {

uint32_t set_of(const MissedWords* memo, const unsigned char* word, int16_t length, int16_t dialect) {
  return word_memo_set(static_cast<uint16_t>(dialect), word, length, memo->setMask);
}

// One look-up in kFewKnown or fewer that finds its word: the memo samples;
// one in kEnoughKnown or more: every word again. A word found here spares a
// look-up in the lexicon, which costs some forty times a look-up here: the
// memo pays from about one word found in forty asked.
constexpr uint32_t kFewKnown = 64;
constexpr uint32_t kEnoughKnown = 32;

bool consulted(const MissedWords* memo, const unsigned char* word, int16_t length) {
  return !memo->sampling.sampled || sample_word(word, length);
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
  return word_memo_make<MissedWords, MissedWord>(cacheBytes / 2 / kMissedWays, kMissedWays, kMissedMostSets);
}

void missed_words_free(MissedWords* memo) { word_memo_free(memo); }

bool missed_word_known(const MissedWords* memo, const unsigned char* word, int16_t length,
                       int16_t dialect) {
  if (memo == nullptr || length < 1 || length > kMissedText || !consulted(memo, word, length))
    return false;
  const MissedWord* set = memo->sets + static_cast<size_t>(set_of(memo, word, length, dialect)) * kMissedWays;
  bool known = false;
  for (int k = 0; k < kMissedWays && !known; ++k) known = holds(set[k], word, length, dialect);
  sampling_count(&memo->sampling, known, kFewKnown, kEnoughKnown);
  return known;
}

void missed_word_keep(MissedWords* memo, const unsigned char* word, int16_t length, int16_t dialect) {
  if (memo == nullptr || length < 1 || length > kMissedText || !consulted(memo, word, length))
    return;
  MissedWord* set = memo->sets + static_cast<size_t>(set_of(memo, word, length, dialect)) * kMissedWays;
  // The newest word goes first and the oldest of the set drops out.
  MissedWord& e = word_memo_push(set, kMissedWays);
  e.length = static_cast<uint8_t>(length);
  e.dialect = dialect;
  std::memcpy(e.text, word, static_cast<size_t>(length));
}

}  // namespace lingu::LINGU_INSTANCE_NS
