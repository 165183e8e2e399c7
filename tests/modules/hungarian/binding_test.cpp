// The module through the word call: verification with recapitalised retries,
// hyphenation with changed spellings and the correction passes, on files
// the data builder wrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/proof/app_table.h"
#include "engine/proof/database.h"
#include "engine/proof/language_modules.h"
#include "engine/proof/word_call.h"
#include "engine/proof/word_request.h"
#include "tests/modules/hungarian/module_fixture.h"
#include "tools/lingu/speller.h"

namespace {

using lingu::host::Speller;
using lingu::test::cp4250;
using lingu::test::utf8_of;

std::unique_ptr<Speller> open(const lingu::test::ModuleFiles& files, const char* tag) {
  std::string error;
  auto s = Speller::open(files.dir(), *lingu::host::language_of(tag), error, true);
  EXPECT_NE(s, nullptr) << error;
  return s;
}

bool has(const std::vector<std::string>& list, const std::string& utf8) {
  return std::find(list.begin(), list.end(), cp4250(utf8)) != list.end();
}

TEST(HungarianModule, VerifiesWithCapitalisationRetries) {
  lingu::test::ModuleFiles files(true);
  auto s = open(files, "hu-HU");
  ASSERT_NE(s, nullptr);
  struct Case { const char* word; Speller::Kind kind; };
  const Case cases[] = {{"fájlok", Speller::Kind::kCorrect}, {"Fájlok", Speller::Kind::kCorrect},
                        {"FÁJLOK", Speller::Kind::kCorrect}, {"fájlokk", Speller::Kind::kWrong},
                        {"érvénytelen", Speller::Kind::kCorrect}, {"xyzzy", Speller::Kind::kWrong},
                        {"šat", Speller::Kind::kWrong}};
  for (const Case& c : cases) EXPECT_EQ(s->check(cp4250(c.word), false).kind, c.kind) << c.word;
  const std::string long65(65, 'a');
  EXPECT_EQ(s->check(long65, false).kind, Speller::Kind::kWrong);
}

TEST(HungarianModule, ProposesCorrections) {
  lingu::test::ModuleFiles files(true);
  auto s = open(files, "hu-HU");
  ASSERT_NE(s, nullptr);
  struct Case { const char* typed; const char* intended; };
  const Case cases[] = {{"fájlokk", "fájlok"}, {"fjálok", "fájlok"}, {"érvénytelenn", "érvénytelen"},
                        {"fajlok", "fájlok"},  {"Fájlokk", "Fájlok"}};
  for (const Case& c : cases) {
    const Speller::Verdict v = s->check(cp4250(c.typed), true);
    EXPECT_EQ(v.kind, Speller::Kind::kWrong) << c.typed;
    EXPECT_TRUE(has(v.proposals, c.intended)) << c.typed;
  }
  // A vowel typed without its umlaut or double acute (o for ö and ő, u for
  // ü and ű, as on a keyboard without the Hungarian letters).
  const Case umlauts[] = {{"tobb", "több"},   {"kozben", "közben"}, {"elso", "első"},
                          {"kezdo", "kezdő"}, {"osszes", "összes"}, {"Tobb", "Több"}};
  for (const Case& c : umlauts) {
    const Speller::Verdict v = s->check(cp4250(c.typed), true);
    EXPECT_EQ(v.kind, Speller::Kind::kWrong) << c.typed;
    EXPECT_TRUE(has(v.proposals, c.intended)) << c.typed;
  }
  // A 30-letter unknown word gets an answer (and no crash) too.
  s->check(std::string(30, 'q'), true);
  s->check(cp4250("aszonyokkalaszonyokkalaszonyok"), true);
}

TEST(HungarianModule, HyphenatesWithChangedSpellings) {
  lingu::test::ModuleFiles files(true);
  auto s = open(files, "hu-HU");
  ASSERT_NE(s, nullptr);
  Speller::Breaks b = s->hyphenate(cp4250("asszony"));
  ASSERT_EQ(b.kind, Speller::Breaks::Kind::kDone);
  EXPECT_EQ(utf8_of(b.changed), "aszszony");
  EXPECT_EQ(b.changedMask.bits[0], 0x80000000u >> 2);  // after "asz"
  b = s->hyphenate(cp4250("alma"));
  EXPECT_EQ(b.mask.bits[0], 0x80000000u >> 1);  // al-ma
  EXPECT_TRUE(b.changed.empty());
  b = s->hyphenate(cp4250("briddzsel"));
  EXPECT_EQ(utf8_of(b.changed), "bridzsdzsel");
  // A word of 64 letters whose last break changes the spelling stays
  // within the changed spelling's 64 letters.
  b = s->hyphenate(std::string(60, 'a') + cp4250("ssza"));
  EXPECT_LE(b.changed.size(), 64u);
}

TEST(HungarianModule, RejoinsAWordTypedWithABreak) {
  lingu::test::ModuleFiles files(true);
  _PR_APP_IO app{};
  app.flags = 1;  // words in code page 4250
  ASSERT_EQ(PRapp(&app, 1, 0), 0);
  _SLFSPEC lexicon{}, morph{}, hyph{};
  std::string lexName = "36-spell.dat", morphName = "36-morph.dat", hyphName = "36-hyph.dat";
  for (_SLFSPEC* f : {&lexicon, &morph, &hyph}) std::snprintf(f->path, sizeof f->path, "%s", files.dir().c_str());
  lexicon.name = lexName.data();
  morph.name = morphName.data();
  hyph.name = hyphName.data();
  _PR_DB_IO db{};
  db.appId = app.appId;
  db.language = 4;
  db.optionsAsked = 128;
  db.dialectAsked = 128;
  db.cacheBytes = 8192;
  db.lexicon = &lexicon;
  db.hungarianMorph = &morph;
  db.hyphenation = &hyph;
  db.request = 2;
  db.special[4] = '=';  // the hyphen character the host types at a break
  ASSERT_EQ(PRdb(&db, 1, 0) & ~4, 0);
  unsigned char work[kPrWorkBlockSize] = {};
  _PR_WORD_IO word{};
  word.appId = app.appId;
  word.dbId = db.dbId;
  word.splitPunctuation = 1;
  word.workBlock = work;
  // "asz=szony": a line break typed inside the doubled sz of asszony ('='
  // is the ignorable character). Verified and hyphenated, it is retried
  // rejoined; the break of asszony changes its spelling, so the rejoined
  // word comes back as the changed spelling.
  std::string text = "asz=szony";
  word.word = reinterpret_cast<unsigned char*>(text.data());
  PRword(&word, 103, 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(word.changedSpelling), "asszony");
  PRword(&word, 17, 0);
  PRdb(&db, 2, 0);
  PRapp(&app, 2, 0);
}

TEST(PolishModule, VerifiesAndHyphenates) {
  lingu::test::ModuleFiles files(false);
  auto s = open(files, "pl-PL");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->check(cp4250("tekstu"), false).kind, Speller::Kind::kCorrect);
  EXPECT_EQ(s->check(cp4250("tekstem"), false).kind, Speller::Kind::kCorrect);
  EXPECT_EQ(s->check(cp4250("tekstx"), false).kind, Speller::Kind::kWrong);
  // Capitals of 0x91 to 0x9F (Ł, Ś, Ż ...) reach the module unconverted.
  EXPECT_EQ(s->check(cp4250("Słowo"), false).kind, Speller::Kind::kCorrect);
  EXPECT_EQ(s->check(cp4250("SŁOWO"), false).kind, Speller::Kind::kCorrect);
  const Speller::Breaks b = s->hyphenate(cp4250("tekstu"));
  EXPECT_EQ(b.mask.bits[0], 0x80000000u >> 3);  // teks-tu
}

TEST(PolishModule, MixedCapitalsOfAWordListedInSmallLettersToo) {
  // ipad and iPad are both listed: the small letters' reading must not hide
  // the mixed one.
  lingu::test::ModuleFiles files(false);
  auto s = open(files, "pl-PL");
  ASSERT_NE(s, nullptr);
  struct Case { const char* word; Speller::Kind kind; };
  const Case cases[] = {{"iPad", Speller::Kind::kCorrect}, {"ipad", Speller::Kind::kCorrect},
                        {"IPAD", Speller::Kind::kCorrect}, {"Ipad", Speller::Kind::kCorrect},
                        {"iPAd", Speller::Kind::kCapitalisation}, {"TeKst", Speller::Kind::kCapitalisation},
                        {"tekst", Speller::Kind::kCorrect}};
  for (const Case& c : cases) EXPECT_EQ(s->check(cp4250(c.word), false).kind, c.kind) << c.word;
  // A word rejected in mixed capitals is hyphenated in the reading of its
  // small letters afterwards, as before.
  EXPECT_EQ(s->hyphenate(cp4250("tekstu")).mask.bits[0], 0x80000000u >> 3);
}

TEST(PolishModule, ProposesMissingAndMistypedLetters) {
  lingu::test::ModuleFiles files(false);
  auto s = open(files, "pl-PL");
  ASSERT_NE(s, nullptr);
  struct Case { const char* typed; const char* intended; };
  const Case cases[] = {{"tkst", "tekst"}, {"tekt", "tekst"}, {"tekstx", "tekstu"}, {"kit", "kot"},
                        {"TKST", "TEKST"}, {"Kit", "Kot"},    {"słkwo", "słowo"}};
  for (const Case& c : cases) {
    const Speller::Verdict v = s->check(cp4250(c.typed), true);
    EXPECT_EQ(v.kind, Speller::Kind::kWrong) << c.typed;
    EXPECT_TRUE(has(v.proposals, c.intended)) << c.typed;
  }
  // A small-letter form known only as a proper noun is a capitalisation
  // error; the capitalised form comes first, and the corrections of the
  // word as typed follow it.
  const Speller::Verdict v = s->check(cp4250("bedzie"), true);
  EXPECT_EQ(v.kind, Speller::Kind::kCapitalisation);
  ASSERT_FALSE(v.proposals.empty());
  EXPECT_EQ(v.proposals[0], "Bedzie");
  EXPECT_TRUE(has(v.proposals, "będzie"));
}

TEST(HungarianModule, UnknownOperationsChangeNothing) {
  IcRequest r{};
  r.op = 55;
  EXPECT_EQ(IChu(&r, reinterpret_cast<const unsigned char*>("x")), 11);
  r.op = 3;
  EXPECT_EQ(IChu(&r, reinterpret_cast<const unsigned char*>("x")), 8);  // not opened
  EXPECT_EQ(IChu(nullptr, reinterpret_cast<const unsigned char*>("x")), 8);
}

}  // namespace
