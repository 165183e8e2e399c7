// The hyphenation service and its language-number front over the English
// data: the order of the sources, the options and the dictionary entries
// written with "=" marks.
#include <gtest/gtest.h>

#include "component/helpers.h"
#include "component/hyphenator.h"
#include "tests/component/services_fixture.h"

namespace lingu::test {
namespace {

// Asks the hyphenation service for single breaks and for whole lists of breaks, first from the
// engine and then from dictionary entries that carry "=" marks. The fixture gives the service the
// dictionary list before each test; possible() and breakOf() wrap the two kinds of request.
// Positions count letters from 0 and name the letter before the break. The tests change the shared
// options to move the limits, and the last one compares the front with the service itself.
constexpr int16_t kUS = 0x0409, kGerman = 0x0407;

class HyphenatorTest : public ServicesFixture {
 protected:
  void SetUp() override {
    ServicesFixture::SetUp();
    hyphenator_ = XHyphenator1Ref(service(HyphenatorVek::kServiceName));
    ASSERT_TRUE(hyphenator_.is());
    // Without this call the service would not have been given the list that the dictionary tests
    // fill.
    hyphenator_->setDictionaryList(list());
  }
  void TearDown() override {
    // The service is released before the base fixture takes down the host it came from.
    hyphenator_.clear();
    ServicesFixture::TearDown();
  }
  XPossibleHyphensRef possible(const char16_t* word, int16_t language = kUS) {
    return XPossibleHyphensSupplierRef(hyphenator_)->createPossibleHyphens(word, CreateLocale(language));
  }
  // The break of hyphenate, or -1 for none.
  int16_t breakOf(const char16_t* word, int16_t maxLeading, int16_t language = kUS) {
    XHyphenatedWordRef h = hyphenator_->hyphenate(word, language, maxLeading);
    return h.is() ? h->getHyphenationPos() : -1;
  }
  XHyphenator1Ref hyphenator_;
};

TEST_F(HyphenatorTest, TheProofingEngine) {
  XPossibleHyphensRef p = possible(u"hyphenation");
  ASSERT_TRUE(p.is());
  EXPECT_EQ(p->getPossibleHyphens(), u"hy=phen=ation");
  // In "hy=phen=ation" the letters before the marks are y at 1 and n at 5.
  EXPECT_EQ(p->getOrigHyphensPositions(), (Sequence<int16_t>{1, 5}));
  XHyphenatedWordRef h = hyphenator_->hyphenate(u"hyphenation", kUS, 8);
  ASSERT_TRUE(h.is());
  EXPECT_EQ(h->getHyphenationPos(), 5);
  EXPECT_EQ(h->getHyphenPos(), 5);
  EXPECT_EQ(h->getWord(), u"hyphenation");
  EXPECT_FALSE(h->getAlternativeSpelling().is());
  // The limit is the number of letters that may stand before the break, so a position must lie
  // below it: with 5 the break at 5 drops out and 1 remains, and with 1 nothing is left.
  EXPECT_EQ(breakOf(u"hyphenation", 5), 1);
  EXPECT_EQ(breakOf(u"hyphenation", 1), -1);
  EXPECT_FALSE(hyphenator_->queryAlternativeSpelling(u"hyphenation", kUS, 5).is());
}

TEST_F(HyphenatorTest, RefusedRequests) {
  EXPECT_EQ(breakOf(u"hyphenation", 8, 255), -1);
  EXPECT_EQ(breakOf(u"", 8), -1);
  EXPECT_EQ(breakOf(u"hyphenation", 0), -1);
  EXPECT_EQ(breakOf(u"hyphenation", 8, kGerman), -1);  // no German data
  EXPECT_FALSE(possible(u"", kUS).is());
  EXPECT_FALSE(possible(u"hyphenation", 255).is());
  EXPECT_FALSE(possible(u"hyph\u4e00nation").is());
  // The word has 11 letters, one below the minimum of 12. The minimum stops hyphenate but not the
  // list of possible breaks.
  options().HyphMinWordLength = 12;
  EXPECT_EQ(breakOf(u"hyphenation", 8), -1);
  EXPECT_TRUE(possible(u"hyphenation").is());
  EXPECT_EQ(hyphenator_->getLanguageIdentifier(kUS), u"");
  EXPECT_EQ(hyphenator_->getLanguageIdentifier(kGerman), u"Language not supported");
}

TEST_F(HyphenatorTest, DictionaryEntriesWithMarks) {
  XDictionaryRef d = addDictionary(u"marks.dic", false);
  // One entry with the answers expected from both requests. They can differ: "a=bc" lists its
  // break at 0, but hyphenate does not offer it. In "ab==cd" the doubled mark counts as one break
  // at 1 while the text keeps both marks. A mark after the last letter, as in "wxyz=", is no break
  // at all.
  struct Case {
    const char16_t* entry;
    const char16_t* word;
    int16_t maxLeading;
    int16_t hyphenate;                // -1: none
    Sequence<int16_t> positions;      // empty: no possible hyphens
  } cases[] = {
      {u"hy=phen=ation", u"hyphenation", 8, 5, {1, 5}},
      {u"hy=phen=ation", u"hyphenation", 5, 1, {1, 5}},
      {u"a=bc", u"abc", 8, -1, {0}},
      {u"ab==cd", u"abcd", 8, 1, {1}},
      {u"wxyz=", u"wxyz", 8, -1, {}},
  };
  for (const Case& c : cases) {
    AddWord(d, c.entry);
    EXPECT_EQ(breakOf(c.word, c.maxLeading), c.hyphenate) << HqStringToUtf8(c.entry);
    XPossibleHyphensRef p = possible(c.word);
    // A null answer is compared as an empty sequence, which is how the table writes "no possible
    // hyphens".
    EXPECT_EQ(p.is() ? p->getOrigHyphensPositions() : Sequence<int16_t>(), c.positions)
        << HqStringToUtf8(c.entry);
    if (p.is()) {
      EXPECT_EQ(p->getPossibleHyphens(), c.entry);
    }
    EXPECT_FALSE(hyphenator_->queryAlternativeSpelling(c.word, kUS, 1).is());
    // Removed under its marked spelling, so that the next case meets an empty dictionary.
    d->remove(c.entry);
  }
  AddWord(d, u"hy=phen=ation");
  options().HyphMinLeading = 1;
  // Even with a minimum of one leading letter, the entry's first break at 1 needs two letters and
  // does not fit a limit of 1.
  EXPECT_EQ(breakOf(u"hyphenation", 1), -1);
}

TEST_F(HyphenatorTest, EntriesOutsideActivePositiveDictionariesAreNotUsed) {
  XDictionaryRef negative = addDictionary(u"neg.dic", true);
  // The entry breaks the word at another place than the engine does, so the engine's
  // "hy=phen=ation" below proves that neither this dictionary nor the inactive one was used.
  AddWord(negative, u"hyphe=nation");
  XDictionaryRef inactive = addDictionary(u"off.dic", false, false);
  AddWord(inactive, u"hyphe=nation");
  EXPECT_EQ(possible(u"hyphenation")->getPossibleHyphens(), u"hy=phen=ation");
  // An entry whose first mark comes first has no hyphenation information.
  XDictionaryRef positive = addDictionary(u"pos.dic", false);
  AddWord(positive, u"=hyphenation");
  EXPECT_EQ(possible(u"hyphenation")->getPossibleHyphens(), u"hy=phen=ation");
}

TEST_F(HyphenatorTest, OptionsOutOfRangeAndBadInput) {
  for (int16_t lead : {int16_t{-5}, int16_t{0}, int16_t{64}, int16_t{32767}})
    for (int16_t trail : {int16_t{-5}, int16_t{0}, int16_t{64}, int16_t{32767}}) {
      options().HyphMinLeading = lead;
      options().HyphMinTrailing = trail;
      for (int16_t maxLeading : {int16_t{-1}, int16_t{0}, int16_t{63}, int16_t{64}, int16_t{32767}}) {
        XHyphenatedWordRef h = hyphenator_->hyphenate(u"hyphenation", kUS, maxLeading);
        if (h.is()) {
          EXPECT_GE(h->getHyphenationPos(), 0);
          // The word has letters 0 to 10. A break after 9 still leaves one letter for the next
          // line, so 9 is the last position allowed.
          EXPECT_LT(h->getHyphenationPos(), 10);
        }
      }
    }
  options().HyphMinLeading = 2;
  options().HyphMinTrailing = 2;
  // The lengths lie on both sides of 64 and far beyond it. The single-break and
  // alternative-spelling calls need only return; their answers are not compared.
  for (size_t length : {1u, 63u, 64u, 65u, 10000u}) {
    const HqString word(length, u'a');
    hyphenator_->hyphenate(word, kUS, 32767);
    for (int16_t index : {int16_t{-1}, int16_t{0}, int16_t{63}, int16_t{64}, int16_t{32767}})
      hyphenator_->queryAlternativeSpelling(word, kUS, index);
    XPossibleHyphensRef p = possible(word.c_str());
    if (p.is()) {
      // At least one letter must follow each break, so for a word of one letter no position at all
      // would pass.
      for (int16_t pos : p->getOrigHyphensPositions()) EXPECT_LT(static_cast<size_t>(pos) + 1, length);
    }
  }
}

TEST_F(HyphenatorTest, FrontAnswersAsTheService) {
  XHyphenator1Ref front(service(u"com.zel.vorn.linguistic.Hyphenator1"));
  ASSERT_TRUE(front.is());
  // If the front offers the supported locales, it must offer the possible hyphens too.
  EXPECT_FALSE(Ref<XSupportedLocales>(front).is() && !XPossibleHyphensSupplierRef(front).is());
  EXPECT_EQ(front->getLanguages(), hyphenator_->getLanguages());
  for (int16_t language : {kUS, int16_t{255}, kGerman})
    for (int16_t maxLeading : {int16_t{0}, int16_t{5}, int16_t{8}}) {
      XHyphenatedWordRef a = front->hyphenate(u"hyphenation", language, maxLeading);
      XHyphenatedWordRef b = hyphenator_->hyphenate(u"hyphenation", language, maxLeading);
      // Both must agree on whether there is a break before the positions are read, since for 255,
      // for German and for a limit of 0 there may be no object.
      ASSERT_EQ(a.is(), b.is());
      if (a.is()) {
        EXPECT_EQ(a->getHyphenationPos(), b->getHyphenationPos());
      }
    }
  XPossibleHyphensRef p =
      XPossibleHyphensSupplierRef(front)->createPossibleHyphens(u"hyphenation", CreateLocale(kUS));
  ASSERT_TRUE(p.is());
  EXPECT_EQ(p->getPossibleHyphens(), u"hy=phen=ation");
}

}  // namespace
}  // namespace lingu::test
