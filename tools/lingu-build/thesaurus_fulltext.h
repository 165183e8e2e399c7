// The full-text index of a thesaurus database (word section of sub-type 3,
// reference/FORMAT.md): for every word of the entry texts the groups of
// entries that hold it and, per entry, the word positions where it stands;
// beside it the stop list and the abbreviation list of the concept query.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/lingu-build/thesaurus_data.h"

namespace lingu::build {

struct FullTextFigures {
  std::size_t words = 0;      // distinct index words
  std::size_t records = 0;    // index entries (group marks and sense lists)
  std::size_t blocks = 0;
  std::size_t bytes = 0;      // the section's size
};

// Entries per group of the group index and its shift (the entry section's).
inline constexpr uint32_t kFullTextGroupShift = 4;
// Longest index word of the full-text index; longer words are left out and
// the search treats them as possible everywhere.
inline constexpr std::size_t kFullTextLongestWord = 63;
// Rows of the stop list that the Boolean search consults; only the words of
// these rows are left out of the index.
inline constexpr std::size_t kStopRowsConsulted = 50;

// The words of one entry text as the index holds them, lowered: for the
// group marks every piece of a chunk between blanks, line ends and tag
// brackets that begins and ends at a word boundary; `positions` receives the concept
// words (runs of letters and digits, a '.' or apostrophe kept between two of
// them) with their word numbers from 1.
void fulltext_words(const std::string& entry, uint16_t language, std::vector<std::string>* marks,
                    std::vector<std::pair<std::string, uint16_t>>* positions);

// The section's bytes (head block, sub-blocks 200, 210, 220, 230, 250, 330,
// 340). Throws std::runtime_error when the index cannot be written.
std::vector<unsigned char> write_fulltext_section(const ThesaurusData& data,
                                                  FullTextFigures* figures);

}  // namespace lingu::build
