// German and Swiss German when the outside German engine is not installed
// (its files are not on the data path) but the German data is: the
// services send both to the proofing engine, as with the pre-reform option.
#include <gtest/gtest.h>

#include <fstream>

#include "component/dm_wrapper.h"
#include "component/helpers.h"
#include "component/hyphenator.h"
#include "component/kob_wrapper.h"
#include "component/spell_checker.h"
#include "tests/component/services_fixture.h"

namespace lingu::test {
namespace {

constexpr int16_t kGerman = 0x0407, kSwissGerman = 0x0807;

class DmAbsentTest : public ServicesFixture {};

TEST_F(DmAbsentTest, GermanGoesToTheProofingEngine) {
  if (!std::ifstream(LINGU_TEST_DATA "/49-ospell.dat").good()) GTEST_SKIP() << "no German data built";
  EXPECT_FALSE(DM_Wrapper::GetOrCreate().IsInstalled());
  XSpellChecker1Ref speller(service(SpellChecker::kServiceName));
  XHyphenator1Ref hyphenator(service(HyphenatorVek::kServiceName));
  ASSERT_TRUE(speller.is() && hyphenator.is());
  KOB_Wrapper& kob = KOB_Wrapper::GetOrCreate();
  for (int16_t language : {kGerman, kSwissGerman}) {
    EXPECT_TRUE(speller->hasLanguage(language));
    for (const char* word : {"Tisch", "Zucker", "Zuker", "Haus"}) {
      EXPECT_EQ(speller->isValid(StringToHqString(word), language), kob.GetSpellFailure(word, language) == -1)
          << word;
      XHyphenatedWordRef fromService = hyphenator->hyphenate(StringToHqString(word), language, 4);
      XHyphenatedWordRef fromEngine = kob.Hyphenate(word, language, 4);
      ASSERT_EQ(fromService.is(), fromEngine.is()) << word;
      if (fromService.is()) {
        EXPECT_EQ(fromService->getHyphenatedWord(), fromEngine->getHyphenatedWord()) << word;
      }
    }
  }
  // Both are checked with the German lexicon: the engine answers every
  // word, none passes because its check failed.
  for (int16_t language : {kGerman, kSwissGerman}) {
    kob.ResetCheckFailed();
    EXPECT_TRUE(speller->isValid(u"Tisch", language)) << language;
    EXPECT_FALSE(speller->isValid(u"Xqzvwk", language)) << language;
    EXPECT_FALSE(speller->isValid(u"Zuker", language)) << language;
    EXPECT_FALSE(kob.LastCheckFailed()) << language << " class " << kob.LastResult();
  }
  EXPECT_FALSE(DM_Wrapper::GetOrCreate().GetSpellCache().CheckWord("Tisch"));
}

}  // namespace
}  // namespace lingu::test
