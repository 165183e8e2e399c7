// The letter conversions of a rule or class name read from the language data
// file, by the name's language: Swiss German writes the sharp s out, French
// writes out the ligatures and French and Spanish can drop the accents of
// capitals, as the database's option words ask.
#pragma once

#include <cstdint>

#include "engine/support/instance.h"

struct PrAppElem;
struct PrDbElem;

namespace lingu::LINGU_INSTANCE_NS {

// Converts the NUL-terminated *text of *length bytes (allocated with
// malloc); a widened text replaces it and *length follows. 0 or 220.
int32_t rule_text_adjust(PrAppElem* app, const PrDbElem* db, unsigned char** text,
                         uint16_t* length, uint8_t language);

}  // namespace lingu::LINGU_INSTANCE_NS
