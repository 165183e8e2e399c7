// The readable sources of a language's correction data (data/corrections/):
// the pass table, the fragment table and the fixed-correction list, parsed
// into plain values with every text already in the engine's set.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lingu::build {

// One pass of the pass table.
struct CorrectionPass {
  uint8_t method = 0;          // 1 to 8
  uint8_t endingLevel = 0;     // row 0
  uint8_t limits[5] = {};      // rows 2-6: general, vowel, consonant, fragment, length difference
  uint8_t keyBudgets[4] = {};  // rows 7-10: general, vowel, consonant, fragment
  bool shortWords = true;      // row 11: the pass also runs for words of fewer than 4 letters
};

// Places where a fragment's replacement may apply (the record's place byte).
inline constexpr uint8_t kPlaceEnd = 1;     // the fragment reaches the word's end
inline constexpr uint8_t kPlaceInside = 2;  // elsewhere
inline constexpr uint8_t kPlaceFirst = 4;   // at the word's first letter
inline constexpr uint8_t kPlaceAny = 7;

struct CorrectionFragment {
  std::string fragment;     // 1 to 4 engine bytes
  std::string replacement;  // 0 to 4 engine bytes
  uint8_t places = kPlaceAny;
};

struct FixedCorrection {
  std::string misspelling;  // engine bytes
  std::string replacement;  // engine bytes; may hold blanks
};

struct CorrectionSources {
  std::vector<CorrectionPass> passes;
  std::vector<CorrectionFragment> fragments;
  std::vector<FixedCorrection> fixed;
  // The files read, for the builder's report.
  std::string passesFile, fragmentsFile, fixedFile;
};

// Parsers of one source text each. `name` names the text in messages; a
// failure answers false with "name:line: message".
bool parse_pass_source(const std::string& text, const std::string& name,
                       std::vector<CorrectionPass>& passes, std::string& error);
bool parse_fragment_source(const std::string& text, const std::string& name, int16_t language,
                           std::vector<CorrectionFragment>& fragments, std::string& error);
bool parse_fixed_source(const std::string& text, const std::string& name, int16_t language,
                        std::vector<FixedCorrection>& fixed, std::string& error);

// The file stem of an engine language's sources ("english" for 16), empty for
// a number without a language.
std::string correction_language_stem(int16_t language);

// Reads the sources of `language` from `dir`: for each table the file
// <stem>-<variant>.<table> when `variant` is not empty and it exists, else
// <stem>.<table>; the pass table falls back to default.passes. A missing
// fragment table or fixed-correction list means none; a missing pass table
// (default.passes included) is an error.
bool read_correction_sources(const std::string& dir, int16_t language, const std::string& variant,
                             CorrectionSources& sources, std::string& error);

}  // namespace lingu::build
