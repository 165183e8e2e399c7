#include "tools/lingu-build/spanish_stress.h"

#include <cstring>

namespace lingu::build {
namespace {

bool ends_with(const std::string& word, const char* ending) {
  const std::size_t n = std::strlen(ending);
  return word.size() >= n && word.compare(word.size() - n, n, ending) == 0;
}

bool vowel(unsigned char c) {
  return std::strchr("aeiou", c) != nullptr || c == 0xFC;  // ü
}

bool acute(unsigned char c) { return c == 0xE1 || c == 0xE9 || c == 0xED || c == 0xF3 || c == 0xFA; }

// Vowel pairs read as one syllable: the stressed vowel is the second.
bool one_syllable_pair(unsigned char before, unsigned char v) {
  static const char* const kPairs[] = {"ua", "ue", "ui", "ia", "ie", "io", "ao", "oa",
                                       "eo", "oe", "ea", "ae", "uo", "iu"};
  for (const char* pair : kPairs)
    if (static_cast<unsigned char>(pair[0]) == before && static_cast<unsigned char>(pair[1]) == v)
      return true;
  return before == 0xFC && (v == 'e' || v == 'i');
}

// Letters from the vowel of the syllable before the last to the end; for a
// word of one syllable, from its vowel.
uint8_t from_vowel_before_last(const std::string& w) {
  const int n = static_cast<int>(w.size());
  int last = -1;
  bool consonant = false;
  for (int i = n - 1; i >= 0; --i) {
    const auto c = static_cast<unsigned char>(w[static_cast<std::size_t>(i)]);
    if (vowel(c)) {
      if (last < 0) {
        last = i;
      } else if (consonant) {
        if (i == 0) return static_cast<uint8_t>(n);
        const auto before = static_cast<unsigned char>(w[static_cast<std::size_t>(i - 1)]);
        if (vowel(before) && !one_syllable_pair(before, c)) return static_cast<uint8_t>(n - i + 1);
        return static_cast<uint8_t>(n - i);
      }
    } else if (last >= 0) {
      consonant = true;
    }
  }
  // One syllable: its vowel (the first of a vowel group) carries the accent.
  if (last < 0) return 0;
  int first = last;
  while (first > 0 && vowel(static_cast<unsigned char>(w[static_cast<std::size_t>(first - 1)])))
    --first;
  return static_cast<uint8_t>(n - first);
}

// Two strong vowels side by side are two syllables (le-a).
bool strong(unsigned char c) { return c == 'a' || c == 'e' || c == 'o'; }

bool one_syllable(const std::string& w) {
  int syllables = 0;
  unsigned char previous = 0;
  for (unsigned char c : w) {
    const bool v = vowel(c) || acute(c);
    const bool afterVowel = previous != 0 && (vowel(previous) || acute(previous));
    if (v && (!afterVowel || (strong(c) && strong(previous)))) ++syllables;
    previous = c;
  }
  return syllables == 1;
}

}  // namespace

SpanishStress spanish_stress(const std::string& word) {
  SpanishStress s;
  for (unsigned char c : word)
    if (acute(c)) return s;
  s.lastSyllable = one_syllable(word);
  unsigned distance = 0;
  if (ends_with(word, "r") || ends_with(word, "d")) {
    distance = 2;
    s.lastSyllable = true;
  } else if (ends_with(word, "ndo") || ends_with(word, "mos")) {
    distance = 4;
  } else if (ends_with(word, "ea") || ends_with(word, "ee") || ends_with(word, "oa") ||
             ends_with(word, "oe")) {
    distance = 2;
  } else if (ends_with(word, "ean") || ends_with(word, "een") || ends_with(word, "oen")) {
    distance = 3;
  } else {
    distance = from_vowel_before_last(word);
  }
  if (distance > word.size() || distance > 15) distance = 0;
  s.fromEnd = static_cast<uint8_t>(distance);
  return s;
}

}  // namespace lingu::build
