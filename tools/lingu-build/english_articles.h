// The indefinite article an English word takes, judged from its spelling: the
// lexicon's entries carry it for the word layer's "a"/"an" check.
#pragma once

#include <cstdint>
#include <string>

namespace lingu::build {

// Article codes of an English entry (attribute record byte 1, bits 1-2).
inline constexpr uint8_t kArticleA = 0;       // "a apple" is flagged
inline constexpr uint8_t kArticleAn = 1;      // "a" before it is flagged
inline constexpr uint8_t kArticleEither = 2;  // neither is flagged

// `letters` is the word in lower case (engine code); `caseCode` its
// capitalisation (all-capital words are read as letters or as a word, so
// they take either article).
uint8_t english_article(const std::string& letters, uint8_t caseCode);

}  // namespace lingu::build
