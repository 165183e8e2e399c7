// Compounds on a small German lexicon whose compound data the builder's
// parts derive from its own word list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/proof/compound_hyphenation.h"
#include "engine/support/byte_order.h"
#include "engine/support/charset.h"
#include "tests/engine/proof/word_layer_fixture.h"
#include "tools/lingu-build/compound_data.h"
#include "tools/lingu-build/lexicon_entries.h"
#include "tools/lingu-build/lexicon_file.h"

namespace lingu::test {
namespace {

constexpr const char* kSource =
    "language 6\n"
    "link none 1\nlink s 1\nlink es 1\nlink n 1\nlink en 1\n"
    "first-part-length 3 24\nlast-part-length 3\nfirst-part-compounds 2\n";

// Each first part begins two listed compounds; the compounds tested below
// are not listed.
const std::vector<std::string>& german_words() {
  static const std::vector<std::string> words = {
      "Donau",     "Dampf",      "Schiff",      "Dampfschiff", "Delta",     "Walzer",
      "Donaudelta", "Donauwalzer", "Arbeit",    "Markt",       "Amt",       "Zeit",
      "Arbeitsamt", "Arbeitszeit", "Stoff",     "Fetzen",      "Rest",      "Wechsel",
      "Stoffrest", "Stoffwechsel", "Haus",      "Tür",         "Haustür",   "Hausamt",
      "und",       "Baum"};
  return words;
}

Bytes german_lexicon() {
  const uint32_t* attributes = SLLngToA(6);
  std::vector<build::LexiconEntry> entries;
  for (const std::string& w : german_words()) {
    std::string engine;
    for (unsigned char c : w) engine += static_cast<char>(c);
    // The test sources are UTF-8: ü is two bytes, written here as 0xFC.
    std::string fixed;
    for (size_t i = 0; i < engine.size(); ++i) {
      if (static_cast<unsigned char>(engine[i]) == 0xC3 && i + 1 < engine.size()) {
        fixed += static_cast<char>(static_cast<unsigned char>(engine[i + 1]) + 0x40);
        ++i;
      } else {
        fixed += engine[i];
      }
    }
    entries.push_back(build::make_entry(fixed, attributes));
  }
  std::vector<build::AttributeRecord> records;
  build::finish_entries(entries, records, 6);
  build::CompoundSource source;
  std::string error;
  if (!build::parse_compound_source(kSource, "test", source, error)) throw std::runtime_error(error);
  build::mark_compound_parts(source, entries, attributes);
  records.clear();
  build::finish_entries(entries, records, 6);
  const build::CompoundSections sections = build::make_compound_sections(source, entries);
  build::LexiconOptions options;
  options.language = 6;
  options.compounds = &sections;
  return build::build_lexicon(entries, records, options).bytes;
}

struct CompoundCase {
  const char* token;
  int32_t answer;
  const char* proposal;  // null: not checked
};

class GermanCompounds : public ::testing::TestWithParam<CompoundCase> {
 protected:
  static WordLayer& layer() {
    static WordLayer layer(german_lexicon(), 8192, 128, 6);
    return layer;
  }
};

TEST_P(GermanCompounds, Answers) {
  ASSERT_EQ(layer().opened(), 0);
  const CompoundCase& c = GetParam();
  ExpectVerified(layer(), c.token, c.answer, c.proposal);
}

INSTANTIATE_TEST_SUITE_P(
    Tokens, GermanCompounds,
    ::testing::Values(
        CompoundCase{"Donaudampfschiff", 10, nullptr}, CompoundCase{"Arbeitsmarkt", 10, nullptr},
        // Two letters written where three meet (the traditional spelling).
        CompoundCase{"Stoffetzen", 10, nullptr},
        // A missing linking element is proposed.
        CompoundCase{"Arbeitmarkt", 2, "Arbeitsmarkt"},
        // A wrong last part, a word that begins no compound, a lower-case
        // join of two nouns.
        CompoundCase{"Donaudampfschif", 11, nullptr}, CompoundCase{"Baumhaus", 11, nullptr},
        CompoundCase{"Undhaus", 11, nullptr}, CompoundCase{"Markthaus", 11, nullptr}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(GermanCompoundData, FirstPartsAndLinks) {
  const uint32_t* attributes = SLLngToA(6);
  std::vector<build::LexiconEntry> entries;
  for (const char* w : {"Arbeit", "Amt", "Zeit", "Arbeitsamt", "Arbeitszeit", "Baum"})
    entries.push_back(build::make_entry(w, attributes));
  build::CompoundSource source;
  std::string error;
  ASSERT_TRUE(build::parse_compound_source(kSource, "test", source, error)) << error;
  build::mark_compound_parts(source, entries, attributes);
  for (const build::LexiconEntry& e : entries) {
    if (e.letters == "arbeit") {
      EXPECT_NE(e.branchBits[1] & 0x40, 0) << "begins compounds";
      EXPECT_EQ((e.branchBits[4] >> 1) & 63, 1) << "with s";
      EXPECT_EQ(e.branchBits[4] & 1, 1) << "never bare";
    } else if (e.letters == "baum") {
      EXPECT_EQ(e.branchBits[1] & 0x40, 0);
    }
  }
  EXPECT_FALSE(build::parse_compound_source("language 6\nlink s 1\n", "t", source, error));
  EXPECT_FALSE(build::parse_compound_source("language 6\nlink none 1\nfirst-part-length 5 3\n", "t",
                                            source, error));
  // An equal maximum would be read as 64.
  EXPECT_FALSE(build::parse_compound_source("language 6\nlink none 1\nfirst-part-length 5 5\n", "t",
                                            source, error));
  EXPECT_NE(error.find("larger maximum"), std::string::npos) << error;
  EXPECT_TRUE(build::parse_compound_source("language 6\nlink none 1\nfirst-part-length 5 6\n", "t",
                                           source, error)) << error;
}

// Damaged compound sections: a link index past the link table, a filter of
// one empty cell. Nothing is found where the data cannot say, and nothing
// crashes.
TEST(GermanCompoundData, DamagedSectionsFindNothing) {
  Bytes file = german_lexicon();
  // Cut the link table (header 498) to one entry: the links of index 1 and
  // up lie past it.
  const uint16_t links = read_be16(file.data() + 498);
  ASSERT_GT(links, 4);
  write_be16(file.data() + 498, 4);
  // Keep the file's section order: the bytes taken from the link table go
  // to the join table that follows it.
  write_be16(file.data() + 508, static_cast<uint16_t>(read_be16(file.data() + 508) + links - 4));
  WordLayer layer(file, 8192, 128, 6);
  ASSERT_EQ(layer.opened(), 0);
  EXPECT_NE(layer.verify("Arbeitsmarkt"), 8);
  EXPECT_NE(layer.verify("Donaudampfschiff"), 8);
  EXPECT_EQ(layer.verify("Haus"), 10);
}

}  // namespace
// Hyphen masks of compounds, built on the German layer's blocks with the
// parts' facts set as the compound analysis leaves them.
namespace hyph = lingu::LINGU_INSTANCE_NS;

std::vector<int> breaks_of(const uint32_t mask[2]) {
  std::vector<int> out;
  for (int k = 0; k < 64; ++k)
    if (map_test(mask, k)) out.push_back(k);
  return out;
}

class CompoundMasks : public ::testing::Test {
 protected:
  static WordLayer& layer() {
    static WordLayer layer(german_lexicon(), 8192, 128, 6);
    return layer;
  }
  void SetUp() override {
    ASSERT_EQ(layer().opened(), 0);
    r_ = &layer().request();
    c_ = r_->context;
    std::memset(c_->cmpBlock, 0, sizeof *c_->cmpBlock);
    c_->wordState = kWsCompound;
    c_->sfState->hyphenMask = HyphenMask{};
    r_->changedWord[0] = 0;
    r_->changedMask[0] = r_->changedMask[1] = 0;
    r_->wordResult = 0;
    r_->wordFlags = 0;
  }
  void TearDown() override {
    r_->hyphenate = 0;
    c_->wordState = 0;
  }
  IcRequest* r_ = nullptr;
  IcContext* c_ = nullptr;
};

TEST(CompoundExtraBreak, CodeGivesLettersBeforeThePosition) {
  struct Case {
    int16_t code;
    std::vector<int> breaks;
  };
  for (const Case& t : {Case{1, {9}}, Case{2, {8}}, Case{4, {7}}, Case{3, {}}, Case{0, {}}}) {
    uint32_t mask[2] = {0, 0};
    hyph::ICcmpsup(mask, t.code, 10);
    EXPECT_EQ(breaks_of(mask), t.breaks) << t.code;
  }
  uint32_t mask[2] = {0, 0};
  hyph::ICcmpsup(mask, 4, 2);  // before the word: nothing
  EXPECT_EQ(breaks_of(mask), std::vector<int>{});
}

TEST_F(CompoundMasks, PartsAndSeam) {
  CmpState* cmp = c_->cmpBlock;
  // Do-nau | dampf-schiff
  cmp->firstLen = 5;
  cmp->lastBegin = 5;
  map_set(cmp->firstHyphMask, 1);
  map_set(cmp->lastHyphMask, 4);
  const auto* word = reinterpret_cast<const unsigned char*>("donaudampfschiff");
  hyph::ICcmphyp(word, r_);
  EXPECT_EQ(breaks_of(c_->sfState->hyphenMask.bits), (std::vector<int>{1, 4, 9}));
  // Two letters written for three: no break at the seam.
  cmp->outcome = hyph::kCmpTwoForThree;
  hyph::ICcmphyp(word, r_);
  EXPECT_EQ(breaks_of(c_->sfState->hyphenMask.bits), (std::vector<int>{1, 9}));
  // A hyphen before the seam is the break.
  cmp->outcome = 0;
  cmp->lastBegin = 6;
  hyph::ICcmphyp(reinterpret_cast<const unsigned char*>("donau-dampfschiff"), r_);
  EXPECT_EQ(breaks_of(c_->sfState->hyphenMask.bits), (std::vector<int>{1, 10}));
  // Not a compound: the mask stays.
  c_->wordState = 0;
  c_->sfState->hyphenMask = HyphenMask{};
  hyph::ICcmphyp(word, r_);
  EXPECT_EQ(breaks_of(c_->sfState->hyphenMask.bits), std::vector<int>{});
}

TEST_F(CompoundMasks, ChangedSpellingAtTheSeam) {
  // stoffetzen is broken as stoff-fet-zen.
  CmpState* cmp = c_->cmpBlock;
  r_->hyphenate = 1;
  std::strcpy(reinterpret_cast<char*>(r_->word), "stoffetzen");
  r_->wordLen = 10;
  std::strcpy(reinterpret_cast<char*>(r_->changedWord), "stofffetzen");
  cmp->outcome = static_cast<int16_t>(hyph::kCmpSpellingAtBreak | hyph::kCmpTwoForThree);
  cmp->firstLen = 4;
  cmp->lastBegin = 4;
  map_set(cmp->lastHyphMask, 2);
  hyph::compound_changed_mask(r_);
  EXPECT_EQ(breaks_of(r_->changedMask), (std::vector<int>{4, 7}));
  // Without hyphenation nothing is built.
  r_->changedMask[0] = r_->changedMask[1] = 0;
  r_->hyphenate = 0;
  hyph::compound_changed_mask(r_);
  EXPECT_EQ(breaks_of(r_->changedMask), std::vector<int>{});
}

TEST_F(CompoundMasks, UserPointsDisagree) {
  uint32_t part[2] = {0, 0};
  map_set(part, 2);
  uint32_t user[2] = {0, 0};
  hyph::icsfthypchk(6, part, user, 0, r_);
  EXPECT_NE(r_->wordFlags & kWfHyphenPoints, 0) << "no user points";
  r_->wordFlags = 0;
  map_set(user, 7);
  hyph::icsfthypchk(10, part, user, 5, r_);
  EXPECT_EQ(r_->wordFlags & kWfHyphenPoints, 0) << "the part's first break is the user's";
  hyph::icsfthypchk(10, part, user, 4, r_);
  EXPECT_NE(r_->wordFlags & kWfHyphenPoints, 0) << "the user broke elsewhere";
}

TEST_F(CompoundMasks, OrdinarySpellingOfABrokenPart) {
  unsigned char out[65];
  uint32_t mask[2] = {0, 0};
  // Three equal letters at a break are two in the ordinary spelling.
  c_->wordState = 0;
  EXPECT_EQ(hyph::ICcmpsmh(reinterpret_cast<const unsigned char*>("schifff"), out, mask, 1, 7, r_),
            10);
  EXPECT_STREQ(reinterpret_cast<const char*>(out), "schiff");
  EXPECT_EQ(hyph::ICcmpsmh(reinterpret_cast<const unsigned char*>("haus"), out, mask, 1, 4, r_), 11);
  EXPECT_STREQ(reinterpret_cast<const char*>(out), "haus");
  EXPECT_EQ(hyph::ICcmpsmh(reinterpret_cast<const unsigned char*>("h"), out, mask, 0, 1, r_), 11);
}

}  // namespace lingu::test
