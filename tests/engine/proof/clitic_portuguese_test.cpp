// Portuguese verb forms with enclitic pronouns, on a small lexicon whose
// verb-form kinds the data builder derives from the spelling
// (data/clitics/pt.clitics).
#include <gtest/gtest.h>

#include <string>

#include "tests/engine/proof/clitic_lexicon_fixture.h"
#include "tools/lingu-build/portuguese_forms.h"

namespace lingu::test {
namespace {

constexpr int16_t kPortuguese = 12;

Bytes portuguese_lexicon() {
  return clitic_lexicon(kPortuguese, clitic_source("pt"),
                        {"amar", "ama", "amas", "amam", "amamos", "fazer", "faz", "fiz", "dizer",
                         "querer", "partir", "vender", "f\xE1", "amarei", "casa"});
}

using PortugueseCase = CliticCase;

class PortugueseClitics : public ::testing::TestWithParam<PortugueseCase> {
 protected:
  static WordLayer& layer() {
    static WordLayer layer(portuguese_lexicon(), 8192, 128, kPortuguese);
    return layer;
  }
};

TEST_P(PortugueseClitics, Answers) {
  ASSERT_EQ(layer().opened(), 0);
  const PortugueseCase& c = GetParam();
  ExpectVerified(layer(), c.token, c.answer, c.proposal);
}

// \xE1 á, \xEA ê.
INSTANTIATE_TEST_SUITE_P(
    Tokens, PortugueseClitics,
    ::testing::Values(
        // The r, s or z that drops before -lo.
        PortugueseCase{"am\xE1-lo", 10, nullptr}, PortugueseCase{"f\xE1-lo", 10, nullptr},
        PortugueseCase{"fi-lo", 10, nullptr}, PortugueseCase{"ama-lo", 10, nullptr},
        PortugueseCase{"amar-lo", 2, "am\xE1-lo"}, PortugueseCase{"fazer-lo", 2, "f\xE1-lo"},
        PortugueseCase{"dizer-lo", 2, "di-lo"}, PortugueseCase{"querer-lo", 2, "quer\xEA-lo"},
        PortugueseCase{"partir-lo", 2, "parti-lo"}, PortugueseCase{"vender-lo", 2, "vend\xEA-lo"},
        // -o after a form in s, r or a nasal ending.
        PortugueseCase{"ama-o", 10, nullptr}, PortugueseCase{"amas-o", 2, "ama-lo"},
        PortugueseCase{"amar-o", 2, "am\xE1-lo"}, PortugueseCase{"amam-o", 2, "amam-no"},
        PortugueseCase{"amam-no", 10, nullptr},
        // -nos after a form in -mos loses its s; the others follow anything.
        PortugueseCase{"amamos-nos", 2, "amamo-nos"}, PortugueseCase{"ama-me", 10, nullptr},
        PortugueseCase{"amar-te", 10, nullptr},
        // No pronoun after the future; a pronoun that is none.
        PortugueseCase{"amarei-o", 3, nullptr}, PortugueseCase{"ama-xu", 11, nullptr},
        PortugueseCase{"casa", 10, nullptr},
        // A hyphen beside a found word: it may join the word to its
        // neighbour, so the word is flagged.
        PortugueseCase{"casa-", 3, nullptr}, PortugueseCase{"-casa", 3, nullptr},
        // Capitals: a whole word in capitals or with a capital first letter
        // is taken; capitals inside the word are mended.
        PortugueseCase{"CASA", 10, nullptr}, PortugueseCase{"Casa", 10, nullptr},
        PortugueseCase{"caSA", 2, "casa"}, PortugueseCase{"AMA-lo", 2, nullptr}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(PortugueseForms, KindsFromTheEnding) {
  struct Case {
    const char* word;
    int kind;
  };
  for (const Case& c : {Case{"amamos", 1}, Case{"amar", 2}, Case{"amas", 2}, Case{"faz", 2},
                        Case{"ama", 3}, Case{"am\xE1", 3}, Case{"amam", 4}, Case{"d\xE3o", 4},
                        Case{"amarei", 0}, Case{"amar\xED" "amos", 0}, Case{"casal", 0}})
    EXPECT_EQ(build::portuguese_enclitic_kind(c.word), c.kind) << c.word;
}

TEST(PortugueseClitics, OddTokensGetAnAnswer) {
  WordLayer layer(portuguese_lexicon(), 8192, 128, kPortuguese);
  ASSERT_EQ(layer.opened(), 0);
  ExpectSomeAnswer(layer, {std::string("-lo"), std::string("-"), std::string("amar-"),
                           std::string("amar-lo-lo"), std::string(60, 'a') + "r-lo",
                           "fazer" + std::string(56, 'r') + "-lo", std::string("r-lo"),
                           std::string("\xEA-lo")});
}

}  // namespace
}  // namespace lingu::test
