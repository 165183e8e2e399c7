/*
 * Respells one name for the caller: the widening conversions come first and can replace the buffer
 * and its length, so the accent pass then works on the updated pair. Language and database option
 * bits choose the steps, and a failed conversion ends the call.
 */
#include "engine/grammar/rule_text_adjust.h"

#include "engine/proof/char_conversions.h"
#include "engine/proof/database.h"
#include "engine/support/charset.h"

namespace lingu::LINGU_INSTANCE_NS {
namespace {

constexpr uint8_t kFrench = 5;
constexpr uint8_t kGerman = 6;
constexpr uint8_t kSpanish = 8;

}  // namespace

int32_t rule_text_adjust(PrAppElem* app, const PrDbElem* db, unsigned char** text,
                         uint16_t* length, uint8_t language) {
  if (db == nullptr || text == nullptr || *text == nullptr || length == nullptr) return 0;
  int32_t rc = 0;
  if (language == kGerman && (db->options & 0xF0) == 64) {
    rc = OneToMultiChrCnv(text, length, 223, app);
  } else if (language == kFrench && (db->dialects & 16) != 0) {
    rc = OneToMultiChrCnv(text, length, 247, app);
    if (rc == 0) rc = OneToMultiChrCnv(text, length, 230, app);
  }
  if (rc != 0) return rc;
  if ((language == kFrench || language == kSpanish) && (db->dialects & 64) != 0) {
    const uint32_t* attributes = db->attributes != nullptr ? db->attributes : SLLngToA(language);
    // The length goes in as a signed 16-bit value, hence the cap: 40000 would otherwise arrive as
    // -25536.
    ToUpUnaccentedCnv(*text, static_cast<int16_t>(*length > 0x7FFF ? 0x7FFF : *length), language,
                      attributes);
  }
  return 0;
}

}  // namespace lingu::LINGU_INSTANCE_NS
