/*
 * Feeds candidate words to SFchkwrd under hand-set languages and state, then checks its answer, 10
 * for a word taken and 11 for one refused, and the list of words it built. One Acceptance keeps
 * its records between calls, so earlier words and settings still count in later calls and the
 * order of statements matters. SFremacc is tested directly on a buffer.
 */
#include "engine/spell/accept_word.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/support/charset.h"
#include "tests/engine/spell/lexicon_fixture.h"

namespace lingu::test {
namespace {

struct Acceptance {
  SpellRecords r;
  explicit Acceptance(uint8_t language) {
    r.context.language = language;
    r.context.attributeTable = SLLngToA(language);
  }
  int32_t accept(const std::string& word, uint8_t caseCode = 0, std::array<uint32_t, 2> map = {0, 0}) {
    unsigned char* buffer = r.state.work->candidateBuffer;
    // The + 1 copies the terminating zero too; a word given here must fit the candidate buffer
    // with it.
    std::memcpy(buffer, word.c_str(), word.size() + 1);
    return SFchkwrd(&r.context, &r.state, buffer, static_cast<int16_t>(word.size()), caseCode,
                    map.data());
  }
};

TEST(AcceptWord, RecapitalisesAddsAndRefusesDuplicates) {
  Acceptance a(16);
  a.r.state.wordCaseClass = 1;
  EXPECT_EQ(a.accept("paris"), 10);
  EXPECT_EQ(a.accept("paris"), 11);
  a.r.state.wordCaseClass = 0;
  EXPECT_EQ(a.accept("nasa", 2), 10);
  // The reference engine gives a word only the entry's own capitals.
  if (kReferenceInstance) {
    EXPECT_EQ(a.r.list(), (std::vector<std::string>{"paris", "NASA"}));
  } else {
    EXPECT_EQ(a.r.list(), (std::vector<std::string>{"Paris", "NASA"}));
  }
}

#if !LINGU_REFERENCE
TEST(AcceptWord, LanguageRules) {
  {  // French usage marks against the options asked
    Acceptance a(5);
    // Mark 16 and options 32 share no bit, so the word is refused; options 16 then let the same
    // word in, so the refusal did not leave it listed as a duplicate.
    a.r.marks[0] = 16;
    a.r.state.optionBits = 32;
    EXPECT_EQ(a.accept("eau"), 11);
    a.r.state.optionBits = 16;
    EXPECT_EQ(a.accept("eau"), 10);
  }
  {  // compound-only entries need the compound rules
    Acceptance a(6);
    a.r.state.entryFlags = 64;
    EXPECT_EQ(a.accept("haus"), 11);
    a.r.state.compoundCheck = 1;
    EXPECT_EQ(a.accept("haus"), 10);
  }
  {  // Czech: a word handled without its "ne" gets it back
    Acceptance a(1);
    a.r.state.neStripped = 1;
    EXPECT_EQ(a.accept("vim"), 11);
    a.r.marks[0] = 1;
    EXPECT_EQ(a.accept("vim"), 10);
    EXPECT_EQ(a.r.list(), (std::vector<std::string>{"nevim"}));
  }
  {  // Russian: a mark beyond the word's length changes nothing
    Acceptance a(2);
    a.r.state.optionBits = 64;
    a.r.marks[0] = 2;
    EXPECT_EQ(a.accept("abc"), 10);
    a.r.marks[0] = 200;
    EXPECT_EQ(a.accept("xyz"), 10);
    // Mark 2 turned the second letter, b, into 0xA1. The literal is split because a hex escape
    // swallows every hex digit after it, and c is one.
    EXPECT_EQ(a.r.list(), (std::vector<std::string>{"a\xa1" "c", "xyz"}));
  }
}

TEST(AcceptWord, FrenchCapitalsLoseTheirAccentsOnlyWithOption64) {
  Acceptance a(5);
  a.r.state.wordCaseClass = 2;
  EXPECT_EQ(a.accept("\xe9t\xe9", 0), 10);  // été -> ÉTÉ
  a.r.state.optionBits = 64;
  EXPECT_EQ(a.accept("\xe0 \xe9t\xe9", 0), 10);
  EXPECT_EQ(a.r.list(), (std::vector<std::string>{"\xc9T\xc9", "A ETE"}));
}

TEST(AcceptWord, SplitProcliticComesBackInFrontWithItsOwnCase) {
  Acceptance a(5);
  a.r.state.cliticSplit = &a.r.clitics;
  a.r.clitics.tableSize = 4;
  std::strcpy(reinterpret_cast<char*>(a.r.clitics.procliticText), "l'");
  a.r.clitics.procliticMask = 1;
  a.r.clitics.procliticClasses = 1;
  // Case 1 capitalises the restored l' while stem class 0 leaves homme small.
  a.r.clitics.procliticCase = 1;
  a.r.clitics.stemCaseClass = 0;
  EXPECT_EQ(a.accept("homme"), 10);
  EXPECT_EQ(a.r.list(), (std::vector<std::string>{"L'homme"}));
}
#endif

TEST(AcceptWord, RemovesAccentsOfCapitalVowels) {
  // SFremacc rewrites the word in place, so it needs a writable array. French loses the accent of
  // 0xDC, Spanish keeps it.
  unsigned char word[] = "\xc9" "COLE\xc0\xdc";
  SFremacc(word, SLLngToA(5), 5);
  EXPECT_STREQ(reinterpret_cast<char*>(word), "ECOLEAU");
  unsigned char spanish[] = "\xc1\xdc";
  SFremacc(spanish, SLLngToA(8), 8);
  EXPECT_STREQ(reinterpret_cast<char*>(spanish), "A\xdc");
}

}  // namespace
}  // namespace lingu::test
