// Language databases: one engine language opened inside an application, with
// its word request, hyphenation, the rule sections of its language data file,
// its rule profile and its special characters; `PRdb` opens, modifies and
// closes them.
#pragma once

#include <cstdint>

#include "engine/proof/call_blocks.h"
#include "engine/support/instance.h"

struct IcRequest;
struct PrAppElem;
struct PrLangTables;
struct PrVariantList;
struct PassWords;

// A hashed word table (the contraction table and the further hashed table).
struct PrHashedTable {
  uint16_t modulus;
  uint16_t probeLimit;
  uint16_t mask;
  uint16_t pageLength;     // usable length of the first page
  uint32_t dataOffset;     // file offset of the record data
  uint32_t dataSize;       // bytes of record data
  unsigned char* index;    // u32 slot entries
  uint16_t indexSize;      // bytes
  unsigned char* page;     // the first (up to) 512 bytes of the record data
  uint16_t pageSize;
};

// The affix table.
struct PrAffixTable {
  uint16_t header[3];
  unsigned char* data;
  uint16_t size;
};

// The character table: class words of the engine's code and the classes that
// the special characters replaced.
struct PrCharTable {
  uint16_t header[3];
  unsigned char* data;
  uint16_t size;
  uint32_t classes[256];
  uint8_t specialsSet;     // a joiner or connector character is in use
  uint32_t saved[5];       // the class words the special characters replaced
};

// The punctuation rules of one variant, arrays in file order.
struct PrPunctuation {
  uint16_t counts[6];      // unused, r48, r6, nBytes, nEntries, r20
  unsigned char* matrix;   // 23 x 23 u16
  unsigned char* rows48;   // r48 x 24 u16
  unsigned char* rows6;    // r6 x 3 u16
  unsigned char* bytes;    // nBytes
  unsigned char* types;    // nEntries u32
  unsigned char* actions;  // nEntries
  unsigned char* kinds;    // nEntries
  unsigned char* rows20;   // r20 x 10 u16
  uint16_t entries;        // nEntries
};

// The expression automaton of one variant.
struct PrExpressions {
  unsigned char* body;
  uint32_t bodySize;
  unsigned char* nodes;    // one work entry per node
  uint32_t nodeCount;
  unsigned char* buffer;   // 256 bytes
};

inline constexpr uint32_t kPrExpressionNodeSize = 24;

// The ending table.
struct PrEndingTable {
  uint16_t header[3];
  uint16_t firstSize;
  unsigned char* data;     // both parts
  uint32_t size;
  unsigned char work[128];
};

// Zero-filled when made.
struct WordAnswers;

struct PrDbElem {
  uint16_t flags;
  const uint32_t* attributes;
  uint16_t options;
  uint16_t dialects;
  uint8_t language;
  unsigned char special[5];
  uint8_t extraByte;
  uint16_t extraWord;
  uint16_t numberFormat;
  unsigned char hostSpecial[5];
  int32_t file;                 // the open main-lexicon file
  PrLangTables* tables;
  PrAffixTable* affix;
  PrCharTable* chars;
  PrHashedTable* contractions;
  PrPunctuation* punctuation;
  uint16_t punctuationVariants;
  uint32_t punctuationOffset;
  PrExpressions* expressions;
  uint16_t expressionVariants;
  uint32_t expressionOffset;
  PrEndingTable* endings;
  PrHashedTable* hashed;
  IcRequest* request;
  int16_t optionsSupported;     // after narrowing: what modify accepts
  int16_t dialectsSupported;
  PrVariantList* variantList;   // the list handed out by the open
  WordAnswers* answers;         // the word call's kept answers, made on first use
  PassWords* passWords;         // the spell-only pass's kept answers, made on first use
};

// Database flags.
inline constexpr uint16_t kPrDbHyphenation = 0x02;
inline constexpr uint16_t kPrDbAgreement = 0x1C;
inline constexpr uint16_t kPrDbNoAgreement = 0x20;

// Function 1 open (sub 0), 2 close (sub 0), 4 modify (sub 128, 256, 512, 1024
// or 4096). Returns the class.
LINGU_API int32_t PRdb(_PR_DB_IO* io, uint16_t function, uint16_t sub);
// The element of an (application, database) pair, or null.
LINGU_API PrDbElem* PRGetDbElem(uint8_t app, uint8_t db);
// Ends one database: closes its language in the word layer, saves the rule
// profile and frees the sections. The element itself stays for the caller.
LINGU_API void PRDbTerm(PrAppElem* app, PrDbElem* db);
// Opens the language in the word layer, narrows the options, finds the rule
// section directory and loads every section and the language tables.
LINGU_API int32_t PRDbInit(uint8_t language, int16_t options, int16_t dialect, PrAppElem* app,
                           PrDbElem* db, _PR_DB_IO* io);

namespace lingu::LINGU_INSTANCE_NS {
// Applies the block's special characters to the database.
void PRdbSpecial(PrAppElem* app, PrDbElem* db, const _PR_DB_IO* io);
// Reads the record of a variant position into the tables' variant record.
int32_t PRdbDialect(PrAppElem* app, PrDbElem* db, uint8_t position);
// The variant value of an options word: bits 4 to 7, English 32 read as 64.
uint16_t variant_of_options(uint8_t language, int32_t options);
}  // namespace lingu::LINGU_INSTANCE_NS
