// Where a Spanish word's stress lies, from its spelling: what the engine's
// enclitic rules need to place the written accent of a verb form with
// pronouns behind it (compra + lo is cómpralo).
#pragma once

#include <cstdint>
#include <string>

namespace lingu::build {

struct SpanishStress {
  uint8_t fromEnd = 0;   // letters from the stressed vowel to the end (0: it carries its accent)
  bool lastSyllable = false;  // stressed on its last syllable (comer, comed, da)
};

// `word` is in the engine's Western set, lower case.
SpanishStress spanish_stress(const std::string& word);

}  // namespace lingu::build
