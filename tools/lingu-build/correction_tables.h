// The correction sections of a main lexicon in their binary form: the
// word-beginning table (the layout compressed user dictionaries carry too),
// the pass table, the fragment records with their place bytes, and the
// fixed-correction list.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/lingu-build/correction_sources.h"

namespace lingu::build {

struct CorrectionSections {
  std::vector<unsigned char> wordBeginnings;    // header 512
  std::vector<unsigned char> fragments;         // header 510: 8-byte records
  std::vector<unsigned char> fixedCorrections;  // header 514
  std::vector<unsigned char> passes;            // header 516: 13 rows
  std::vector<unsigned char> places;            // one per fragment record but the first
  std::size_t beginnings = 0;                   // distinct beginnings in the table
  std::size_t leadPairs = 0;                    // lead pairs, the end mark included
};

using Beginning = std::array<unsigned char, 4>;

// The distinct 4-byte beginnings of words given in their stored (lower-case)
// form, blank padded, in ascending byte order.
std::vector<Beginning> word_beginnings(const std::vector<std::string>& storedWords);

// The word-beginning table of ascending distinct beginnings: a tail stream
// coded with the 254 most frequent tail pairs, the lead pair arrays and the
// pair table, behind a 16-byte header. With `omitLastByte` the table ends one
// byte early, as user dictionaries write it. Throws std::runtime_error when
// the table outgrows its 16-bit positions.
std::vector<unsigned char> word_beginning_table(const std::vector<Beginning>& beginnings,
                                                bool omitLastByte = false);

// 13 rows of one byte per pass.
std::vector<unsigned char> pass_table(const std::vector<CorrectionPass>& passes);

// The fragment records in ascending order of their fragment fields (a blank
// record 0 first, which the engine never matches) and their place bytes.
// Throws std::runtime_error for more than 254 fragments.
void fragment_table(const std::vector<CorrectionFragment>& fragments,
                    std::vector<unsigned char>& records, std::vector<unsigned char>& places);

// Pairs of NUL-terminated misspelling and replacement. Throws
// std::runtime_error when the list outgrows its 16-bit size.
std::vector<unsigned char> fixed_correction_list(const std::vector<FixedCorrection>& fixed);

// All four from the sources and the lexicon's stored words.
CorrectionSections make_correction_sections(const CorrectionSources& sources,
                                            const std::vector<std::string>& storedWords);

}  // namespace lingu::build
