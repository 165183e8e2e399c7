// The special characters of a database (they get fixed class words in its
// character table), the variant record of its language tables, and the
// variant value of an options word.
#include <cstring>

#include "engine/proof/app_table.h"
#include "engine/proof/data_file.h"
#include "engine/proof/database.h"
#include "engine/proof/language_tables.h"
#include "engine/proof/status.h"
#include "engine/support/charset.h"

using namespace lingu;

namespace {

constexpr uint16_t kDialectFid = 722;
constexpr uint8_t kEnglish = 16;

uint32_t special_class(int index) {
  if (index == 0) return 0x8;
  if (index < 4) return 0x800;
  return 0x10000400;
}

}  // namespace

namespace lingu::LINGU_INSTANCE_NS {

uint16_t variant_of_options(uint8_t language, int32_t options) {
  uint16_t variant = static_cast<uint16_t>(options & 0xF0);
  if (language == kEnglish && variant == 32) variant = 64;
  return variant;
}

void PRdbSpecial(PrAppElem* app, PrDbElem* db, const _PR_DB_IO* io) {
  PrCharTable* chars = db->chars;
  // Put the replaced classes back, last first, so a character named twice
  // gets its own class again.
  if (chars != nullptr)
    for (int k = 4; k >= 0; --k)
      if (db->special[k] != 0) chars->classes[db->special[k]] = chars->saved[k];
  std::memcpy(db->special, io->special, sizeof db->special);
  std::memcpy(db->hostSpecial, io->special, sizeof db->hostSpecial);
  db->extraByte = io->extraByte;
  db->extraWord = io->extraWord;
  db->numberFormat = io->numberFormat;
  if (app != nullptr && app->conversionOn) {
    for (int k = 0; k < 5; ++k) {
      unsigned char converted[2] = {0, 0};
      if (SLchcnv(&db->special[k], 1, converted, 1, db->language) == 0)
        db->special[k] = converted[0];
    }
  }
  if (chars == nullptr) return;
  chars->specialsSet = 0;
  for (int k = 0; k < 5; ++k) {
    const unsigned char c = db->special[k];
    if (c == 0) continue;
    chars->saved[k] = chars->classes[c];
    chars->classes[c] = special_class(k);
    if (k > 0) chars->specialsSet = 1;
  }
}

int32_t PRdbDialect(PrAppElem* app, PrDbElem* db, uint8_t position) {
  PrLangTables* tables = db->tables;
  if (tables == nullptr || tables->variantRecordSize == 0 || tables->variantRecord == nullptr)
    return kPrDone;
  const uint64_t at = uint64_t{tables->base} + tables->variantRecordOffset +
                      uint64_t{tables->variantRecordSize} * position;
  const int32_t rc = data_read(tables->file, at, tables->variantRecordSize, tables->variantRecord);
  if (rc != 0) return pr_fail(app, rc, kPrResourceFailure, kDialectFid);
  return kPrDone;
}

}  // namespace lingu::LINGU_INSTANCE_NS
