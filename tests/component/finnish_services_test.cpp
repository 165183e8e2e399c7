// Finnish through the hyphenation service: the Finnish module answers the
// hyphenation call with its masks and the class "errors attached", which
// is a success with its breaks. The data are a small Finnish lexicon, the
// module's morph file and a hyphenation file that the data builder writes.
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

// Builds a small set of Finnish data once for the suite and checks the breaks the hyphenation
// service gives from it. The suite setup writes the morph, hyphenation and spelling files into one
// temporary folder, and each test's setup points path 0x54 at that folder before a service is
// requested. The test then compares the list of possible breaks with marked words and asks for one
// single break under a limit.
constexpr int16_t kFinnish = 0x040B;

// Turns the words into lexicon bytes in a fixed order: the entries are completed by
// finish_entries, which also fills the attribute records, and only then built. The rule sections
// come from the English test rules and are merged into the finished bytes. A parse error is
// thrown, because a gtest ASSERT cannot be used in a function that returns a value.
std::vector<unsigned char> finnish_lexicon(const std::vector<std::string>& words) {
  const uint32_t* attributes = SLLngToA(14);
  std::vector<build::LexiconEntry> entries;
  for (const std::string& w : words) {
    entries.push_back(build::make_entry(w, attributes));
    entries.back().dialects = 0;
  }
  std::vector<build::AttributeRecord> records;
  build::finish_entries(entries, records, 14);
  build::LexiconOptions options;
  options.language = 14;
  build::RuleSource source;
  std::string error;
  if (!build::parse_rule_source(english_rules(), &source, &error)) throw std::runtime_error(error);
  return build::merge_rule_sections(build::build_lexicon(entries, records, options).bytes, source);
}

class FinnishServicesTest : public ComponentHostFixture {
 protected:
  // One folder for the whole run: the proofing wrapper probes a language
  // once per process.
  static void SetUpTestSuite() {
    data_ = new TempDir();
    std::string error;
    ASSERT_EQ(write_morph_file(kSmallFinnishSource, data_->file("35-morph.dat")), "");
    std::vector<unsigned char> hyphenation;
    ASSERT_TRUE(build::write_finnish_hyphenation("", "none", hyphenation, error)) << error;
    ASSERT_TRUE(build::write_file_atomically(data_->file("35-hyph.dat"), hyphenation, error)) << error;
    ASSERT_TRUE(build::write_file_atomically(data_->file("35-spell.dat"), finnish_lexicon({"ja", "on", "ei"}),
                                             error))
        << error;
  }
  static void TearDownTestSuite() {
    delete data_;
    data_ = nullptr;
  }
  void SetUp() override {
    ComponentHostFixture::SetUp();
    // Set after the base SetUp and before any service is requested, so the wrapper finds the
    // Finnish files when it looks for them.
    WmqIniManager::Get()->SetPath(0x54, data_->path());
  }
  static TempDir* data_;
};

TempDir* FinnishServicesTest::data_ = nullptr;

TEST_F(FinnishServicesTest, HyphenationGivesTheModulesBreaks) {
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
  for (const auto& c : cases) {
    const XPossibleHyphensRef p = possible->createPossibleHyphens(c.word, fi);
    ASSERT_TRUE(p.is()) << HqStringToUtf8(c.word) << " class " << KOB_Wrapper::GetOrCreate().LastResult();
    EXPECT_EQ(HqStringToUtf8(p->getPossibleHyphens()), HqStringToUtf8(c.marked));
  }
  // Positions count letters from 0 and name the letter before the break. In "ta=los=sa" they are 1
  // and 4; the limit of 5 admits both, and the later one is chosen.
  const XHyphenatedWordRef h = hyphenator->hyphenate(u"talossa", kFinnish, 5);
  ASSERT_TRUE(h.is());
  EXPECT_EQ(h->getHyphenPos(), 4);  // talos-sa
}

}  // namespace
}  // namespace lingu::test
