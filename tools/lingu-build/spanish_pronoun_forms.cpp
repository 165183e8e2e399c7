#include "tools/lingu-build/spanish_pronoun_forms.h"

#include <algorithm>

#include "tools/lingu-build/spanish_stress.h"

namespace lingu::build {
namespace {

constexpr uint16_t kDropsS = 0x01;
constexpr uint16_t kOneSyllable = 0x02;

// The vowel of a Western acute vowel, 0 for another letter.
char plain_vowel(unsigned char c) {
  switch (c) {
    case 0xE1: return 'a';
    case 0xE9: return 'e';
    case 0xED: return 'i';
    case 0xF3: return 'o';
    case 0xFA: return 'u';
    default: return 0;
  }
}

bool ends_with(const std::string& word, const std::string& end) {
  return word.size() >= end.size() && word.compare(word.size() - end.size(), end.size(), end) == 0;
}

// A verb form with `pronoun` behind it: the form before it is listed, as the
// written accent shows (a form whose stress would move to its third
// syllable from the end carries it: atora + le is atórale), with the s it
// drops before nos (vamos + nos is vámonos) or the d before os (sentad + os
// is sentaos).
bool carries(const std::string& word, const Clitic& pronoun, const std::vector<std::string>& listed) {
  const std::string& p = pronoun.text;
  if (word.size() < p.size() + 2 || !ends_with(word, p)) return false;
  const std::string stem = word.substr(0, word.size() - p.size());
  auto is_listed = [&](const std::string& w) { return std::binary_search(listed.begin(), listed.end(), w); };
  std::string plain = stem;
  bool accented = false;
  for (char& c : plain) {
    const char v = plain_vowel(static_cast<unsigned char>(c));
    if (v != 0) {
      c = v;
      accented = true;
    }
  }
  if (accented) {
    if (is_listed(stem) || is_listed(plain)) return true;
    if ((pronoun.classBits & kDropsS) != 0 && is_listed(plain + "s")) return true;
    return p == "os" && is_listed(plain + "d");
  }
  // Without an accent: a form stressed on its last syllable before one more
  // syllable (atorar + le, da + me).
  if ((pronoun.classBits & kOneSyllable) == 0) return false;
  if (is_listed(stem) && spanish_stress(stem).lastSyllable) return true;
  return p == "os" && is_listed(stem + "d");
}

}  // namespace

bool spanish_takes_no_pronoun(const std::string& word, const std::vector<std::string>& listed,
                              const std::vector<Clitic>& pronouns) {
  if (ends_with(word, "s") && !ends_with(word, "mos")) return true;
  for (const Clitic& pronoun : pronouns)
    if (carries(word, pronoun, listed)) return true;
  return false;
}

}  // namespace lingu::build
