// The language tables of a language data file: the index of the language's
// proofreading rules (sorted rule classes with cumulative subtype counts, the
// offsets of message texts and explanation entries, the Huffman tree of
// compressed messages, the variant list, the default rule switches, the
// severity map) and the tables that the grammar engine reads.
//
// All integers in the file are big-endian; table offsets count from the
// tables' block offset. Tables are kept in memory as read, with their sizes;
// the lookups check every index against those sizes.
#pragma once

#include <cstdint>

#include "engine/support/files.h"
#include "engine/support/instance.h"

struct PrAppElem;
struct PrDbElem;
struct _SLFSPEC;

// One variant of the caller's variant list.
struct PrVariantEntry {
  uint8_t language;
  const char* name;        // points into the list's data
  uint8_t codeCount;       // at most kPrMaxVariantCodes
  uint8_t codes[8];
  PrVariantEntry* next;
};

// The variant list handed out in `_PR_DB_IO`; owned by the engine.
struct PrVariantList {
  uint8_t count;
  PrVariantEntry* first;
  unsigned char* data;     // the variant-list bytes the names point into
};

inline constexpr int kPrMaxVariantCodes = 8;

// A user's rule profile: the stored switches of the current block.
struct PrProfile {
  unsigned char* block;    // switch block size bytes
  char* name;
  _SLPATH dir;
};

// Profile state bits.
inline constexpr uint8_t kPrProfileBlockMask = 0x03;
inline constexpr uint8_t kPrProfileLocked = 0x40;
inline constexpr uint8_t kPrProfileChanged = 0x80;

// One table as read: its bytes and its size in bytes.
struct PrTable {
  unsigned char* data;
  uint32_t size;
};

struct PrLangTables {
  int32_t file;             // the language data file (-1 when none)
  uint8_t ownFile;          // 1 when the tables opened the file themselves
  uint32_t base;            // block offset of the tables in the file
  char name[33];
  uint8_t grammarValue33;
  uint8_t variantCount;     // entries of the variant list
  uint8_t classCount;       // C
  uint8_t grammarValue163;
  PrTable classes;          // C class numbers, ascending
  PrTable firstRules;       // C u16: first message rule number of each class
  PrTable ruleOffsets;      // u32 per rule: position of its offset record
  PrTable offsetRecords;
  PrTable huffman;          // 5-byte nodes; size 0: messages are scrambled
  PrTable explanations;     // u32 per explanation entry, numbered from 1
  PrTable variants;         // the variant-list data
  PrTable records7;         // the grammar engine's 7-byte records
  uint16_t records7Count;
  PrTable records4;         // the grammar engine's 4-byte records
  uint16_t records4Count;
  PrTable table98;
  PrTable table104;         // C u32
  PrTable table108;
  PrTable cumulative;       // C u16: subtypes of classes 0 to k
  PrTable table120;         // C u32
  PrTable table124;         // parallel to the rule offset table
  PrTable table128;         // C u32, or absent
  PrTable table132;
  unsigned char table499[13];
  PrTable severity;         // 2 bits per rule position
  PrTable ruleSet;          // 1 bit per rule position
  PrTable table150;
  uint8_t permissions;      // header byte 156
  uint32_t switchOffset;    // the three default switch blocks
  uint16_t switchSize;      // size of one block
  unsigned char* currentSwitch;   // one switch block
  uint8_t currentBlock;     // the block it came from
  uint32_t variantRecordOffset;
  uint16_t variantRecordSize;     // 0: the language has no variant records
  unsigned char* variantRecord;   // the current variant record
  PrProfile* profile;
  uint8_t profileState;
  void* grammarBuffers[2];  // the grammar engine's pair of buffers
};

// Reads the tables at `blockOffset` and attaches them to the database; hands
// the caller's variant list out through `variantListOut`. 0 or 220 (110, 112
// or 120, function 440).
LINGU_API int32_t PRLangLoad(_SLFSPEC* lexicon, PrAppElem* app, PrDbElem* db, uint32_t blockOffset,
                             int16_t index, PrVariantList** variantListOut);
LINGU_API void PRLangTerm(PrDbElem* db);

namespace lingu::LINGU_INSTANCE_NS {
void variant_list_free(PrVariantList* list);
// Builds the caller's record from the variant-list data; null when the data is
// damaged (an entry runs past the data or holds more than 8 codes) or memory
// runs out (`*damaged` tells which).
PrVariantList* variant_list_build(const unsigned char* data, uint32_t size, uint8_t count,
                                  bool* damaged);
}  // namespace lingu::LINGU_INSTANCE_NS
