// Finnish and Norwegian through the spell checker and hyphenation services,
// over small data files that the data builder writes. The Finnish module
// answers the hyphenation call with its masks and the class "errors
// attached", which is a success with its breaks; bokmaal and nynorsk share
// one lexicon, nynorsk its national variant.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "component/helpers.h"
#include "component/hyphenator.h"
#include "component/kob_wrapper.h"
#include "component/spell_checker.h"
#include "engine/support/charset.h"
#include "host/framework/application.h"
#include "tests/component/component_fixture.h"
#include "tests/engine/proof/rule_data_fixture.h"
#include "tests/modules/finnish/morfo_fixture.h"
#include "tools/lingu-build/lexicon_entries.h"
#include "tools/lingu-build/lexicon_file.h"
#include "tools/lingu-build/morph_finnish_hyphenation.h"
#include "tools/lingu-build/output_file.h"
#include "tools/lingu-build/rule_source.h"
#include "tools/lingu-build/rule_tables.h"

namespace lingu::test {
namespace {

// The low byte is the language and the rest the region: 0x0414 and 0x0814 share 0x14 and differ
// only in the variant, 1 against 2 above the low ten bits.
constexpr int16_t kFinnish = 0x040B, kBokmaal = 0x0414, kNynorsk = 0x0814;

struct Entry {
  std::string word;
  uint8_t dialects;  // 0: none given
};

// Builds a complete lexicon image in memory: entries from the words, attribute records from the
// entries, then the rule sections merged in. The language is the data builder's number, 14 or 13
// in this suite, not a code such as 0x040B.
std::vector<unsigned char> lexicon(int16_t language, const std::vector<Entry>& words, uint16_t supported) {
  const uint32_t* attributes = SLLngToA(static_cast<uint8_t>(language));
  std::vector<build::LexiconEntry> entries;
  for (const Entry& w : words) {
    entries.push_back(build::make_entry(w.word, attributes));
    // The dialect mask goes in after make_entry, which gets only the word and the attributes, and
    // before finish_entries sees the list.
    entries.back().dialects = w.dialects;
  }
  std::vector<build::AttributeRecord> records;
  build::finish_entries(entries, records, language);
  build::LexiconOptions options;
  options.language = language;
  options.supportedOptions = supported;
  build::RuleSource source;
  std::string error;
  // An exception reports the failure because gtest's ASSERT macros can only return from a void
  // function.
  if (!build::parse_rule_source(english_rules(), &source, &error)) throw std::runtime_error(error);
  return build::merge_rule_sections(build::build_lexicon(entries, records, options).bytes, source);
}

class SmallLanguagesServicesTest : public ComponentHostFixture {
 protected:
  // One folder for the whole run: the proofing wrapper probes a language
  // once per process.
  static void SetUpTestSuite() {
    // The folder is stored before the first assertion. A failed assertion returns from this
    // function at once, and TearDownTestSuite then still finds the folder to delete.
    data_ = new TempDir();
    std::string error;
    ASSERT_EQ(write_morph_file(kSmallFinnishSource, data_->file("35-morph.dat")), "");
    std::vector<unsigned char> hyphenation;
    ASSERT_TRUE(build::write_finnish_hyphenation("", "none", hyphenation, error)) << error;
    ASSERT_TRUE(build::write_file_atomically(data_->file("35-hyph.dat"), hyphenation, error)) << error;
    ASSERT_TRUE(build::write_file_atomically(data_->file("35-spell.dat"),
                                             lexicon(14, {{"ja", 0}, {"on", 0}, {"ei", 0}}, 128), error))
        << error;
    // As tools/build-data writes it: bokmaal the first dialect, nynorsk the second.
    const uint8_t both = build::kDialectFirst | build::kDialectSecond;
    // The mask decides which variant accepts a word: "hus" carries both bits, "ikke" only the
    // first and "ikkje" only the second.
    ASSERT_TRUE(build::write_file_atomically(
        data_->file("47-spell.dat"),
        lexicon(13, {{"hus", both}, {"ikke", build::kDialectFirst}, {"jeg", build::kDialectFirst},
                     {"ikkje", build::kDialectSecond}, {"eg", build::kDialectSecond}},
                0xC0),
        error))
        << error;
  }
  static void TearDownTestSuite() {
    delete data_;
    data_ = nullptr;
  }
  void SetUp() override {
    ComponentHostFixture::SetUp();
    // Each test sets the path again after the host is up, and to the same folder, since a language
    // already probed would not be looked up elsewhere.
    WmqIniManager::Get()->SetPath(0x54, data_->path());
  }
  static TempDir* data_;
};

TempDir* SmallLanguagesServicesTest::data_ = nullptr;

TEST_F(SmallLanguagesServicesTest, FinnishHyphenationGivesTheModulesBreaks) {
  XHyphenator1Ref hyphenator(service(HyphenatorVek::kServiceName));
  ASSERT_TRUE(hyphenator.is());
  ASSERT_TRUE(hyphenator->hasLanguage(kFinnish));
  const XPossibleHyphensSupplierRef possible(hyphenator);
  Locale fi;
  LanguageToLocale(fi, kFinnish);
  const struct {
    const char16_t* word;
    const char16_t* marked;
  } cases[] = {{u"talossa", u"ta=los=sa"}, {u"koirasta", u"koi=ras=ta"}, {u"talokoira", u"ta=lo=koi=ra"}};
  // An equals sign marks each break, so "ta=los=sa" allows one after two letters and one after
  // five.
  for (const auto& c : cases) {
    const XPossibleHyphensRef p = possible->createPossibleHyphens(c.word, fi);
    ASSERT_TRUE(p.is()) << HqStringToUtf8(c.word) << " class " << KOB_Wrapper::GetOrCreate().LastResult();
    EXPECT_EQ(HqStringToUtf8(p->getPossibleHyphens()), HqStringToUtf8(c.marked));
  }
  // Positions count from 0 and name the letter before the break. The breaks of "talossa" follow
  // index 1 and index 4; with 5 as the limit the later one is expected.
  const XHyphenatedWordRef h = hyphenator->hyphenate(u"talossa", kFinnish, 5);
  ASSERT_TRUE(h.is());
  EXPECT_EQ(h->getHyphenPos(), 4);  // talos-sa
}

TEST_F(SmallLanguagesServicesTest, BokmaalAndNynorskEachTheirOwnWords) {
  XSpellChecker1Ref speller(service(SpellChecker::kServiceName));
  ASSERT_TRUE(speller.is());
  KOB_Wrapper& kob = KOB_Wrapper::GetOrCreate();
  // The last row is in neither variant and must be rejected by both, which shows that true is not
  // simply the answer to everything.
  const struct {
    const char* word;
    bool bokmaal, nynorsk;
  } cases[] = {{"hus", true, true}, {"ikke", true, false}, {"jeg", true, false},
               {"ikkje", false, true}, {"eg", false, true}, {"kxqzt", false, false}};
  // The same words go to one speller under both languages, so an answer remembered for "ikke" in
  // bokmaal must not serve the nynorsk question.
  for (int16_t language : {kBokmaal, kNynorsk}) {
    ASSERT_TRUE(speller->hasLanguage(language)) << language;
    for (const auto& c : cases) {
      // The failure flag is cleared before each word so that the check below speaks of this call
      // alone; a matching answer does not by itself prove that the engine ran without error.
      kob.ResetCheckFailed();
      EXPECT_EQ(speller->isValid(StringToHqString(c.word), language), language == kBokmaal ? c.bokmaal : c.nynorsk)
          << c.word << " in " << language;
      EXPECT_FALSE(kob.LastCheckFailed()) << c.word << " in " << language << " class " << kob.LastResult();
    }
  }
}

}  // namespace
}  // namespace lingu::test
