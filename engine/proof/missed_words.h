// The words the lexicon was asked for and does not hold, remembered for the
// open language so that a repeated look-up of one is answered without
// decoding its blocks again. The compound languages ask for the same words
// and parts over and over: an unknown word comes back in every sentence
// that names it, and each time its analysis asks for the same first and
// last parts.
//
// A look-up that fails sets nothing in the spell state beyond what its
// caller set before it (the slot count, entry flags and request code) and
// the block it read, and its answer depends only on the word, its length
// and the dialect bits, as the lexicon does not change while it is open.
// So the memo keys an entry by those three and answers "not found" for it
// exactly as the lexicon would, whatever was asked before. Words found are
// never kept, nor look-ups that ended on a block that could not be read.
#pragma once

#include <cstdint>

#include "engine/proof/sampling_window.h"
#include "engine/support/instance.h"

inline constexpr int kMissedWays = 4;      // entries per set, most recent first
inline constexpr int kMissedText = 28;     // longest word kept
inline constexpr int kMissedMostSets = 2048;

struct MissedWord {
  uint8_t length;   // 0: empty
  uint8_t spare;
  int16_t dialect;  // the dialect bits the word was looked up with
  unsigned char text[kMissedText];
};

struct MissedWords {
  uint32_t setMask;  // sets - 1, a power of two
  MissedWord* sets;  // (setMask + 1) * kMissedWays entries
  // A caller that never asks for a word twice (one that keeps its own
  // verdicts) finds nothing here: the memo then asks about and keeps only
  // the words of the sample class until those are found again.
  // (Counted by the look-ups, which change no entry.)
  mutable lingu::LINGU_INSTANCE_NS::SamplingWindow sampling;
};

namespace lingu::LINGU_INSTANCE_NS {

// Makes the memo for a cache of `cacheBytes` (none for 0: a caller that asks
// for no cache gets no memo either). Null when there is none or memory ran
// out; the look-ups then all go to the lexicon.
MissedWords* missed_words_make(uint32_t cacheBytes);
void missed_words_free(MissedWords* memo);

// Whether the word was kept as not found with these dialect bits (false
// also for a word the memo does not ask about while it samples).
bool missed_word_known(const MissedWords* memo, const unsigned char* word, int16_t length,
                       int16_t dialect);
// Keeps a word the lexicon did not find (words over kMissedText letters are
// not kept).
void missed_word_keep(MissedWords* memo, const unsigned char* word, int16_t length, int16_t dialect);

}  // namespace lingu::LINGU_INSTANCE_NS
