// The builder's spelling changes at a break, read from their source and
// loaded by the lookup: German "ck" is broken as "k-k".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/proof/hyphenation_lookup.h"
#include "tests/engine/proof/hyphenation_fixture.h"
#include "tools/lingu-build/hyphenation_changes.h"

namespace lingu::test {
namespace {

using namespace build;
using lingu::LINGU_INSTANCE_NS::kIhGerman;

HyphenationFileSpec german_spec(const std::string& source) {
  std::vector<SpellingChange> changes;
  std::string error;
  EXPECT_TRUE(parse_spelling_changes(source, "de.changes", 6, changes, error)) << error;
  HyphenationFileSpec spec = small_spec(kIhGerman);
  spec.blocks[hyphenation_key('k', 'k')] = {entry(kHyphBreak)};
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
                        // A rule never reaches the word's last letter.
                        Case{"glocke", ""}, Case{"stuck", ""}, Case{"kabel", ""}}) {
    h.hyphenate(c.word);
    if (*c.changed == 0) {
      EXPECT_EQ(h.request().changed, 0) << c.word;
    } else {
      EXPECT_EQ(h.request().changed, 1) << c.word;
      EXPECT_EQ(h.changed(), c.changed) << c.word;
    }
  }
}

TEST(HyphenationChanges, SourceErrors) {
  std::vector<SpellingChange> changes;
  std::string error;
  for (const char* bad : {"ck\n", "ck kk\n", "ck -kk\n", "ck kk-\n", "ck k-k-k\n", "ckx kk-x\n",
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
