// The thesaurus service as a host calls it: meanings of a word in a locale,
// their synonyms, the supported locales, the German engine's hook, and the
// shared thesaurus outliving the service.
#include <gtest/gtest.h>

#include <fstream>

#include "component/entry_points.h"
#include "component/lingu_wrapper.h"
#include "component/meaning.h"
#include "component/options.h"
#include "component/thesaurus_sources.h"
#include "component/thesaurus_vek.h"
#include "host/framework/application.h"
#include "host/interfaces/linguistic.h"
#include "tests/component/component_fixture.h"
#include "tests/component/thesaurus_files.h"

namespace {

using lingu::component::LinguWrapper;

// Databases of this process: German from OpenThesaurus lines and British
// English in WordNet's layout, before the project's built data on the path.
const lingu::test::TempDir& fixtureData() {
  static lingu::test::TempDir* dir = [] {
    auto* d = new lingu::test::TempDir;
    EXPECT_TRUE(lingu::test::write_openthesaurus(
        *d, "49_thes.dat", "Haus;Gebäude;Hütte (ugs.)\nHaus;Familie;Dynastie\nAuto;Wagen\n"));
    lingu::test::write_car_thesaurus(*d, "44_thes.dat");
    return d;
  }();
  return *dir;
}

Locale locale(const char16_t* language, const char16_t* country) { return Locale{language, country, u""}; }

std::vector<std::u16string> texts(const Sequence<HqString>& seq) { return {seq.begin(), seq.end()}; }

class ThesaurusServiceTest : public lingu::test::ComponentHostFixture {
 protected:
  void SetUp() override {
    ComponentHostFixture::SetUp();
    WmqIniManager::Get()->SetPath(kPathData, fixtureData().path() + ";" + LINGU_TEST_DATA);
    LinguOptions::GetOrCreate().IsGermanPreReform = false;
  }
  void TearDown() override {
    SetOutsideGermanThesaurus(nullptr);
    LinguOptions::GetOrCreate().IsGermanPreReform = false;
    ComponentHostFixture::TearDown();
  }
  XThesaurusRef thesaurus() { return XThesaurusRef(service(u"com.zel.vorn.linguistic.Thesaurus")); }
};

TEST_F(ThesaurusServiceTest, ServiceFrame) {
  XThesaurusRef t = thesaurus();
  ASSERT_TRUE(t.is());
  XServiceInfoRef info(t);
  ASSERT_TRUE(info.is());
  EXPECT_EQ(info->getImplementationName(), u"quelmar.lingu.ThesaurusVek");
  EXPECT_TRUE(info->supportsService(u"com.zel.vorn.linguistic.Thesaurus"));
  EXPECT_FALSE(info->supportsService(u"com.zel.vorn.linguistic.SpellChecker"));
  XInterfaceRef locales, thes, languages;
  t->queryInterface(XSupportedLocales::getQid(), locales);
  t->queryInterface(XThesaurus::getQid(), thes);
  t->queryInterface(XSupportedLanguages::getQid(), languages);
  EXPECT_EQ(locales.get(), thes.get());
  EXPECT_FALSE(languages.is());
  // One object for every request.
  EXPECT_EQ(thesaurus().get(), t.get());
}

TEST_F(ThesaurusServiceTest, LocalesAreTheDatabasesThatOpen) {
  XThesaurusRef t = thesaurus();
  EXPECT_TRUE(t->hasLocale(locale(u"de", u"DE")));
  EXPECT_TRUE(t->hasLocale(locale(u"de", u"CH")));  // the German database, without the regional mark
  EXPECT_TRUE(t->hasLocale(locale(u"en", u"GB")));
  EXPECT_FALSE(t->hasLocale(locale(u"fr", u"FR")));
  EXPECT_FALSE(t->hasLocale(Locale{}));
  const Sequence<Locale> all = t->getLocales();
  EXPECT_NE(std::find(all.begin(), all.end(), locale(u"de", u"DE")), all.end());
  EXPECT_EQ(std::find(all.begin(), all.end(), locale(u"fr", u"FR")), all.end());
  EXPECT_EQ(LinguWrapper::LanguageStatus(0), 0);   // 255
  EXPECT_EQ(LinguWrapper::LanguageStatus(1), 1);   // 0x0407
  EXPECT_EQ(LinguWrapper::LanguageStatus(5), 0);   // 0x040C
}

TEST_F(ThesaurusServiceTest, NothingForAnEmptyWordOrAnUnsupportedLanguage) {
  XThesaurusRef t = thesaurus();
  EXPECT_TRUE(t->queryMeanings(u"", locale(u"de", u"DE")).empty());
  EXPECT_TRUE(t->queryMeanings(u"Haus", Locale{}).empty());
  EXPECT_TRUE(t->queryMeanings(u"maison", locale(u"fr", u"FR")).empty());
  EXPECT_TRUE(t->queryMeanings(u"Zzzz", locale(u"de", u"DE")).empty());
  EXPECT_TRUE(t->queryMeanings(u"Haus", locale(u"xx", u"YY")).empty());
}

TEST_F(ThesaurusServiceTest, GermanMeaningsAreTheLinesHoldingTheWord) {
  XThesaurusRef t = thesaurus();
  Sequence<XMeaningRef> meanings = t->queryMeanings(u"Haus", locale(u"de", u"DE"));
  ASSERT_EQ(meanings.size(), 2u);
  EXPECT_EQ(meanings[0]->getMeaning(), u"Haus");
  // Both entries have the headword "Haus": each meaning still answers its own line.
  EXPECT_EQ(texts(meanings[0]->querySynonyms()),
            (std::vector<std::u16string>{u"Haus", u"Gebäude", u"Hütte (ugs.)"}));
  EXPECT_EQ(texts(meanings[1]->querySynonyms()),
            (std::vector<std::u16string>{u"Haus", u"Familie", u"Dynastie"}));
  // Asked again after another word was looked up.
  ASSERT_EQ(t->queryMeanings(u"Wagen", locale(u"de", u"CH")).size(), 1u);
  EXPECT_EQ(texts(meanings[0]->querySynonyms()),
            (std::vector<std::u16string>{u"Haus", u"Gebäude", u"Hütte (ugs.)"}));
  // A word with non-ASCII letters reaches the engine in its encoding; the
  // entry's headword is the first term of its line.
  Sequence<XMeaningRef> huette = t->queryMeanings(u"Hütte", locale(u"de", u"DE"));
  ASSERT_EQ(huette.size(), 1u);
  EXPECT_EQ(huette[0]->getMeaning(), u"Haus");
  EXPECT_EQ(texts(huette[0]->querySynonyms()),
            (std::vector<std::u16string>{u"Haus", u"Gebäude", u"Hütte (ugs.)"}));
}

TEST_F(ThesaurusServiceTest, EnglishMeaningsAreTheirOwnTexts) {
  XThesaurusRef t = thesaurus();
  Sequence<XMeaningRef> meanings = t->queryMeanings(u"car", locale(u"en", u"GB"));
  ASSERT_EQ(meanings.size(), 2u);
  EXPECT_EQ(meanings[0]->getMeaning(), u"noun: a vehicle");
  EXPECT_EQ(meanings[1]->getMeaning(), u"noun: a cable car");
  EXPECT_EQ(texts(meanings[1]->querySynonyms()), std::vector<std::u16string>{u"gondola"});
  EXPECT_EQ(texts(meanings[0]->querySynonyms()),
            (std::vector<std::u16string>{u"auto", u"vehicle (generic term)"}));
}

TEST_F(ThesaurusServiceTest, HouseOnTheEnglishData) {
  if (!std::ifstream(std::string(LINGU_TEST_DATA) + "/01_thes.dat")) GTEST_SKIP() << "no English database built";
  XThesaurusRef t = thesaurus();
  Sequence<XMeaningRef> meanings = t->queryMeanings(u"house", locale(u"en", u"US"));
  ASSERT_GE(meanings.size(), 14u);  // WordNet: 12 noun senses, 2 verb senses
  std::vector<std::u16string> seen;
  bool theater = false, dwelling = false;
  for (const XMeaningRef& m : meanings) {
    const HqString text = m->getMeaning();
    // Every meaning has its own text, part of speech first.
    EXPECT_EQ(std::find(seen.begin(), seen.end(), text), seen.end()) << HqStringToUtf8(text);
    EXPECT_TRUE(text.rfind(u"noun", 0) == 0 || text.rfind(u"verb", 0) == 0) << HqStringToUtf8(text);
    seen.push_back(text);
    const Sequence<HqString> synonyms = m->querySynonyms();
    const bool inTheater = std::find(synonyms.begin(), synonyms.end(), u"theater") != synonyms.end();
    const bool isDwelling = text.find(u"dwelling that serves") != std::u16string::npos;
    EXPECT_FALSE(inTheater && isDwelling);  // each meaning answers its own synset
    theater = theater || inTheater;
    dwelling = dwelling || isDwelling;
  }
  EXPECT_TRUE(theater);
  EXPECT_TRUE(dwelling);
}

TEST_F(ThesaurusServiceTest, MeaningOutlivesTheService) {
  XMeaningRef kept;
  const long holders = LinguWrapper::HolderCount();
  {
    XThesaurusRef t(ThesaurusVek_CreateInstance(nullptr));
    ASSERT_TRUE(t.is());
    EXPECT_EQ(LinguWrapper::HolderCount(), holders + 1);
    Sequence<XMeaningRef> meanings = t->queryMeanings(u"Haus", locale(u"de", u"DE"));
    ASSERT_EQ(meanings.size(), 2u);
    kept = meanings[1];
  }
  // The service is gone; the meaning holds the shared thesaurus.
  EXPECT_EQ(LinguWrapper::HolderCount(), holders + 1);
  EXPECT_EQ(texts(kept->querySynonyms()), (std::vector<std::u16string>{u"Haus", u"Familie", u"Dynastie"}));
  kept = nullptr;
  EXPECT_EQ(LinguWrapper::HolderCount(), holders);
}

// The outside German engine answers German while it is installed and
// IsGermanPreReform is off; the built-in database still decides the locale.
class FakeGermanEngine : public OutsideGermanThesaurus {
 public:
  Sequence<XMeaningRef> GetMeanings(const String& word, short language) override {
    ++meaningCalls;
    return {XMeaningRef(new Meaning(u"Bau", word, language))};
  }
  Sequence<HqString> GetSynonyms(const String&, short, const String& meaning) override {
    return {StringToHqString(meaning + "!")};
  }
  int meaningCalls = 0;
};

TEST_F(ThesaurusServiceTest, GermanGoesToTheOutsideEngineWhenInstalled) {
  FakeGermanEngine engine;
  SetOutsideGermanThesaurus(&engine);
  XThesaurusRef t = thesaurus();
  Sequence<XMeaningRef> meanings = t->queryMeanings(u"Haus", locale(u"de", u"DE"));
  ASSERT_EQ(meanings.size(), 1u);
  EXPECT_EQ(meanings[0]->getMeaning(), u"Bau");
  EXPECT_EQ(texts(meanings[0]->querySynonyms()), std::vector<std::u16string>{u"Bau!"});
  EXPECT_EQ(t->queryMeanings(u"car", locale(u"en", u"GB")).size(), 2u);
  EXPECT_EQ(engine.meaningCalls, 1);
  LinguOptions::GetOrCreate().IsGermanPreReform = true;
  EXPECT_EQ(t->queryMeanings(u"Haus", locale(u"de", u"DE")).size(), 2u);
  EXPECT_EQ(engine.meaningCalls, 1);
}

}  // namespace
