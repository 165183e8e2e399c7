/*
 * Checks how clitics are looked up, classified and matched to a word. SFcltchk finds a clitic's
 * text in a hashed table, SFcltdb turns an entry's code into proclitic and enclitic classes,
 * SFcltcmp compares those classes with the masks of the clitics split off, and SFcltscr judges the
 * letters where word and clitic meet. Each is called alone on hand-filled records; all but
 * SFcltdb, which returns 1, answer 10 for yes and 11 for no.
 */
#include "engine/spell/clitics.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/support/byte_order.h"
#include "engine/support/charset.h"
#include "engine/support/hash.h"
#include "tests/engine/spell/lexicon_fixture.h"

namespace lingu::test {
namespace {

const unsigned char* bytes(const char* s) { return reinterpret_cast<const unsigned char*>(s); }

// A clitic table of `entries` slots holding the texts at their first probe.
std::vector<unsigned char> table_of(const std::vector<std::pair<std::string, uint16_t>>& clitics,
                                    unsigned entries) {
  // A slot is four bytes, big-endian: classes in the first two, hash in the last two. Four zero
  // bytes mean a free slot, so no clitic stored here may have both classes and hash zero.
  std::vector<unsigned char> t(4 * entries, 0);
  for (const auto& [text, classes] : clitics) {
    uint16_t h = 0, x = 0;
    // The range is given by first and last position, not by length, hence size - 1.
    SLfun(bytes(text.c_str()), 0, static_cast<int16_t>(text.size() - 1), &h, &x);
    // With 16 entries the mask is 63 / 4 = 15, which reaches every slot; the remainder keeps the
    // start inside the table for other counts.
    unsigned at = (x & ((4 * entries - 1) / 4)) % entries;
    while (read_be32(&t[4 * at]) != 0) at = (at + 1) % entries;  // tests use free first slots
    write_be16(&t[4 * at], classes);
    write_be16(&t[4 * at + 2], h);
  }
  return t;
}

TEST(Clitics, TableProbeFindsItsTextsAndStaysInsideSmallTables) {
  auto table = table_of({{"d'", 0x12}, {"-il", 0x80}}, 16);
  uint16_t hash = 0, index = 0;
  EXPECT_EQ(SFcltchk(bytes("d'"), 0, 1, &hash, &index, 64, table.data()), 10);
  // The index handed back counts slots, so it is multiplied by 4 to reach the bytes.
  EXPECT_EQ(read_be16(&table[4 * index]), 0x12);
  EXPECT_EQ(SFcltchk(bytes("-il"), 0, 2, &hash, &index, 64, table.data()), 10);
  // A matching hash wins whatever the class bytes say.
  write_be16(&table[4 * index], 0xFFFF);
  EXPECT_EQ(SFcltchk(bytes("-il"), 0, 2, &hash, &index, 64, table.data()), 10);
  EXPECT_EQ(SFcltchk(bytes("qq"), 0, 1, &hash, &index, 64, std::vector<unsigned char>(64).data()), 11);
  // No table, or one of fewer than four bytes, holds nothing.
  EXPECT_EQ(SFcltchk(bytes("d'"), 0, 1, &hash, &index, 0, table.data()), 11);
  EXPECT_EQ(SFcltchk(bytes("d'"), 0, 1, &hash, &index, 3, table.data()), 11);
  // Sizes that are no power of two keep every probe inside the table.
  for (uint16_t size : {4, 5, 12, 20, 28}) {
    std::vector<unsigned char> full(size);
    // Every whole slot is taken, so no free one can end the search and it has to stop by itself.
    // Size 5 holds one slot, bytes 0 to 3, with a byte left over, so the only valid index is 0.
    for (unsigned k = 0; k + 3 < size; k += 4) write_be32(&full[k], 0x00010001u);
    EXPECT_EQ(SFcltchk(bytes("zzz"), 0, 2, &hash, &index, size, full.data()), 11) << size;
    EXPECT_LT(index, size / 4);
  }
}

TEST(Clitics, ClassesOfAnEntryByLanguage) {
  struct Case {
    uint8_t language;
    int16_t code;
    int16_t proclitic, enclitic;
  } cases[] = {
      {12, 3, 0, 0x400}, {3, 0x23, 0x200, 0x2}, {5, 0x37, 0x20, 0x200},
      {5, 0x05, 0, 0},   {9, 0x1B, 0x400, 0x100}, {8, 0x35, 0, 0x600},
  };
  for (const Case& c : cases) {
    SpellRecords r;
    r.context.language = c.language;
    r.state.cliticSplit = &r.clitics;
    // A value left from before must be overwritten even when the entry has no proclitic classes,
    // as with language 12 and code 3, where 0 is expected.
    r.clitics.procliticClasses = 0x7FFF;
    r.clitics.entryCliticCode = c.code;
    EXPECT_EQ(SFcltdb(&r.context, &r.state), 1);
    EXPECT_EQ(r.clitics.procliticClasses, c.proclitic) << int(c.language);
    EXPECT_EQ(r.clitics.encliticClasses, c.enclitic) << int(c.language);
  }
  // Spanish records the clitic words of list positions 0 to 2 only.
  SpellRecords s;
  s.context.language = 8;
  s.state.cliticSplit = &s.clitics;
  s.clitics.entryCliticCode = 0x35;
  s.state.listWords = 1;
  SFcltdb(&s.context, &s.state);
  // The expected word is 0x5006: the clitic code 5 in the top four bits and, in the lowest, the 6
  // of the enclitic classes 0x600 that the same code gives above.
  EXPECT_EQ(static_cast<uint16_t>(s.clitics.slotCliticWords[1]), 0x5000 | 0x6);
  EXPECT_EQ(s.clitics.spanishCliticCode, 5);
  s.state.listWords = 3;
  // Position 1 was filled by the call before, so it is cleared to show that a call at position 3
  // writes none of the three.
  s.clitics.slotCliticWords[1] = 0;
  SFcltdb(&s.context, &s.state);
  EXPECT_EQ(s.clitics.slotCliticWords[0] | s.clitics.slotCliticWords[1] | s.clitics.slotCliticWords[2], 0);
}

TEST(Clitics, CompatibilityAndTheFrenchLaException) {
  SpellRecords r;
  r.context.language = 5;
  r.state.cliticSplit = &r.clitics;
  std::strcpy(reinterpret_cast<char*>(r.clitics.encliticText), "-la");
  r.clitics.encliticMask = 0x0080;
  r.clitics.encliticClasses = 0x0200;
  EXPECT_EQ(SFcltcmp(&r.context, &r.state), 11);
  // The mask 0x0080 and the classes 0x0200 still share no bit; with dialect bit 64 and case class
  // 2 set, -la is accepted all the same, except by the reference instance.
  r.state.dialectBits = 64;
  r.state.wordCaseClass = 2;
  EXPECT_EQ(SFcltcmp(&r.context, &r.state), kReferenceInstance ? 11 : 10);
  r.clitics.encliticClasses = 0x0080;
  EXPECT_EQ(SFcltcmp(&r.context, &r.state), 10);
  std::strcpy(reinterpret_cast<char*>(r.clitics.procliticText), "l'");
  r.clitics.procliticMask = 1;
  // The enclitic still agrees, but one clitic that does not is enough to refuse the word.
  EXPECT_EQ(SFcltcmp(&r.context, &r.state), 11);
  r.context.language = 8;  // other languages always agree
  EXPECT_EQ(SFcltcmp(&r.context, &r.state), 10);
}

TEST(Clitics, LetterRules) {
  struct Case {
    uint8_t language;
    const char* proclitic;
    const char* enclitic;
    // Bit 0x8000 brings in the check of the word's ending: aima with -il is refused with it and
    // accepted with mask 0.
    uint16_t encMask;
    const char* word;
    int32_t answer;
  } cases[] = {
      {5, "d'", "", 0, "yeux", 10},
      {5, "d'", "", 0, "bras", 11},
      {5, "l'", "", 0, "homme", 10},
      {5, "l'", "", 0, "arbre", 10},
      {5, "l'", "", 0, "bras", 11},
      {5, "", "-t-il", 0x8000, "aima", 10},
      {5, "", "-il", 0x8000, "aima", 11},
      {5, "", "-il", 0x8000, "fait", 10},
      {5, "", "-ils", 0x8000, "font", 10},
      {5, "", "-je", 0x8000, "ai", 10},
      {5, "", "-tu", 0x8000, "peux", 10},
      {5, "", "-tu", 0x8000, "aim\xe9", 11},
      {5, "", "-il", 0, "aima", 10},
      {9, "c'", "", 0, "era", 10},
      {9, "c'", "", 0, "ara", 11},
      {12, "", "-lo", 0x8020, "amar", 10},
      {12, "", "-lo", 0x8020, "amas", 11},
      {12, "", "-lo", 0x8000, "parti", 10},
  };
  for (const Case& c : cases) {
    SpellRecords r;
    r.context.language = c.language;
    r.context.attributeTable = SLLngToA(c.language);
    std::strcpy(reinterpret_cast<char*>(r.clitics.procliticText), c.proclitic);
    std::strcpy(reinterpret_cast<char*>(r.clitics.encliticText), c.enclitic);
    r.clitics.encliticMask = c.encMask;
    // Here the whole length is passed, unlike SFcltchk, which takes the last position.
    EXPECT_EQ(SFcltscr(bytes(c.word), static_cast<int16_t>(std::strlen(c.word)), &r.context, &r.clitics),
              c.answer)
        << c.word << " " << c.proclitic << c.enclitic;
  }
}

}  // namespace
}  // namespace lingu::test
