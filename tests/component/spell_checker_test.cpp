// The spell checker service and its language-number front over the English
// data: the routing of a word between caches, engine, dictionaries and
// options.
#include <gtest/gtest.h>

#include "component/dm_wrapper.h"
#include "component/helpers.h"
#include "component/kob_wrapper.h"
#include "component/results.h"
#include "component/spell_checker.h"
#include "tests/component/services_fixture.h"

namespace lingu::test {
namespace {

// Codes of one language share the low byte, 0x09 for English and 0x07 for German; the high byte
// tells the regions apart.
constexpr int16_t kUS = 0x0409, kGB = 0x0809, kGerman = 0x0407, kSwissGerman = 0x0807;

// Holds one spell checker service per test, bound to the host's dictionary list so that
// dictionaries added by a test take part in its answers.
class SpellCheckerTest : public ServicesFixture {
 protected:
  void SetUp() override {
    ServicesFixture::SetUp();
    speller_ = XSpellChecker1Ref(service(SpellChecker::kServiceName));
    ASSERT_TRUE(speller_.is());
    speller_->setDictionaryList(list());
  }
  void TearDown() override {
    // The reference is released before the base class takes the host down, so the service does not
    // outlive it through this fixture.
    speller_.clear();
    ServicesFixture::TearDown();
  }
  XSpellChecker1Ref speller_;
};

TEST_F(SpellCheckerTest, LanguagesOfTheData) {
  // The comparison covers the order too: 255 comes first, then the languages with data.
  EXPECT_EQ(speller_->getLanguages(), (Sequence<int16_t>{255, kUS, kGB}));
  EXPECT_TRUE(speller_->hasLanguage(kUS));
  EXPECT_TRUE(speller_->hasLanguage(255));
  EXPECT_FALSE(speller_->hasLanguage(kGerman));
  EXPECT_FALSE(speller_->hasLanguage(0x7777));
  // An empty text means the language is supported; otherwise the text is the message.
  EXPECT_EQ(speller_->getLanguageIdentifier(kUS), u"");
  EXPECT_EQ(speller_->getLanguageIdentifier(kGerman), u"Language not supported");
  // The outside German engine's files are not on the data path.
  EXPECT_FALSE(DM_Wrapper::GetOrCreate().IsInstalled());
  // This asks the same object for its locale-based interface, which the language-number front does
  // not offer.
  XSpellCheckerRef byLocale(speller_);
  ASSERT_TRUE(byLocale.is());
  const Sequence<Locale> locales = byLocale->getLocales();
  ASSERT_EQ(locales.size(), 3u);
  EXPECT_EQ(LocaleToLanguage(locales[0]), 255);
  EXPECT_EQ(LocaleToLanguage(locales[1]), kUS);
}

// Each row runs through both calls, which must agree: isValid returns true exactly when spell
// returns no object. Words that the service cannot or may not check count as correct.
TEST_F(SpellCheckerTest, RoutingTable) {
  struct Case {
    const char16_t* word;
    int16_t language;
    bool valid;
  } cases[] = {
      {u"hello", kUS, true},
      {u"helo", kUS, false},
      {u"", kUS, true},
      {u"helo", 255, true},
      {u"helo", kGerman, true},        // no German data: not supported, so correct
      {u"helo", kSwissGerman, true},
      {u"helo", 0x7777, true},
      {u"THSI", kUS, true},            // all capitals are not checked by default
      {u"helo1", kUS, true},           // nor words with digits
      {u"don\u2019t", kUS, true},      // the typographic apostrophe is "'"
      {u"h\u4e00lo", kUS, true},       // outside the 8-bit set: as unsupported
  };
  for (const Case& c : cases) {
    EXPECT_EQ(speller_->isValid(c.word, c.language), c.valid) << HqStringToUtf8(c.word);
    EXPECT_EQ(!speller_->spell(c.word, c.language).is(), c.valid) << HqStringToUtf8(c.word);
  }
  // The explicit length keeps the NUL inside the string. Built from the bare literal it would end
  // after "he", and the test would ask about another word.
  const HqString withNul(u"he\0lo", 5);
  EXPECT_TRUE(speller_->isValid(withNul, kUS));
  EXPECT_FALSE(speller_->spell(withNul, kUS).is());
}

TEST_F(SpellCheckerTest, ProposalsOfAWrongWord) {
  XSpellAlternativesRef a = speller_->spell(u"helo", kUS);
  ASSERT_TRUE(a.is());
  EXPECT_EQ(a->getWord(), u"helo");
  EXPECT_EQ(LocaleToLanguage(a->getLocale()), kUS);
  // Type 4 comes with a word the engine rejects; a negative dictionary entry gives 2, as the
  // Dictionaries test shows.
  EXPECT_EQ(a->getFailureType(), 4);
  const Sequence<HqString> proposals = a->getAlternatives();
  EXPECT_NE(std::find(proposals.begin(), proposals.end(), u"hello"), proposals.end());
  EXPECT_LE(proposals.size(), 40u);
}

TEST_F(SpellCheckerTest, OptionChangesEmptyTheCaches) {
  EXPECT_TRUE(speller_->isValid(u"THSI", kUS));  // waived, and cached
  options().IsSpellUpperCase = true;
  // The true answer cached under the old setting must be gone here, although the test only writes
  // the option and flushes nothing itself.
  EXPECT_FALSE(speller_->isValid(u"THSI", kUS));
  options().IsSpellUpperCase = false;
  EXPECT_TRUE(speller_->isValid(u"THSI", kUS));
  EXPECT_TRUE(speller_->isValid(u"helo2", kUS));
  options().IsSpellWithDigits = true;
  EXPECT_FALSE(speller_->isValid(u"helo2", kUS));
}

TEST_F(SpellCheckerTest, Dictionaries) {
  XDictionaryRef negative = addDictionary(u"neg.dic", true);
  AddWord(negative, u"hello", u"hullo");
  // The engine accepts "hello", so only the negative entry can make it wrong.
  EXPECT_FALSE(speller_->isValid(u"hello", kUS));
  XSpellAlternativesRef a = speller_->spell(u"hello", kUS);
  ASSERT_TRUE(a.is());
  EXPECT_EQ(a->getFailureType(), 2);
  // The entry's replacement is the sole proposal; the engine's own suggestions are not mixed in.
  EXPECT_EQ(a->getAlternatives(), (Sequence<HqString>{u"hullo"}));
  // A positive entry outweighs the negative one.
  XDictionaryRef positive = addDictionary(u"pos.dic", false);
  AddWord(positive, u"hello");
  EXPECT_TRUE(speller_->isValid(u"hello", kUS));
  // A word the engine rejects is correct when a positive dictionary holds it.
  AddWord(positive, u"frobnicate");
  EXPECT_TRUE(speller_->isValid(u"frobnicate", kUS));
  EXPECT_FALSE(speller_->spell(u"frobnicate", kUS).is());
  // Inactive dictionaries and mixed ones change nothing.
  XDictionaryRef inactive = addDictionary(u"off.dic", false, false);
  AddWord(inactive, u"helo");
  EXPECT_FALSE(speller_->isValid(u"helo", kUS));
}

TEST_F(SpellCheckerTest, NegativeEntryOfAnAllCapitalWordIsWaived) {
  XDictionaryRef negative = addDictionary(u"neg.dic", true);
  AddWord(negative, u"NASA");
  // The capitals rule wins over the negative entry while the option is off. Switching it on must
  // also drop this cached answer, or the next check would still see true.
  EXPECT_TRUE(speller_->isValid(u"NASA", kUS));
  options().IsSpellUpperCase = true;
  EXPECT_FALSE(speller_->isValid(u"NASA", kUS));
}

TEST_F(SpellCheckerTest, AllLanguages) {
  // British spelling is wrong in the US but right in Britain.
  ASSERT_FALSE(speller_->isValid(u"colour", kUS));
  // These assertions fix the starting point: with the option off, each language answers only for
  // itself.
  ASSERT_TRUE(speller_->isValid(u"colour", kGB));
  ASSERT_TRUE(speller_->spell(u"helo", kGB).is());
  options().IsSpellInAllLanguages = true;
  EXPECT_TRUE(speller_->isValid(u"colour", kUS));
  EXPECT_FALSE(speller_->spell(u"colour", kUS).is());
  XSpellAlternativesRef a = speller_->spell(u"helo", kGB);
  ASSERT_TRUE(a.is());
  EXPECT_EQ(LocaleToLanguage(a->getLocale()), kGB);  // the preferred language's proposals
  // Language 255 accepts "helo" when asked directly, yet it must not count as one of the languages
  // here, or no word could be wrong.
  EXPECT_FALSE(speller_->isValid(u"helo", kUS));
}

TEST_F(SpellCheckerTest, AnyContentAndLength) {
  // The lengths 63 and 64 lie on either side of the engine's word limit. The answers are ignored;
  // the calls only have to return.
  for (size_t length : {1u, 63u, 64u, 70u, 300u, 10000u}) {
    HqString word(length, u'x');
    speller_->isValid(word, kUS);
    speller_->spell(word, kUS);
  }
  HqString surrogate(u"ab");
  // A lone surrogate cannot be written as an escape in a literal, so it is appended as a number.
  // It has no 8-bit form, and the word therefore counts as correct.
  surrogate.push_back(static_cast<char16_t>(0xD800));
  EXPECT_TRUE(speller_->isValid(surrogate, kUS));
}

// A caller that hands over the word's 8-bit form gets isValid's answer in
// every setting: languages served or not, words the options waive, user
// dictionaries of both kinds, and every language at once.
TEST_F(SpellCheckerTest, WordWithItsSpellTextAnswersAsIsValid) {
  // The call under test is made on the implementation class, so the interface reference is cast
  // down to it.
  SpellChecker* own = dynamic_cast<SpellChecker*>(speller_.get());
  ASSERT_NE(own, nullptr);
  const HqString words[] = {u"hello", u"helo", u"", u"colour", u"THSI", u"Thsi", u"helo2",
                            u"NASA", u"frobnicate", u"don\u2019t", u"caf\u00e9", u"Paris",
                            u"paris", std::u16string(70, u'q')};
  const int16_t languages[] = {kUS, kGB, 255, kGerman, 0x7777};
  // Compares both calls for every word and language under the current setting. Only equality is
  // checked, not which answer is right. An assertion that fails inside the lambda leaves the
  // lambda, not the test.
  const auto compare = [&](const char* setting) {
    for (const HqString& word : words) {
      String text;
      ASSERT_TRUE(SpellText(word, text));
      for (int16_t language : languages) {
        // The prepared form is asked first, so in the first round its answer cannot come from a
        // cache entry that isValid just made for the same question.
        const bool prepared = own->isValidSpellText(word, text, language);
        EXPECT_EQ(prepared, speller_->isValid(word, language))
            << setting << ": " << HqStringToUtf8(word) << " " << language;
      }
    }
  };
  compare("defaults");
  XDictionaryRef negative = addDictionary(u"neg.dic", true);
  AddWord(negative, u"hello", u"hullo");
  AddWord(negative, u"NASA");
  XDictionaryRef positive = addDictionary(u"pos.dic", false);
  AddWord(positive, u"frobnicate");
  compare("dictionaries");
  // Settings add up: the dictionaries stay in place while the options change, and the last round
  // runs with all of them.
  options().IsSpellUpperCase = true;
  options().IsSpellWithDigits = true;
  options().IsSpellCapitalization = false;
  compare("options");
  options().IsSpellInAllLanguages = true;
  compare("every language");
}

// Two lists of 30 exceed the limit of 40, so the result holds a0 to a29 and then b0 to b9. Word
// and failure type come from the first argument.
TEST(MergeProposals, KeepsTheFirstFortyAndTheFirstsFacts) {
  auto make = [](const char* prefix, int count, int16_t failure, int16_t language) {
    Ref<SpellAlternatives> a(new SpellAlternatives());
    a->setWordLanguage(StringToHqString(prefix), language);
    a->setFailureType(failure);
    Sequence<HqString> list;
    for (int i = 0; i < count; ++i) list.push_back(StringToHqString(Numbered(prefix, i)));
    // The empty string at the end must not reach the result: index 30 of the merged list is
    // already "b0".
    list.push_back(HqString());
    a->setAlternatives(list, language);
    return XSpellAlternativesRef(a);
  };
  XSpellAlternativesRef first = make("a", 30, 2, kUS), second = make("b", 30, 4, kGB);
  XSpellAlternativesRef merged = MergeProposals(first, second);
  const Sequence<HqString> proposals = merged->getAlternatives();
  ASSERT_EQ(proposals.size(), 40u);
  EXPECT_EQ(proposals[29], u"a29");
  EXPECT_EQ(proposals[30], u"b0");
  EXPECT_EQ(merged->getFailureType(), 2);
  EXPECT_EQ(merged->getWord(), u"a");
  XSpellAlternativesRef none, fifty = make("c", 50, 4, kUS);
  // With one side missing the other object itself comes back, uncopied, so its 50 proposals are
  // not cut to 40.
  EXPECT_EQ(MergeProposals(none, fifty).get(), fifty.get());
  EXPECT_EQ(MergeProposals(fifty, none).get(), fifty.get());
}

// An empty subclass gives the front its own suite name with the same setup; the tests of the base
// fixture are not run again.
class SpellChecker1Test : public SpellCheckerTest {};

TEST_F(SpellChecker1Test, FrontAnswersAsTheService) {
  XSpellChecker1Ref front(service(u"com.zel.vorn.linguistic.SpellChecker1"));
  ASSERT_TRUE(front.is());
  EXPECT_FALSE(XSpellCheckerRef(front).is());
  EXPECT_FALSE(Ref<XSupportedLocales>(front).is());
  EXPECT_EQ(front->getLanguages(), speller_->getLanguages());
  // The list was handed to the service alone, and the front must still report one.
  EXPECT_TRUE(front->getDictionaryList().is());
  for (const char16_t* word : {u"hello", u"helo", u"", u"THSI"})
    for (int16_t language : {kUS, kGB, int16_t{255}, kGerman}) {
      EXPECT_EQ(front->isValid(word, language), speller_->isValid(word, language));
      EXPECT_EQ(front->spell(word, language).is(), speller_->spell(word, language).is());
    }
}

}  // namespace
}  // namespace lingu::test

namespace lingu::test {
namespace {

class KobWrapperTest : public ServicesFixture {};

TEST_F(KobWrapperTest, LanguagesAndWordLimit) {
  KOB_Wrapper& k = KOB_Wrapper::GetOrCreate();
  EXPECT_EQ(k.GetSuppLang(), (Sequence<int16_t>{255, 0x0409, 0x0809}));
  EXPECT_EQ(k.CheckPotLangStatus(255), 1);
  EXPECT_EQ(k.CheckPotLangStatus(0x7777), 0);
  EXPECT_EQ(k.CheckPotLangStatus(0x0407), 0);  // no German data on the path
  // A supported language asked for again, between others, stays supported
  // and the others do not become so.
  struct Asked {
    int16_t language;
    bool supported;
  } asked[] = {{0x0409, true}, {0x0409, true}, {0x0407, false}, {0x0409, true}, {0x7777, false},
               {0x0809, true}, {0x0407, false}, {255, true},    {0x0809, true}, {-1, false}};
  for (const Asked& a : asked) EXPECT_EQ(k.IsSuppLang(a.language), a.supported) << a.language;
  EXPECT_TRUE(k.GetSuppLangIdentifier(0x0409).empty());
  // The two lookups number languages differently, 3 against 2 for the same code, so a result of
  // one must not index the other's table. A language without a position gives -1.
  EXPECT_EQ(GetKobLanguagePos(0x0807), 3);
  EXPECT_EQ(GetKobLangStatusPos(0x0807), 2);
  EXPECT_EQ(GetKobLanguagePos(255), -1);
  // A word of 70 bytes is checked as its first 63; its answer carries all 70.
  const std::string longWord = std::string(63, 'q') + "zzzzzzz";
  // Here 4 means the engine rejects the word and -1 means it finds nothing wrong. The word is 63
  // letters q and 7 letters z, 70 bytes in all.
  EXPECT_EQ(k.GetSpellFailure(longWord, 0x0409), 4);
  XSpellAlternativesRef a = k.GetProposals(longWord, 0x0409, false);
  ASSERT_TRUE(a.is());
  EXPECT_EQ(a->getWord().size(), 70u);
  EXPECT_EQ(k.GetSpellFailure("hello", 0x0409), -1);
  EXPECT_FALSE(k.GetProposals("hello", 0x0409, false).is());
  EXPECT_TRUE(k.GetProposals("helo", 0x0409, true).is());
  // A language without a database reaches the engine with no database: not wrong.
  EXPECT_EQ(k.GetSpellFailure("helo", 0x0407), -1);
  // An empty word and a word without an alternative spelling both yield a null reference, so
  // callers must test the result before using it.
  EXPECT_FALSE(k.Hyphenate("", 0x0409, 10).is());
  EXPECT_FALSE(k.QueryAlternativeSpelling("hyphenation", 0x0409, 64).is());
}

}  // namespace
}  // namespace lingu::test
