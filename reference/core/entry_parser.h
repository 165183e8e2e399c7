// The entry parser: the entries of a headword list turned into one parsed
// entry, a list of meanings, each with its texts and its synonyms.
#pragma once

#include <cstdint>

#include "reference/core/blocks.h"

// One synonym. The label is the usage labels joined by ", ", or "*" for a
// related word or cross reference (reference flag 1), or null.
struct RE_syn_elmt {
  char* word;
  char* label;
  uint8_t referenceFlag;
  int16_t relationCode;
  int32_t referenceNumber;   // the number after <IL> behind a "*" synonym, else -1
};

// One meaning.
struct RE_mng_elmt {
  char* text;
  char* secondText;
  char* relationName;
  char* note;
  uint16_t relationCode;     // 1 <SY>, 2 <HY>, 3 <AN>, 4 <HR>, 5 <ID>, 6 <CR>, 7 <RW>, 8 <SE>
  uint16_t synonymCount;
  RE_syn_elmt** synonyms;
};

// The parsed entry; every text is its own allocation, owned by it.
struct RE_syn_hdr {
  char* databaseText;
  char* headword;
  int16_t meaningCount;
  uint16_t defaultMeaning;
  uint16_t further;
  RE_mng_elmt** meanings;
};

namespace lingu::reference {
inline constexpr uint16_t kFnParseAll = 500;
inline constexpr uint16_t kFnParseOne = 510;
inline constexpr uint16_t kModParser = 890;
inline constexpr uint16_t kModParse = 900;
}  // namespace lingu::reference

// Functions 500 (every listed entry in layout 2; the entry at the entry index
// in layout 1) and 510 (the entry at the entry index); commands 470 parse,
// 460 parse again, 480 free the parsed entry. The parsed entry is the
// block's `parsed` field. Answers 0, 4 or 8.
LINGU_API int32_t REetpar(RE_etpar_blk* block, uint16_t function, uint16_t command);
