// Gender, number and noun-phrase roles of Romance lexicon entries, read from
// a small readable file (one word a line with its tags) and put into the
// entries' attribute records, where the word layer reports them to the
// grammar engine. See data/README.md for the format.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/lingu-build/lexicon_entries.h"

namespace lingu::build {

struct WordFeatures {
  std::string word;  // engine bytes, as listed
  std::array<uint8_t, 7> bits{};  // record bits the tags give
};

// Parses the file's text; `name` names it in messages ("name:line: ...").
// Tags: m f (gender; both: either), s p (number; both: either), det, close,
// dep. An unknown tag, a word without tags or a word outside the language's
// set fails.
bool parse_word_features(const std::string& text, const std::string& name, int16_t language,
                         std::vector<WordFeatures>& out, std::string& error);
bool read_word_features(const std::string& path, int16_t language, std::vector<WordFeatures>& out,
                        std::string& error);
// ORs each listed word's bits into the entries spelled like it; answers the
// listed words no entry has.
std::size_t apply_word_features(const std::vector<WordFeatures>& features,
                                std::vector<LexiconEntry>& entries);

}  // namespace lingu::build
