/*
 * Takes one sample rule source through parsing and table building, checking the parsed structure
 * first and the bytes afterwards. The table test starts from big-endian offsets stored at fixed
 * places in the header and follows them to the arrays they point at. A parameterised suite feeds
 * short faulty sources to the parser and looks for a fragment of the error text. The last test
 * merges the rule sections into a lexicon image and then merges them again into the result.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/proof/text_keys.h"
#include "engine/support/byte_order.h"
#include "engine/support/hash.h"
#include "tools/lingu-build/rule_source.h"
#include "tools/lingu-build/rule_tables.h"

namespace {

using lingu::build::RuleSource;

// The classes, and the rules of class 1, stand out of order here so that the tests can see them
// sorted. The doubled backslashes leave the escapes as text for the parser to decode.
const char kSource[] =
    "# a comment\n"
    "language 16\n"
    "name English\n"
    "permissions 64\n"
    "variant 16 128,32 US English\n"
    "variant 5 - French\n"
    "class 5 Five\n"
    "  severity 2\n"
    "  off 2 3\n"
    "rule 5.3 Third: with a colon\n"
    "  message: Write ALT1: \\x7Fx\\\\y\n"
    "class 1 One\n"
    "rule 1.2 Second\n"
    "  note: plain\n"
    "rule 1.1 First\n"
    "explanation 1\n"
    "  text 16 dialect 64: Entry.\n";

TEST(RuleSource, ParsesClassesRulesVariantsAndTexts) {
  RuleSource s;
  std::string error;
  ASSERT_TRUE(lingu::build::parse_rule_source(kSource, &s, &error)) << error;
  EXPECT_EQ(s.language, 16);
  EXPECT_EQ(s.permissions, 0x40);
  ASSERT_EQ(s.variants.size(), 2u);
  EXPECT_EQ(s.variants[0].codes, (std::vector<uint8_t>{128, 32}));
  EXPECT_TRUE(s.variants[1].codes.empty());
  ASSERT_EQ(s.classes.size(), 2u);
  EXPECT_EQ(s.classes[0].number, 1);  // sorted
  EXPECT_EQ(s.classes[0].subtypes[0].number, 1);
  EXPECT_EQ(s.classes[1].severity, 2);
  // Block n is bit n - 1, so "off 2 3" gives 2 + 4 = 6.
  EXPECT_EQ(s.classes[1].offBlocks, 6);
  EXPECT_EQ(s.classes[1].subtypes[0].name, "Third: with a colon");
  EXPECT_EQ(s.classes[1].subtypes[0].message, "Write ALT1: \x7Fx\\y");
  ASSERT_EQ(s.explanations.size(), 1u);
  EXPECT_TRUE(s.explanations[0].texts[0].hasDialect);
  EXPECT_EQ(s.explanations[0].texts[0].dialect, 64);
}

struct Bad {
  const char* source;
  const char* message;
};

class RuleSourceErrors : public ::testing::TestWithParam<Bad> {};

TEST_P(RuleSourceErrors, NameTheLine) {
  RuleSource s;
  std::string error;
  EXPECT_FALSE(lingu::build::parse_rule_source(GetParam().source, &s, &error));
  EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RuleSourceErrors,
    ::testing::Values(Bad{"language 16\nrule 1.1 x\n", "line 2: rule of an undeclared class"},
                      Bad{"language 16\nclass 1 a\nclass 1 b\n", "line 3: class 1 given twice"},
                      Bad{"language 16\nclass 1 a\nrule 1.0 z\n", "line 3"},
                      Bad{"language 16\nclass 1 a\nrule 1.1 z\nseverity 4\n", "severity is 1, 2 or 3"},
                      Bad{"language 16\nclass 1 a\nrule 1.1 z\nmessage: a\\x00b\n", "byte 0"},
                      Bad{"language 16\nclass 1 a\nrule 1.1 z\nmessage: caf\xC3\xA9\n", "ASCII"},
                      Bad{"language 16\nvariant 16 1,2,3,4,5,6,7,8,9 x\n", "at most 8 codes"},
                      Bad{"language 16\nexplanation 2\n", "without gaps"},
                      Bad{"name x\n", "no 'language' line"},
                      Bad{"language 16\nmessage: x\n", "belongs to a rule"},
                      Bad{"language 16\nbogus 1\n", "unknown keyword"}));

TEST(RuleTables, LayOutPositionsNamesAndOffsetRecords) {
  RuleSource s;
  std::string error;
  ASSERT_TRUE(lingu::build::parse_rule_source(kSource, &s, &error)) << error;
  const std::vector<unsigned char> t = lingu::build::build_language_tables(s);
  const unsigned char* h = t.data();
  EXPECT_EQ(h[35], 2);
  const unsigned char* classes = h + lingu::read_be32(h + 36);
  EXPECT_EQ(classes[0], 1);
  EXPECT_EQ(classes[1], 5);
  // Running totals of rules by class. Class 5 declares only 5.3 but 5.1 and 5.2 count as well: 2 +
  // 3 = 5.
  const unsigned char* cumulative = h + lingu::read_be32(h + 116);
  EXPECT_EQ(lingu::read_be16(cumulative), 2);
  EXPECT_EQ(lingu::read_be16(cumulative + 2), 5);
  const unsigned char* first = h + lingu::read_be32(h + 40);
  EXPECT_EQ(lingu::read_be16(first + 2), 2);
  // Positions: class 1 at 0 with 1, 2; class 5 at 3 with 4, 5, 6: 7 positions.
  EXPECT_EQ(lingu::build::rule_position_count(s), 7u);
  // Seven position bits fit in one byte, so the three blocks of switches are bytes 0, 1 and 2.
  // Position 0 is the top bit.
  EXPECT_EQ(lingu::read_be16(h + 82), 1);
  const unsigned char* switches = h + lingu::read_be32(h + 78);
  EXPECT_EQ(switches[0], 0x00);          // block 1
  EXPECT_EQ(switches[1], 0x80 >> 3);     // block 2: class 5 at position 3
  EXPECT_EQ(switches[2], 0x80 >> 3);
  const unsigned char* severity = h + lingu::read_be32(h + 138);
  // Two bits for each position from the top down, so position 3 has the lowest pair of byte 0.
  EXPECT_EQ(severity[0] & 0x03, 2);      // position 3
  EXPECT_EQ(h[156], 0x40);
  // Rule 5.3 (number 4) has a message; its records repeat for the three
  // variant positions (two codes and one entry without codes).
  const unsigned char* ruleOffsets = h + lingu::read_be32(h + 44);
  EXPECT_EQ(lingu::read_be32(ruleOffsets + 4 * 2), 0xFFFFFFFFu);  // 5.1
  const uint32_t record = lingu::read_be32(ruleOffsets + 4 * 4);
  const unsigned char* records = h + lingu::read_be32(h + 52) + record;
  // Bits 4 and 5 of a record's first byte tell how many bytes of message position follow, high
  // byte first. That position counts units of four bytes.
  const unsigned width = (records[0] >> 4) & 3;
  ASSERT_GE(width, 1u);
  uint32_t units = 0;
  for (unsigned k = 0; k < width; ++k) units = units << 8 | records[1 + k];
  const unsigned char* message = h + 4 * units;
  ASSERT_EQ(lingu::read_be16(message), 16);
  // The text is stored encrypted behind its 16-bit length. It is decoded in a copy, because
  // SLcrypt works in place.
  std::string text(message + 2, message + 18);
  SLcrypt(reinterpret_cast<unsigned char*>(text.data()), 16, lingu::kPrMessageKey, lingu::kPrKeyLength);
  EXPECT_EQ(text, "Write ALT1: \x7Fx\\y");
  // Three records for each of the two rules: a head byte plus the position for 5.3, two bytes for
  // 1.2. A width of 2 would give 9 + 6 = 15.
  EXPECT_EQ(lingu::read_be32(h + 56), 3u * (1 + width) + 3u * 2);  // 5.3's and 1.2's records
}

TEST(RuleTables, MergingTwiceReplacesTheRulePart) {
  RuleSource s;
  std::string error;
  ASSERT_TRUE(lingu::build::parse_rule_source(kSource, &s, &error)) << error;
  std::vector<unsigned char> lexicon(3000, 0);
  lexicon[0] = 'C';
  lingu::write_be16(lexicon.data() + 384, 6);
  const auto once = lingu::build::merge_rule_sections(lexicon, s);
  // The second merge must replace the rule part it finds; appending another one would make the two
  // results differ.
  const auto twice = lingu::build::merge_rule_sections(once, s);
  EXPECT_EQ(once, twice);
  EXPECT_EQ(lingu::read_be16(once.data() + 1000), 6);  // 3000 rounded up to block 6
  EXPECT_THROW(lingu::build::merge_rule_sections(std::vector<unsigned char>(100, 0), s),
               std::runtime_error);
}

}  // namespace
