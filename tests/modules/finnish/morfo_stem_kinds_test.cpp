// Stems of their own kind: a modifier rule appends the digit of the stem kind
// that the ending's features ask for, and the lexicon lists each stem under
// the record whose ending is that digit. Also the vowel harmony of endings
// with two vowels and of long stems whose last vowels are neutral.
#include <gtest/gtest.h>

#include "tests/modules/finnish/morfo_fixture.h"

namespace lingu::test {
namespace {

const char* const kStemKindSource = R"(
feature par 16
feature ine 17
feature nom 20
feature gen 21
set word 1
set nomset 0-15,20,23-111
set strongset 0-16,23-111
set weakset 0-15,17,21,23-111
record noun - 00 05 00
record noun1 1 00 05 00
record noun2 2 00 05 00
stems noun,noun1 luku argumentti
stems noun2 luvu argumenti
ending - if=word features=nom
ending n if=word features=gen
ending ssa if=word features=ine
ending on if=word features=ine
ending a if=word features=par
ending tava if=word features=par
change U if=nomset
change U replace=1 offset=0 if=strongset
change U replace=2 offset=0 if=weakset
change I if=nomset
change I replace=1 offset=0 if=strongset
change I replace=2 offset=0 if=weakset
)";

TEST(FinnishStemKinds, EachEndingFindsOnlyItsStem) {
  FinnishModule m(kStemKindSource);
  ASSERT_TRUE(m.opened());
  const struct {
    const char* word;
    bool known;
  } cases[] = {
      {"luku", true},         {"lukua", true},          {"luvun", true},        {"luvussa", true},
      {"argumentti", true},   {"argumenttia", true},    {"argumentin", true},   {"lukutava", true},
      {"luvuon", true},       {"lukun", false},         {"lukussa", false},     {"luvua", false},
      {"luvu", false},        {"argumenttin", false},   {"argumenttiä", false}, {"lukutäva", false},
      {"lukutävä", false},    {"luvuån", false},
  };
  for (const auto& t : cases) {
    const Answer a = m.analyse(latin1(t.word));
    EXPECT_EQ(a.result == 10, t.known) << t.word;
    EXPECT_EQ(a.returned == 1, t.known) << t.word;
  }
}

TEST(FinnishStemKinds, LongStemWithWrongHarmonyProposesTheHarmonisedWord) {
  FinnishModule m(kStemKindSource);
  const Answer a = m.analyse(latin1("argumenttiä"));
  EXPECT_EQ(a.result, 2);
  ASSERT_FALSE(a.alternatives.empty());
  EXPECT_EQ(a.alternatives[0], "argumenttia");
}

}  // namespace
}  // namespace lingu::test
