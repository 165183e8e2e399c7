// Hyphenating words over hand-made pattern files: split patterns and their
// marks, the vowel rule, whole-word entries, prefix boundaries and the
// exception table, suffixes and elisions, hyphens, spellings that change at a
// break, the ends of a key's block, the cache, and refused words.
#include "engine/proof/hyphenation_lookup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/proof/hyphenation_cache.h"
#include "engine/proof/hyphenation_exceptions.h"
#include "engine/proof/hyphenation_file.h"
#include "engine/support/hash.h"
#include "tests/engine/proof/hyphenation_fixture.h"

namespace lingu::test {
namespace {

using build::hyphenation_key;
using build::kHyphBoundary;
using build::kHyphBreak;
using build::kHyphChange;
using build::kHyphChangeGiven;
using build::kHyphElision;
using build::kHyphNoBreak;
using build::kHyphSuffix;
using build::kHyphWholeWord;
using namespace lingu::LINGU_INSTANCE_NS;

constexpr uint32_t at(int position) { return 0x80000000u >> position; }

const unsigned char* text(const char* s) { return reinterpret_cast<const unsigned char*>(s); }

TEST(HyphenationLookup, BreakWhereExactlyOneMarkIsRaised) {
  build::HyphenationFileSpec spec = small_spec(kIhEnglish);
  spec.blocks[hyphenation_key('n', 't')] = {entry(kHyphBreak)};
  spec.blocks[hyphenation_key('n', 't', 'e')] = {entry(kHyphNoBreak)};
  LoadedHyphenation h(spec);
  ASSERT_TRUE(h.loaded());
  EXPECT_EQ(h.hyphenate("wintry"), "win-try");  // mark A only
  EXPECT_EQ(h.hyphenate("winter"), "winter");   // marks A and B
  EXPECT_EQ(h.request().changed, 0);
}

TEST(HyphenationLookup, VowelRuleDropsPartsWithoutVowel) {
  for (const auto& [language, expected] :
       {std::pair<uint8_t, const char*>{kIhEnglish, "mistrust"}, {kIhCzech, "mis-t-rus-t"}}) {
    build::HyphenationFileSpec spec = small_spec(language);
    spec.blocks[hyphenation_key('s', 't')] = {entry(kHyphBreak)};
    spec.blocks[hyphenation_key('t', 'r')] = {entry(kHyphBreak)};
    LoadedHyphenation h(spec);
    // "t" between two breaks has no vowel: that break goes with the one
    // before it; so does the break before the final "t". Czech keeps all.
    EXPECT_EQ(h.hyphenate("mistrust"), expected) << int(language);
  }
}

TEST(HyphenationLookup, WholeWordEntriesByCapitalFlag) {
  build::HyphenationFileSpec spec = small_spec(kIhEnglish);
  spec.blocks[hyphenation_key('n', 't')] = {entry(kHyphBreak)};
  spec.blocks[hyphenation_key('w', 'i', 'n')] = {entry(kHyphWholeWord, "ter", at(2)),
                                                 entry(kHyphWholeWord, "ter", at(0) | at(2), true)};
  LoadedHyphenation h(spec);
  EXPECT_EQ(h.hyphenate("winter"), "winter");    // the mask XOR-ed away
  EXPECT_EQ(h.hyphenate("Winter"), "W-inter");   // its own entry; no vowel rule
  EXPECT_EQ(h.hyphenate("winters"), "win-ters"); // not the whole word
}

TEST(HyphenationLookup, PrefixBoundaryIsAddedAfterTheVowelRule) {
  build::HyphenationFileSpec spec = small_spec(kIhEnglish);
  spec.blocks[hyphenation_key('u', 'n')] = {entry(kHyphBoundary)};
  LoadedHyphenation h(spec);
  EXPECT_EQ(h.hyphenate("unable"), "un-able");
  EXPECT_EQ(h.hyphenate("unbelievable"), "un-believable");
  EXPECT_EQ(h.hyphenate("unbelievable"), "un-believable");  // not taken from the cache
}

TEST(HyphenationLookup, GermanBoundaryYieldsToTheExceptionTable) {
  build::HyphenationFileSpec spec = small_spec(kIhGerman);
  spec.blocks[hyphenation_key('e', 'r')] = {entry(kHyphBreak)};
  spec.blocks[hyphenation_key('v', 'e', 'r')] = {entry(kHyphBoundary)};
  spec.exceptions = build::build_exception_table({"ein"});
  LoadedHyphenation h(spec);
  ASSERT_EQ(IsValidRMCC(text("ein"), &h.request()), 0);
  ASSERT_EQ(IsValidRMCC(text("kauf"), &h.request()), 1);
  // The boundary replaces the breaks next to it...
  EXPECT_EQ(h.hyphenate("Verkauf"), "Ver-kauf");
  // ...unless the rest of the word is listed: the exception table wins.
  EXPECT_EQ(h.hyphenate("Verein"), "Ve-rein");
  // German takes boundaries only in words with a capital first letter.
  EXPECT_EQ(h.hyphenate("verkauf"), "ve-rkauf");
}

TEST(HyphenationLookup, ExceptionTest) {
  build::HyphenationFileSpec spec = small_spec(kIhGerman);
  spec.blocks[hyphenation_key('a', 'b')] = {entry(kHyphBreak)};
  LoadedHyphenation none(spec);
  EXPECT_EQ(IsValidRMCC(text("ein"), &none.request()), 1);  // no table lists nothing
  spec.exceptions = build::build_exception_table({"ein"});
  LoadedHyphenation h(spec);
  for (const char* listed : {"'ein", "e", "einE"}) EXPECT_EQ(IsValidRMCC(text(listed), &h.request()), 0);
}

TEST(HyphenationLookup, SpanishSuffixNotAfterBOrG) {
  build::HyphenationFileSpec spec = small_spec(kIhSpanish);
  // "ando", read backwards: key "od", entry "na"; its own break "an-do".
  spec.blocks[hyphenation_key('o', 'd')] = {entry(kHyphSuffix, "na", 0x4000)};
  LoadedHyphenation h(spec);
  EXPECT_EQ(h.hyphenate("cantando"), "cant-an-do");
  EXPECT_EQ(h.hyphenate("acabando"), "acabando");
  EXPECT_EQ(h.hyphenate("llegando"), "llegando");
}

TEST(HyphenationLookup, FrenchTwoLetterElision) {
  build::HyphenationFileSpec spec = small_spec(kIhFrench);
  spec.blocks[hyphenation_key('l', '\'')] = {entry(kHyphElision, "", 0x4000)};
  spec.blocks[hyphenation_key('a', 'm')] = {entry(kHyphBreak)};
  LoadedHyphenation h(spec);
  EXPECT_EQ(h.hyphenate("amour"), "a-mour");
  // The core's break after its first letter would be the word's third.
  EXPECT_EQ(h.hyphenate("l'amour"), "l'-amour");
}

TEST(HyphenationLookup, RefusedAndUnbrokenWords) {
  build::HyphenationFileSpec spec = small_spec(kIhEnglish);
  spec.blocks[hyphenation_key('a', 'b')] = {entry(kHyphBreak)};
  LoadedHyphenation h(spec);
  IhRequest& r = h.request();
  EXPECT_EQ(h.run("ab"), 0);
  EXPECT_EQ(r.mask.bits[0], 0u);
  EXPECT_EQ(h.run(std::string(65, 'a')), 8);
  EXPECT_EQ(r.refusal, kIhRefuseTooLong);
  EXPECT_EQ(h.run(std::string(63, 'a')), 0);
  EXPECT_EQ(r.refusal, 0);
  for (const char* word : {"12:30", "etc.", "ab.ab"}) {
    EXPECT_EQ(h.run(word), 0) << word;
    EXPECT_EQ(r.wordFlags, kIhWordNotHyphenated) << word;
    EXPECT_EQ(r.mask.bits[0] | r.mask.bits[1], 0u) << word;
  }
  EXPECT_EQ(h.hyphenate("xabo"), "xa-bo");
}

TEST(HyphenationLookup, EnglishVariantI) {
  build::HyphenationFileSpec spec = small_spec(kIhEnglish, 'i');
  spec.blocks[hyphenation_key('i', 'o')] = {entry(kHyphBreak)};
  spec.blocks[hyphenation_key('o', 'w')] = {entry(kHyphBreak)};
  LoadedHyphenation h(spec);
  IhRequest& r = h.request();
  ASSERT_EQ(h.run("well-known"), 0);
  EXPECT_EQ(r.mask.bits[0], at(4));  // only after the hyphen
  EXPECT_EQ(r.changedMask.bits[0], at(4));
  EXPECT_EQ(r.wordFlags, kIhWordBrokenAtHyphens);
  EXPECT_EQ(h.hyphenate("lion"), "li-on");
  EXPECT_EQ(h.hyphenate("lion's"), "li-on's");  // hyphenated as "lion"
}

// "zucker" breaks as "zuk-ker": the rule under "cke" replaces those three
// letters by "kke" and breaks after their first; the changed word is then
// hyphenated on its own.
build::HyphenationFileSpec change_spec(uint8_t kind, const std::string& replacement) {
  build::HyphenationFileSpec spec = small_spec(kIhGerman);
  spec.blocks[hyphenation_key('c', 'k', 'e')] = {entry(kind, " " + replacement, at(0))};
  spec.blocks[hyphenation_key('k', 'k')] = {entry(kHyphBreak)};
  spec.blocks[hyphenation_key('u', 'c')] = {entry(kHyphBreak)};
  return spec;
}

TEST(HyphenationLookup, SpellingChangeHyphenatedAgain) {
  LoadedHyphenation h(change_spec(kHyphChange, "kke"));
  EXPECT_EQ(h.hyphenate("zucker"), "zuc-ker");
  EXPECT_EQ(h.request().changed, 1);
  EXPECT_EQ(h.changed(), "zuk-ker");
  EXPECT_EQ(h.hyphenate("Zucker"), "Zuc-ker");
  EXPECT_EQ(h.changed(), "Zuk-ker");  // recapitalised like the word
  EXPECT_EQ(h.request().capClass, 1);  // the word's own, not the changed word's
  EXPECT_EQ(h.request().capMap[0], at(0));
  EXPECT_EQ(h.hyphenate("zuckerl"), "zuc-kerl");
  h.hyphenate("kuchen");
  EXPECT_EQ(h.request().changed, 0);
}

TEST(HyphenationLookup, SpellingChangeWithGivenMask) {
  LoadedHyphenation h(change_spec(kHyphChangeGiven, "kke"));
  // The word keeps its own breaks; the changed word takes the rule's mask.
  EXPECT_EQ(h.hyphenate("zucker"), "zu-cker");
  EXPECT_EQ(h.request().changed, 1);
  EXPECT_EQ(h.changed(), "zuk-ker");
}

TEST(HyphenationLookup, NestedSpellingChangesEnd) {
  // A rule that gives the word back unchanged would hyphenate it again and
  // again; changes are followed only a few levels deep.
  LoadedHyphenation same(change_spec(kHyphChange, "cke"));
  EXPECT_EQ(same.run("zucker"), 0);
  EXPECT_EQ(same.request().changed, 1);
  EXPECT_STREQ(reinterpret_cast<const char*>(same.request().changedWord), "zucker");
  // One that grows the word each time stops as well.
  LoadedHyphenation growing(change_spec(kHyphChange, "ckcke"));
  EXPECT_EQ(growing.run("zucker"), 0);
  EXPECT_EQ(growing.request().changed, 1);
}

// Two keys whose blocks touch: "ab" holds an entry that matches and does
// nothing (kind 11), "ac" one that breaks. Decoding "ab" must stop where the
// block of "ac" begins, whatever the codes look like there.
struct Layout {
  const char* what;
  std::vector<unsigned char> data;
  uint32_t secondOffset;
  uint8_t secondOpening;
  bool sharedCode;
};

class HyphenationBlockEnd : public testing::TestWithParam<Layout> {};

TEST_P(HyphenationBlockEnd, DecodingStopsAtTheNextKey) {
  const Layout& layout = GetParam();
  RawHyphenationFile f;
  f.language = kIhCzech;
  f.single_byte_codes();  // code c stands for byte c - 1
  if (layout.sharedCode) {
    f.offsets[200] = static_cast<uint16_t>(f.codes.size());
    f.lengths[200] = 3;
    f.codes.insert(f.codes.end(), {0, 0, 1});  // payload's last byte, header, kind 1
  }
  f.data = layout.data;
  f.add_key(hyphenation_key('a', 'b'), 1, 1);
  f.add_key(hyphenation_key('a', 'c'), layout.secondOffset, layout.secondOpening);
  LoadedHyphenation h(f.bytes(), kIhCzech);
  ASSERT_TRUE(h.loaded());
  EXPECT_EQ(h.hyphenate("xabx"), "xabx");
  EXPECT_EQ(h.hyphenate("xacx"), "xa-cx");
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, HyphenationBlockEnd,
    testing::Values(
        // header 0, kind 11, 4 payload bytes | header 0, kind 1 | end
        Layout{"SingleByteCodes", {1, 12, 1, 1, 1, 1, 1, 2, 0}, 7, 1, false},
        Layout{"OpeningZero", {1, 12, 1, 1, 1, 1, 1, 2, 0}, 7, 0, false},
        Layout{"InsideACode", {1, 12, 1, 1, 1, 200, 0}, 6, 2, true}),
    [](const testing::TestParamInfo<Layout>& info) { return std::string(info.param.what); });

// Finds two words of 12 letters that share a cache slot and key.
std::pair<std::string, std::string> cache_collision() {
  std::mt19937 random(7);
  std::map<uint32_t, std::string> seen;
  const char letters[] = "aent";
  for (;;) {
    std::string word(12, 'a');
    for (char& c : word) c = letters[random() % 4];
    uint16_t hash = 0;
    uint16_t fold = 0;
    SLfun(text(word.c_str()), 0, 11, &hash, &fold);
    const uint32_t place = (uint32_t{hash} << 8) | (fold & 255);
    auto [it, added] = seen.emplace(place, word);
    if (!added && it->second != word) return {it->second, word};
  }
}

TEST(HyphenationLookup, CacheHitsOnlyTheSameWord) {
  build::HyphenationFileSpec spec = small_spec(kIhEnglish);
  spec.blocks[hyphenation_key('a', 'n')] = {entry(kHyphBreak)};
  spec.blocks[hyphenation_key('e', 't')] = {entry(kHyphBreak)};
  spec.blocks[hyphenation_key('t', 'a')] = {entry(kHyphBreak)};
  const auto [first, second] = cache_collision();
  LoadedHyphenation cold(spec);
  const std::string secondCold = cold.hyphenate(second);

  LoadedHyphenation h(spec);
  const std::string firstResult = h.hyphenate(first);
  ASSERT_EQ(IHcache(text(first.c_str()), 12, kIhCacheLookup, &h.request()), 1);
  EXPECT_EQ(IHcache(text(second.c_str()), 12, kIhCacheLookup, &h.request()), 0);
  EXPECT_EQ(h.hyphenate(second), secondCold);
  EXPECT_EQ(h.hyphenate(first), firstResult);  // served from the cache
}

TEST(HyphenationLookup, CacheKeepsOnlyEarlyBreaks) {
  build::HyphenationFileSpec spec = small_spec(kIhEnglish);
  LoadedHyphenation h(spec);
  IhRequest& r = h.request();
  r.mask.bits[0] = at(13);
  r.mask.bits[1] = 0;
  EXPECT_EQ(IHcache(text("abcdefghijkl"), 12, kIhCacheStore, &r), 1);
  r.mask.bits[0] = at(14);
  EXPECT_EQ(IHcache(text("bcdefghijklm"), 12, kIhCacheStore, &r), 0);
  EXPECT_EQ(IHcache(text("abcdefghij"), 10, kIhCacheStore, &r), 0);  // too short
  r.mask.bits[0] = 0;
  ASSERT_EQ(IHcache(text("abcdefghijkl"), 12, kIhCacheLookup, &r), 1);
  EXPECT_EQ(r.mask.bits[0], at(13));
}

}  // namespace
}  // namespace lingu::test
