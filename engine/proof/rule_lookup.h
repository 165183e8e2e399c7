// Rule identifiers to rule positions, severities and whether a rule may fire.
// Every rule (class byte, subtype byte) of a language has a position: the
// class's index plus the cumulative subtype count of the classes before it,
// plus the subtype. Switch blocks, the rule-set map and the variant records
// hold one bit per position, the severity map two.
#pragma once

#include <cstdint>

#include "engine/support/instance.h"

struct PrAppElem;
struct PrDbElem;
struct PrTable;

// 1 with the record's index when a record's key equals `key`, else 0 (index 0).
LINGU_API int32_t BinarySearch(const unsigned char* table, int16_t length, int16_t recordSize,
                               uint16_t key, uint8_t keySize, uint16_t* index);
// 0 with the class's index (or, with `nextHigher`, the first class above an
// absent one); else 230.
LINGU_API int32_t getTypeIndex(const unsigned char* classTable, uint16_t* index, uint8_t count,
                               uint8_t ruleClass, uint8_t nextHigher);
// Entry n of a 1-bit map (non-zero when set) or of a 2-bit map (0 to 3).
LINGU_API uint32_t getMapVal(const unsigned char* map, uint32_t n, uint8_t bits);
// Positions of a class and subtype; every output is optional. 0 or 230.
LINGU_API int32_t getPosition(uint16_t* classIndex, uint32_t* classPos, uint32_t* subPos,
                              uint32_t* cumulative, const unsigned char* classTable,
                              const unsigned char* cumulativeCounts, uint8_t count,
                              uint8_t ruleClass, uint8_t subtype);
// The severity (1 to 3) of a rule; 0 or 230.
LINGU_API int32_t PRgetSeverity(PrAppElem* app, PrDbElem* db, uint8_t* severity, uint8_t group,
                                uint8_t ruleClass, uint8_t subtype);
// 0 when the rule may fire, 4 when it may not, 230 on a bad call.
LINGU_API int32_t PRliveRule(PrAppElem* app, PrDbElem* db, uint8_t group, uint8_t ruleClass,
                             uint8_t subtype, uint8_t useRuleSet, uint8_t noRuleSet);

namespace lingu::LINGU_INSTANCE_NS {
// getMapVal over a map of known size: entries beyond it read as 0.
uint32_t map_value(const unsigned char* map, uint32_t size, uint32_t n, uint8_t bits);
}  // namespace lingu::LINGU_INSTANCE_NS
