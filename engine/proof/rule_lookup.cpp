/*
 * Turns a rule's class and subtype into bit positions and reads from these how severe the rule is
 * and whether it may fire. BinarySearch finds the class, getPosition derives the positions from
 * the cumulative counts, and position_of hands them to PRgetSeverity and PRliveRule, which read
 * the language's maps through the size-checked map_value. The class table must ascend for the
 * search to work, and the current switch map must be loaded before its switches count.
 */
#include "engine/proof/rule_lookup.h"

#include "engine/proof/app_table.h"
#include "engine/proof/call_blocks.h"
#include "engine/proof/database.h"
#include "engine/proof/language_tables.h"
#include "engine/proof/status.h"
#include "engine/support/byte_order.h"

using namespace lingu;
using namespace lingu::LINGU_INSTANCE_NS;

namespace {

constexpr uint16_t kLiveFid = 524;
constexpr uint16_t kSeverityFid = 525;

struct Position {
  uint32_t classPos;
  uint32_t subPos;
};

// The positions of a rule in the database's tables; false for an unknown class.
bool position_of(const PrLangTables* lt, uint8_t ruleClass, uint8_t subtype, Position* out) {
  if (lt == nullptr || lt->classes.data == nullptr || lt->cumulative.data == nullptr) return false;
  // An unknown subtype still gives true, with subPos at 0; the callers test for that.
  return getPosition(nullptr, &out->classPos, &out->subPos, nullptr, lt->classes.data,
                     lt->cumulative.data, lt->classCount, ruleClass, subtype) == 0;
}

}  // namespace

// `length` counts bytes, and a trailing partial record is ignored: 10 bytes of 3-byte records give
// indexes 0 to 2. Records must ascend by key, which stands first in the record, high byte first.
int32_t BinarySearch(const unsigned char* table, int16_t length, int16_t recordSize, uint16_t key,
                     uint8_t keySize, uint16_t* index) {
  if (index != nullptr) *index = 0;
  if (table == nullptr || length <= 0 || recordSize <= 0 || recordSize < keySize ||
      (keySize != 1 && keySize != 2))
    return 0;
  int32_t low = 0;
  int32_t high = length / recordSize - 1;
  while (low <= high) {
    const int32_t middle = (low + high) / 2;
    const unsigned char* record = table + middle * recordSize;
    const uint16_t value = keySize == 1 ? record[0] : read_be16(record);
    if (value == key) {
      if (index != nullptr) *index = static_cast<uint16_t>(middle);
      return 1;
    }
    if (value < key)
      low = middle + 1;
    else
      high = middle - 1;
  }
  return 0;
}

int32_t getTypeIndex(const unsigned char* classTable, uint16_t* index, uint8_t count,
                     uint8_t ruleClass, uint8_t nextHigher) {
  uint16_t found = 0;
  if (BinarySearch(classTable, count, 1, ruleClass, 1, &found) == 1) {
    if (index != nullptr) *index = found;
    return 0;
  }
  // The first larger byte is the nearest higher class because the table ascends: with classes 2, 5
  // and 9, class 6 gives index 2.
  if (nextHigher && classTable != nullptr)
    for (uint16_t k = 0; k < count; ++k)
      if (classTable[k] > ruleClass) {
        if (index != nullptr) *index = k;
        return 0;
      }
  return kPrBadCall;
}

// The 1-bit form returns the masked bit in place, not 1: entry 10 lies in byte 1 under mask 0x20,
// so it reads as 32 when set. The caller must keep n inside the map.
uint32_t getMapVal(const unsigned char* map, uint32_t n, uint8_t bits) {
  if (map == nullptr) return 0;
  if (bits == 1) return map[n / 8] & (0x80u >> (n % 8));
  if (bits == 2) return (map[n / 4] >> (6 - 2 * (n % 4))) & 3u;
  return 0;
}

int32_t getPosition(uint16_t* classIndex, uint32_t* classPos, uint32_t* subPos,
                    uint32_t* cumulative, const unsigned char* classTable,
                    const unsigned char* cumulativeCounts, uint8_t count, uint8_t ruleClass,
                    uint8_t subtype) {
  uint16_t i = 0;
  if (cumulativeCounts == nullptr || BinarySearch(classTable, count, 1, ruleClass, 1, &i) != 1)
    return kPrBadCall;
  const uint32_t before = i == 0 ? 0 : read_be16(cumulativeCounts + 2 * (i - 1));
  const uint32_t through = read_be16(cumulativeCounts + 2 * i);
  // Each earlier class has an entry of its own besides its subtypes, hence the added i. With
  // cumulative counts 3 and 5, class index 1 gets position 3 + 1 = 4 and its two subtypes get 5
  // and 6.
  const uint32_t position = i == 0 ? 0 : before + i;
  const uint32_t subtypes = through >= before ? through - before : 0;
  if (classIndex != nullptr) *classIndex = i;
  if (classPos != nullptr) *classPos = position;
  // 0 can mark an unknown subtype because real subtypes start one past their class, at 1 or
  // higher.
  if (subPos != nullptr) *subPos = subtype <= subtypes ? position + subtype : 0;
  if (cumulative != nullptr) *cumulative = through;
  return 0;
}

int32_t PRgetSeverity(PrAppElem* app, PrDbElem* db, uint8_t* severity, uint8_t group,
                      uint8_t ruleClass, uint8_t subtype) {
  if (group != 0) return pr_fail(app, kPrErrRuleGroup, kPrBadCall, kSeverityFid);
  const PrLangTables* lt = db != nullptr ? db->tables : nullptr;
  Position p{};
  if (!position_of(lt, ruleClass, subtype, &p))
    return pr_fail(app, kPrErrUnknownClass, kPrBadCall, kSeverityFid);
  uint32_t value = 0;
  if (subtype != 0) {
    if (p.subPos == 0) return pr_fail(app, kPrErrUnknownSubtype, kPrBadCall, kSeverityFid);
    value = map_value(lt->severity.data, lt->severity.size, p.subPos, 2);
  }
  // A subtype without a severity of its own inherits the class's.
  if (value == 0) value = map_value(lt->severity.data, lt->severity.size, p.classPos, 2);
  if (severity != nullptr) *severity = static_cast<uint8_t>(value == 0 ? 1 : value);
  return 0;
}

int32_t PRliveRule(PrAppElem* app, PrDbElem* db, uint8_t group, uint8_t ruleClass,
                   uint8_t subtype, uint8_t useRuleSet, uint8_t noRuleSet) {
  if (app == nullptr || ruleClass > app->checkLevel) return kPrWarning;
  if (group != 0) return pr_fail(app, kPrErrRuleGroup, kPrBadCall, kLiveFid);
  const PrLangTables* lt = db != nullptr ? db->tables : nullptr;
  Position p{};
  if (!position_of(lt, ruleClass, subtype, &p)) return kPrWarning;
  if (subtype != 0 && p.subPos == 0) return kPrWarning;
  const uint32_t position = subtype != 0 ? p.subPos : p.classPos;
  const uint32_t switchSize = lt->switchSize;
  // A set bit switches off. The class bit is tested for subtypes too, so it silences the whole
  // class.
  if (map_value(lt->currentSwitch, switchSize, p.classPos, 1) != 0) return kPrWarning;
  if (subtype != 0 && map_value(lt->currentSwitch, switchSize, p.subPos, 1) != 0)
    return kPrWarning;
  if (useRuleSet && !noRuleSet && map_value(lt->ruleSet.data, lt->ruleSet.size, position, 1) == 0)
    return kPrWarning;
  if (app->severityFilter) {
    uint8_t severity = 0;
    const int32_t rc = PRgetSeverity(app, db, &severity, group, ruleClass, subtype);
    if (rc != 0) return rc;
    if (severity == 3) return kPrWarning;
  }
  // Here a clear bit blocks the rule, the reverse of the switch map; without a variant record
  // nothing is blocked.
  if (lt->variantRecordSize != 0 && lt->variantRecord != nullptr &&
      map_value(lt->variantRecord, lt->variantRecordSize, position, 1) == 0)
    return kPrWarning;
  return 0;
}

namespace lingu::LINGU_INSTANCE_NS {

uint32_t map_value(const unsigned char* map, uint32_t size, uint32_t n, uint8_t bits) {
  if (map == nullptr || (bits != 1 && bits != 2)) return 0;
  const uint32_t byte = bits == 1 ? n / 8 : n / 4;
  // `size` is in bytes: 4 bytes hold 32 one-bit or 16 two-bit entries.
  if (byte >= size) return 0;
  return getMapVal(map, n, bits);
}

}  // namespace lingu::LINGU_INSTANCE_NS
