// Which pronouns a Portuguese word takes behind it after a hyphen, from its
// spelling: the enclitic kind of its lexicon entry, which the engine turns
// into its verb-form bit (0 none may follow, 1 a form in -mos, 2 a form
// whose last letter drops before -lo: infinitives, forms in s and z, 3 a
// vowel ending, accented ones included, 4 a nasal ending).
#pragma once

#include <cstdint>
#include <string>

namespace lingu::build {

// `word` is in the engine's Western set, lower case.
uint8_t portuguese_enclitic_kind(const std::string& word);

}  // namespace lingu::build
