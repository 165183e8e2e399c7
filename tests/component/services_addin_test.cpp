// The add-in routes of the spell checker and hyphenation services over the
// English data and two test add-ins: "full" (index 0: spelling, thesaurus,
// hyphenation, scripted) and "spell30" (index 1: spelling alone, thirty
// proposals). Which checker decides, which dictionaries take part, how the
// proposals are merged, and which calls reach the add-ins.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "component/helpers.h"
#include "component/hyphenator.h"
#include "component/kob_wrapper.h"
#include "component/o_wrapper.h"
#include "component/spell_checker.h"
#include "host/framework/application.h"
#include "tests/addins/addin_folder.h"
#include "tests/component/services_fixture.h"

namespace lingu::test {
namespace {

constexpr int16_t kUS = 0x0409, kUnknown = 0x7777;
constexpr int16_t kFull = 0, kSpell30 = 1;

char addinBase[64];
void RemoveAddinBase() { std::filesystem::remove_all(addinBase); }

// The add-in wrapper searches its folders once, when it is made: the
// add-ins lie in a folder that lasts as long as the process, and the
// wrapper is made from it before any service.
void MakeProcessAddins() {
  static const bool made = [] {
    std::snprintf(addinBase, sizeof addinBase, "/tmp/lingu-services-addins-XXXXXX");
    if (mkdtemp(addinBase) == nullptr) std::abort();
    std::atexit(RemoveAddinBase);
    const std::string folder = MakeAddinFolder(addinBase);
    InstallAddin(LINGU_TEST_ADDINS, "full.so", folder);
    InstallAddin(LINGU_TEST_ADDINS, "spell30.so", folder);
    WmqIniManager* ini = WmqIniManager::Get();
    const String shared = ini->Get(kPathSharedDict);
    ini->SetPath(kPathSharedDict, std::string(addinBase) + "/");
    O_Wrapper::GetOrCreate();
    ini->SetPath(kPathSharedDict, shared);
    return true;
  }();
  (void)made;
}

class AddinServicesTest : public ServicesFixture {
 protected:
  void SetUp() override {
    ServicesFixture::SetUp();
    MakeProcessAddins();
    ASSERT_EQ(O_Wrapper::GetOrCreate().GetCount(), 2);
    ::setenv("LINGU_TEST_ADDIN_LOG", dir().file("calls.log").c_str(), 1);
    ::setenv("LINGU_TEST_ADDIN_SCRIPT", dir().file("script").c_str(), 1);
    script("");
    speller_ = XSpellChecker1Ref(service(SpellChecker::kServiceName));
    hyphenator_ = XHyphenator1Ref(service(HyphenatorVek::kServiceName));
    ASSERT_TRUE(speller_.is() && hyphenator_.is());
    speller_->setDictionaryList(list());
    hyphenator_->setDictionaryList(list());
  }
  void TearDown() override {
    speller_.clear();
    hyphenator_.clear();
    ::unsetenv("LINGU_TEST_ADDIN_LOG");
    ::unsetenv("LINGU_TEST_ADDIN_SCRIPT");
    ServicesFixture::TearDown();
  }
  void script(const std::string& text) { dir().write("script", text); }
  // The add-ins' calls since the last look.
  std::string calls() {
    if (!dir().exists("calls.log")) return {};
    std::string log = dir().read("calls.log");
    std::filesystem::remove(dir().file("calls.log"));
    return log;
  }
  void select(int16_t index, bool standard) {
    options().OtherLinguIndex = index;
    options().IsStandardSpellChecker = standard;
    options().IsStandardHyphenator = standard;
  }
  Sequence<HqString> proposals(const char16_t* word, int16_t language = kUS) {
    XSpellAlternativesRef a = speller_->spell(word, language);
    return a.is() ? a->getAlternatives() : Sequence<HqString>();
  }
  XPossibleHyphensRef possible(const char16_t* word) {
    return XPossibleHyphensSupplierRef(hyphenator_)->createPossibleHyphens(word, CreateLocale(kUS));
  }

  XSpellChecker1Ref speller_;
  XHyphenator1Ref hyphenator_;
};

// The word's answer under each route: the engine knows "hello", rejects
// "colour" (US) and "helo"; the add-in "full" accepts what its script's
// "correct" line lists; dictionaries hold "frobnicate" (positive) and
// "hello" (negative).
TEST_F(AddinServicesTest, SpellRoutingTable) {
  XDictionaryRef positive = addDictionary(u"pos.dic", false);
  AddWord(positive, u"frobnicate");
  XDictionaryRef negative = addDictionary(u"neg.dic", true);
  AddWord(negative, u"hello", u"hullo");
  script("correct colour|frobnic\nproposals a|b\n");
  struct Case {
    int16_t index;
    bool standard;
    const char16_t* word;
    int16_t failure;  // -1: correct
  } cases[] = {
      // No add-in, or an index outside the list: the engine and the dictionaries.
      {-1, false, u"colour", 4},
      {-1, false, u"frobnicate", -1},
      {-1, false, u"hello", 2},
      {7, false, u"colour", 4},
      {32767, false, u"hello", 2},
      // The add-in alone: no dictionary is consulted, its rejection is 4.
      {kFull, false, u"colour", -1},
      {kFull, false, u"hello", 4},
      {kFull, false, u"frobnicate", 4},
      {kFull, false, u"helo", 4},
      // Beside the engine: either one's acceptance is enough; the
      // dictionaries take part.
      {kFull, true, u"colour", -1},
      {kFull, true, u"helo", 4},
      {kFull, true, u"frobnicate", -1},
      {kFull, true, u"hello", 2},
      // spell30 accepts nothing.
      {kSpell30, false, u"hello", 4},
      {kSpell30, true, u"colour", 4},
      {kSpell30, true, u"frobnicate", -1},
  };
  for (const Case& c : cases) {
    select(c.index, c.standard);
    SCOPED_TRACE(testing::Message() << c.index << (c.standard ? " standard " : " alone ") << HqStringToUtf8(c.word));
    EXPECT_EQ(speller_->isValid(c.word, kUS), c.failure == -1);
    XSpellAlternativesRef a = speller_->spell(c.word, kUS);
    ASSERT_EQ(a.is(), c.failure != -1);
    if (a.is()) {
      EXPECT_EQ(a->getFailureType(), c.failure);
    }
  }
}

TEST_F(AddinServicesTest, AddinAloneAnswersItsOwnProposals) {
  script("correct colour\nproposals a|b\n");
  select(kFull, false);
  EXPECT_EQ(proposals(u"helo"), (Sequence<HqString>{u"a", u"b"}));
  calls();
  EXPECT_TRUE(speller_->isValid(u"colour", kUS));
  // The language is set before every word call.
  EXPECT_EQ(calls(), "full SetLanguage 1033\nfull SetLanguage 1033\nfull SpellQuick colour\n");
  // The add-in's language test decides, also for a language the engine lacks.
  EXPECT_TRUE(speller_->hasLanguage(kUnknown));
  EXPECT_FALSE(speller_->isValid(u"helo", kUnknown));
  script("setlanguage 0\n");
  EXPECT_FALSE(speller_->hasLanguage(kUS));
  EXPECT_TRUE(speller_->isValid(u"helo", kUS));  // unsupported: correct
  // spell30's thirty proposals are cut to 25.
  select(kSpell30, false);
  const Sequence<HqString> thirty = proposals(u"helo");
  ASSERT_EQ(thirty.size(), 25u);
  EXPECT_EQ(thirty[0], u"t1");
}

TEST_F(AddinServicesTest, BesideTheEngineTheEnginesProposalsComeFirst) {
  select(-1, false);
  const Sequence<HqString> engine = proposals(u"helo");
  ASSERT_FALSE(engine.empty());
  script("correct none\nproposals a|b\n");
  select(kFull, true);
  Sequence<HqString> expected = engine;
  expected.push_back(u"a");
  expected.push_back(u"b");
  EXPECT_EQ(proposals(u"helo"), expected);
  // A word the engine accepts never reaches the add-in.
  calls();
  EXPECT_TRUE(speller_->isValid(u"hello", kUS));
  EXPECT_EQ(calls().find("SpellQuick"), std::string::npos);
  // At most 40 in all.
  select(kSpell30, true);
  const Sequence<HqString> merged = proposals(u"helo");
  EXPECT_EQ(merged.size(), std::min<size_t>(40, engine.size() + 25));
  EXPECT_EQ(merged[0], engine[0]);
  EXPECT_EQ(merged[engine.size()], u"t1");
  // The engine's languages, and the add-in's beside them.
  select(kFull, true);
  script("setlanguage 0\n");
  EXPECT_TRUE(speller_->hasLanguage(kUS));
  EXPECT_FALSE(speller_->hasLanguage(kUnknown));
}

TEST_F(AddinServicesTest, ChangingTheAddinEmptiesTheCaches) {
  script("correct colour\n");
  select(kFull, false);
  EXPECT_TRUE(speller_->isValid(u"colour", kUS));
  select(-1, false);
  EXPECT_FALSE(speller_->isValid(u"colour", kUS));
  // An index outside the list reaches no add-in; the next valid one works again.
  select(9, false);
  calls();
  EXPECT_FALSE(speller_->isValid(u"colour", kUS));
  EXPECT_EQ(calls(), "");
  select(kFull, false);
  EXPECT_TRUE(speller_->isValid(u"colour", kUS));
}

TEST_F(AddinServicesTest, HyphenationRoutingTable) {
  XDictionaryRef positive = addDictionary(u"pos.dic", false);
  AddWord(positive, u"hy=phen=ation");
  // The language test asks the selected add-in, whichever was loaded last.
  select(kFull, false);
  script("setlanguage 0\n");
  EXPECT_FALSE(hyphenator_->hasLanguage(kUS));
  script("lasthyph 0 null\nallhyph 0 null\n");
  KOB_Wrapper& kob = KOB_Wrapper::GetOrCreate();
  // The add-in with a hyphenator answers alone, also with null: neither the
  // dictionary entry nor the engine takes part.
  select(kFull, false);
  EXPECT_FALSE(hyphenator_->hyphenate(u"hyphenation", kUS, 20).is());
  EXPECT_FALSE(possible(u"hyphenation").is());
  EXPECT_FALSE(hyphenator_->queryAlternativeSpelling(u"hyphenation", kUS, 1).is());
  script("lasthyph 4 Zuk-ker\nallhyph 1 Zu=cker\n");
  XHyphenatedWordRef h = hyphenator_->hyphenate(u"Zucker", kUS, 10);
  ASSERT_TRUE(h.is());
  EXPECT_EQ(h->getHyphenatedWord(), u"Zuk-ker");
  ASSERT_TRUE(possible(u"Zucker").is());
  EXPECT_EQ(possible(u"Zucker")->getPossibleHyphens(), u"Zu=cker");
  EXPECT_TRUE(hyphenator_->hasLanguage(kUnknown));
  script("setlanguage 0\nlasthyph 4 Zuk-ker\n");
  EXPECT_FALSE(hyphenator_->hasLanguage(kUS));
  EXPECT_FALSE(hyphenator_->hyphenate(u"Zucker", kUS, 10).is());

  // IsStandardHyphenator on, or an add-in without a hyphenator: the
  // dictionaries, then the engine; the add-in is not asked.
  script("lasthyph 4 Zuk-ker\nallhyph 1 Zu=cker\n");
  for (int16_t index : {kFull, kSpell30}) {
    select(index, index == kFull);
    SCOPED_TRACE(index);
    calls();
    XPossibleHyphensRef p = possible(u"hyphenation");
    ASSERT_TRUE(p.is());
    EXPECT_EQ(p->getPossibleHyphens(), u"hy=phen=ation");
    XHyphenatedWordRef fromService = hyphenator_->hyphenate(u"Zucker", kUS, 10);
    XHyphenatedWordRef fromEngine = kob.Hyphenate("Zucker", kUS, 10);
    ASSERT_EQ(fromService.is(), fromEngine.is());
    if (fromService.is()) {
      EXPECT_EQ(fromService->getHyphenatedWord(), fromEngine->getHyphenatedWord());
    }
    EXPECT_FALSE(hyphenator_->hasLanguage(kUnknown));
    EXPECT_EQ(calls().find("Hyph"), std::string::npos);
  }
}

}  // namespace
}  // namespace lingu::test
