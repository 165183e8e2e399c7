/*
 * Checks the codes derived from a word's spelling, case code, language and letter attributes. The
 * first two tests call the DC functions with a small character buffer and compare the digits
 * written there. The later ones run SFdc over hand-filled records and read the flags, extras,
 * marks and clitic codes it leaves in the slots.
 */
#include "engine/spell/entry_codes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/support/charset.h"
#include "tests/engine/spell/lexicon_fixture.h"

namespace lingu::test {
namespace {

const unsigned char* bytes(const std::string& s) {
  return reinterpret_cast<const unsigned char*>(s.c_str());
}
int16_t len(const std::string& s) { return static_cast<int16_t>(s.size()); }

TEST(EntryCodes, EnglishArticle) {
  const uint32_t* att = SLLngToA(16);
  char code[3];
  struct Case {
    const char* word;
    uint8_t caseCode;
    char digit;
  } cases[] = {{"euro", 0, '0'}, {"apple", 0, '1'}, {"umbrella", 0, '2'}, {"Apple", 1, '1'},
               {"FBI", 2, '2'},  {"CIA", 2, '0'},   {"EU", 2, '1'},       {"dog", 0, '0'}};
  for (const Case& c : cases) {
    // The case code matters as much as the letters: "euro" with code 0 gives '0', while "EU" with
    // code 2 gives '1'.
    DCengan(bytes(c.word), c.caseCode, att, code);
    EXPECT_EQ(code[0], c.digit) << c.word;
  }
}

TEST(EntryCodes, RomanceEndings) {
  const uint32_t* pt = SLLngToA(12);
  char code[3];
  DCposclt(12, bytes("falarei"), 7, code);
  EXPECT_STREQ(code, "00");
  DCposclt(12, bytes("falar"), 5, code);
  EXPECT_STREQ(code, "10");
  // The two functions number differently: "falar" was "10" from DCposclt and is "20" here.
  DCposcls(12, bytes("falar"), 5, pt, code);
  EXPECT_STREQ(code, "20");
  DCposcls(12, bytes("falamos"), 7, pt, code);
  EXPECT_STREQ(code, "10");
  const uint32_t* es = SLLngToA(8);
  // The literal "can\xe1" "bamos" is split because a hex escape swallows following hex digits, and
  // b and a are such digits.
  struct Case {
    std::string word;
    const char* code;
  } spanish[] = {{"cantar", "02"}, {"cantando", "04"}, {"can\xe1" "bamos", "00"},
                 {"canoa", "02"}, {"cantaba", "03"}, {"fuego", "03"}};
  for (const Case& c : spanish) {
    DCposacc(bytes(c.word), len(c.word), es, code);
    EXPECT_STREQ(code, c.code) << c.word;
  }
}

#if !LINGU_REFERENCE
TEST(EntryCodes, CompoundSlotsAndOverlongWords) {
  SpellRecords g;
  g.context.language = 6;
  g.state.slotCount = 2;
  g.caseCodes[0] = 1;
  g.caseCodes[1] = 0;
  SFdc(bytes("idee"), 4, &g.context, &g.state);
  EXPECT_EQ(g.flags[0], 8);
  EXPECT_EQ(g.flags[1], 0);
  EXPECT_EQ(g.extras[0], 2);
  SpellRecords d;
  d.context.language = 10;
  d.state.slotCount = 1;
  SFdc(bytes("idee"), 4, &d.context, &d.state);
  EXPECT_EQ(d.flags[0], 8);
  EXPECT_EQ(d.extras[0], 0);
  SpellRecords e;
  e.context.language = 16;
  e.marks[0] = 7;
  // A word of 65 letters must leave the mark at 7; the five-letter word then overwrites it.
  std::string long65(65, 'a');
  SFdc(bytes(long65), 65, &e.context, &e.state);
  EXPECT_EQ(e.marks[0], 7);
  SFdc(bytes("apple"), 5, &e.context, &e.state);
  EXPECT_EQ(e.marks[0], 1);
}

TEST(EntryCodes, FrenchWordGetsItsCliticCode) {
  SpellRecords f;
  f.context.language = 5;
  f.state.cliticSplit = &f.clitics;
  // Both hex digits of 0x7F differ from the expected 0x52, so a half left unwritten would show.
  f.clitics.entryCliticCode = 0x7F;
  SFdc(bytes("homme"), 5, &f.context, &f.state);
  // Enclitic class 5 -> 0x50, elision before h -> 18 mod 16 = 2.
  EXPECT_EQ(f.clitics.entryCliticCode, 0x52);
  EXPECT_EQ(f.clitics.procliticClasses, 0x2);
}
#endif

}  // namespace
}  // namespace lingu::test
