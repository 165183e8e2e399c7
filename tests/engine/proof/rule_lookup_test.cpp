/*
 * Checks how a rule, given as class and subtype, is turned into a position, a severity and a
 * decision whether it is live. The first tests run the search helpers on small hand-made tables.
 * The later ones use an opened English database, where the answer is 0 for success, 4 for a rule
 * that is not live and 230 for a refused call, with details left in the database's status. The
 * settings changed on the application and the switches stay in force for the rest of a test, so
 * the order of the checks matters.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/proof/app_table.h"
#include "engine/proof/database.h"
#include "engine/proof/error_record.h"
#include "engine/proof/language_tables.h"
#include "engine/proof/rule_lookup.h"
#include "tests/engine/proof/english_rules_open.h"
#include "tests/engine/proof/rule_data_fixture.h"

namespace {

const unsigned char kClasses[] = {1, 5, 9};
// Running subtype totals, 16 bits each and high byte first: 2, 5 and 6. Class 1 thus has two
// subtypes, class 5 three and class 9 one.
const unsigned char kCumulative[] = {0, 2, 0, 5, 0, 6};

struct Case {
  uint8_t ruleClass;
  uint8_t subtype;
  uint32_t classPos;
  uint32_t subPos;
};

class Positions : public ::testing::TestWithParam<Case> {};

// Each class takes one position, followed by its subtypes, so a class lies at its index plus the
// total before it: class 5 at 1 + 2 = 3, its subtypes at 4 to 6, class 9 at 2 + 5 = 7. Subtype 0
// gives the class's own position. A subtype beyond the count still answers 0 but sets the position
// to 0.
TEST_P(Positions, FollowTheCumulativeCounts) {
  const Case& c = GetParam();
  uint32_t classPos = 99;
  uint32_t subPos = 99;
  ASSERT_EQ(getPosition(nullptr, &classPos, &subPos, nullptr, kClasses, kCumulative, 3,
                        c.ruleClass, c.subtype),
            0);
  EXPECT_EQ(classPos, c.classPos);
  EXPECT_EQ(subPos, c.subPos);
}

INSTANTIATE_TEST_SUITE_P(Cases, Positions,
                         ::testing::Values(Case{1, 1, 0, 1}, Case{1, 2, 0, 2}, Case{1, 3, 0, 0},
                                           Case{5, 1, 3, 4}, Case{5, 3, 3, 6}, Case{5, 4, 3, 0},
                                           Case{9, 1, 7, 8}, Case{9, 0, 7, 7}));

TEST(RuleLookup, TypeIndexAndBinarySearch) {
  uint16_t index = 99;
  // Class 7 is absent. With a last argument of 1 the index of the next higher class is given, here
  // 9 at index 2; with 0 the search fails. Above the highest class both ways fail.
  EXPECT_EQ(getTypeIndex(kClasses, &index, 3, 7, 1), 0);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(getTypeIndex(kClasses, &index, 3, 7, 0), 230);
  EXPECT_EQ(getTypeIndex(kClasses, &index, 3, 10, 1), 230);
  EXPECT_EQ(getPosition(nullptr, nullptr, nullptr, nullptr, kClasses, kCumulative, 3, 7, 0), 230);
  // Three records of three bytes, each led by a two-byte key, high byte first: 3, 9 and 258. A
  // missing key answers 0 and leaves the index of the record below it, so 4 lands on index 0.
  const unsigned char records[] = {0, 3, 'a', 0, 9, 'b', 1, 2, 'c'};
  EXPECT_EQ(BinarySearch(records, 9, 3, 0x0102, 2, &index), 1);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(BinarySearch(records, 9, 3, 4, 2, &index), 0);
  EXPECT_EQ(index, 0);
}

TEST(RuleLookup, MapValues) {
  // Values are packed from the high bit down. The bits are 10100000 00011011, so in pairs index 0
  // is 10 and index 7 is 11. A width of 3 gives 0.
  const unsigned char map[] = {0xA0, 0x1B};
  EXPECT_NE(getMapVal(map, 0, 1), 0u);
  EXPECT_EQ(getMapVal(map, 1, 1), 0u);
  EXPECT_NE(getMapVal(map, 2, 1), 0u);
  EXPECT_EQ(getMapVal(map, 0, 2), 2u);   // 10
  EXPECT_EQ(getMapVal(map, 1, 2), 2u);   // 10
  EXPECT_EQ(getMapVal(map, 7, 2), 3u);   // 11
  EXPECT_EQ(getMapVal(map, 0, 3), 0u);
}

class EnglishRules : public lingu::test::EnglishRulesOpen {};

// Every rule that the word call can raise for English must be known, or the
// error cannot be made.
TEST_F(EnglishRules, EveryRuleOfTheWordCallHasASeverity) {
  const uint8_t rules[][2] = {{1, 1},  {1, 2},  {1, 3},  {1, 4},  {1, 5},  {1, 6},  {2, 1},
                              {2, 2},  {2, 3},  {2, 4},  {3, 1},  {4, 1},  {5, 1},  {5, 2},
                              {5, 3},  {6, 1},  {6, 2},  {7, 1},  {7, 3},  {9, 1},  {9, 2},
                              {10, 1}, {10, 2}, {10, 3}, {51, 1}, {51, 4}, {52, 100}, {60, 46}};
  for (const auto& r : rules) {
    _PR_ERROR* error = nullptr;
    EXPECT_EQ(PRmkErr(app_, db_, &error, nullptr, 0, r[0], r[1]), 0) << int(r[0]) << "." << int(r[1]);
    ASSERT_NE(error, nullptr);
    EXPECT_GE(error->severity, 1);
    EXPECT_LE(error->severity, 3);
    PRfreeErr(error);
  }
  uint8_t severity = 0;
  EXPECT_EQ(PRgetSeverity(app_, db_, &severity, 0, 2, 1), 0);
  EXPECT_EQ(severity, 3);
  EXPECT_EQ(PRgetSeverity(app_, db_, &severity, 0, 4, 1), 0);
  EXPECT_EQ(severity, 2);
  // Class 4 has no subtype 2, which is reported as -115; the next call fails on its fourth
  // argument instead, with -113.
  EXPECT_EQ(PRgetSeverity(app_, db_, &severity, 0, 4, 2), 230);
  EXPECT_EQ(io_.status.errorNumber, -115);
  EXPECT_EQ(PRgetSeverity(app_, db_, &severity, 1, 4, 1), 230);
  EXPECT_EQ(io_.status.errorNumber, -113);
}

TEST_F(EnglishRules, SeverityDefaultsToOne) {
  // Rule 51.2 has no entry of its own and class 51 has one; blank both.
  lingu::test::Engine engine;
  std::string rules = lingu::test::english_rules();
  // If the rule source no longer holds this text, find gives npos and replace throws, so a
  // rewording there breaks this test at once.
  rules.replace(rules.find("class 51 Abbreviations and numbers\nseverity 2"),
                std::strlen("class 51 Abbreviations and numbers\nseverity 2"),
                "class 51 Abbreviations and numbers");
  _PR_DB_IO io{};
  ASSERT_EQ(engine.open(io, lingu::test::data_file(rules)), 0);
  uint8_t severity = 0;
  EXPECT_EQ(PRgetSeverity(engine.element(), PRGetDbElem(engine.app(), io.dbId), &severity, 0, 51, 2), 0);
  EXPECT_EQ(severity, 1);
  engine.close(io);
}

// Answer 0 means the rule is live and 4 that it is not; a bad group argument gives 230. The filter
// is set back to 0 before the switch is tried, so that the last 4 comes from the class switch.
TEST_F(EnglishRules, LiveRuleFollowsCheckLevelSwitchesAndSeverity) {
  app_->checkLevel = 50;
  EXPECT_EQ(PRliveRule(app_, db_, 0, 60, 46, 0, 0), 4);  // above the check level
  EXPECT_EQ(PRliveRule(app_, db_, 0, 1, 1, 0, 0), 0);
  app_->checkLevel = 255;
  EXPECT_EQ(PRliveRule(app_, db_, 0, 60, 46, 0, 0), 0);
  EXPECT_EQ(PRliveRule(app_, db_, 0, 60, 49, 0, 0), 4);  // no such position
  EXPECT_EQ(PRliveRule(app_, db_, 0, 61, 1, 0, 0), 4);   // no such class
  EXPECT_EQ(PRliveRule(app_, db_, 3, 1, 1, 0, 0), 230);
  EXPECT_EQ(io_.status.functionId, 524);
  EXPECT_EQ(PRliveRule(app_, db_, 0, 1, 1, 1, 0), 0);   // the rule set holds every rule
  app_->severityFilter = 1;
  EXPECT_EQ(PRliveRule(app_, db_, 0, 2, 1, 0, 0), 4);   // severity 3
  EXPECT_EQ(PRliveRule(app_, db_, 0, 1, 1, 0, 0), 0);
  app_->severityFilter = 0;
  // Switching the class off stops its subtypes.
  uint32_t classPos = 0;
  ASSERT_EQ(getPosition(nullptr, &classPos, nullptr, nullptr, db_->tables->classes.data,
                        db_->tables->cumulative.data, db_->tables->classCount, 4, 0),
            0);
  // Switches are bits counted from the high end of each byte, and a set bit means off: position 10
  // is mask 0x20 in byte 1.
  db_->tables->currentSwitch[classPos / 8] |= static_cast<unsigned char>(0x80 >> (classPos % 8));
  EXPECT_EQ(PRliveRule(app_, db_, 0, 4, 1, 0, 0), 4);
}

}  // namespace
