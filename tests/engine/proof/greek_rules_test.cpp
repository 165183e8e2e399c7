// The Greek rules on a small lexicon with the entry facts the data builder
// derives from the spelling (tools/lingu-build/greek_facts.cpp). Texts are
// bytes of the engine's Greek code; the comments give them in Greek.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/support/charset.h"
#include "tests/engine/proof/word_layer_fixture.h"
#include "tools/lingu-build/greek_facts.h"
#include "tools/lingu-build/lexicon_entries.h"
#include "tools/lingu-build/lexicon_file.h"

namespace lingu::test {
namespace {

constexpr int16_t kGreek = 15;

Bytes greek_lexicon() {
  const uint32_t* attributes = SLLngToA(kGreek);
  std::vector<build::LexiconEntry> entries;
  // τη μητέρα πόλη όλα ένα είναι και δρόμος πέσε άνθρωπος σπίτι
  for (const char* w : {"\xD0\xC1", "\xC8\xC1\xD0\xBF\xCE\xB9", "\xCD\xCC\xC7\xC1", "\xCC\xC7\xB9",
                        "\xBF\xC9\xB9", "\xBE\xC5\xC9\xB9\xC4", "\xC6\xB9\xC4",
                        "\xBD\xCE\xCC\xC8\xCB\xFD", "\xCD\xBF\xCF\xBE",
                        "\xBA\xC9\xC3\xCE\xD6\xCD\xCB\xFD", "\xCF\xCD\xC5\xD0\xC4"})
    entries.push_back(build::make_entry(w, attributes));
  build::apply_greek_facts(entries, attributes);
  std::vector<build::AttributeRecord> records;
  build::finish_entries(entries, records, kGreek);
  build::LexiconOptions options;
  options.language = kGreek;
  return build::build_lexicon(entries, records, options).bytes;
}

struct GreekCase {
  const char* previous;  // the word before (empty: none)
  const char* token;
  int32_t answer;     // a flagged form is still found (10): the rule code reports it
  int16_t ruleCode;  // 0: no rule flagged
};

class GreekRules : public ::testing::TestWithParam<GreekCase> {
 protected:
  static WordLayer& layer() {
    static WordLayer layer(greek_lexicon(), 8192, 128, kGreek);
    return layer;
  }
};

TEST_P(GreekRules, Answers) {
  ASSERT_EQ(layer().opened(), 0);
  const GreekCase& c = GetParam();
  // A sentence mark first, so that no earlier case is the previous word.
  layer().verify(".");
  layer().request().prevWord[0] = 0;
  if (c.previous[0] != 0) layer().verify(c.previous);
  layer().request().ruleCode = 0;
  EXPECT_EQ(layer().verify(c.token), c.answer) << c.previous << " " << c.token;
  const bool flagged = (layer().request().wordFlags & 0x10000000u) != 0;
  EXPECT_EQ(flagged ? layer().request().ruleCode : 0, c.ruleCode) << c.previous << " " << c.token;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, GreekRules,
    ::testing::Values(
        // τη μητέρα: the ν drops before μ; τη πόλη: not before π.
        GreekCase{"\xD0\xC1", "\xC8\xC1\xD0\xBF\xCE\xB9", 10, 0},
        GreekCase{"\xD0\xC1", "\xCD\xCC\xC7\xC1", 10, 3},
        // καθ' όλα right; κατ' όλα wants the aspirated form; καθ' ένα the plain one.
        GreekCase{"\xC6\xB9\xC3'", "\xCC\xC7\xB9", 10, 0},
        GreekCase{"\xC6\xB9\xD0'", "\xCC\xC7\xB9", 10, 15},
        GreekCase{"\xC6\xB9\xC3'", "\xBF\xC9\xB9", 10, 14},
        // σ' ένα right; σ' before a consonant flagged (σπίτι).
        GreekCase{"\xCF'", "\xBF\xC9\xB9", 10, 0}, GreekCase{"\xCF'", "\xCF\xCD\xC5\xD0\xC4", 10, 9},
        // και 'ναι (είναι) after a vowel; δρόμος 'ναι after a consonant.
        GreekCase{"\xC6\xB9\xC4", "'\xC9\xB9\xC4", 10, 0},
        GreekCase{"\xBD\xCE\xCC\xC8\xCB\xFD", "'\xC9\xB9\xC4", 10, 1},
        // πέσ' (πέσε), 1ος, άνθρωπός (a second accent); δρόμοσ (σ for ς)
        // is a misspelling: ς stands in it only for the rules' forms.
        GreekCase{"", "\xCD\xBF\xCF'", 10, 0}, GreekCase{"", "1\xCB\xFD", 10, 0},
        GreekCase{"", "\xBA\xC9\xC3\xCE\xD6\xCD\xCC\xFD", 10, 0},
        GreekCase{"", "\xBD\xCE\xCC\xC8\xCB\xCF", 11, 0},
        // No such form: πόλ' is no word with a vowel cut off.
        GreekCase{"", "\xCD\xCC\xC7'", 11, 0}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(GreekRules, OddTokensGetAnAnswer) {
  WordLayer layer(greek_lexicon(), 8192, 128, kGreek);
  ASSERT_EQ(layer.opened(), 0);
  for (const std::string& token :
       {std::string("'"), std::string("''"), std::string("1"), std::string(63, '1') + "\xCB",
        std::string(63, '\xCB') + "'", "'" + std::string(63, '\xCB'), std::string(64, '\xBA'),
        std::string("\xCF"), std::string("\xBA\xBA\xBA")}) {
    const int32_t answer = layer.verify(token);
    EXPECT_TRUE(answer == 10 || answer == 11 || answer == 2 || answer == 3 || answer == 4 ||
                answer == 8)
        << answer;
  }
}

}  // namespace
}  // namespace lingu::test
