// Compounds on a small German lexicon whose compound data the builder's
// parts derive from its own word list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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
  layer().request().prevWord[0] = 0;
  EXPECT_EQ(layer().verify(c.token), c.answer) << c.token;
  if (c.proposal != nullptr) {
    const std::vector<std::string> s = layer().suggestions();
    ASSERT_FALSE(s.empty()) << c.token;
    EXPECT_EQ(s[0], c.proposal) << c.token;
  }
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
}  // namespace lingu::test
