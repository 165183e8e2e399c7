// What the spell records of one dictionary slot own: the records themselves,
// their slot arrays and result list, and the language tables copied into the
// dictionary's context by the searches, each sized from what it holds.
#pragma once

#include <cstdint>

#include "engine/userdict/spell_context.h"

namespace lingu {
inline constexpr uint16_t kSpellListBytes = 240;
inline constexpr int16_t kSpellListWords = 20;
inline constexpr int kSpellScores = 20;
}  // namespace lingu

struct SpellStorage {
  SfContext context;
  SfState state;
  CltState clitics;
  uint16_t slotEntryNumbers[kSfSlots];
  uint8_t slotCaseCodes[kSfSlots];
  uint32_t slotCapitalMaps[kSfSlots][2];
  uint8_t slotMarks[kSfSlots];
  uint8_t slotUsage[kSfSlots];
  uint16_t slotFlags[kSfSlots];
  uint8_t slotClasses[kSfSlots];
  uint8_t slotExtras[kSfSlots];
  unsigned char listText[lingu::kSpellListBytes];
  uint16_t listOffsets[lingu::kSpellListWords];
  int16_t scores[lingu::kSpellScores];
  // Copies of the caller's language tables (null until a search brings one).
  unsigned char* fragmentTable;
  uint16_t fragmentBytes;        // bytes allocated in fragmentTable
  const unsigned char** fragmentText;
  const unsigned char** replacementText;
  uint8_t* fragmentLengths;
  uint8_t* replacementLengths;
  uint16_t fragmentRecords;      // records the four arrays are sized for
  unsigned char* passTable;
  uint16_t passBytes;
  unsigned char* cliticSection;  // a clitic section larger than the slot's work buffer
  uint16_t cliticBytes;
  // The length window of the last wildcard pattern.
  int16_t wildcardMin;
  int16_t wildcardMax;
};
