// The personal dictionaries' words as user-dictionary entries: headword
// entries carry the label code and the store number in their data bytes,
// text entries carry the command text as their alternative text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/userdict/records.h"

namespace lingu::reference {

struct PdFound {
  std::string word;         // as stored: lowered
  uint16_t did = 0;
  uint8_t negative = 0;     // a deletion marker
  uint8_t caseClass = 0;
  uint32_t capitalMap[2] = {0, 0};
  HyphenMask hyphens{};
  uint32_t altOffset = 0;
  uint16_t altLength = 0;
  uint8_t label = 0;
  int32_t store = 0;
  uint16_t ordinal = 0;     // of the sub-dictionary, filled by the caller
};

// Polarity selections of a look-up.
inline constexpr uint8_t kPdAll = 0;
inline constexpr uint8_t kPdMarkers = 1;
inline constexpr uint8_t kPdPositives = 2;

// The entries spelled `word` (lowered) in dictionary `did`; false when the
// user-dictionary engine failed (nothing found is no failure).
bool pd_lookup(uint16_t app, uint16_t did, const std::string& word, uint8_t selection,
               std::vector<PdFound>* out);

struct PdEdit {
  std::string word;         // lowered
  bool negative = false;
  uint8_t caseClass = 0;
  uint32_t capitalMap[2] = {0, 0};
  const std::string* text = nullptr;  // alternative text, may be null
  uint8_t label = 0;
  int32_t store = 0;
};

// Every entry of dictionary `did`, with its alternative text in `texts`
// (same order); false when the user-dictionary engine failed.
bool pd_list(uint16_t app, uint16_t did, std::vector<PdFound>* out, std::vector<std::string>* texts);

// Adds (2) or removes (3) an entry; 0, or the user-dictionary engine's code.
// *fill gets the fill level in percent when it is higher.
uint16_t pd_edit(uint16_t app, uint16_t did, const PdEdit& edit, uint16_t operation, uint8_t* fill);

// The alternative text of a found entry; false when it cannot be read.
bool pd_read_text(uint16_t app, const PdFound& found, std::string* out);

// Lower-cased copy of `word` and its capitalization.
std::string pd_lowered(const std::string& word, uint16_t language, uint8_t* caseClass,
                       uint32_t capitalMap[2]);
// `word` recapitalized to `caseClass`/`capitalMap`.
std::string pd_recap(const std::string& word, uint16_t language, uint8_t caseClass,
                     const uint32_t capitalMap[2]);

// Decimal text of a store number.
std::string store_key(int32_t store);
// Store number of an entry number.
int32_t PDmakeStoreNum(int32_t entry);

}  // namespace lingu::reference
