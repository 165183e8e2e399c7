// The letter conversions of rule and class names by their language and the
// database's option words.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/grammar/rule_text_adjust.h"
#include "engine/proof/app_table.h"
#include "engine/proof/database.h"

namespace lingu::test {
namespace {

struct AdjustCase {
  uint8_t language;   // of the text
  uint16_t options;   // the database's first option word
  uint16_t dialects;  // its second
  const char* text;
  const char* expected;
};

TEST(RuleTextAdjust, ByLanguageAndOptionWords) {
  const AdjustCase cases[] = {
      // Swiss German writes the sharp s out; the other German variants keep it.
      {6, 64, 0, "Stra\xdf" "enname", "Strassenname"},
      {6, 0, 0, "Stra\xdf" "enname", "Stra\xdf" "enname"},
      {6, 64, 64, "\xc4rger \xdf\xdf", "\xc4rger ssss"},
      // French ligatures (bit 16) and unaccented capitals (bit 64).
      {5, 0, 16, "c\xf7ur et \xe6quo", "coeur et aequo"},
      {5, 0, 0, "c\xf7ur", "c\xf7ur"},
      {5, 0, 64, "\xc9" "l\xe9" "ment \xc0 \xc7" "a", "El\xe9" "ment A \xc7" "a"},
      {5, 0, 80, "\xc9" "c\xf7ur", "Ecoeur"},
      // Spanish drops the accents of capitals but keeps its own letters.
      {8, 0, 64, "\xc1" "rbol \xd1" "and\xfa", "Arbol \xd1" "and\xfa"},
      {8, 0, 16, "\xe6", "\xe6"},
      // Other languages are left alone.
      {7, 64, 80, "\xdf\xc9\xe6", "\xdf\xc9\xe6"},
  };
  PrAppElem app{};
  for (const AdjustCase& c : cases) {
    PrDbElem db{};
    db.language = c.language;
    db.options = c.options;
    db.dialects = c.dialects;
    const size_t n = std::strlen(c.text);
    auto* text = static_cast<unsigned char*>(std::calloc(n + 1, 1));
    std::memcpy(text, c.text, n);
    uint16_t length = static_cast<uint16_t>(n);
    ASSERT_EQ(instance_proof::rule_text_adjust(&app, &db, &text, &length, c.language), 0) << c.text;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text)), c.expected) << c.text;
    EXPECT_EQ(length, std::strlen(c.expected)) << c.text;
    std::free(text);
  }
}

}  // namespace
}  // namespace lingu::test
