// German and Swiss German through the spell checker and hyphenation
// services while the outside German engine is installed: its answers, its
// word cache, and the proofing engine's answers with the pre-reform option.
#include <gtest/gtest.h>

#include <fstream>

#include "component/helpers.h"
#include "component/hyphenator.h"
#include "component/kob_wrapper.h"
#include "component/spell_checker.h"
#include "component/thesaurus_vek.h"
#include "tests/component/dm_fixture.h"

namespace lingu::test {
namespace {

constexpr int16_t kGerman = 0x0407, kSwissGerman = 0x0807;

class DmServicesTest : public DmFixture {
 protected:
  void SetUp() override {
    DmFixture::SetUp();
    // The skip leaves SetUp here: the test body does not run, but TearDown still does and then
    // clears two empty references.
    if (!std::ifstream(LINGU_TEST_DATA "/49-ospell.dat").good()) GTEST_SKIP() << "no German data built";
    speller_ = XSpellChecker1Ref(service(SpellChecker::kServiceName));
    hyphenator_ = XHyphenator1Ref(service(HyphenatorVek::kServiceName));
    ASSERT_TRUE(speller_.is() && hyphenator_.is());
    speller_->setDictionaryList(list());
    hyphenator_->setDictionaryList(list());
  }
  void TearDown() override {
    // The references go before the base class takes its environment down, the reverse of the order
    // in SetUp.
    speller_.clear();
    hyphenator_.clear();
    DmFixture::TearDown();
  }
  XSpellChecker1Ref speller_;
  XHyphenator1Ref hyphenator_;
};

TEST_F(DmServicesTest, GermanSpellingGoesToTheOutsideEngine) {
  EXPECT_TRUE(speller_->hasLanguage(kGerman));
  EXPECT_TRUE(speller_->hasLanguage(kSwissGerman));
  EXPECT_EQ(speller_->getLanguageIdentifier(kGerman), u"");
  // The failure codes come through the service unchanged from the engine's wrapper. An empty
  // proposal list with code 4 still means a result object, unlike -1, which gives none.
  struct Case {
    const char16_t* word;
    int16_t failure;  // -1: correct
    Sequence<HqString> proposals;
  } cases[] = {
      {u"Zucker", -1, {}},
      {u"Stra\u00dfe", -1, {}},
      {u"Tisch", 4, {}},  // a word the outside engine does not know
      {u"Zuker", 4, {u"Zucker", u"Zunder"}},
      {u"Stasse", 2, {u"Stra\u00dfe"}},
      {u"zucker", 3, {u"Zucker"}},
      {u"TISCH", -1, {}},  // all capitals are not checked by default
  };
  for (int16_t language : {kGerman, kSwissGerman})
    for (const Case& c : cases) {
      // isValid and spell have to agree: for Tisch the first is false and the second gives an
      // object with failure 4 and no proposals; for Zucker the first is true and the second gives
      // a null reference.
      EXPECT_EQ(speller_->isValid(c.word, language), c.failure == -1) << HqStringToUtf8(c.word);
      XSpellAlternativesRef a = speller_->spell(c.word, language);
      ASSERT_EQ(a.is(), c.failure != -1) << HqStringToUtf8(c.word);
      if (!a.is()) continue;
      EXPECT_EQ(a->getFailureType(), c.failure) << HqStringToUtf8(c.word);
      EXPECT_EQ(a->getAlternatives(), c.proposals) << HqStringToUtf8(c.word);
      // The result carries the language that was asked for, so a Swiss German request is not
      // answered with the German locale.
      EXPECT_EQ(LocaleToLanguage(a->getLocale()), language);
    }
  // The loop above has just rejected this word with failure 3; with the option off the same word
  // must pass.
  options().IsSpellCapitalization = false;
  EXPECT_TRUE(speller_->isValid(u"zucker", kGerman));
}

TEST_F(DmServicesTest, TheOutsideEnginesWordCache) {
  EXPECT_TRUE(speller_->isValid(u"Zucker", kGerman));
  // The check above stored the word here. Its absence from the proofing engine's cache below shows
  // which of the two engines answered.
  EXPECT_TRUE(dm().GetSpellCache().CheckWord("Zucker"));
  EXPECT_FALSE(KOB_Wrapper::GetOrCreate().GetSpellCache().CheckWord("Zucker", kGerman, false));
  // A word that does not fit the engine's buffer is not checked: correct,
  // but not remembered as such.
  const HqString tooLong(40, u'x');
  // The wrapper needs three bytes before the word and a NUL after it in a buffer of 40, so 36
  // letters are the longest word that fits; 40 letters would need 44 bytes.
  EXPECT_TRUE(speller_->isValid(tooLong, kGerman));
  EXPECT_FALSE(dm().GetSpellCache().CheckWord(String(40, 'x')));
}

TEST_F(DmServicesTest, PreReformRulesGoToTheProofingEngine) {
  KOB_Wrapper& kob = KOB_Wrapper::GetOrCreate();
  // Tisch tells the two engines apart: the outside engine's samples do not list it, while the
  // proofing engine must accept it. Without that difference the checks below would prove nothing,
  // hence the ASSERT.
  const bool kobAcceptsTisch = kob.GetSpellFailure("Tisch", kGerman) == -1;
  ASSERT_TRUE(kobAcceptsTisch);
  EXPECT_FALSE(speller_->isValid(u"Tisch", kGerman));
  options().IsGermanPreReform = true;
  EXPECT_TRUE(speller_->isValid(u"Tisch", kGerman));
  EXPECT_TRUE(speller_->isValid(u"Tisch", kSwissGerman));
  // Compared with the engine's own answer, not a fixed one, so the test holds whatever the lexicon
  // says of this word.
  EXPECT_EQ(speller_->isValid(u"Zuker", kGerman), kob.GetSpellFailure("Zuker", kGerman) == -1);
  options().IsGermanPreReform = false;  // the caches are emptied again
  // Tisch was accepted just before. An answer kept from the proofing engine would make this check
  // fail.
  EXPECT_FALSE(speller_->isValid(u"Tisch", kGerman));
}

TEST_F(DmServicesTest, UserDictionariesApplyToTheOutsideEngine) {
  // The flag chooses the kind of dictionary: false makes a positive one, whose words pass although
  // the engine rejects them, true a negative one, whose words fail although the engine accepts
  // them.
  XDictionaryRef positive = addDictionary(u"pos.dic", false);
  AddWord(positive, u"Tisch");
  EXPECT_TRUE(speller_->isValid(u"Tisch", kGerman));
  XDictionaryRef negative = addDictionary(u"neg.dic", true);
  AddWord(negative, u"Zucker", u"Kandis");
  XSpellAlternativesRef a = speller_->spell(u"Zucker", kGerman);
  ASSERT_TRUE(a.is());
  // The engine finds no fault in Zucker, so both the failure type and the single proposal stem
  // from the negative entry and its replacement.
  EXPECT_EQ(a->getFailureType(), 2);
  EXPECT_EQ(a->getAlternatives(), (Sequence<HqString>{u"Kandis"}));
}

TEST_F(DmServicesTest, GermanHyphenationGoesToTheOutsideEngine) {
  for (int16_t language : {kGerman, kSwissGerman}) {
    EXPECT_TRUE(hyphenator_->hasLanguage(language));
    // A limit of 10 exceeds the word's length, so its one break is taken. Position 2 is the
    // zero-based index of the last letter before the break, the c, which turns into k: Zuk-ker.
    XHyphenatedWordRef h = hyphenator_->hyphenate(u"Zucker", language, 10);
    ASSERT_TRUE(h.is());
    EXPECT_EQ(h->getHyphenatedWord(), u"Zukker");
    EXPECT_EQ(h->getHyphenationPos(), 2);
    EXPECT_EQ(LocaleToLanguage(h->getLocale()), language);
    // The index is the hyphenation position returned above; the wrapper has no alternative
    // spelling for Zucker at another index.
    XAlternativeSpellingRef alt = hyphenator_->queryAlternativeSpelling(u"Zucker", language, 2);
    ASSERT_TRUE(alt.is());
    EXPECT_EQ(alt->getReplacement(), u"k");
    Locale locale;
    LanguageToLocale(locale, static_cast<uint16_t>(language));
    // The possible hyphens belong to a second interface of the same service object, so the
    // reference is converted first. Each '=' marks a break, here after the letters at 2, 5 and 9.
    XPossibleHyphensRef p = XPossibleHyphensSupplierRef(hyphenator_)->createPossibleHyphens(u"Silbentrennung", locale);
    ASSERT_TRUE(p.is());
    EXPECT_EQ(p->getPossibleHyphens(), u"Sil=ben=tren=nung");
  }
}

TEST_F(DmServicesTest, PreReformHyphenationGoesToTheProofingEngine) {
  options().IsGermanPreReform = true;
  KOB_Wrapper& kob = KOB_Wrapper::GetOrCreate();
  Locale locale;
  LanguageToLocale(locale, kGerman);
  for (const char* word : {"Zucker", "Silbentrennung", "Schiffahrt"}) {
    XPossibleHyphensRef fromService =
        XPossibleHyphensSupplierRef(hyphenator_)->createPossibleHyphens(StringToHqString(word), locale);
    XPossibleHyphensRef fromEngine = kob.GetPossibleHyphens(word, kGerman);
    // Either both give a result or neither does. This must be an ASSERT, since the comparison
    // below dereferences both after testing just one.
    ASSERT_EQ(fromService.is(), fromEngine.is()) << word;
    if (fromService.is()) {
      EXPECT_EQ(fromService->getPossibleHyphens(), fromEngine->getPossibleHyphens()) << word;
    }
    XHyphenatedWordRef h = hyphenator_->hyphenate(StringToHqString(word), kGerman, 4);
    XHyphenatedWordRef k = kob.Hyphenate(word, kGerman, 4);
    ASSERT_EQ(h.is(), k.is()) << word;
    if (h.is()) {
      EXPECT_EQ(h->getHyphenatedWord(), k->getHyphenatedWord()) << word;
    }
  }
}

TEST_F(DmServicesTest, GermanMeaningsComeFromTheOutsideEngine) {
  if (!std::ifstream(LINGU_TEST_DATA "/49_thes.dat").good()) GTEST_SKIP() << "no German thesaurus built";
  XThesaurusRef thesaurus(service(ThesaurusVek::kServiceName));
  ASSERT_TRUE(thesaurus.is());
  for (int16_t language : {kGerman, kSwissGerman}) {
    const Sequence<XMeaningRef> meanings = thesaurus->queryMeanings(u"Zucker", CreateLocale(language));
    // The size is asserted before the first element is used.
    ASSERT_EQ(meanings.size(), 2u);
    EXPECT_EQ(meanings[0]->getMeaning(), u"S\u00fc\u00dfungsmittel");
    // The synonyms of a meaning arrive as one text with semicolons inside, not split into two
    // elements.
    EXPECT_EQ(meanings[0]->querySynonyms(), (Sequence<HqString>{u"Saccharose;Raffinade"}));
  }
  // With the pre-reform rules the built-in thesaurus answers.
  options().IsGermanPreReform = true;
  // An empty answer passes as well: what is ruled out is the outside engine's meaning, not a
  // particular content of the built-in thesaurus.
  for (const XMeaningRef& meaning : thesaurus->queryMeanings(u"Zucker", CreateLocale(kGerman)))
    EXPECT_NE(meaning->getMeaning(), u"S\u00fc\u00dfungsmittel");
}

}  // namespace
}  // namespace lingu::test
