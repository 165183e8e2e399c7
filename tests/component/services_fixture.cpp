/*
 * Gives each test the same process-wide spelling state. Setup starts the host, points it at the
 * test data, resets the shared options and only then empties both word caches; teardown resets the
 * options before the host goes down. The helpers create user dictionaries through the list's
 * supplier interface and fill them.
 */
#include "tests/component/services_fixture.h"

#include "component/dm_wrapper.h"
#include "component/helpers.h"
#include "component/kob_wrapper.h"
#include "host/framework/application.h"

namespace lingu::test {

namespace {
void ResetOptions(LinguOptions& o) {
  o.IsSpellUpperCase = false;
  o.IsSpellWithDigits = false;
  o.IsSpellCapitalization = true;
  o.IsSpellInAllLanguages = false;
  o.IsGermanPreReform = false;
  o.IsStandardSpellChecker = false;
  o.IsStandardHyphenator = false;
  o.OtherLinguIndex = -1;
  o.HyphMinLeading = 2;
  o.HyphMinTrailing = 2;
  o.HyphMinWordLength = 0;
}
}  // namespace

void ServicesFixture::SetUp() {
  ComponentHostFixture::SetUp();
  WmqIniManager::Get()->SetPath(0x54, LINGU_TEST_DATA "/");
  ResetOptions(options());
  // The caches are the process's; each test begins with empty ones.
  KOB_Wrapper::GetOrCreate().GetSpellCache().Flush();
  DM_Wrapper::GetOrCreate().GetSpellCache().Flush();
}

void ServicesFixture::TearDown() {
  ResetOptions(options());
  ComponentHostFixture::TearDown();
}

XDictionaryRef ServicesFixture::addDictionary(const char16_t* name, bool negative, bool active) {
  XDictionaryListRef l = list();
  XDictionaryRef d = XDictionarySupplierRef(l)->createDictionary(
      name, CreateLocale(255), negative ? DictionaryType_NEGATIVE : DictionaryType_POSITIVE, u"");
  // The active flag is set before the list takes the dictionary, so it joins in its final state.
  d->setActive(active);
  l->addDictionary(d);
  return d;
}

void ServicesFixture::AddWord(const XDictionaryRef& dictionary, const char16_t* word, const char16_t* replacement) {
  // The entry's sign follows the dictionary's own type, so callers cannot mix the two.
  const bool negative = dictionary->getDictionaryType() == DictionaryType_NEGATIVE;
  XDictionary1Ref(dictionary)->add(word, negative, replacement, int16_t{255});
}

}  // namespace lingu::test
