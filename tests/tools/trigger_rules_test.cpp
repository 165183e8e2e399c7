// The triggered-rule assembler: the condition notation compiled to its
// bytes, source errors naming their line, and the trigger table, rule chains
// and rule data laid out for the engine's probes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/support/byte_order.h"
#include "engine/support/hash.h"
#include "tools/lingu-build/rule_source.h"
#include "tools/lingu-build/trigger_rules.h"

namespace {

using Bytes = std::vector<unsigned char>;
using lingu::build::compile_conditions;

TEST(TriggerRules, NotationCompilesToConditionBytes) {
  uint16_t h = 0;
  uint16_t x = 0;
  SLfun(reinterpret_cast<const unsigned char*>("of"), 0, 1, &h, &x);
  struct Case {
    const char* program;
    Bytes code;
  };
  const Case cases[] = {
      {"", {0x60}},
      {"^!p89", {0xD0, 89, 0x21, 0x60}},
      {"p41 >?[2] !p110 p47 |~", {0x40, 41, 0x21, 0xB8, 2, 0x50, 110, 0x40, 47, 0x26, 0x60}},
      {"< p15:3", {0x20, 0x40, 15, 3, 0x60}},
      {"> p3:255 !p38 & ~", {0x28, 0x40, 3, 255, 0x50, 38, 0x21, 0x24, 0x60}},
      {"^of", {static_cast<unsigned char>(0x80 | ((h >> 8) & 0xF)), static_cast<unsigned char>(h & 0xFF),
               static_cast<unsigned char>(x & 127), 0x21, 0x60}},
      {"p9 end[1] span=2", {0x40, 9, 0x21, 0xF0, 1, 2}},
      {"p9 >[1] p140:2 p38 & > p9", {0x40, 9, 0x21, 0xA8, 1, 0x40, 140, 2, 0x40, 38, 0x21, 0x28, 0x40, 9, 0x60}},
      {"p9 > p139 > p9", {0x40, 9, 0x21, 0x28, 0x40, 139, 0x28, 0x40, 9, 0x60}},
  };
  for (const Case& c : cases) {
    Bytes code;
    std::string error;
    ASSERT_TRUE(compile_conditions(c.program, &code, &error)) << c.program << ": " << error;
    EXPECT_EQ(code, c.code) << c.program;
  }
  // A literal ending: a fourth byte with bit 7 and the length.
  Bytes code;
  std::string error;
  ASSERT_TRUE(compile_conditions("+ing", &code, &error));
  ASSERT_EQ(code.size(), 6u);
  EXPECT_EQ(code[2] & 0x80, 0x80);
  EXPECT_EQ(code[3], 0x80 | 3);
  // A group range before the first step would take the trigger's combining
  // operator for the step that begins its group.
  for (const char* bad : {"p0", "p15", "p9:1", ">[4]", ">x", "span=x", "p139 > p9", "!p140:1 > p9", "p140"})
    EXPECT_FALSE(compile_conditions(bad, &code, &error)) << bad;
}

TEST(TriggerRules, SourceErrorsNameTheLine) {
  const char* bad[] = {
      "words x\n",                                   // before a rule
      "rule 1.1\n  when p9\n",                       // no trigger
      "rule 1.1\n  words a\n",                       // no conditions
      "rule 1.1\n  words a\n  when p9\n  suggest-builtin 11\n",
      "rule 1.1\n  words a\n  when p9\n  colour red\n",
  };
  for (const char* text : bad) {
    lingu::build::TriggerSource s;
    std::string error;
    EXPECT_FALSE(lingu::build::parse_trigger_source(text, &s, &error)) << text;
    EXPECT_EQ(error.rfind("line ", 0), 0u) << error;
  }
}

lingu::build::RuleSource two_classes() {
  lingu::build::RuleSource r;
  for (uint8_t c : {52, 100}) {
    lingu::build::RuleClass rc;
    rc.number = c;
    for (uint8_t s : {1, 2, 3}) {
      lingu::build::RuleSubtype st;
      st.number = s;
      rc.subtypes.push_back(st);
    }
    r.classes.push_back(rc);
  }
  return r;
}

TEST(TriggerRules, AssemblyLaysOutTriggersChainsAndRules) {
  const std::string text =
      "rule 100.2\n  words their\n  when p9\n  suggest-refs there REF1\n"
      "rule 100.1\n  words their there\n  slot 1\n  when p9\n"
      "rule 52.1\n  macro p41\n  when p9\n"
      "rule 52.3\n  macro p41\n  when p9\n";
  lingu::build::TriggerSource src;
  std::string error;
  ASSERT_TRUE(lingu::build::parse_trigger_source(text, &src, &error)) << error;
  const auto t = lingu::build::assemble_triggers(src, two_classes());
  // Rule data: class 52 first, each class's rules in subtype order.
  ASSERT_EQ(t.classRules.size(), 2u);
  EXPECT_EQ(t.ruleData[t.classRules[0]], 1);
  EXPECT_EQ(t.ruleData[t.classRules[1]], 1);
  // Both entries of "their" follow one probe sequence, the first marked as
  // continued, subtypes rising.
  uint16_t h = 0;
  uint16_t x = 0;
  SLfun(reinterpret_cast<const unsigned char*>("their"), 0, 4, &h, &x);
  std::vector<std::pair<int, int>> seen;  // (subtype, continued)
  for (size_t e = 0; e + 7 <= t.triggers.size(); e += 7)
    if (lingu::read_be16(t.triggers.data() + e + 2) == h) {
      EXPECT_EQ(t.triggers[e + 5] & 0x3F, 4);  // length 5 - 1
      const uint32_t at = t.classRules[1] + lingu::read_be16(t.triggers.data() + e);
      seen.push_back({t.ruleData[at], (t.triggers[e + 5] & 0x40) != 0});
      if (t.ruleData[at] == 1) {
        EXPECT_EQ(t.triggers[e + 6], 1);  // slot 1
      }
    }
  ASSERT_EQ(seen.size(), 2u);
  // The macro predicate heads one chain of two records; offset 0 is no record.
  ASSERT_EQ(t.macros.size(), 4u);
  EXPECT_EQ(lingu::read_be16(t.macros.data()), 41);
  const uint16_t first = lingu::read_be16(t.macros.data() + 2);
  ASSERT_GT(first, 0);
  const uint16_t second = lingu::read_be16(t.chains.data() + first + 2) & 0x7FFF;
  ASSERT_GT(second, 0);
  EXPECT_EQ(lingu::read_be16(t.chains.data() + second + 2) & 0x7FFF, 0);
  EXPECT_EQ(t.chains[first + 4], 52);
  // One template, for 100.2.
  int templates = 0;
  for (const auto& r : t.templates)
    if (!r.record.empty()) {
      ++templates;
      EXPECT_EQ(r.subtype, 2);
      EXPECT_EQ(r.record[4] >> 6, 1);          // one alternative
      EXPECT_EQ(lingu::read_be16(r.record.data() + 2) & 1, 1);  // with references
    }
  EXPECT_EQ(templates, 1);
  // A rule of a class or subtype the rule source lacks is refused.
  lingu::build::TriggerSource unknown;
  ASSERT_TRUE(lingu::build::parse_trigger_source("rule 100.9\n  words a\n  when p9\n", &unknown, &error));
  EXPECT_THROW(lingu::build::assemble_triggers(unknown, two_classes()), std::runtime_error);
}

}  // namespace
