// The rule sections of a language data file. The u16 at byte 1000 of the file
// is a block number; the 1024-byte rule section directory lies at 512 times it
// and gives each section's header values, size and offset. The database open
// loads every section; the grammar engine reads them.
#pragma once

#include <cstdint>

#include "engine/proof/database.h"
#include "engine/support/instance.h"

struct PrAppElem;
struct PrDbElem;
struct PrStringList;

namespace lingu {

inline constexpr uint32_t kPrBlockNumberAt = 1000;
inline constexpr uint32_t kPrBlockSize = 512;
inline constexpr uint32_t kPrDirectorySize = 1024;

// Directory fields (byte positions).
enum : uint32_t {
  kDirContractionHeader = 700,   // u16 modulus, probe limit, mask
  kDirContractionIndexSize = 706,
  kDirContractionIndexAt = 708,
  kDirContractionDataSize = 712,
  kDirContractionDataAt = 714,
  kDirAffixHeader = 718,
  kDirAffixSize = 724,
  kDirAffixAt = 726,
  kDirCharHeader = 730,
  kDirCharSize = 736,
  kDirCharAt = 738,
  kDirPunctuationCount = 742,
  kDirPunctuationAt = 744,
  kDirExpressionCount = 748,
  kDirExpressionAt = 750,
  kDirLanguageTablesBlock = 754,
  kDirEndingHeader = 756,
  kDirEndingFirstSize = 762,
  kDirEndingAt = 764,
  kDirEndingSecondSize = 768,
  kDirHashedHeader = 774,
  kDirHashedIndexSize = 780,
  kDirHashedIndexAt = 782,
  kDirHashedDataSize = 786,
  kDirHashedDataAt = 788,
};

// The first page of a hashed table's record data.
inline constexpr uint32_t kPrFirstPage = 512;
// A contraction record is 3 + w + c + e bytes.
inline constexpr uint32_t kPrContractionRecordMax = 3 + 255 * 3;
// At most this many codes are handed to a contraction look-up's caller.
inline constexpr int kPrContractionCodes = 3;

}  // namespace lingu

// Looks the word up in the contraction table. Mode 2: the record's word must
// equal the word; mode 1 gives the codes only. Fills `out` with the
// expansions, `codes` with at most 3 codes and `codeCount`; 0 or 220.
LINGU_API int32_t PRCtGet(const unsigned char* word, int16_t mode, PrAppElem* app, PrDbElem* db,
                          PrStringList* out, unsigned char* codes, int16_t* codeCount);
// Loads the expression section's wanted variant (again, when `reload` is set).
LINGU_API int32_t PRExprLoad(PrAppElem* app, PrDbElem* db, uint16_t numberFormat, uint8_t reload);

namespace lingu::LINGU_INSTANCE_NS {

// The section loaders: 0 or 220 (8 when no variant of a section fits).
int32_t PRCtLoad(PrAppElem* app, PrDbElem* db, const unsigned char* directory);
int32_t PRHashLoad(PrAppElem* app, PrDbElem* db, const unsigned char* directory);
int32_t PRAffixLoad(PrAppElem* app, PrDbElem* db, const unsigned char* directory);
int32_t PRChrLoad(PrAppElem* app, PrDbElem* db, const unsigned char* directory);
int32_t PREndLoad(PrAppElem* app, PrDbElem* db, const unsigned char* directory);
int32_t PRPunInit(PrAppElem* app, PrDbElem* db, const unsigned char* directory);
int32_t PRPunLoad(PrAppElem* app, PrDbElem* db);
int32_t PRExprInit(PrAppElem* app, PrDbElem* db, const unsigned char* directory,
                   uint16_t numberFormat);
// Rewrites the separator placeholders of a Spanish automaton; false when a
// position read from the automaton lies outside it (nothing is changed then).
bool PRExprSepSet(unsigned char* body, uint32_t size, uint16_t numberFormat);

void free_hashed(PrHashedTable*& table);
void free_punctuation(PrPunctuation*& section);
void free_expressions(PrExpressions*& section);
void free_sections(PrDbElem* db);

// Finds the wanted variant of a punctuation or expression section: 0 with the
// offset of its body and its length, 8 when none fits, or 111/112.
int32_t find_variant(int32_t file, uint32_t offset, uint16_t count, uint16_t wanted,
                     uint32_t* bodyAt, uint32_t* bodyLength);

}  // namespace lingu::LINGU_INSTANCE_NS
