// The hyphen-mask algorithms of the proofing wrapper on scripted masks.
#include <gtest/gtest.h>

#include "component/kob_wrapper.h"

using namespace kobmask;

namespace {

// A mask with breaks at the given positions.
struct Mask {
  uint32_t bits[2] = {0, 0};
  Mask(std::initializer_list<int> positions) {
    for (int k : positions) bits[k / 32] |= 1u << (31 - k % 32);
  }
};

Sequence<int16_t> Positions(const Mask& m) {
  Sequence<int16_t> out;
  GetHyphenPositions(out, m.bits);
  return out;
}

}  // namespace

TEST(KobMasks, ScansFindNextAndPrevious) {
  const Mask m{1, 3, 40, 63};
  struct Case {
    int16_t from, next, previous;
  } cases[] = {{-1, 1, -1}, {0, 1, -1}, {1, 1, 1}, {2, 3, 1}, {4, 40, 3},
               {41, 63, 40}, {63, 63, 63}, {64, -1, 63}, {32767, -1, 63}};
  for (const Case& c : cases) {
    EXPECT_EQ(GetNextHyphenPos(c.from, m.bits), c.next) << c.from;
    EXPECT_EQ(GetPreviousHyphenPos(c.from, m.bits), c.previous) << c.from;
  }
  EXPECT_EQ(Positions(m), (Sequence<int16_t>{1, 3, 40, 63}));
  EXPECT_TRUE(Positions(Mask{}).empty());
}

TEST(KobMasks, MergeKeepsDuplicatesSecondFirst) {
  EXPECT_EQ(SeqMergeSorted({2, 5}, {5, 7}), (Sequence<int16_t>{2, 5, 5, 7}));
  EXPECT_EQ(SeqMergeSorted({}, {4}), (Sequence<int16_t>{4}));
  EXPECT_EQ(SeqMergeSorted({4}, {}), (Sequence<int16_t>{4}));
}

TEST(KobMasks, PossibleHyphensMarkEachPositionOnce) {
  XPossibleHyphensRef p = BuildPossibleHyphens("abcdef", Mask{1, 3}.bits, "", Mask{}.bits);
  ASSERT_TRUE(p.is());
  EXPECT_EQ(p->getPossibleHyphens(), u"ab=cd=ef");
  EXPECT_EQ(p->getOrigHyphensPositions(), (Sequence<int16_t>{1, 3}));
  // A changed spelling of equal length whose break repeats one of the
  // word's: listed and marked once.
  p = BuildPossibleHyphens("abcdef", Mask{1, 3}.bits, "abcdeg", Mask{3}.bits);
  EXPECT_EQ(p->getPossibleHyphens(), u"ab=cd=eg");
  EXPECT_EQ(p->getOrigHyphensPositions(), (Sequence<int16_t>{1, 3}));
  // Breaks outside the word are not the word's.
  p = BuildPossibleHyphens("abc", Mask{1, 2, 40}.bits, "", Mask{}.bits);
  EXPECT_EQ(p->getPossibleHyphens(), u"ab=c");
  EXPECT_EQ(p->getOrigHyphensPositions(), (Sequence<int16_t>{1}));
}

TEST(KobMasks, ChangedSpellingLongerThanWord) {
  // "Zucker" broken as "Zuk-ker": the changed spelling "Zukker" marks its
  // break after letter 3.
  XPossibleHyphensRef p = BuildPossibleHyphens("Zucker", Mask{}.bits, "Zukker", Mask{2}.bits);
  EXPECT_EQ(p->getPossibleHyphens(), u"Zuk=ker");
  // "Schiffahrt" (old spelling) breaks as "Schiff-fahrt".
  p = BuildPossibleHyphens("Schiffahrt", Mask{}.bits, "Schifffahrt", Mask{5}.bits);
  EXPECT_EQ(p->getOrigHyphensPositions(), (Sequence<int16_t>{4}));
  EXPECT_EQ(p->getPossibleHyphens(), u"Schiff=fahrt");
}

TEST(KobMasks, AltSpellingPosition) {
  // Equal lengths: the mark at the position.
  EXPECT_EQ(GetAltSpellingPos(2, "Zucker", "Zukker", Mask{2}.bits), 2);
  EXPECT_EQ(GetAltSpellingPos(1, "Zucker", "Zukker", Mask{2}.bits), -1);
  EXPECT_EQ(GetAltSpellingPos(2, "Zucker", "", Mask{2}.bits), -1);
  EXPECT_EQ(GetAltSpellingPos(2, "Zucker", "Zukker", Mask{}.bits), -1);
  // A mark in the second u32 lies at 32 or beyond.
  const std::string w(40, 'a');
  std::string changed = w;
  changed[35] = 'b';
  EXPECT_EQ(GetAltSpellingPos(34, w, changed, Mask{34}.bits), 34);
  // Different lengths: the windows around the break decide.
  EXPECT_EQ(GetAltSpellingPos(4, "Schiffahrt", "Schifffahrt", Mask{5}.bits), 5);
  EXPECT_EQ(GetAltSpellingPos(0, "Schiffahrt", "Schifffahrt", Mask{5}.bits), -1);
}

TEST(KobMasks, AltSpellingReplacement) {
  XAlternativeSpellingRef a = BuildAltSpelling(2, "Zucker", 2, "Zukker");
  ASSERT_TRUE(a.is());
  EXPECT_EQ(a->getChangedPos(), 2);
  EXPECT_EQ(a->getChangedLength(), 1);
  EXPECT_EQ(a->getReplacement(), u"k");
  EXPECT_EQ(a->getHyphenatedWord(), u"Zukker");
  EXPECT_EQ(a->getHyphenPos(), 2);
  // The "a" after "Schiff" becomes "fa".
  a = BuildAltSpelling(5, "Schiffahrt", 5, "Schifffahrt");
  EXPECT_EQ(a->getChangedPos(), 6);
  EXPECT_EQ(a->getChangedLength(), 1);
  EXPECT_EQ(a->getReplacement(), u"fa");
}
