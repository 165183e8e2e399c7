// The word caches: languages, replacement at the tail, the hash, and the
// flush listener's choice of list events.
#include <gtest/gtest.h>

#include "component/helpers.h"
#include "component/lingu_mutex.h"
#include "component/spell_cache.h"
#include "tests/component/component_fixture.h"

namespace lingu::test {
namespace {

class SpellCacheTest : public ComponentHostFixture {
 protected:
  // Checks first, as the spell services do, and adds when absent.
  static void remember(KOBSpellCache& cache, const String& word, int16_t language) {
    HqGuard guard(GetLinguMutex());
    if (!cache.CheckWord(word, language, false)) cache.AddWord(word, language);
  }
};

TEST_F(SpellCacheTest, WordsKeepTheirLanguage) {
  KOBSpellCache cache;
  // Two words of one chain: "b" (0x62) and the word whose hash is 0x62 + 503.
  remember(cache, "Haus", 0x0407);
  EXPECT_TRUE(cache.CheckWord("Haus", 0x0407, false));
  EXPECT_FALSE(cache.CheckWord("Haus", 0x0409, false));
  EXPECT_TRUE(cache.CheckWord("Haus", 0x0409, true));
}

TEST_F(SpellCacheTest, SameChainDifferentLanguages) {
  KOBSpellCache cache;
  // "a" hashes to 97 and "\x01" ^ ... : find a second word in the same chain.
  String other;
  for (int c = 'a'; c <= 'z' && other.empty(); ++c)
    for (int d = 'a'; d <= 'z'; ++d) {
      String w = {static_cast<char>(c), static_cast<char>(d)};
      if (w != "ab" && SpellCacheBase::BucketOf(w) == SpellCacheBase::BucketOf("ab")) {
        other = w;
        break;
      }
    }
  if (other.empty()) other = "ab";
  remember(cache, "ab", 0x0407);
  remember(cache, other, 0x0409);
  EXPECT_FALSE(cache.CheckWord("ab", 0x0409, false));
  EXPECT_TRUE(cache.CheckWord("ab", 0x0407, false));
}

TEST_F(SpellCacheTest, FullCacheReplacesTheTail) {
  KOBSpellCache cache;
  for (int i = 0; i < 374; ++i) remember(cache, Numbered("word", i), 0x0409);
  EXPECT_EQ(cache.Count(), 374);
  // Every word found again once, except the first, which becomes the tail.
  for (int i = 1; i < 374; ++i) EXPECT_TRUE(cache.CheckWord(Numbered("word", i), 0x0409, false));
  remember(cache, "new", 0x0409);
  EXPECT_EQ(cache.Count(), 374);
  EXPECT_TRUE(cache.CheckWord("new", 0x0409, false));
  EXPECT_FALSE(cache.CheckWord("word0", 0x0409, false));
  EXPECT_TRUE(cache.CheckWord("word200", 0x0409, false));
}

// Switched off, the cache forgets what it held, finds nothing and keeps
// nothing; switched on again, it remembers as before.
TEST_F(SpellCacheTest, SwitchedOffItKeepsNothing) {
  KOBSpellCache cache;
  remember(cache, "Haus", 0x0407);
  cache.SetEnabled(false);
  EXPECT_EQ(cache.Count(), 0);
  EXPECT_FALSE(cache.CheckWord("Haus", 0x0407, false));
  remember(cache, "Baum", 0x0407);
  EXPECT_EQ(cache.Count(), 0);
  EXPECT_FALSE(cache.CheckWord("Baum", 0x0407, true));
  cache.SetEnabled(true);
  remember(cache, "Baum", 0x0407);
  EXPECT_EQ(cache.Count(), 1);
  EXPECT_TRUE(cache.CheckWord("Baum", 0x0407, false));
}

TEST(SpellCacheHash, BytesAreSignExtended) {
  // 0xE4 contributes 0xFFE4: ((0 << 1) ^ 0xFFFFFFE4) & 0xFFFF = 0xFFE4.
  EXPECT_EQ(SpellCacheBase::BucketOf("\xE4"), 0xFFE4 % 503);
  EXPECT_EQ(SpellCacheBase::BucketOf("ab"), ((('a' << 1) ^ 'b') & 0xFFFF) % 503);
  EXPECT_EQ(SpellCacheBase::BucketOf(""), 0);
}

TEST_F(SpellCacheTest, FlushOnlyWhenWordsMayBecomeWrong) {
  KOBSpellCache cache;
  DMSpellCache german;
  XDictionaryListRef l = list();
  XDictionaryRef pos = XDictionarySupplierRef(l)->createDictionary(u"p", CreateLocale(255),
                                                                  DictionaryType_POSITIVE, u"");
  XDictionaryRef neg = XDictionarySupplierRef(l)->createDictionary(u"n", CreateLocale(255),
                                                                  DictionaryType_NEGATIVE, u"");
  l->addDictionary(pos);
  l->addDictionary(neg);
  pos->setActive(true);
  auto fill = [&] {
    HqGuard guard(GetLinguMutex());
    remember(cache, "word", 0x0409);
    if (!german.CheckWord("Wort")) german.AddWord("Wort");
  };
  fill();
  XDictionary1Ref(pos)->add(u"added", false, u"", int16_t{255});  // flags 1: kept
  EXPECT_TRUE(cache.CheckWord("word", 0x0409, false));
  neg->setActive(true);  // flags 64: flushed
  EXPECT_FALSE(cache.CheckWord("word", 0x0409, false));
  EXPECT_FALSE(german.CheckWord("Wort"));
  fill();
  l->beginCollectEvents();
  XDictionary1Ref(pos)->add(u"more", false, u"", int16_t{255});
  XDictionary1Ref(neg)->add(u"bad", true, u"", int16_t{255});
  l->endCollectEvents();  // flags 1 | 4: flushed
  EXPECT_FALSE(cache.CheckWord("word", 0x0409, false));
  fill();
  neg->setActive(false);  // flags 128: kept
  EXPECT_TRUE(cache.CheckWord("word", 0x0409, false));
  cache.Flush();
  EXPECT_FALSE(cache.CheckWord("word", 0x0409, false));
}

}  // namespace
}  // namespace lingu::test
