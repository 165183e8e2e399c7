// Spanish verb forms with enclitic pronouns, on a small lexicon whose clitic
// codes the data builder derives from the spelling (data/clitics/es.clitics).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/engine/proof/clitic_lexicon_fixture.h"
#include "tools/lingu-build/spanish_pronoun_forms.h"
#include "tools/lingu-build/spanish_stress.h"

namespace lingu::test {
namespace {

constexpr int16_t kSpanish = 8;

Bytes spanish_lexicon() {
  return clitic_lexicon(kSpanish, clitic_source("es"),
                        {"compra", "comer", "da", "vamos", "mira", "comiendo", "casa", "cuenta",
                         "baila", "sol"});
}

using SpanishCase = CliticCase;

class SpanishClitics : public ::testing::TestWithParam<SpanishCase> {
 protected:
  static WordLayer& layer() {
    static WordLayer layer(spanish_lexicon(), 8192, 128, kSpanish);
    return layer;
  }
};

TEST_P(SpanishClitics, Answers) {
  ASSERT_EQ(layer().opened(), 0);
  const SpanishCase& c = GetParam();
  ExpectVerified(layer(), c.token, c.answer, c.proposal);
}

// \xE1 á, \xE9 é, \xED í, \xF3 ó.
INSTANTIATE_TEST_SUITE_P(
    Tokens, SpanishClitics,
    ::testing::Values(
        // The accent goes where the verb form's stress stays.
        SpanishCase{"compralo", 2, "c\xF3mpralo"}, SpanishCase{"compramelo", 2, "c\xF3mpramelo"},
        SpanishCase{"comiendolo", 2, "comi\xE9ndolo"}, SpanishCase{"cuentalo", 2, "cu\xE9ntalo"},
        SpanishCase{"bailalo", 2, "b\xE1ilalo"}, SpanishCase{"miraselo", 2, "m\xEDraselo"},
        // A form stressed on its last syllable takes one pronoun without an
        // accent, two with one.
        SpanishCase{"comerlo", 10, nullptr}, SpanishCase{"dame", 10, nullptr},
        SpanishCase{"comerselo", 2, "com\xE9rselo"}, SpanishCase{"damelo", 2, "d\xE1melo"},
        // vamos + nos loses its s.
        SpanishCase{"vamonos", 2, "v\xE1monos"},
        // A word that takes no pronouns, and no pronoun at all.
        SpanishCase{"sollo", 11, nullptr}, SpanishCase{"compralu", 11, nullptr},
        // Two acute accents or a grave accent: no split mends them.
        SpanishCase{"c\xF3mpral\xF3", 11, nullptr}, SpanishCase{"compr\xE0lo", 11, nullptr}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(SpanishStress, LettersFromTheStressedVowel) {
  struct Case {
    const char* word;
    int fromEnd;
    bool lastSyllable;
  };
  for (const Case& c : {Case{"compra", 5, false}, Case{"comer", 2, true}, Case{"da", 1, true},
                        Case{"vamos", 4, false}, Case{"comiendo", 4, false},
                        Case{"cuenta", 4, false}, Case{"baila", 4, false}, Case{"lea", 2, false},
                        Case{"c\xF3mpralo", 0, false}}) {
    const build::SpanishStress s = build::spanish_stress(c.word);
    EXPECT_EQ(s.fromEnd, c.fromEnd) << c.word;
    EXPECT_EQ(s.lastSyllable, c.lastSyllable) << c.word;
  }
}

// Forms of the list that carry pronouns already, and forms in s other than
// -mos, take no pronoun behind them; the codes as the builder gives them to
// a whole list (\xE1 á, \xF3 ó).
TEST(SpanishClitics, FormsWithPronounsAndFormsInSTakeNoMore) {
  const uint32_t* attributes = SLLngToA(kSpanish);
  const build::CliticSource source = clitic_source("es");
  std::vector<build::LexiconEntry> entries;
  for (const char* w : {"atorar", "atorarle", "atoraros", "atora", "at\xF3rale", "atorad", "atoraos",
                        "bota", "botas", "botase", "comamos", "digamos", "da", "d\xE1melo", "parte",
                        "par", "vamos", "compra", "compras"})
    entries.push_back(build::make_entry(w, attributes));
  build::apply_clitic_codes(source, entries, attributes);
  auto takes_pronouns = [&](const std::string& w) {
    for (const build::LexiconEntry& e : entries)
      if (e.spelling == w) return (e.cliticCode & 0x70) != 0;
    ADD_FAILURE() << w << " not among the entries";
    return false;
  };
  for (const char* w : {"atorar", "atora", "atorad", "bota", "botase", "comamos", "digamos", "da",
                        "vamos", "compra"})
    EXPECT_TRUE(takes_pronouns(w)) << w;
  for (const char* w : {"atorarle", "atoraros", "at\xF3rale", "atoraos", "botas", "d\xE1melo", "parte",
                        "compras"})
    EXPECT_FALSE(takes_pronouns(w)) << w;
  // The stress half of the code stays.
  for (const build::LexiconEntry& e : entries)
    EXPECT_EQ(e.cliticCode & 0x8F, build::clitic_code(source, e.spelling, attributes) & 0x8F) << e.spelling;

  // The accent look-up of a stem typed with its accent needs the Spanish
  // fragments.
  build::CorrectionSources sources;
  std::string error;
  ASSERT_TRUE(build::read_correction_sources(LINGU_SOURCE_DIR "/data/corrections", kSpanish, "",
                                             sources, error))
      << error;
  std::vector<std::string> stored;
  for (const build::LexiconEntry& e : entries) stored.push_back(e.letters);
  std::sort(stored.begin(), stored.end());
  const build::CorrectionSections corrections = build::make_correction_sections(sources, stored);
  WordLayer layer(clitic_lexicon(kSpanish, source, entries, &corrections), 8192, 128, kSpanish);
  ASSERT_EQ(layer.opened(), 0);
  struct Case {
    const char* token;
    int32_t answer;
  };
  for (const Case& c : {Case{"ator\xE1rleos", 11}, Case{"ator\xE1rosle", 11}, Case{"b\xF3tasse", 11},
                        Case{"c\xF3mprasla", 11}, Case{"ator\xE1rselo", 10}, Case{"com\xE1moslo", 10},
                        Case{"d\xE1melo", 10}, Case{"atorarlo", 10}, Case{"at\xF3ralo", 10},
                        // A form in -mos drops its s before se as before nos,
                        // its accent where the list form's stress is.
                        Case{"dig\xE1moselo", 10}, Case{"dig\xE1mosselo", 2}, Case{"digamoselo", 2},
                        Case{"com\xE1moselo", 10}})
    EXPECT_EQ(layer.verify(c.token), c.answer) << c.token;
}

TEST(SpanishClitics, OverlongTokensGetAnAnswer) {
  WordLayer layer(spanish_lexicon(), 8192, 128, kSpanish);
  ASSERT_EQ(layer.opened(), 0);
  ExpectSomeAnswer(layer, {std::string(62, 'a') + "lo", "compra" + std::string(58, 'o'),
                           std::string("noslo"), std::string("lo"),
                           "compra" + std::string(50, 's') + "nos"});
}

}  // namespace
}  // namespace lingu::test
