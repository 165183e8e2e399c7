// The two morphological language modules the word layer enters: the
// Hungarian and Polish module (engine languages 4 and 18, through `IChu`) and
// the Finnish module (engine language 14, through `Morfo`). The word layer
// allocates their state blocks, fills the request fields listed here and
// hands them in; the modules' own fields are theirs.
#pragma once

#include <cstdint>

#include "engine/support/instance.h"

struct IcRequest;
struct HUstate;       // the Hungarian and Polish module's per-request state
struct MorfoContext;  // the Finnish module's private working block

// The Finnish module's request block, zero-filled by the word layer.
struct MorfoRequest {
  int32_t op;                    // 1 open, 2 close, 3 analyse one word
  int32_t result;                // 11 before an analysis; 10, 2, 3, 11 or 8 after it
  char morphDir[261];
  char morphName[129];
  uint32_t morfoFlags;           // word flags found by the module
  char hyphDir[261];
  char hyphName[129];
  unsigned char word[65];
  uint16_t wordLen;
  uint32_t hyphMask[2];
  uint8_t hyphenate;
  uint8_t hyphOption;            // hyphenation option (0 from the word layer)
  int16_t altCount;
  unsigned char alts[240];
  const uint32_t* attrTable;
  MorfoContext* context;
  uint32_t capMap[2];
  uint8_t caseCode;
  uint32_t anMapHi[60];
  uint32_t anMapLo[60];
  uint8_t anCase[60];
  uint8_t variantChosen[20];     // per entry: the capitalisation variant chosen
  uint8_t anCount;               // entries filled: the word itself and each kept alternative
  uint8_t optionByte;
  uint8_t retryAllowed;          // the word had a final period: retry as an abbreviation
  uint8_t abbreviationMode;      // analyse as if the word ended with a full stop
  uint8_t analysed;
  int32_t budget;                // bytes of the morph file's lexicon held in memory (0: 128)
};

// Bytes the word layer allocates for the modules' opaque blocks.
inline constexpr uint32_t kHuStateBytes = 4096;
inline constexpr uint32_t kMorfoContextBytes = 32768;

// Runs the request's operation for Hungarian and Polish (1 open, 2 close,
// 3 verify, 7 hyphenate, 100 and 101 corrections).
LINGU_API int32_t IChu(IcRequest* request, const unsigned char* word);
// Runs the Finnish module's operation; non-zero on success.
LINGU_API int32_t Morfo(MorfoRequest* request);
