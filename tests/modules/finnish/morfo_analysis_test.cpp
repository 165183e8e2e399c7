// The Finnish module's analysis over a morph file the builder writes: whole
// words, endings, stem changes, vowel-harmony alternatives, compounds,
// abbreviations and hyphenation points.
#include <gtest/gtest.h>

#include "tests/modules/finnish/morfo_fixture.h"
#include "tools/lingu-build/hyphenation_liang.h"

namespace lingu::test {
namespace {

inline std::string breaks(const std::string& word, uint64_t mask) { return build::show_breaks(word, mask); }

// Each word is a listed noun plus one of the source's four endings, such as talo + ssa. katossa
// also needs the TO change to get back to katto. Capitals must not alter the outcome, and 10 with
// a return of 1 is what acceptance looks like throughout these tests.
TEST(FinnishAnalysis, KnownFormsAnalyse) {
  FinnishModule m;
  ASSERT_TRUE(m.opened());
  for (const char* w : {"talo", "talon", "talossa", "talosta", "tie", "tiessä", "koira", "koirasta", "katto",
                        "katossa", "Talo", "TALOSSA", "kissa"}) {
    const Answer a = m.analyse(latin1(w));
    EXPECT_EQ(a.result, 10) << w;
    EXPECT_EQ(a.returned, 1) << w;
  }
}

// Near misses of the source: talox has no such ending, koir no such stem, ssa is an ending alone,
// and kato is the weak stem in the nominative, which the TO change excludes. The exact rejecting
// code is left open; only 10 is ruled out.
TEST(FinnishAnalysis, UnknownFormsAreRejected) {
  FinnishModule m;
  for (const char* w : {"talox", "talossaa", "tieta", "koir", "kato", "xyz", "", "ssa", "talo--", "12:"}) {
    const Answer a = m.analyse(latin1(w));
    EXPECT_NE(a.result, 10) << w;
    EXPECT_EQ(a.returned, 0) << w;
  }
}

// The source lists just ssa, so ssä comes from vowel harmony. talo has back vowels and needs ssa;
// tie has only neutral ones and takes ssä. The wrong choice gives result 2, with the harmonised
// word as first alternative.
TEST(FinnishAnalysis, WrongHarmonyProposesTheHarmonisedWord) {
  FinnishModule m;
  const Answer a = m.analyse(latin1("talossä"));
  EXPECT_EQ(a.result, 2);
  ASSERT_FALSE(a.alternatives.empty());
  EXPECT_EQ(a.alternatives[0], "talossa");
  EXPECT_NE(a.flags & 0x100000, 0u);
  const Answer b = m.analyse(latin1("tiessa"));
  EXPECT_EQ(b.result, 2);
  ASSERT_FALSE(b.alternatives.empty());
  EXPECT_EQ(b.alternatives[0], latin1("tiessä"));
}

TEST(FinnishAnalysis, CompoundOfTwoListedWordsBreaksAfterItsFirstPart) {
  FinnishModule m;
  const Answer a = m.analyse("talokoira");
  EXPECT_EQ(a.result, 10);
  // The first five characters are ta-lo, and the search for lo-koi then proves the break at the
  // seam between the parts.
  EXPECT_EQ(breaks("talokoira", a.mask).substr(0, 5), "ta-lo");
  EXPECT_NE(breaks("talokoira", a.mask).find("lo-koi"), std::string::npos);
  EXPECT_EQ(m.analyse("koiratalossa").result, 10);
}

TEST(FinnishAnalysis, AbbreviationTakesAFullStopOrAColonEnding) {
  FinnishModule m;
  const Answer alone = m.analyse("esim");
  EXPECT_NE(alone.result, 10);
  EXPECT_NE(alone.flags & 0x200000, 0u);
  // The second argument sets `retryAllowed`; the same text without it was refused above.
  const Answer retried = m.analyse("esim", true);
  EXPECT_EQ(retried.result, 10);
  EXPECT_NE(retried.flags & 0x200000, 0u);  // the first analysis's status stays
  EXPECT_EQ(m.analyse(latin1("esim:ssä")).result, 10);
  EXPECT_NE(m.analyse("esim:ssa").result, 10);
}

TEST(FinnishAnalysis, LengthLimits) {
  FinnishModule m;
  // 11 is also the value `analyse()` stores before the call, so it does not tell a result set by
  // the module from one left alone.
  EXPECT_EQ(m.analyse(std::string(64, 'a')).result, 11);
  EXPECT_EQ(m.analyse(std::string(65, 'a')).result, 11);
  std::string all;
  for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
  // The windows start at 0, 7 and so on to 189, which covers the byte values 1 to 253 in runs of
  // 64.
  for (size_t i = 0; i + 64 <= all.size(); i += 7) EXPECT_NE(m.analyse(all.substr(i, 64)).result, 10);
  for (int c = 1; c < 256; ++c) m.analyse(std::string(1, static_cast<char>(c)));
}

TEST(FinnishAnalysis, HyphenationOfAnalysedWords) {
  FinnishModule m;
  // The module is built with empty patterns here, so these breaks do not rest on a pattern line.
  EXPECT_EQ(breaks("talossa", m.analyse("talossa").mask), "ta-los-sa");
  EXPECT_EQ(breaks("koirasta", m.analyse("koirasta").mask), "koi-ras-ta");
  EXPECT_EQ(breaks("katto", m.analyse("katto").mask), "kat-to");
}

TEST(FinnishAnalysis, CloseWithoutOpenFails) {
  std::vector<unsigned char> context(kMorfoContextBytes, 0);
  MorfoRequest q{};
  q.op = 2;
  q.context = reinterpret_cast<::MorfoContext*>(context.data());
  EXPECT_EQ(Morfo(&q), 0);
  EXPECT_EQ(q.result, 8);
  EXPECT_NE(q.morfoFlags & 0x800, 0u);
  q.op = 3;
  // Cleared so that the 0x800 checked below must come from this call and not from the close before
  // it.
  q.morfoFlags = 0;
  EXPECT_EQ(Morfo(&q), 0);
  EXPECT_EQ(q.result, 8);
  EXPECT_NE(q.morfoFlags & 0x800, 0u);
}

}  // namespace
}  // namespace lingu::test

namespace lingu::test {
namespace {

// In tiedostoa, 1do gives tie-dos and 1to gives dos-toa; in koirasta, 1ra and 1ta give koi-ras-ta.
// tiedostoa is not a noun of the source, so the mask must be filled for an unlisted word too.
TEST(FinnishAnalysis, HyphenationFollowsThePatterns) {
  // A few of TeX's Finnish patterns: a break before a consonant and a vowel,
  // none inside "st" before "r".
  FinnishModule m(kSmallFinnishSource, "1ta\n1do\n1to\n1ko\n1ra\n1st2r\n");
  ASSERT_TRUE(m.opened());
  EXPECT_EQ(build::show_breaks("tiedostoa", m.analyse("tiedostoa").mask), "tie-dos-toa");
  EXPECT_EQ(build::show_breaks("koirasta", m.analyse("koirasta").mask), "koi-ras-ta");
}

}  // namespace
}  // namespace lingu::test
