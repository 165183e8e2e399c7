// The builder's spelling changes at a break, read from their source and
// loaded by the lookup: German "ck" is broken as "k-k".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/proof/hyphenation_lookup.h"
#include "tests/engine/proof/hyphenation_fixture.h"
#include "tools/lingu-build/hyphenation_changes.h"
#include "tools/lingu-build/hyphenation_triples.h"

namespace lingu::test {
namespace {

using namespace build;
using lingu::LINGU_INSTANCE_NS::kIhGerman;

HyphenationFileSpec german_spec(const std::string& source) {
  std::vector<SpellingChange> changes;
  std::string error;
  EXPECT_TRUE(parse_spelling_changes(source, "de.changes", 6, changes, error)) << error;
  HyphenationFileSpec spec = small_spec(kIhGerman);
  // Room for the blanks around the word that the rules at a word's end read.
  spec.window = 8;
  spec.blocks[hyphenation_key('u', 'c')] = {entry(kHyphBreak)};
  spec.blocks[hyphenation_key('a', 'b')] = {entry(kHyphBreak)};
  add_spelling_changes(changes, 6, spec.blocks);
  return spec;
}

TEST(HyphenationChanges, CkIsBrokenAsKK) {
  LoadedHyphenation h(german_spec("# German\nck k-k\n"));
  ASSERT_TRUE(h.loaded());
  struct Case {
    const char* word;
    const char* changed;  // "" when the spelling stays
  };
  for (const Case& c : {Case{"zucker", "zuk-ker"}, Case{"Zucker", "Zuk-ker"},
                        Case{"zuckerfabrik", "zuk-kerfa-brik"}, Case{"b\xE4" "cker", "b\xE4k-ker"},
                        // The letter after the rule ends the word; the
                        // rule begins the word too.
                        Case{"glocke", "glok-ke"}, Case{"Ecke", "Ek-ke"},
                        Case{"s\xE4" "cke", "s\xE4k-ke"}, Case{"ecken", "ek-ken"},
                        Case{"br\xFC" "cke", "br\xFCk-ke"},
                        Case{"stuck", ""}, Case{"kabel", ""}, Case{"cke", ""},
                        // Before a consonant "ck" stays (Ruck-sack, Rück-grat).
                        Case{"rucksack", ""}, Case{"ruckgrat", ""}}) {
    h.hyphenate(c.word);
    if (*c.changed == 0) {
      EXPECT_EQ(h.request().changed, 0) << c.word;
    } else {
      EXPECT_EQ(h.request().changed, 1) << c.word;
      EXPECT_EQ(h.changed(), c.changed) << c.word;
    }
  }
}

// Where the patterns break behind "ck" (Back-ofen: a seam of a compound),
// the word keeps its spelling; other words with the same letters around the
// split still change, as do those under keys no seam stands at.
TEST(HyphenationChanges, CkAtASeamIsNotChanged) {
  LiangHyphenator tex(6);
  std::string error;
  ASSERT_TRUE(tex.add_patterns("k1ofen\n", "p", error)) << error;
  const std::vector<std::string> words = {"Backofen", "Backofens", "Lockomat", "Zucker", "Stock"};
  HyphenationFileSpec spec = german_spec("ck k-k\n");
  std::vector<SpellingChange> changes;
  ASSERT_TRUE(parse_spelling_changes("ck k-k\n", "t", 6, changes, error)) << error;
  const SeamFacts facts = keep_changes_off_seams(changes, words, tex, 6, spec, spec.blocks);
  EXPECT_EQ(facts.seams, 2u);
  EXPECT_EQ(facts.keys, 1u);
  EXPECT_EQ(facts.entries, 1u);
  EXPECT_EQ(facts.unreached, 0u);
  LoadedHyphenation h(spec);
  ASSERT_TRUE(h.loaded());
  struct Case {
    const char* word;
    const char* changed;  // "" when the spelling stays
  };
  for (const Case& c : {Case{"backofen", ""}, Case{"Backofen", ""}, Case{"backofens", ""},
                        // Not listed, with a seam's letters around the split.
                        Case{"sackofen", ""},
                        Case{"lockomat", "lok-komat"}, Case{"glockomat", "glok-komat"},
                        Case{"zucker", "zuk-ker"}, Case{"Zucker", "Zuk-ker"},
                        Case{"glocke", "glok-ke"}}) {
    h.hyphenate(c.word);
    if (*c.changed == 0) {
      EXPECT_EQ(h.request().changed, 0) << c.word << ": " << h.changed();
    } else {
      EXPECT_EQ(h.request().changed, 1) << c.word;
      EXPECT_EQ(h.changed(), c.changed) << c.word;
    }
  }
}

TEST(HyphenationChanges, SourceErrors) {
  std::vector<SpellingChange> changes;
  std::string error;
  // The lines about three equal letters only where the caller reads them.
  for (const char* bad : {"three-letters\n", "not Bettina\n", "ck\n", 
                          "ck kk\n", "ck -kk\n", "ck kk-\n", "ck k-k-k\n", "ckx kk-x\n",
                          "ck k-k extra\n", "c\xFF k-k\n"}) {
    EXPECT_FALSE(parse_spelling_changes(bad, "t", 6, changes, error)) << bad;
    EXPECT_NE(error.find("t:1:"), std::string::npos) << error;
  }
  ASSERT_TRUE(parse_spelling_changes("\n# none\n  ck  k-k  # the break\n", "t", 6, changes, error));
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].broken, "kk");
  EXPECT_EQ(changes[0].breakAfter, 1);
}

}  // namespace
}  // namespace lingu::test

namespace lingu::test {
namespace {

using namespace build;
using lingu::LINGU_INSTANCE_NS::kIhGerman;

// Compounds written with two of three equal consonants, found in a list and
// changed at the break by the lookup; other words with the same letters
// around the break keep their spelling.
TEST(HyphenationChanges, ThreeEqualLettersFromTheList) {
  const std::vector<std::string> words = {
      "Schiff", "Fahrt", "Fahrten", "Schiffahrt", "Schiffahrten", "Stoff", "Fetzen", "Stoffetzen",
      // Ball + Last, but also Ball + Ast: no such compound.
      "Ball", "Last", "Ast", "Ballast",
      // An inflected form of a word that does not split so (no noun Fel).
      "Griff", "Fels", "Griffel", "Griffels",
      // Left out by name.
      "Bett", "Tina", "Bettina",
      // Lower case: no noun compound.
      "schiffahrt", "stiefahnen", "Schifahrt"};
  ThreeLetterSettings threes;
  std::vector<SpellingChange> rules;
  std::string error;
  ASSERT_TRUE(parse_spelling_changes("three-letters\nnot Bettina\n", "t", 6, rules, error, &threes))
      << error;
  EXPECT_TRUE(threes.derive);
  const std::vector<ThreeLetterBreak> found = find_three_letter_breaks(words, 6, threes.excluded);
  const std::vector<ThreeLetterBreak> expected = {
      {"schiffahrt", 6}, {"schiffahrten", 6}, {"stoffetzen", 5}};
  EXPECT_EQ(found, expected);

  HyphenationFileSpec spec = small_spec(kIhGerman);
  spec.window = 8;
  EXPECT_EQ(add_three_letter_breaks(found, words, 6, spec, spec.blocks), 3u);
  LoadedHyphenation h(spec);
  ASSERT_TRUE(h.loaded());
  struct Case {
    const char* word;
    const char* changed;  // "" when the spelling stays
  };
  for (const Case& c : {Case{"schiffahrt", "schiff-fahrt"}, Case{"Schiffahrten", "Schiff-fahrten"},
                        Case{"stoffetzen", "stoff-fetzen"},
                        // Not in the list but holding a listed one at its break.
                        Case{"dampfschiffahrt", "dampfschiff-fahrt"}, Case{"stiefahnen", ""},
                        Case{"schifahrt", ""}, Case{"ballast", ""}, Case{"schifffahrt", ""}}) {
    h.hyphenate(c.word);
    if (*c.changed == 0) {
      EXPECT_EQ(h.request().changed, 0) << c.word << ": " << h.changed();
    } else {
      EXPECT_EQ(h.request().changed, 1) << c.word;
      EXPECT_EQ(h.changed(), c.changed) << c.word;
    }
  }
}

// A window without room for context tells no word from another: nothing is
// added rather than a rule that changes other words.
TEST(HyphenationChanges, ThreeEqualLettersNeedContext) {
  const std::vector<std::string> words = {"Schiff", "Fahrt", "Schiffahrt", "Strafahrt"};
  const std::vector<ThreeLetterBreak> found = find_three_letter_breaks(words, 6, {});
  ASSERT_EQ(found.size(), 1u);
  HyphenationFileSpec spec = small_spec(kIhGerman);
  spec.window = 2;
  EXPECT_EQ(add_three_letter_breaks(found, words, 6, spec, spec.blocks), 0u);
  EXPECT_TRUE(spec.blocks.empty());
}

}  // namespace
}  // namespace lingu::test
