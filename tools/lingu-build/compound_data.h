// The compound data of a lexicon (German, Dutch, the Nordic languages,
// Afrikaans), from a readable source (data/compounds/LANG.compounds) and the
// word list itself: the linking elements and their join bytes, the
// alternative endings, the first-part length bounds, which entries may begin
// a compound (with which linking element, whether they also join without
// it, how their last letter doubles at the seam) and which may end one, and
// the first-part filter over the entries that begin one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/lingu-build/lexicon_entries.h"

namespace lingu::build {

struct CompoundSource {
  int16_t language = 0;
  std::vector<std::string> links;          // index 0 is the empty linking element
  std::vector<uint8_t> joins;              // per link: 1 a first part may join without it
  std::vector<std::string> altEndings;     // groups of three, 4 bytes each
  uint16_t firstPartMin = 0, firstPartMax = 0;
  std::size_t threshold = 2;               // compounds that must attest a first part
  std::size_t lastPartMin = 3;             // letters of the shortest last part
};

bool parse_compound_source(const std::string& text, const std::string& name,
                           CompoundSource& source, std::string& error);
bool read_compound_source(const std::string& path, CompoundSource& source, std::string& error);

struct CompoundSections {
  std::vector<unsigned char> filter, links, joins, altEndings;
  uint16_t firstPartMin = 0, firstPartMax = 0;
  std::size_t firstParts = 0, lastParts = 0, linkedRecords = 0;
};

struct CompoundFacts {
  std::size_t firstParts = 0, lastParts = 0, extraEntries = 0;
  std::size_t firstPartsLeftOut = 0;  // attested, but beyond what the filter holds
};

// Finds the compounds of the list among `entries` (a compound is a listed
// word made of a listed first part, a linking element and a listed last
// part) and gives the entries their compound bits: a first part attested by
// at least `threshold` compounds may begin one, with a homograph entry per
// attested linking element; it joins without one when the bare join is
// attested as often as half its most frequent linking element; an attested
// last part may end one, and so may every German noun (as a last part that
// capitalises the compound). When more first parts are attested than the
// first-part filter holds, the most productive ones are kept and the rest
// counted in `firstPartsLeftOut`. Entries are added to `entries`; sort them again afterwards.
CompoundFacts mark_compound_parts(const CompoundSource& source,
                                  std::vector<LexiconEntry>& entries, const uint32_t* attributes);

// The sections: the first-part filter over the entries that may begin a
// compound, the link and join tables and the alternative endings.
CompoundSections make_compound_sections(const CompoundSource& source,
                                        const std::vector<LexiconEntry>& entries);

}  // namespace lingu::build
