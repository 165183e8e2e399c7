// The word call for Finnish with the Finnish module: a small Finnish data
// file, a morph file and a hyphenation file that the data builder writes.
// Verification answers the module's results, a harmony slip gets the
// module's alternative as its proposal, and hyphenation takes the module's
// mask.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/proof/database.h"
#include "engine/proof/error_record.h"
#include "engine/proof/string_list.h"
#include "engine/proof/word_call.h"
#include "engine/support/charset.h"
#include "tests/engine/proof/rule_data_fixture.h"
#include "tests/modules/finnish/morfo_fixture.h"
#include "tools/lingu-build/hyphenation_liang.h"
#include "tools/lingu-build/lexicon_entries.h"
#include "tools/lingu-build/lexicon_file.h"
#include "tools/lingu-build/morph_finnish_hyphenation.h"
#include "tools/lingu-build/output_file.h"
#include "tools/lingu-build/rule_source.h"
#include "tools/lingu-build/rule_tables.h"

namespace lingu::test {
namespace {

// Builds a lexicon of the given words for language 14 and merges the English test rules into it.
// The attribute table, the finished entries and the options must all name the same language. A
// rule source that does not parse throws, because the ASSERT macros cannot be used in a function
// that returns a value.
Bytes finnish_data(const std::vector<std::string>& words) {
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

// Opens a database on three files in the engine's directory: the lexicon, the morph file and the
// hyphenation file. The morph and hyphenation files are written before PRdb opens them, and their
// specs point into the name strings held here, which must stay alive and match the file names
// written in SetUp.
class FinnishWordCall : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(write_morph_file(kSmallFinnishSource, engine_.dir().file("35-morph.dat")), "");
    std::vector<unsigned char> hyph;
    std::string error;
    ASSERT_TRUE(build::write_finnish_hyphenation("", "none", hyph, error));
    ASSERT_TRUE(build::write_file_atomically(engine_.dir().file("35-hyph.dat"), hyph, error));
    engine_.prepare(db_, finnish_data({"ja", "on", "ei"}), 14);
    morph_.name = morphName_.data();
    std::strcpy(morph_.path, engine_.dir().path().c_str());
    hyphenation_.name = hyphName_.data();
    std::strcpy(hyphenation_.path, engine_.dir().path().c_str());
    db_.finnishMorph = &morph_;
    db_.hyphenation = &hyphenation_;
    db_.request = static_cast<uint16_t>(db_.request | 2);
    // Masking out bit 4 accepts an answer of 4 as well as 0. If this fails, opened_ stays false
    // and TearDown, which still runs, does not close the database.
    ASSERT_EQ(PRdb(&db_, 1, 0) & ~4, 0);
    opened_ = true;
    io_ = _PR_WORD_IO{};
    io_.appId = engine_.app();
    io_.dbId = db_.dbId;
    io_.splitPunctuation = 1;
    io_.workBlock = work_;
  }
  void TearDown() override {
    PRword(&io_, 17, 0);
    if (opened_) engine_.close(db_);
  }
  // The word is copied into a member because io_.word keeps pointing at it after the call returns.
  int32_t call(const std::string& word, uint16_t function) {
    text_ = word;
    io_.word = reinterpret_cast<unsigned char*>(text_.data());
    return PRword(&io_, function, 0);
  }
  static std::string alternative(const _PR_ERROR* e, uint16_t slot) {
    const unsigned char* t = e != nullptr ? lingu::instance_proof::string_list_text(e->alternatives, slot) : nullptr;
    return t != nullptr ? reinterpret_cast<const char*>(t) : "";
  }
  // The first word of the mask is the high half. It is widened before the shift, so bits {1, 0}
  // give 0x100000000.
  uint64_t mask() const { return (uint64_t{io_.hyphenMask.bits[0]} << 32) | io_.hyphenMask.bits[1]; }

  Engine engine_;
  _PR_DB_IO db_{};
  _SLFSPEC morph_{}, hyphenation_{};
  std::string morphName_ = "35-morph.dat", hyphName_ = "35-hyph.dat";
  bool opened_ = false;
  _PR_WORD_IO io_{};
  unsigned char work_[kPrWorkBlockSize] = {};
  std::string text_;
};

// Of these words only "ja" is in the lexicon SetUp builds, so the lexicon alone cannot account for
// the others being accepted.
TEST_F(FinnishWordCall, TheModuleVerifies) {
  for (const char* w : {"talo", "talossa", "koirasta", "katossa", "talokoira", "ja", "Talossa.", "esim.", "esim:ssä"}) {
    EXPECT_EQ(call(latin1(w), 3), 0) << w;
    EXPECT_EQ(io_.errorList, nullptr) << w;
  }
  // "kato" and "koir" begin the accepted "katossa" and "koirasta", and "talox" is "talo" with a
  // letter too many, so matching only the front of a word is not enough.
  for (const char* w : {"talox", "kato", "koir"}) EXPECT_EQ(call(latin1(w), 3), 210) << w;
}

// Finnish vowel harmony gives "talo", with its back vowels, the ending "ssa"; "ssä" belongs to
// front-vowel words.
TEST_F(FinnishWordCall, AHarmonySlipProposesTheModulesAlternative) {
  ASSERT_EQ(call(latin1("talossä"), 3), 210);
  ASSERT_NE(io_.errorList, nullptr);
  EXPECT_EQ(alternative(io_.errorList, 0), "talossa");
}

TEST_F(FinnishWordCall, HyphenationTakesTheModulesMask) {
  // The word layer answers "not found" for a Finnish hyphenation (the mask
  // travels apart from the answer), so the call may carry an error list.
  const int32_t rc = call("talossa", 7);
  EXPECT_TRUE(rc == 0 || rc == 210) << rc;
  EXPECT_EQ(build::show_breaks("talossa", mask()), "ta-los-sa");
  // Function 103 must fill the same mask as 7. Each mask is checked before the next call, which
  // reuses io_.
  call("koirasta", 103);
  EXPECT_EQ(build::show_breaks("koirasta", mask()), "koi-ras-ta");
  call("talokoira", 7);
  EXPECT_EQ(build::show_breaks("talokoira", mask()), "ta-lo-koi-ra");
}

}  // namespace
}  // namespace lingu::test
