// What the word layer's stores of answers (the verified-word cache, the
// kept answers, the memo of words the lexicon does not hold) share to decide whether they pay: a store that is hardly
// ever answered from looks up and stores only the words of one sample
// class, until those are answered from it often enough again. A word is
// always of the same class, so the answers of that class keep measuring how
// often words come back.
#pragma once

#include <cstdint>

#include "engine/support/instance.h"

namespace lingu::LINGU_INSTANCE_NS {

struct SamplingWindow {
  uint32_t asked;     // look-ups of the current window
  uint32_t answered;  // and of those, the ones the store answered
  bool sampled;       // only the words of the sample class are looked up
};

// Counts a look-up. At the end of a window of `kSamplingWindow` look-ups
// the store samples when one look-up in `few` or fewer was answered, and
// takes every word again when one in `enough` or more was.
inline constexpr uint32_t kSamplingWindow = 1024;
inline void sampling_count(SamplingWindow* w, bool answered, uint32_t few, uint32_t enough) {
  ++w->asked;
  if (answered) ++w->answered;
  if (w->asked < kSamplingWindow) return;
  const uint32_t scaled = w->answered * (w->sampled ? enough : few);
  if (w->sampled ? scaled >= kSamplingWindow : scaled < kSamplingWindow) w->sampled = !w->sampled;
  w->asked = 0;
  w->answered = 0;
}

// Whether a word (length 1 or more) is of the sample class: one word in
// eight, by a hash of its length and its first, middle and last letters (a
// word not looked up pays only this).
inline bool sample_word(const unsigned char* word, int16_t length) {
  const uint32_t k = static_cast<uint32_t>(length) * 0x9E3779B1u ^ word[0] * 0x85EBCA6Bu ^
                     word[length / 2] * 0xC2B2AE35u ^ word[length - 1] * 0x27D4EB2Fu;
  return (k ^ k >> 15) * 0x2C1B3C6Du >> 29 == 0;
}

}  // namespace lingu::LINGU_INSTANCE_NS
