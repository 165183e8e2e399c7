/*
 * Checks the attribute tables from SLLngToA, the conversion tables from SLLngToC, and SLchcnv,
 * which converts bytes through the latter, against values written out here. family_of and
 * family_languages hold the expected assignment of languages to tables, so the loops do not take
 * their answer from the code under test. Both depend on kReference, because that instance has the
 * Western tables alone. The slot tests settle which pointers come back; the later tests read
 * through them.
 */
#include "engine/support/charset.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

using lingu::kAttrCapital;
using lingu::kAttrRoman;
using lingu::kAttrSmall;

constexpr bool kReference = lingu::kReferenceInstance;

// The table family each language slot is documented to use in this instance.
enum Family { kNone, kWestern, kCentralEuropean, kRussian, kGreek };

// Slots 20 and up have no tables in either instance. The instances differ in slots 1, 2, 4, 15 and
// 18: slot 18, for example, gives kNone in the reference instance and kCentralEuropean otherwise.
Family family_of(int slot) {
  if (slot < 0 || slot >= 20) return kNone;
  if (kReference) {
    switch (slot) {
      case 1: case 2: case 4: case 15: case 18: return kNone;
      default: return kWestern;
    }
  }
  switch (slot) {
    case 1: case 4: case 18: return kCentralEuropean;
    case 2: return kRussian;
    case 15: return kGreek;
    default: return kWestern;
  }
}

// One representative language per family present in this instance.
std::vector<int16_t> family_languages() {
  if (kReference) return {0};
  return {0, 1, 2, 15};
}

// ---- Slots -----------------------------------------------------------------

TEST(Slots, EachLanguageGetsItsFamilysTable) {
  // Indexed by Family, so the order has to follow the enum, with null for kNone. In the reference
  // instance the last three entries belong to families that family_of does not return, and they go
  // unread.
  const uint32_t* representative[5] = {nullptr, SLLngToA(0), SLLngToA(1), SLLngToA(2),
                                       SLLngToA(15)};
  const unsigned char* conversion[5] = {nullptr, SLLngToC(1, 0), SLLngToC(1, 1), SLLngToC(1, 2),
                                        SLLngToC(1, 15)};
  // Without this, a lookup that returned null for every language would satisfy the SLLngToA
  // comparisons below.
  ASSERT_NE(representative[kWestern], nullptr);
  // Going past 255 covers the reduction to the low 8 bits: 256 lands on slot 0 and must give the
  // Western table, 299 lands on slot 43 and must give null.
  for (int language = 0; language < 300; ++language) {
    const int slot = language & 0xFF;
    const Family f = slot < 38 ? family_of(slot) : kNone;
    const auto l = static_cast<int16_t>(language);
    EXPECT_EQ(SLLngToA(l), representative[f]) << language;
    EXPECT_EQ(SLLngToC(1, l), conversion[f]) << language;
    EXPECT_EQ(SLLngToC(0, l) == nullptr, f == kNone) << language;
  }
}

TEST(Slots, DocumentedLookups) {
  EXPECT_EQ(SLLngToA(25), nullptr);
  EXPECT_EQ(SLLngToA(261), SLLngToA(0));  // low 8 bits are 5
  EXPECT_EQ(SLLngToA(-1), nullptr);
  EXPECT_EQ(SLLngToC(2, 0), nullptr);     // no such direction
  EXPECT_EQ(SLLtoCInit(), 0);
  if constexpr (kReference) {
    EXPECT_EQ(SLLngToA(1), nullptr);
  } else {
    // The loop in the previous test compares with tables it looked up itself, so it would not
    // notice two families sharing one. These inequalities do, for the pairs named.
    EXPECT_NE(SLLngToA(15), SLLngToA(2));
    EXPECT_NE(SLLngToA(1), SLLngToA(0));
  }
}

// ---- Attribute words -------------------------------------------------------

TEST(Attributes, DocumentedWordsInEveryTable) {
  for (int16_t language : family_languages()) {
    const uint32_t* t = SLLngToA(language);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t[0x00], 0x00100400u) << language;
    for (int c = 0x09; c <= 0x0D; ++c) EXPECT_EQ(t[c], 0x02100400u) << language << " " << c;
    EXPECT_EQ(t[0x20], 0x02000400u) << language;
    if (language != 15) {  // the Greek table has no H bit
      EXPECT_EQ(t[0x68], 0xA0000000u) << language;
      EXPECT_EQ(t[0x48], 0xC0000000u) << language;
    }
    for (int c = 'A'; c <= 'Z'; ++c) {
      EXPECT_NE(t[c] & kAttrCapital, 0u) << language << " " << c;
      EXPECT_NE(t[c + 32] & kAttrSmall, 0u) << language << " " << c;
    }
    for (int bit = 0; bit < 3; ++bit)
      for (int c = 0; c < 256; ++c) EXPECT_EQ(t[c] & (1u << bit), 0u) << language << " " << c;
  }
}

TEST(Attributes, EveryCapitalHasItsSmallLetter32Above) {
  for (int16_t language : family_languages()) {
    const uint32_t* t = SLLngToA(language);
    for (int c = 0; c < 256; ++c) {
      if ((t[c] & kAttrCapital) == 0) continue;
      // A fatal check, because c + 32 is used as an index next: a capital at 0xDF still has its
      // partner at 0xFF, but one at 0xE0 would read entry 256, past the end.
      ASSERT_LT(c + 32, 256) << language << " " << c;
      EXPECT_NE(t[c + 32] & kAttrSmall, 0u) << language << " " << c;
      EXPECT_EQ(t[c] & kAttrSmall, 0u) << language << " " << c;
    }
  }
}

TEST(Attributes, RomanNumeralLettersAreExactlyCDILMVX) {
  const uint32_t* t = SLLngToA(0);
  for (int c = 0; c < 256; ++c) {
    // strchr also finds the terminating NUL, so without the second condition byte 0 would count as
    // a Roman numeral letter.
    const bool roman = std::strchr("CDILMVXcdilmvx", c) != nullptr && c != 0;
    EXPECT_EQ((t[c] & kAttrRoman) != 0, roman) << c;
  }
}

TEST(Attributes, WesternWords) {
  const uint32_t* t = SLLngToA(0);
  EXPECT_EQ(t[0x61], 0x20000000u | lingu::kAttrVowel | lingu::kAttrPlainVowel);
  EXPECT_EQ(t[0xE9], 0x20000000u | lingu::kAttrVowel | lingu::kAttrAcute);  // e acute
  EXPECT_EQ(t[0xDF], lingu::kAttrCaseless);                                 // sharp s
  EXPECT_EQ(t[0x2E] & lingu::kAttrSentenceEnd, lingu::kAttrSentenceEnd);
  EXPECT_EQ(t[0x24] & lingu::kAttrCurrency, lingu::kAttrCurrency);
  if constexpr (kReference) {
    // Y acute and Y diaeresis are case pairs; the inverted question mark sits at 0xFF.
    EXPECT_EQ(t[0x9F], 0x44000000u);
    // 0x9F with 0xBF and 0xDD with 0xFD keep the distance of 32. Each pair differs only in having
    // 0x40000000 for the capital and 0x20000000 for the small letter.
    EXPECT_EQ(t[0xBF], 0x24000000u);
    EXPECT_EQ(t[0xDD], 0x50000000u);
    EXPECT_EQ(t[0xFD], 0x30000000u);
    EXPECT_EQ(t[0xFF], 0x01402620u);
  } else {
    EXPECT_EQ(t[0xBF], 0x01402620u);  // inverted question mark
    EXPECT_EQ(t[0x9F], lingu::kAttrAcute);
    EXPECT_EQ(t[0xDD], lingu::kAttrVowel);
    EXPECT_EQ(t[0xFD], lingu::kAttrAcute);
    EXPECT_EQ(t[0xFF], lingu::kAttrVowel);
  }
}

#if !LINGU_REFERENCE
TEST(Attributes, OtherFamiliesSpotChecks) {
  const uint32_t* ce = SLLngToA(1);
  const uint32_t* ru = SLLngToA(2);
  const uint32_t* gr = SLLngToA(15);
  EXPECT_EQ(ce[0xDF], lingu::kAttrCaseless);
  EXPECT_EQ(ce[0x91], kAttrCapital);
  EXPECT_EQ(ru[0xC0], kAttrCapital | lingu::kAttrVowel);
  EXPECT_EQ(ru[0xFF], kAttrSmall | lingu::kAttrVowel);
  EXPECT_EQ(gr[0x58], kAttrCapital | kAttrRoman);
  EXPECT_EQ(gr[0x27], 0x01612400u);  // apostrophe: punctuation, before, after, bit 16, quote, separator
  EXPECT_EQ(gr[0x99], kAttrCapital | lingu::kAttrVowel);
  EXPECT_EQ(gr[0xA0], kAttrCapital | lingu::kAttrGreek3);
  EXPECT_EQ(gr[0x8A], lingu::kAttrDigit);
}
#endif

// ---- Conversion ------------------------------------------------------------

TEST(Conversion, DirectionZeroIsTheInverseOfDirectionOne) {
  for (int16_t language : family_languages()) {
    const unsigned char* toEngine = SLLngToC(1, language);
    const unsigned char* toHost = SLLngToC(0, language);
    ASSERT_NE(toEngine, nullptr);
    ASSERT_NE(toHost, nullptr);
    for (int k = 0; k < 128; ++k) {
      // Entry k stands for byte 128 + k, and 128 comes off a value before it serves as an index,
      // so a value below 128 would index before the table. In the Western tables k = 12 is 0x8C
      // and gives 0xD7, and entry 87 of the other table must lead back to 0x8C.
      ASSERT_GE(toEngine[k], 128) << language << " " << k;
      EXPECT_EQ(toHost[toEngine[k] - 128], 128 + k) << language << " " << k;
      EXPECT_EQ(toEngine[toHost[k] - 128], 128 + k) << language << " " << k;
    }
  }
}

std::vector<unsigned char> convert(std::vector<unsigned char> in, int16_t direction,
                                   int16_t language, int32_t expected = 0) {
  // One byte more than the input leaves room for the NUL that SLchcnv appends, and the 0xEE
  // filling makes a missing NUL visible. The extra byte is dropped before returning, so callers
  // compare just the converted bytes.
  std::vector<unsigned char> out(in.size() + 1, 0xEE);
  EXPECT_EQ(SLchcnv(in.data(), static_cast<int16_t>(in.size()), out.data(), direction, language),
            expected);
  if (expected == 0) {
    EXPECT_EQ(out.back(), 0);
  }
  out.pop_back();
  return out;
}

using Bytes = std::vector<unsigned char>;

TEST(Conversion, WesternPair) {
  EXPECT_EQ(convert({0x8C}, 1, 0), Bytes{0xD7});
  EXPECT_EQ(convert({0xD7}, 0, 0), Bytes{0x8C});
  EXPECT_EQ(convert({0x9C, 0x9F, 0xA4}, 1, 0), (Bytes{0xF7, 0xDD, 0xA8}));
  if constexpr (kReference) {
    // In this instance the three bytes form a cycle, 0xBF to 0xFF to 0xFD to 0xBF, so a table used
    // in the wrong direction gives a different answer, which a simple swap would hide.
    EXPECT_EQ(convert({0xBF, 0xFF, 0xFD}, 1, 0), (Bytes{0xFF, 0xFD, 0xBF}));
    EXPECT_EQ(convert({0xFF, 0xFD, 0xBF}, 0, 0), (Bytes{0xBF, 0xFF, 0xFD}));
  } else {
    EXPECT_EQ(convert({0xBF, 0xFF}, 1, 0), (Bytes{0xBF, 0xFF}));
    EXPECT_EQ(convert({0xBF, 0xFF}, 0, 0), (Bytes{0xBF, 0xFF}));
  }
}

#if !LINGU_REFERENCE
TEST(Conversion, OtherFamilies) {
  EXPECT_EQ(convert({0xB0, 0xB1}, 1, 2), (Bytes{0xC0, 0xC1}));  // Cyrillic capitals
  EXPECT_EQ(convert({0xC0, 0xC1}, 0, 2), (Bytes{0xB0, 0xB1}));
  EXPECT_EQ(convert({0x90, 0x8E}, 1, 2), (Bytes{0x80, 0xA0}));  // the extra pair
  EXPECT_EQ(convert({0xA1}, 1, 1), Bytes{0x91});                // Central European row swap
  EXPECT_EQ(convert({0x91}, 0, 1), Bytes{0xA1});
  EXPECT_EQ(convert({0x99, 0xB9, 0xDB, 0xFB, 0xFF}, 0, 15),     // Greek alpha, alpha, unchanged
            (Bytes{0xC1, 0xE1, 0xDB, 0xFB, 0xFF}));
  EXPECT_EQ(convert({0xDC, 0xF4}, 0, 15), (Bytes{0x87, 0x9F}));
}
#endif

TEST(Conversion, MissingTablesAnswer8AndLeaveTheTarget) {
  unsigned char source[] = {0xB0, 0};
  unsigned char target[] = {0x55, 0x55};
  EXPECT_EQ(SLchcnv(source, 1, target, 1, 20), 8);
  EXPECT_EQ(SLchcnv(source, 1, target, 2, 0), 8);
  EXPECT_EQ(SLchcnv(source, 1, target, 1, 300), 8);  // low 8 bits 44
  if constexpr (kReference) {
    EXPECT_EQ(SLchcnv(source, 1, target, 1, 2), 8);
  }
  EXPECT_EQ(target[0], 0x55);
  EXPECT_EQ(target[1], 0x55);
}

TEST(Conversion, LengthBelowOneWritesOnlyTheNul) {
  unsigned char source[] = {'a', 0};
  unsigned char target[] = {0x55, 0x55};
  EXPECT_EQ(SLchcnv(source, 0, target, 1, 0), 0);
  EXPECT_EQ(target[0], 0);
  EXPECT_EQ(target[1], 0x55);
  target[0] = 0x55;
  EXPECT_EQ(SLchcnv(source, -5, target, 0, 0), 0);
  EXPECT_EQ(target[0], 0);
}

TEST(Conversion, InPlaceAndEmbeddedNulAndLowBytes) {
  unsigned char text[] = {'a', 0, 0x8C, 0x7F, 0xEE};
  // Source and target are the same buffer. The length of 4 decides how much is converted, so the
  // NUL at index 1 does not end it, and the terminator overwrites the 0xEE at index 4.
  EXPECT_EQ(SLchcnv(text, 4, text, 1, 0), 0);
  const unsigned char expected[] = {'a', 0, 0xD7, 0x7F, 0};
  EXPECT_EQ(std::memcmp(text, expected, sizeof expected), 0);
}

TEST(Conversion, EveryByteRoundTrips) {
  Bytes all(256);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<unsigned char>(i);
  for (int16_t language : family_languages()) {
    EXPECT_EQ(convert(convert(all, 1, language), 0, language), all) << language;
    EXPECT_EQ(convert(convert(all, 0, language), 1, language), all) << language;
  }
}

}  // namespace
