// The outside German engine's wrapper over the engine stand-in: the
// sample files of data/dm-engine, and scripted engine answers that the
// wrapper must read with bounds.
#include <gtest/gtest.h>

#include <filesystem>

#include "component/dm_wrapper.h"
#include "component/helpers.h"
#include "component/results.h"
#include "host/dm-engine/dm_engine.h"
#include "tests/component/dm_fixture.h"

namespace lingu::test {
namespace {

constexpr int16_t kGerman = 0x0407, kSwissGerman = 0x0807;

class DmWrapperTest : public DmFixture {};

TEST_F(DmWrapperTest, InstalledFromTheDataPath) { EXPECT_TRUE(dm().IsInstalled()); }

TEST_F(DmWrapperTest, SpellFailureOfTheSamples) {
  struct Case {
    const char* word;
    int16_t failure;
  } cases[] = {
      {"Zucker", -1}, {"Straße", -1}, {"Zuker", 4},  {"Tisch", 4},  // not listed: misspelled
      {"Stasse", 2},  {"zucker", 3},  {"BäCKER", 3}, {"Baecker", -1}, // a remark only
  };
  for (const Case& c : cases)
    for (int16_t language : {kGerman, kSwissGerman}) {
      EXPECT_EQ(dm().GetSpellFailure(Cp1252(c.word), language), c.failure) << c.word;
      EXPECT_FALSE(dm().LastCheckFailed()) << c.word;
    }
}

TEST_F(DmWrapperTest, Proposals) {
  EXPECT_FALSE(dm().GetProposals("Zucker", kGerman, true).is());
  XSpellAlternativesRef a = dm().GetProposals("Zuker", kSwissGerman, true);
  ASSERT_TRUE(a.is());
  EXPECT_EQ(a->getWord(), u"Zuker");
  EXPECT_EQ(LocaleToLanguage(a->getLocale()), kSwissGerman);
  EXPECT_EQ(a->getFailureType(), 4);
  EXPECT_EQ(a->getAlternatives(), (Sequence<HqString>{u"Zucker", u"Zunder"}));
  // Trailing '*' are the engine's marks, not part of the proposal.
  a = dm().GetProposals("Strase", kGerman, true);
  ASSERT_TRUE(a.is());
  EXPECT_EQ(a->getAlternatives(), (Sequence<HqString>{u"Stra\u00dfe", u"Stra\u00dfe"}));
  // A capitalisation error without proposals: the word with its first
  // letter's case changed.
  a = dm().GetProposals("zucker", kGerman, true);
  ASSERT_TRUE(a.is());
  EXPECT_EQ(a->getFailureType(), 3);
  EXPECT_EQ(a->getAlternatives(), (Sequence<HqString>{u"Zucker"}));
  a = dm().GetProposals(Cp1252("äCKER"), kGerman, true);  // not listed: misspelled, no proposal
  ASSERT_TRUE(a.is());
  EXPECT_TRUE(a->getAlternatives().empty());
}

TEST_F(DmWrapperTest, HyphenateAndTheAlternativeSpelling) {
  // Zucker breaks as Zuk-ker: the c at the break becomes k.
  XHyphenatedWordRef h = dm().Hyphenate("Zucker", kGerman, 10);
  ASSERT_TRUE(h.is());
  EXPECT_EQ(h->getWord(), u"Zucker");
  EXPECT_EQ(h->getHyphenationPos(), 2);
  EXPECT_EQ(h->getHyphenatedWord(), u"Zukker");
  EXPECT_EQ(h->getHyphenPos(), 2);
  XAlternativeSpellingRef alt = h->getAlternativeSpelling();
  ASSERT_TRUE(alt.is());
  EXPECT_EQ(alt->getChangedPos(), 2);
  EXPECT_EQ(alt->getChangedLength(), 1);
  EXPECT_EQ(alt->getReplacement(), u"k");
  EXPECT_EQ(alt->getHyphenatedWord(), u"Zukker");
  // Plain breaks: the last one that leaves at most maxLeading before it.
  h = dm().Hyphenate("Silbentrennung", kGerman, 8);
  ASSERT_TRUE(h.is());
  EXPECT_EQ(h->getHyphenationPos(), 5);
  EXPECT_EQ(h->getHyphenatedWord(), u"Silbentrennung");
  EXPECT_FALSE(h->getAlternativeSpelling().is());
  EXPECT_EQ(dm().Hyphenate("Silbentrennung", kGerman, 3)->getHyphenationPos(), 2);
  EXPECT_FALSE(dm().Hyphenate("Silbentrennung", kGerman, 2).is());
  // Schiffahrt breaks as Schiff-fahrt: an f inserted after the break.
  h = dm().Hyphenate("Schiffahrt", kGerman, 20);
  ASSERT_TRUE(h.is());
  EXPECT_EQ(h->getHyphenationPos(), 4);
  EXPECT_EQ(h->getHyphenatedWord(), u"Schifffahrt");
  EXPECT_EQ(h->getHyphenPos(), 5);
  for (int16_t maxLeading : {-1, 0}) EXPECT_FALSE(dm().Hyphenate("Silbentrennung", kGerman, maxLeading).is());
  for (int16_t maxLeading : {63, 64, 32767}) {
    ASSERT_TRUE(dm().Hyphenate("Silbentrennung", kGerman, maxLeading).is());
    EXPECT_EQ(dm().Hyphenate("Silbentrennung", kGerman, maxLeading)->getHyphenationPos(), 9);
  }
  EXPECT_FALSE(dm().Hyphenate("", kGerman, 10).is());
  EXPECT_FALSE(dm().Hyphenate("Tisch", kGerman, 10).is());
  // The minimum lengths of the options take part.
  options().HyphMinLeading = 4;
  EXPECT_EQ(dm().Hyphenate("Silbentrennung", kGerman, 20)->getHyphenationPos(), 9);
  options().HyphMinWordLength = 20;
  EXPECT_FALSE(dm().Hyphenate("Silbentrennung", kGerman, 20).is());
  options().HyphMinWordLength = -30000;  // stored unbounded, used clamped
  options().HyphMinTrailing = 32767;
  EXPECT_FALSE(dm().Hyphenate("Silbentrennung", kGerman, 20).is());
}

TEST_F(DmWrapperTest, BuildAltSpellingTypes) {
  struct Case {
    const char* word;
    int position, type;
    char character;
    const char16_t* changed;  // null: no alternative
    int16_t changedPos, hyphenPos;
    const char16_t* replacement;
  } cases[] = {
      {"Zucker", 2, 6, 'k', u"Zukker", 2, 2, u"k"},
      {"Schiffahrt", 4, 2, 'f', u"Schifffahrt", 5, 5, u"f"},
      {"Schiffahrt", 4, 3, 'f', u"Schifffahrt", 5, 5, u"f"},
      {"Baumm", 4, 4, 0, nullptr, 0, 0, nullptr},  // the break must leave a letter after it
      {"Baummast", 4, 4, 0, u"Baumast", 4, 3, u""},
      {"ab", 0, 4, 0, nullptr, 0, 0, nullptr},      // hyphen position -1
      {"Zucker", 2, 0, 'k', nullptr, 0, 0, nullptr},
      {"Zucker", 2, 5, 'k', nullptr, 0, 0, nullptr},
      {"Zucker", 5, 6, 'k', nullptr, 0, 0, nullptr},
      {"Zucker", -1, 6, 'k', nullptr, 0, 0, nullptr},
      {"Zucker", 2147483647, 2, 'k', nullptr, 0, 0, nullptr},
      {"Zucker", 2, 6, 0, nullptr, 0, 0, nullptr},
  };
  for (const Case& c : cases) {
    XAlternativeSpellingRef alt(DM_Wrapper::BuildAltSpelling(c.word, c.position, c.type, c.character));
    ASSERT_EQ(alt.is(), c.changed != nullptr) << c.word << " " << c.position << ":" << c.type;
    if (!alt.is()) continue;
    EXPECT_EQ(alt->getHyphenatedWord(), c.changed);
    EXPECT_EQ(alt->getChangedPos(), c.changedPos);
    EXPECT_EQ(alt->getHyphenPos(), c.hyphenPos);
    EXPECT_EQ(alt->getReplacement(), c.replacement);
    EXPECT_EQ(alt->getChangedLength(), 1);
  }
}

TEST_F(DmWrapperTest, PossibleHyphensAndQueries) {
  XPossibleHyphensRef p = dm().GetPossibleHyphens("Silbentrennung", kGerman);
  ASSERT_TRUE(p.is());
  EXPECT_EQ(p->getPossibleHyphens(), u"Sil=ben=tren=nung");
  EXPECT_EQ(p->getOrigHyphensPositions(), (Sequence<int16_t>{2, 5, 9}));
  p = dm().GetPossibleHyphens("Zucker", kSwissGerman);
  ASSERT_TRUE(p.is());
  EXPECT_EQ(p->getPossibleHyphens(), u"Zuk=ker");
  p = dm().GetPossibleHyphens("Schiffahrt", kGerman);
  ASSERT_TRUE(p.is());
  EXPECT_EQ(p->getPossibleHyphens(), u"Schiff=fahrt");
  EXPECT_EQ(p->getOrigHyphensPositions(), (Sequence<int16_t>{4}));
  p = dm().GetPossibleHyphens("Tisch", kGerman);
  ASSERT_TRUE(p.is());
  EXPECT_EQ(p->getPossibleHyphens(), u"Tisch");
  EXPECT_TRUE(p->getOrigHyphensPositions().empty());
  EXPECT_FALSE(dm().GetPossibleHyphens("", kGerman).is());

  XAlternativeSpellingRef alt = dm().QueryAlternativeSpelling("Zucker", kGerman, 2);
  ASSERT_TRUE(alt.is());
  EXPECT_EQ(alt->getHyphenatedWord(), u"Zukker");
  for (int16_t index : {-1, 0, 1, 3, 63, 64, 32767}) EXPECT_FALSE(dm().QueryAlternativeSpelling("Zucker", kGerman, index).is());
  EXPECT_FALSE(dm().QueryAlternativeSpelling("Silbentrennung", kGerman, 2).is());  // a plain break
}

TEST_F(DmWrapperTest, MeaningsAndSynonyms) {
  EXPECT_EQ(DM_Wrapper::GetMeaningPart(" !Kose!wort = Schatz "), "Kosewort");
  EXPECT_EQ(DM_Wrapper::GetSynonymPart(" !Kose!wort = Schatz!;Liebling "), "Schatz;Liebling");
  EXPECT_EQ(DM_Wrapper::GetSynonymPart("Kosewort"), "");
  EXPECT_EQ(DM_Wrapper::GetDefSynonyms("Haus: a=b, !Heim , ! Bau"), (Sequence<HqString>{u"Heim", u"Bau"}));

  const Sequence<XMeaningRef> meanings = dm().GetMeanings("Zucker", kGerman);
  ASSERT_EQ(meanings.size(), 2u);  // the default entry is no meaning
  EXPECT_EQ(meanings[0]->getMeaning(), u"S\u00fc\u00dfungsmittel");
  EXPECT_EQ(meanings[1]->getMeaning(), u"Kosewort");
  EXPECT_EQ(dm().GetSynonyms("Zucker", kGerman, "Kosewort"), (Sequence<HqString>{u"Schatz;Liebling"}));
  EXPECT_EQ(meanings[1]->querySynonyms(), (Sequence<HqString>{u"Schatz;Liebling"}));
  // An entry with an empty synonym part answers the default synonyms.
  EXPECT_EQ(dm().GetSynonyms("Zucker", kGerman, Cp1252("Süßstoff")), (Sequence<HqString>{u"S\u00fc\u00dfstoff"}));
  EXPECT_EQ(dm().GetSynonyms("Haus", kGerman, "Familie"), (Sequence<HqString>{u"Geschlecht"}));
  // A meaning the engine does not list: one empty text.
  EXPECT_EQ(dm().GetSynonyms("Zucker", kGerman, "Salz"), (Sequence<HqString>{HqString()}));
  EXPECT_TRUE(dm().GetMeanings("Tisch", kGerman).empty());
}

// Scripted engine answers, each a line of the stand-in's files, and what
// the wrapper makes of them.
TEST_F(DmWrapperTest, ScriptedSpellAnswers) {
  struct Case {
    const char* line;  // after "script\t*\t"
    int16_t failure;
    bool failed;
    size_t proposals;
  } cases[] = {
      {"1\t1\t     R\tSGHRXN\t\\x01x", -1, true, 0},     // the test did not run
      {"0\t0\t     R\tSGHRXN\t\\x01x", -1, false, 0},    // no error
      {"0\t-5\t     N\tSGHRXN", -1, false, 0},
      {"0\t1\t     N\tSGHRXN\t\\x01x", 2, false, 1},
      {"0\t1\t     H\tSGHRXN", -1, false, 0},
      {"0\t1\t     G\tSGHRXN\t\\x01x", 3, false, 1},
      {"0\t1\t\tSGHRXN\t\\x01a\t\\x01b", 4, false, 2},      // no code: misspelled
      {"0\t1\t   \tSGHRXN", 4, false, 0},                   // a short text
      {"0\t1\t     N\tSG", 4, false, 0},                    // short error types
      {"0\t1\t     N\t", 4, false, 0},
      {"0\t1\t     R\tSGHRXN\t\\x01***\t\\x01\t\\x00b", 4, false, 0},
  };
  for (const Case& c : cases) {
    scriptSpelling(std::string("script\t*\t") + c.line);
    EXPECT_EQ(dm().GetSpellFailure("Wort", kGerman), c.failure) << c.line;
    EXPECT_EQ(dm().LastCheckFailed(), c.failed) << c.line;
    XSpellAlternativesRef a = dm().GetProposals("Wort", kGerman, true);
    ASSERT_EQ(a.is(), c.failure != -1) << c.line;
    if (a.is()) {
      EXPECT_EQ(a->getAlternatives().size(), c.proposals) << c.line;
    }
  }
  // A record without its end within its 50 bytes is dropped.
  scriptSpelling("script\t*\t0\t1\t     R\tSGHRXN\t\\x01" + std::string(49, 'a') + "\t\\x01ok");
  EXPECT_EQ(dm().GetProposals("Wort", kGerman, true)->getAlternatives(), (Sequence<HqString>{u"ok"}));
  scriptSpelling("script\t*\t0\t1\t     R\tSGHRXN\t\\x01" + std::string(48, 'a'));
  EXPECT_EQ(dm().GetProposals("Wort", kGerman, true)->getAlternatives().size(), 1u);
  // Twenty records, all used: twenty proposals at most.
  std::string line = "script\t*\t0\t1\t     R\tSGHRXN";
  for (int i = 0; i < 20; ++i) line += "\t\\x01p" + std::to_string(i);
  scriptSpelling(line);
  EXPECT_EQ(dm().GetProposals("Wort", kGerman, true)->getAlternatives().size(), 20u);
}

// A damaged file leaves its part of the engine without data: no word is
// wrong (and none is cached as correct), nothing is hyphenated.
TEST_F(DmWrapperTest, DamagedFilesGiveNoResult) {
  for (const char* damaged : {"", "dt40 1\nwrong\n", "dt4", "dhco40 1\nbreak\tZucker\t9:0\n"}) {
    dir().write("dt40.bin", damaged);
    dir().write("dhco40", damaged);
    SetDT_dtpath(dir().path());
    SetDH_dhpath(dir().path());
    SetDS_dhpath(dir().path());
    EXPECT_EQ(dm().GetSpellFailure("Zuker", kGerman), -1);
    EXPECT_TRUE(dm().LastCheckFailed());
    EXPECT_FALSE(dm().GetProposals("Zuker", kGerman, true).is());
    EXPECT_FALSE(dm().Hyphenate("Zucker", kGerman, 10).is());
    EXPECT_FALSE(dm().GetPossibleHyphens("Zucker", kGerman).is());
    EXPECT_FALSE(dm().QueryAlternativeSpelling("Zucker", kGerman, 2).is());
    EXPECT_TRUE(dm().GetMeanings("Zucker", kGerman).empty());
  }
  // Files that went missing: the same.
  std::filesystem::remove(dir().file("dt40.bin"));
  std::filesystem::remove(dir().file("dhco40"));
  SetDT_dtpath(dir().path());
  SetDH_dhpath(dir().path());
  EXPECT_EQ(dm().GetSpellFailure("Zuker", kGerman), -1);
  EXPECT_TRUE(dm().LastCheckFailed());
  EXPECT_FALSE(dm().Hyphenate("Zucker", kGerman, 10).is());
}

TEST_F(DmWrapperTest, WordsThatDoNotFitTheBuffer) {
  const std::string fits(36, 'a'), tooLong(37, 'a');  // "A, " + word + NUL in 40 bytes
  EXPECT_EQ(dm().GetSpellFailure(fits, kGerman), 4);
  EXPECT_FALSE(dm().LastCheckFailed());
  EXPECT_EQ(dm().GetSpellFailure(tooLong, kGerman), -1);
  EXPECT_TRUE(dm().LastCheckFailed());
  EXPECT_FALSE(dm().GetProposals(tooLong, kGerman, true).is());
  for (size_t length : {40u, 41u, 300u, 10000u}) {
    const std::string word(length, 'a');
    EXPECT_FALSE(dm().Hyphenate(word, kGerman, 32767).is());
    EXPECT_FALSE(dm().GetPossibleHyphens(word, kGerman).is());
    EXPECT_FALSE(dm().QueryAlternativeSpelling(word, kGerman, 3).is());
    EXPECT_TRUE(dm().GetMeanings(word, kGerman).empty());
  }
}

TEST_F(DmWrapperTest, ScriptedBreaks) {
  // afc 1; pairs after the first: (position + 1, kind 1 << 8 | type << 12 | character).
  struct Case {
    const char* line;  // after "script\tWortteil\t"
    const char16_t* marked;
    Sequence<int16_t> positions;
    int16_t hyphenationPos;  // -1: no hyphenated word
  } cases[] = {
      {"0\t1\t4\t0\t0\t2\t6\t0,0,4,256", u"Wort=teil", {3}, 2},
      {"1\t1\t4\t0\t0\t2\t6\t0,0,4,256", nullptr, {}, -1},  // did not run
      // Breaks outside the word, at its last letter, without a kind or out
      // of order are dropped; -1 is never a hyphenation position.
      {"0\t1\t1\t0\t0\t2\t14\t0,0,0,256,9,256,8,256,2,0,5,256,3,256", u"Wortt=eil", {4}, -1},
      {"0\t5\t0\t0\t0\t2\t4\t0,0,4,256", u"Wortteil", {}, -1},
      {"0\t-2147483648\t2147483647\t0\t0\t2\t4\t0,0,2147483647,256", u"Wortteil", {}, -1},
      // A count past the array's capacity reads only the capacity.
      {"0\t1\t3\t0\t0\t2\t100000\t0,0,3,256", u"Wor=tteil", {2}, 1},
      {"0\t1\t3\t0\t0\t2\t-7\t0,0,3,256", u"Wortteil", {}, 1},
      // Types with a character: 2 inserts it and a mark, 3 only it, 4 drops
      // the letter, 6 replaces it; a missing character drops the break.
      {"0\t1\t3\t2\t102\t2\t6\t0,0,3,8550,6,12646", u"Worf=ttefil", {2, 5}, 1},
      {"0\t1\t5\t4\t0\t2\t6\t0,0,5,16640", u"Worteil", {4}, 3},
      {"0\t1\t3\t6\t120\t2\t6\t0,0,3,24952", u"Wox=tteil", {2}, 1},
      {"0\t1\t3\t6\t0\t2\t6\t0,0,3,24832", u"Wortteil", {}, -1},
      {"0\t1\t4\t5\t0\t2\t6\t0,0,4,20736", u"Wortteil", {3}, 2},
  };
  for (const Case& c : cases) {
    scriptBreaks(std::string("script\tWortteil\t") + c.line);
    XPossibleHyphensRef p = dm().GetPossibleHyphens("Wortteil", kGerman);
    ASSERT_EQ(p.is(), c.marked != nullptr) << c.line;
    if (p.is()) {
      EXPECT_EQ(p->getPossibleHyphens(), c.marked) << c.line;
      EXPECT_EQ(p->getOrigHyphensPositions(), c.positions) << c.line;
    }
    XHyphenatedWordRef h = dm().Hyphenate("Wortteil", kGerman, 32767);
    EXPECT_EQ(h.is() ? h->getHyphenationPos() : -1, c.hyphenationPos) << c.line;
    if (h.is()) {
      EXPECT_GE(h->getHyphenPos(), 0) << c.line;
      EXPECT_LT(h->getHyphenPos(), static_cast<int16_t>(h->getHyphenatedWord().size())) << c.line;
    }
  }
  // A chosen break past maxLeading is refused.
  scriptBreaks("script\tWortteil\t0\t1\t6\t0\t0\t2\t4\t0,0,6,256");
  EXPECT_TRUE(dm().Hyphenate("Wortteil", kGerman, 5).is());
  EXPECT_FALSE(dm().Hyphenate("Wortteil", kGerman, 4).is());
}

}  // namespace
}  // namespace lingu::test
