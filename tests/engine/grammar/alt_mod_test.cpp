// The alternative modification over a small French lexicon, rules and
// modification table that the data builder writes: a suggestion that needs
// the word before it in another form rewrites that word too.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/proof/database.h"
#include "engine/proof/string_list.h"
#include "tests/engine/grammar/grammar_fixture.h"
#include "tests/support/temp_dir.h"
#include "tools/lingu-build/modification_table.h"

#if !defined(LINGU_BUILD_PATH) || !defined(LINGU_SOURCE_DIR)
#error "LINGU_BUILD_PATH names the lingu-build program, LINGU_SOURCE_DIR the sources"
#endif

namespace lingu::test {
namespace {

const char kWords[] =
    "il\nvoit\nle\nla\nun\nune\nce\ncet\ntruc\nmachin\nobjet\nchose\narbre\nest\nnoir\n";
const char kFeatures[] =
    "le m s det\nla f s det\nun m s det\nune f s det\nce m s det\n"
    "truc m s\nmachin m s\nobjet m s\nchose f s\narbre m s\n";
// Style rules of the test: "truc" has two suggestions, "machin" one.
const char kRules[] =
    "\nclass 160 Style\nseverity 3\n"
    "rule 160.1 Mot familier\n  message: \\xC9crivez ALT1.\n"
    "rule 160.2 Mot familier\n  message: \\xC9crivez ALT1.\n";
const char kTriggers[] =
    "rule 160.1\n  words truc\n  when ^!p89\n  suggest objet\n  suggest chose\n"
    "rule 160.2\n  words machin\n  when ^!p89\n  suggest arbre\n";
// Selectors: gender (1 masculine, 2 feminine) in bits 2-3, number (1
// singular, 2 plural) in bits 4-5.
const char kModifications[] =
    "language 5\n"
    "# the article before a vowel\n"
    "2 le objet = l'objet\n"
    "2 ce arbre = cet arbre\n"
    "# the article by the new word's gender and number\n"
    "6 le = 0x3c : 0x18 la ; 0x14 le\n"
    "6 un = 0x3c : 0x18 une\n";

struct Suggestion {
  int subtype = 0;
  int offset = 0;
  int length = 0;
  std::vector<std::string> alternatives;
  bool operator==(const Suggestion&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Suggestion& s) {
  out << "160." << s.subtype << "@" << s.offset << "+" << s.length;
  for (const std::string& a : s.alternatives) out << " '" << a << "'";
  return out;
}

class AlternativeModification : public GrammarEnglish {
 protected:
  void SetUp() override {
    std::ifstream french(std::string(LINGU_SOURCE_DIR) + "/data/rules/french.rules");
    std::stringstream rules;
    rules << french.rdbuf() << kRules;
    dir_.write("words.txt", kWords);
    dir_.write("features.txt", kFeatures);
    dir_.write("french.rules", rules.str());
    dir_.write("french.triggers", kTriggers);
    dir_.write("french.modifications", kModifications);
    const std::string build = LINGU_BUILD_PATH;
    const std::string lexicon = build + " lexicon --quiet --language 5 --list " + dir_.file("words.txt") +
                                " --clitics " + LINGU_SOURCE_DIR + "/data/clitics/fr.clitics --features " +
                                dir_.file("features.txt") + " --out " + dir_.file("33-spell.dat");
    ASSERT_EQ(std::system(lexicon.c_str()), 0) << lexicon;
    const std::string part = build + " rules --quiet --lexicon " + dir_.file("33-spell.dat") +
                             " --source " + dir_.file("french.rules") + " --triggers " +
                             dir_.file("french.triggers") + " --modifications " +
                             dir_.file("french.modifications") + " --out " + dir_.file("33-spell.dat");
    ASSERT_EQ(std::system(part.c_str()), 0) << part;
    open(nullptr, 30, dir_.path(), "33-spell.dat", 5);
  }
  std::vector<Suggestion> style(const std::string& text) {
    set_text(text, kPrBufEndIsSentence);
    EXPECT_EQ(PRbuf(&io_, 14, 0), 0) << io_.status.errorNumber;
    std::vector<Suggestion> out;
    for (const _PR_ERROR* e = io_.errors; e != nullptr; e = e->next) {
      if (e->ruleClass != 160) continue;
      Suggestion s{e->ruleSubtype, e->offset, e->length, {}};
      for (uint16_t k = 0; e->alternatives != nullptr && k < e->alternatives->slotCount; ++k)
        if (const unsigned char* a = instance_proof::string_list_text(e->alternatives, k))
          s.alternatives.emplace_back(reinterpret_cast<const char*>(a));
      out.push_back(s);
    }
    return out;
  }
  TempDir dir_;
};

TEST_F(AlternativeModification, ThePreviousWordChangesWithTheSuggestion) {
  if (IsSkipped()) return;
  struct Case {
    const char* text;
    std::vector<Suggestion> expected;
  };
  const Case cases[] = {
      // "le" elided before "objet" (a key of the word before and the first
      // word), "le" made "la" before the feminine "chose" (a variant by the
      // features); both alternatives cover the widened span.
      {"Il voit le truc.", {{1, 8, 7, {"l'objet", "la chose"}}}},
      // Only the second alternative needs another previous word: the first
      // gets the previous word as it stands.
      {"Il voit un truc.", {{1, 8, 7, {"un objet", "une chose"}}}},
      // Capitals of the previous word carry over.
      {"Le truc est noir.", {{1, 0, 7, {"L'objet", "La chose"}}}},
      {"Il voit ce machin.", {{2, 8, 9, {"cet arbre"}}}},
      // Nothing to change: the alternatives and the span stay.
      {"Il voit la machin.", {{2, 11, 6, {"arbre"}}}},
      // No previous word: only the alternative's own words are looked up.
      {"Truc est noir.", {{1, 0, 4, {"Objet", "Chose"}}}},
  };
  for (const Case& c : cases) EXPECT_EQ(style(c.text), c.expected) << c.text;
}

// Damaged tables in memory (the open refuses a damaged file by its digest):
// every record offset and every byte of the inline records in turn; the
// call answers 0 or 220 and never reads outside the table.
TEST_F(AlternativeModification, DamagedTablesFailCleanly) {
  if (IsSkipped()) return;
  PrHashedTable* t = dbElement_->hashed;
  ASSERT_NE(t, nullptr);
  ASSERT_GT(t->pageSize, 0u);
  std::vector<unsigned char*> bytes;
  for (uint32_t k = 0; k + 4 <= t->indexSize; k += 4) {
    bytes.push_back(t->index + k + 2);
    bytes.push_back(t->index + k + 3);
  }
  for (uint32_t k = 0; k < t->pageSize; ++k) bytes.push_back(t->page + k);
  for (unsigned char* b : bytes)
    for (unsigned char value : {0x00, 0x01, 0x7F, 0xFF}) {
      const unsigned char kept = *b;
      *b = value;
      for (const char* text : {"Il voit le truc.", "Il voit un truc.", "Le truc est noir."}) {
        set_text(text, kPrBufEndIsSentence);
        const int32_t rc = PRbuf(&io_, 14, 0);
        EXPECT_TRUE(rc == 0 || rc == 220) << rc;
      }
      *b = kept;
    }
  EXPECT_EQ(style("Il voit le truc."), (std::vector<Suggestion>{{1, 8, 7, {"l'objet", "la chose"}}}));
}

TEST(ModificationSource, RecordsAndTheirFaults) {
  build::ModificationSource s;
  std::string error;
  ASSERT_TRUE(build::parse_modification_source(kModifications, &s, &error)) << error;
  ASSERT_EQ(s.entries.size(), 4u);
  EXPECT_EQ(s.entries[0].key, "le objet");
  EXPECT_EQ(s.entries[0].text, "l'objet");
  EXPECT_EQ(s.entries[2].mask, 0x3C);
  ASSERT_EQ(s.entries[2].variants.size(), 2u);
  EXPECT_EQ(s.entries[2].variants[1].text, "le");
  EXPECT_EQ(s.entries[2].variants[1].value, 0x14);
  const build::ModificationTable t = build::build_modification_table(s);
  EXPECT_EQ(t.slots.size(), size_t{t.modulus} * 4);
  const std::pair<const char*, const char*> faults[] = {
      {"2 le objet = l'objet\n", "line 1: the source begins with its language"},
      {"language 6\n", "line 1: the language is 5, 8, 9 or 12"},
      {"language 5\n1 le = la\n", "line 2: a record's level code is 0 or 2 to 8"},
      {"language 5\n2 le la\n", "line 2: expected 'CODE KEY = ...'"},
      {"language 5\n6 le = 0x3c 0x18 la\n", "line 2: the variants follow ': '"},
      {"language 5\n5 le = la\n", "line 2: code 5 gives a feature mask before its text"},
      {"language 5\n2 le = la\n2 le = les\n", "line 3: 'le' is listed twice with this code"},
      {"language 9\n6 lo = 0x3c : 0x18 la\n", "line 2: an Italian variant record has an extra byte"},
  };
  for (const auto& [text, message] : faults) {
    build::ModificationSource bad;
    EXPECT_FALSE(build::parse_modification_source(text, &bad, &error)) << text;
    EXPECT_EQ(error, message) << text;
  }
}

}  // namespace
}  // namespace lingu::test
