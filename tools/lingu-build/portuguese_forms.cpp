#include "tools/lingu-build/portuguese_forms.h"

#include <cstring>

namespace lingu::build {
namespace {

bool ends_with(const std::string& word, const std::string& ending) {
  return word.size() >= ending.size() &&
         word.compare(word.size() - ending.size(), ending.size(), ending) == 0;
}

// The future and conditional endings, after which no pronoun is written
// (the pronoun goes inside: amá-lo-ei).
bool future_or_conditional(const std::string& word) {
  static const char* const kEndings[] = {"rei", "r\xE1s", "r\xE1", "remos", "reis", "r\xE3o",
                                         "ria", "rias", "r\xED" "amos", "r\xED" "eis", "riam"};
  static const char* const kStems[] = {"a", "e", "i", "po"};
  for (const char* stem : kStems)
    for (const char* ending : kEndings)
      if (ends_with(word, std::string(stem) + ending)) return true;
  return false;
}

bool vowel(unsigned char c) { return std::strchr("aeiou", c) != nullptr; }

}  // namespace

uint8_t portuguese_enclitic_kind(const std::string& word) {
  if (word.empty() || future_or_conditional(word)) return 0;
  const auto last = static_cast<unsigned char>(word.back());
  static const unsigned char kFinal[] = {'a', 0xE1, 'e', 0xEA, 'i', 'o', 0xF4, 'u', 's', 'r', 'z', 'm', 0xED};
  if (std::memchr(kFinal, last, sizeof kFinal) == nullptr) return 0;
  if (ends_with(word, "mos")) return 1;
  if (last == 's' || last == 'r' || last == 'z') return 2;
  // A stem that ends in an accented vowel is the form a final r, s or z
  // left before -lo (amá of amá-lo): it takes the pronouns as a vowel ending.
  if (last == 0xE1 || last == 0xEA || last == 0xF4 || last == 0xED) return 3;
  const auto before = word.size() >= 2 ? static_cast<unsigned char>(word[word.size() - 2]) : 0;
  // m, and the nasal vowels ão, õe.
  if (last == 'm' || (vowel(last) && (before == 0xE3 || before == 0xF5))) return 4;
  return 3;
}

}  // namespace lingu::build
