// The correction driver over small lexicons: proposals for single-edit
// misspellings, batches across calls, a full list, the pass limits, the
// Czech "ne" rule, fixed corrections and accent variants.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine/spell/accent_variants.h"
#include "engine/spell/correction_driver.h"
#include "engine/spell/correction_methods.h"
#include "tests/engine/spell/correction_fixture.h"

namespace lingu::test {
namespace {

// One pass of a test table: method, ending level, candidate limits (general,
// vowel, consonant, fragment, length difference), key budgets, short words.
struct Pass {
  uint8_t method, level;
  std::array<uint8_t, 5> limits;
  std::array<uint8_t, 4> keys;
  uint8_t shortWords = 1;
};

std::vector<unsigned char> pass_table(const std::vector<Pass>& passes) {
  const std::size_t n = passes.size();
  std::vector<unsigned char> t(13 * n, 0);
  for (std::size_t p = 0; p < n; ++p) {
    t[p] = passes[p].level;
    t[n + p] = passes[p].method;
    for (int k = 0; k < 5; ++k) t[(2 + k) * n + p] = passes[p].limits[k];
    for (int k = 0; k < 4; ++k) t[(7 + k) * n + p] = passes[p].keys[k];
    t[11 * n + p] = passes[p].shortWords;
  }
  return t;
}

constexpr std::array<uint8_t, 5> kOneEdit = {1, 1, 1, 1, 1};
constexpr std::array<uint8_t, 4> kOneKeyEdit = {1, 1, 1, 1};

// Single edits at every place of a word: the typing pass, then the
// beginnings that keep three, two, one and no letter of the word.
const std::vector<Pass> kSingleEdits = {
    {1, 0, kOneEdit, kOneKeyEdit}, {2, 3, kOneEdit, kOneKeyEdit}, {2, 2, kOneEdit, kOneKeyEdit},
    {2, 1, kOneEdit, kOneKeyEdit}, {2, 0, kOneEdit, kOneKeyEdit}};

const std::vector<std::string> kWords = {
    "about",  "above",   "after",   "again",  "animal", "answer", "apple",  "before", "begin",
    "better", "between", "black",   "bread",  "bring",  "brown",  "called", "camel",  "carry",
    "change", "child",   "city",    "close",  "color",  "could",  "country", "different",
    "does",   "dream",   "early",   "earth",  "every",  "family", "father", "follow", "form",
    "from",   "garden",  "great",   "green",  "group",  "happen", "house",  "large",  "later",
    "letter", "light",   "little",  "mother", "mountain", "never", "night", "number", "often",
    "order",  "other",   "paper",   "people", "picture", "place", "plant",  "question", "quick",
    "river",  "second",  "sentence", "should", "simple", "small",  "sound", "spell",  "start",
    "story",  "study",   "their",   "there",  "thing",  "think",  "three", "through", "together",
    "under",  "until",   "water",   "where",  "which",  "while",  "white",  "world",  "write",
    "young"};

struct DriverLexicon {
  LexiconImage image;
  SpellRecords records;
  std::vector<unsigned char> blocks, keys, passes, fixed;
  std::vector<unsigned char> held;
  int16_t scores[20] = {};

  DriverLexicon(const std::vector<std::string>& words, const std::vector<Pass>& table,
                uint8_t language = 16, std::array<unsigned char, 7> rec = record(0),
                int16_t version = 7, uint8_t anchorLimit = 4) {
    LexiconImage settings;
    settings.blockSize = 128;
    settings.version = version;
    settings.anchorLimit = anchorLimit;
    settings.language = language;
    settings.attributeRecords.assign(rec.begin(), rec.end());
    std::vector<FixtureWord> list;
    for (const std::string& w : words) list.push_back({w, 1, 0});
    image = make_lexicon(list, settings);
    point_context(image, &blocks, &keys, &records.context);
    records.context.attributeTable = SLLngToA(language);
    point_quads(image, &records.state);
    held.resize(image.blockSize);
    records.state.blockBuffer = held.data();
    records.state.scores = scores;
    set_table(table);
  }

  void set_table(const std::vector<Pass>& table) {
    passes = pass_table(table);
    records.context.passTable = passes.data();
    records.context.passTableSize = static_cast<uint16_t>(passes.size());
    records.context.passCount = static_cast<uint8_t>(table.size());
  }

  void set_fixed(const std::vector<std::pair<std::string, std::string>>& pairs) {
    fixed.clear();
    for (const auto& [m, r] : pairs) {
      fixed.insert(fixed.end(), m.begin(), m.end());
      fixed.push_back(0);
      fixed.insert(fixed.end(), r.begin(), r.end());
      fixed.push_back(0);
    }
    records.context.fixedCorrections = fixed.data();
    records.context.fixedCorrectionsSize = static_cast<uint16_t>(fixed.size());
  }

  // A new request, as the word layer prepares it.
  void begin(int16_t listMax = 20) {
    SfState& s = records.state;
    s.listWords = 0;
    s.listUsed = 0;
    s.listMax = listMax;
    s.passNumber = -1;
    s.lastPass = -1;
    s.requestCode = 100;
  }

  int32_t call(const char* word, int32_t mode) {
    int32_t answer = SFcorrec(u(word), mode, &records.context, &records.state);
    records.state.requestCode = 101;
    return answer;
  }

  // Every batch until the driver finishes; the answers of the calls.
  std::vector<int32_t> all(const char* word, int32_t mode, int16_t listMax = 20) {
    begin(listMax);
    std::vector<int32_t> answers;
    for (int k = 0; k < 64; ++k) {
      answers.push_back(call(word, mode));
      if (answers.back() == 0) break;
    }
    return answers;
  }
};

struct EditCase {
  const char* typed;
  const char* meant;
};

class SingleEdits : public testing::TestWithParam<EditCase> {};

TEST_P(SingleEdits, ProposeTheWordMeant) {
  DriverLexicon lex(kWords, kSingleEdits);
  for (int32_t mode : {0, 1, 2, 3}) {
    lex.all(GetParam().typed, mode);
    auto proposals = lex.records.list();
    EXPECT_NE(std::find(proposals.begin(), proposals.end(), GetParam().meant), proposals.end())
        << GetParam().typed << " in mode " << mode;
    EXPECT_EQ(lex.records.state.neStripped, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Edits, SingleEdits,
    testing::Values(EditCase{"anser", "answer"}, EditCase{"shuld", "should"},  // dropped
                    EditCase{"rver", "river"}, EditCase{"oder", "order"},
                    EditCase{"ater", "after"}, EditCase{"togther", "together"},
                    EditCase{"quesstion", "question"}, EditCase{"breads", "bread"},  // inserted
                    EditCase{"xyoung", "young"}, EditCase{"plaace", "place"},
                    EditCase{"gardan", "garden"}, EditCase{"mither", "mother"},  // replaced
                    EditCase{"vlack", "black"}, EditCase{"nigjt", "night"},
                    EditCase{"smal", "small"}, EditCase{"wrtie", "write"},  // swapped
                    EditCase{"tihng", "thing"},
                    EditCase{"fomr", "form"}, EditCase{"picutre", "picture"}));

// "the" is not among the words above: the two cases that want it use a
// lexicon that has it.
TEST(SingleEdits, SwapsAtTheBeginning) {
  std::vector<std::string> words = kWords;
  words.push_back("the");
  DriverLexicon lex(words, kSingleEdits);
  for (const char* typed : {"teh", "hte"}) {
    lex.all(typed, 2);
    auto p = lex.records.list();
    EXPECT_NE(std::find(p.begin(), p.end(), "the"), p.end()) << typed;
  }
}

std::multiset<std::string> as_set(const std::vector<std::string>& v) { return {v.begin(), v.end()}; }

TEST(Batches, EveryProposalComesOnceWhateverTheMode) {
  DriverLexicon lex(kWords, kSingleEdits);
  for (const char* typed : {"thier", "wrold", "ater", "lettr"}) {
    lex.all(typed, 2);
    const auto whole = as_set(lex.records.list());
    ASSERT_FALSE(whole.empty()) << typed;
    // Mode 3 returns after every pass: 1 until the last pass, then 0.
    auto answers = lex.all(typed, 3);
    EXPECT_EQ(answers.back(), 0);
    EXPECT_EQ(std::count(answers.begin(), answers.end(), 1), static_cast<long>(kSingleEdits.size()));
    EXPECT_EQ(as_set(lex.records.list()), whole) << typed;
    for (int32_t mode : {0, 1}) {
      lex.all(typed, mode);
      auto list = lex.records.list();
      EXPECT_EQ(as_set(list), whole) << typed << " in mode " << mode;
      EXPECT_EQ(std::set<std::string>(list.begin(), list.end()).size(), list.size());
    }
  }
}

TEST(Batches, ModeTwoRanksTheWholeBatchTogether) {
  DriverLexicon lex(kWords, kSingleEdits);
  auto answers = lex.all("lettre", 2);
  EXPECT_EQ(answers, std::vector<int32_t>{0});  // everything in one call
  auto list = lex.records.list();
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(list.front(), "letter");
  for (std::size_t k = 1; k < list.size(); ++k)
    EXPECT_LE(lex.scores[k - 1], lex.scores[k]) << list[k];
}

TEST(Batches, ModeZeroStopsFourPassesOnAndNotBeforePassEight) {
  // Twelve passes, proposals from pass 1 on: the first call ends after pass 1
  // with lastPass 8; the second runs passes 2 to 8 and finishes. (Finnish:
  // the languages ranked by edit cost run every pass in the first call.)
  std::vector<Pass> table(12, Pass{2, 3, kOneEdit, kOneKeyEdit});
  table[0] = Pass{0, 0, {0, 0, 0, 0, 0}, {0, 0, 0, 0}};  // no method: nothing
  std::array<unsigned char, 7> rec = record(0);
  rec[0] = 0x18;  // usage bits of both variants
  DriverLexicon lex(kWords, table, 14, rec);
  lex.begin();
  EXPECT_EQ(lex.call("lettre", 0), 1);
  EXPECT_EQ(lex.records.state.passNumber, 1);
  EXPECT_EQ(lex.records.state.lastPass, 8);
  EXPECT_EQ(lex.call("lettre", 0), 0);
  EXPECT_EQ(lex.records.state.passNumber, 8);
  EXPECT_EQ(lex.call("lettre", 0), 0);  // finished: nothing more
  EXPECT_EQ(lex.records.state.passNumber, 8);
  // With six passes the same request ends after pass 5.
  lex.set_table(std::vector<Pass>(table.begin(), table.begin() + 6));
  lex.begin();
  EXPECT_EQ(lex.call("lettre", 0), 1);
  EXPECT_EQ(lex.call("lettre", 0), 0);
  EXPECT_EQ(lex.records.state.passNumber, 5);
}

TEST(Batches, AFullListStopsCleanly) {
  DriverLexicon lex(kWords, kSingleEdits);
  lex.all("ther", 2);
  const auto whole = lex.records.list();
  ASSERT_GT(whole.size(), 3u);
  for (int32_t mode : {0, 2, 3}) {
    auto answers = lex.all("ther", mode, 3);
    EXPECT_EQ(answers.back(), 0) << mode;
    EXPECT_EQ(lex.records.state.listWords, 3) << mode;
    // A list holding more than its maximum is not touched.
    lex.records.state.listMax = 2;
    EXPECT_EQ(lex.call("ther", mode), 0);
    EXPECT_EQ(lex.records.state.listWords, 3);
  }
}

TEST(Batches, AFixedCorrectionComesFirstAndAtOnce) {
  std::vector<Pass> table = kSingleEdits;
  table.insert(table.begin(), Pass{5, 0, {0, 0, 0, 0, 0}, {0, 0, 0, 0}});
  DriverLexicon lex(kWords, table);
  lex.set_fixed({{"wrold", "world"}, {"nite", "night"}});
  lex.begin();
  EXPECT_EQ(lex.call("nite", 2), 1);  // returns at once, even in mode 2
  EXPECT_EQ(lex.records.list(), std::vector<std::string>{"night"});
  EXPECT_EQ(lex.records.state.passNumber, 0);
  while (lex.call("nite", 2) != 0) {
  }
  auto list = lex.records.list();
  EXPECT_EQ(list.front(), "night");
  EXPECT_EQ(std::count(list.begin(), list.end(), "night"), 1);
}

// The matches of the word's fragments, as pass 2 collects them.
std::vector<std::pair<int, int>> matches_of(const SfState& s) {
  std::vector<std::pair<int, int>> out;
  for (int k = 0; k + 1 < kSfFragmentMatchBytes && s.fragmentMatches[k] != 0xFF; k += 2)
    out.emplace_back(s.fragmentMatches[k], s.fragmentMatches[k + 1]);
  return out;
}

TEST(PassTable, PassTwoCollectsEveryFragmentOfTheWord) {
  const Pass none{0, 0, {0, 0, 0, 0, 0}, {0, 0, 0, 0}};
  DriverLexicon lex(kWords, {none, none, none});
  // A shorter fragment ahead of longer ones that share its first letter is
  // found too (a search over each record's own length would step over it).
  FragmentRecords records{{"a", "e"}, {"aa", "a"}, {"ab", "b"}, {"b", "p"}, {"ph", "f"}};
  records.attach(&lex.records.context, &lex.records.state);
  lex.all("abph", 2);
  EXPECT_EQ(matches_of(lex.records.state),
            (std::vector<std::pair<int, int>>{{4, 1}, {4, 3}, {3, 4}, {2, 5}}));
  // At most 500 matches; the list still ends with its end mark.
  std::string many(64, 'a');
  FragmentRecords repeated{{"a", "e"}, {"a", "i"}, {"a", "o"}, {"a", "u"}, {"aa", "a"}, {"aa", "e"},
                           {"aa", "i"}, {"aa", "o"}, {"aa", "u"}};
  repeated.attach(&lex.records.context, &lex.records.state);
  lex.all(many.c_str(), 2);
  EXPECT_EQ(matches_of(lex.records.state).size(), 500u);
  EXPECT_EQ(lex.records.state.fragmentMatches[1000], 0xFF);
  EXPECT_EQ(lex.records.state.fragmentMatches[1001], 0xFF);
}

TEST(PassTable, ATableOfMoreThan127PassesIsRefused) {
  DriverLexicon lex(kWords, std::vector<Pass>(128, Pass{2, 3, kOneEdit, kOneKeyEdit}));
  EXPECT_EQ(lex.all("lettre", 2), std::vector<int32_t>{0});
  EXPECT_EQ(lex.records.state.listWords, 0);
  lex.set_table(std::vector<Pass>(127, Pass{2, 3, kOneEdit, kOneKeyEdit}));
  lex.all("lettre", 2);
  EXPECT_GT(lex.records.state.listWords, 0);
}

TEST(PassTable, MethodsSkipWordsOfTheWrongLength) {
  // Method 7 serves words of 2 to 6 letters, method 8 of at most 4, and a
  // pass whose row 11 is 0 skips words of fewer than 4 letters.
  DriverLexicon lex({"lettre", "letters", "let", "lets", "ltter"}, {{7, 3, kOneEdit, kOneKeyEdit}});
  lex.all("lettres", 2);
  EXPECT_TRUE(lex.records.list().empty());
  lex.all("lettrs", 2);
  EXPECT_FALSE(lex.records.list().empty());
  lex.set_table({{8, 0, {0, 0, 0, 0, 1}, {0, 0, 0, 0}}});
  lex.all("lets.", 2);
  EXPECT_TRUE(lex.records.list().empty());
  lex.all("let.", 2);
  EXPECT_EQ(lex.records.list(), std::vector<std::string>{"let"});
  lex.set_table({{2, 2, kOneEdit, kOneKeyEdit, 0}});
  lex.all("lte", 2);
  EXPECT_TRUE(lex.records.list().empty());
}

TEST(Czech, AWordBeginningWithNeIsAlsoCorrectedWithoutIt) {
  // An entry whose record gives it clitic bits may take "ne" in front.
  std::array<unsigned char, 7> rec = record(0);
  rec[0] = 0x18;  // usage bits of both variants
  rec[4] = 2;
  DriverLexicon lex({"dobry", "dobre", "nebo"}, kSingleEdits, 1, rec);
  lex.all("nedobyr", 2);
  auto list = lex.records.list();

  EXPECT_NE(std::find(list.begin(), list.end(), "nedobry"), list.end());
  EXPECT_EQ(lex.records.state.neStripped, 0);
  EXPECT_EQ(lex.records.state.wordLength, 7);
}

// Words with accents: é is 0xE9 in the engine's Western set.
const std::string kCafe = "caf\xE9";
const std::string kCafes = "caf\xE9s";

TEST(Accents, VariantsThroughTheDriver) {
  std::vector<Pass> table = {{4, 0, {1, 1, 1, 1, 1}, {1, 1, 1, 1}}};
  DriverLexicon lex({kCafe, kCafes, "cafeteria", "cage"}, table);
  FragmentRecords records{{"e", "\xE9"}};
  records.attach(&lex.records.context, &lex.records.state);
  lex.all("cafe", 2);
  EXPECT_EQ(lex.records.list(), std::vector<std::string>{kCafe});
  // Russian words get none.
  lex.records.context.language = 2;
  lex.all("cafe", 2);
  EXPECT_TRUE(lex.records.list().empty());
}

// Czech letters in the engine's Central European set: the marks carry no
// attribute bits there. r caron F8, i acute ED, s caron B9, z caron BE,
// u acute FA, y acute FD, e caron EC, c caron E8.
const std::string kPrilis = "p\xF8\xEDli\xB9";
const std::string kSkola = "\xB9kola";
const std::string kZluty = "\xBElut\xFD";

TEST(Czech, AWordTypedWithoutItsMarksGetsTheMarkedWordFirst) {
  const std::vector<Pass> table = {{4, 0, {4, 0, 0, 4, 1}, {4, 0, 0, 4}}, {1, 0, kOneEdit, kOneKeyEdit},
                                   {2, 3, kOneEdit, kOneKeyEdit}, {2, 2, kOneEdit, kOneKeyEdit},
                                   {2, 1, kOneEdit, kOneKeyEdit}, {2, 0, kOneEdit, kOneKeyEdit}};
  const std::vector<std::string> words = {kPrilis, "prales", "prolis", kSkola, "sklo", "skoba",
                                          kZluty,  "zlaty",  "zuty",   "pr\xECli"};
  FragmentRecords fragments{{"c", "\xE8"}, {"e", "\xEC"}, {"i", "\xED"}, {"r", "\xF8"},
                            {"s", "\xB9"}, {"u", "\xFA"}, {"y", "\xFD"}, {"z", "\xBE"}};
  struct Case {
    const char* typed;
    std::string meant;
  };
  for (const Case& c : {Case{"skola", kSkola}, Case{"prilis", kPrilis}, Case{"zluty", kZluty},
                        Case{"pr\xEDlis", kPrilis}, Case{"zl\xFAty", kZluty}}) {
    for (uint8_t closeWords : {0, 1}) {
      std::array<unsigned char, 7> rec = record(0);
      rec[0] = 0x18;  // usage bits of both variants
      DriverLexicon lex(words, table, 1, rec);
      fragments.attach(&lex.records.context, &lex.records.state);
      lex.records.context.closeWordStep = closeWords;
      lex.all(c.typed, 0);
      const std::vector<std::string> p = lex.records.list();
      ASSERT_FALSE(p.empty()) << c.typed;
      EXPECT_EQ(p[0], c.meant) << c.typed << " close words " << int{closeWords};
    }
  }
}

TEST(Accents, VariantsWhenCalledWhileVerifying) {
  std::vector<Pass> table = {{2, 3, kOneEdit, kOneKeyEdit}, {4, 0, {1, 1, 1, 1, 1}, {1, 1, 1, 1}}};
  DriverLexicon lex({kCafe, kCafes, "cafeteria", "cage"}, table);
  FragmentRecords records{{"e", "\xE9"}};
  records.attach(&lex.records.context, &lex.records.state);
  SfState& s = lex.records.state;
  lex.begin();
  s.requestCode = 3;
  s.wordFlags = 0;
  EXPECT_EQ(SFaccent(u("cafes"), 5, &lex.records.context, &s), 1);
  EXPECT_EQ(lex.records.list(), std::vector<std::string>{kCafes});
  EXPECT_EQ(s.requestCode, 3);       // put back
  EXPECT_EQ(s.wordFlags & 0x200, 0);
  EXPECT_EQ(s.method, 4);            // the limits of the accent pass were used
  // Without an accent pass the step through the table ends at its last pass.
  lex.set_table({{2, 3, kOneEdit, kOneKeyEdit}});
  lex.begin();
  s.requestCode = 3;
  SFaccent(u("cafes"), 5, &lex.records.context, &s);
  EXPECT_EQ(s.passNumber, 0);
  EXPECT_EQ(s.requestCode, 3);
  // A word without an accent position answers 0 and decodes nothing.
  lex.begin();
  s.requestCode = 3;
  EXPECT_EQ(SFaccent(u("xyz"), 3, &lex.records.context, &s), 0);
  EXPECT_EQ(s.methodKeyCount, 0);
}

// The accent search while verifying (request 3) finds the one variant the
// case names, or none when it names none.
void ExpectAccentVariant(DriverLexicon& lex, const EditCase& c) {
  SfState& s = lex.records.state;
  lex.begin();
  s.requestCode = 3;
  s.wordFlags = 0;
  SFaccent(u(c.typed), static_cast<int16_t>(std::strlen(c.typed)), &lex.records.context, &s);
  const std::vector<std::string> p = lex.records.list();
  if (c.meant[0] == 0)
    EXPECT_TRUE(p.empty()) << c.typed;
  else
    EXPECT_EQ(p, std::vector<std::string>{c.meant}) << c.typed;
}

TEST(Accents, WhileVerifyingOnlyTheAccentsMayDiffer) {
  // An accent pass that lets two edits through: while verifying, a form
  // with another letter or length is no accent variant of the word.
  std::vector<Pass> table = {{4, 0, {2, 1, 1, 2, 1}, {2, 1, 1, 2}}};
  DriverLexicon lex({kCafes, "cafeteria", "cage"}, table);
  FragmentRecords records{{"e", "\xE9"}};
  records.attach(&lex.records.context, &lex.records.state);
  for (const EditCase& c : {EditCase{"cafe", ""}, EditCase{"cafes", "caf\xE9s"}, EditCase{"cafex", ""},
                            EditCase{"cefas", ""}, EditCase{"caffes", ""}}) {
    ExpectAccentVariant(lex, c);
  }
  // Proposals keep the pass's limits.
  lex.all("cafe", 2);
  EXPECT_EQ(lex.records.list(), std::vector<std::string>{kCafes});
}

TEST(Accents, WhileVerifyingFirstAndSecondLettersTakeAccentsToo) {
  // Words under many beginnings, the accented ones among the last: the
  // variants of a word whose first or second letter takes the accent lie
  // under beginnings other than its own.
  std::vector<Pass> table = {{4, 0, {2, 0, 0, 2, 1}, {2, 0, 0, 2}}};
  DriverLexicon lex({"abbe", "bebe", "cafe", "ecran", "ideal", "medaille", "oeuf", "zebu",
                     "\xE9" "cole", "m\xE9" "decin", "m\xE9" "t\xE9" "o", "z\xE8" "bre"},
                    table);
  FragmentRecords records{{"e", "\xE9"}, {"e", "\xE8"}};
  records.attach(&lex.records.context, &lex.records.state);
  for (const EditCase& c : {EditCase{"ecole", "\xE9" "cole"}, EditCase{"medecin", "m\xE9" "decin"},
                            EditCase{"meteo", "m\xE9" "t\xE9" "o"}, EditCase{"zebre", "z\xE8" "bre"},
                            EditCase{"\xE8" "cole", "\xE9" "cole"}, EditCase{"ecrans", ""},
                            EditCase{"acole", ""}, EditCase{"mudecin", ""}}) {
    ExpectAccentVariant(lex, c);
  }
}

TEST(Accents, WhileVerifyingEveryVariantIsFoundWhateverTheBlockLayout) {
  // Families of words that share their first letters, so that blocks with
  // skip directories hold anchors with long runs between them, and variants
  // with accents at every place from the first to the sixth. Every layout
  // lists what a comparison of the whole list with the word finds: the
  // entries of the word's length that differ from it only by at most two of
  // the accents the records offer.
  const std::vector<std::string> words = {
      "cafe", "cafes", "cafetiere", "caf\xE9", "caf\xE9s", "eleve", "\xE9l\xE8ve",
      "eleves", "\xE9l\xE8ves", "elever", "\xE9lever", "\xE9leveur", "ecole", "\xE9" "cole",
      "ecoles", "\xE9" "coles", "medecin", "m\xE9" "decin", "medecine", "m\xE9" "decine",
      "m\xE9" "decines", "meteo", "m\xE9t\xE9o", "meteore", "m\xE9t\xE9ore", "metre", "m\xE8tre",
      "metres", "m\xE8tres", "peche", "p\xEA" "che", "p\xE9" "ch\xE9", "pecher", "p\xEA" "cher",
      "p\xE9" "cher", "pecheur", "p\xEA" "cheur", "repete", "r\xE9p\xE8te", "repeter",
      "r\xE9p\xE9ter", "repetes", "r\xE9p\xE8tes", "repetition", "r\xE9p\xE9tition",
      "r\xE9p\xE9titions", "repetitif", "r\xE9p\xE9titif", "repeteur", "r\xE9p\xE9t\xE8r",
      "repetai", "r\xE9p\xE9tai", "repetais", "r\xE9p\xE9tais", "repetait", "r\xE9p\xE9tait",
      "repetaient", "r\xE9p\xE9taient", "repetant", "r\xE9p\xE9tant", "repetee", "r\xE9p\xE9t\xE9" "e",
      "r\xE9p\xE9t\xE9" "es"};
  const std::vector<std::pair<std::string, std::string>> accents = {
      {"e", "\xE9"}, {"e", "\xE8"}, {"e", "\xEA"}, {"a", "\xE0"}};
  auto takes = [&](const std::string& plain, const std::string& entry) {
    if (entry.size() != plain.size()) return false;
    int changed = 0;
    for (size_t k = 0; k < plain.size(); ++k) {
      if (entry[k] == plain[k]) continue;
      bool offered = false;
      for (const auto& [from, to] : accents) offered |= plain[k] == from[0] && entry[k] == to[0];
      if (!offered) return false;
      ++changed;
    }
    return changed <= 2;
  };
  const char* typed[] = {"repeter", "repetition", "repetitions", "repetait", "repetee",
                         "repetees", "r\xE9p\xE8ter", "eleves", "\xE9l\xE9ve", "meteore",
                         "medecines", "peche", "pecheur", "ecoles", "metres", "cafe", "xyzzy",
                         "repetaient"};
  std::vector<Pass> table = {{4, 0, {2, 0, 0, 2, 1}, {2, 0, 0, 2}}};
  struct Layout {
    int16_t version;
    uint8_t anchorLimit;
  };
  for (const Layout layout : {Layout{7, 4}, Layout{6, 4}, Layout{6, 5}, Layout{6, 6}}) {
    DriverLexicon lex(words, table, 16, record(0), layout.version, layout.anchorLimit);
    FragmentRecords records{{"e", "\xE9"}, {"e", "\xE8"}, {"e", "\xEA"}, {"a", "\xE0"}};
    records.attach(&lex.records.context, &lex.records.state);
    SfState& s = lex.records.state;
    for (const char* t : typed) {
      std::string plain = t;
      for (char& c : plain)
        if (static_cast<unsigned char>(c) >= 0xE8 && static_cast<unsigned char>(c) <= 0xEA) c = 'e';
      std::set<std::string> expected;
      for (const std::string& w : words)
        if (takes(plain, w)) expected.insert(w);
      lex.begin();
      s.requestCode = 3;
      s.wordFlags = 0;
      SFaccent(u(t), static_cast<int16_t>(std::strlen(t)), &lex.records.context, &s);
      const std::vector<std::string> p = lex.records.list();
      EXPECT_EQ(std::set<std::string>(p.begin(), p.end()), expected)
          << t << " version " << layout.version << " T " << int{layout.anchorLimit};
      EXPECT_EQ(p.size(), expected.size()) << t;
    }
  }
}

TEST(Accents, ABaseLetterPerCode) {
  const uint32_t* western = SLLngToA(16);
  EXPECT_EQ(SFbasechr(0xE9, 16, western), 'e');
  EXPECT_EQ(SFbasechr(0xFC, 16, western), 'u');
  EXPECT_EQ(SFbasechr(0xE0, 16, western), 0xE0);  // not taken: the table's first entry is not used
  EXPECT_EQ(SFbasechr('e', 16, western), 'e');
  const uint32_t* greek = SLLngToA(15);
  ASSERT_NE(greek, nullptr);
  for (int code = 2; code < 256; ++code)
    if ((greek[code] & (kAttrAcute | kAttrGrave)) != 0) {
      EXPECT_EQ(SFbasechr(static_cast<uint8_t>(code), 15, greek), code - 1) << code;
      break;
    }
}

// The close-word step: after passes that keep the word's first three
// letters, misspellings in those letters still get the word meant.
TEST(CloseWords, FindTheWordsThePassesCannotReach) {
  const std::vector<Pass> keepThree = {{2, 3, kOneEdit, kOneKeyEdit}};
  for (const EditCase& c : {EditCase{"mohter", "mother"}, EditCase{"wtaer", "water"},
                            EditCase{"uqick", "quick"}, EditCase{"gerat", "great"},
                            EditCase{"yuong", "young"}, EditCase{"ftaher", "father"},
                            EditCase{"hosue", "house"}, EditCase{"bteween", "between"}}) {
    DriverLexicon lex(kWords, keepThree);
    lex.all(c.typed, 0);
    EXPECT_TRUE(lex.records.list().empty()) << c.typed << ": the pass alone finds it";
    lex.records.context.closeWordStep = 1;
    lex.all(c.typed, 0);
    const std::vector<std::string> p = lex.records.list();
    ASSERT_FALSE(p.empty()) << c.typed;
    EXPECT_EQ(p[0], c.meant) << c.typed;
  }
}

TEST(CloseWords, OneEditComesBeforeTwo) {
  DriverLexicon lex({"brown", "browns"}, {{2, 4, {0, 0, 0, 0, 0}, {0, 0, 0, 0}}});
  lex.records.context.closeWordStep = 1;
  lex.all("brwns", 0);
  EXPECT_EQ(lex.records.list(), (std::vector<std::string>{"browns", "brown"}));
}

TEST(CloseWords, LeaveAListWithAProposalCloseToTheWord) {
  for (const char* typed : {"lettre", "wrld", "sentense", "animl", "bigin", "ovr"}) {
    DriverLexicon lex(kWords, kSingleEdits);
    lex.all(typed, 0);
    const std::vector<std::string> without = lex.records.list();
    lex.records.context.closeWordStep = 1;
    lex.all(typed, 0);
    EXPECT_EQ(lex.records.list(), without) << typed;
  }
}

TEST(CloseWords, FarWordsShortWordsAndRefusedTablesGetNothing) {
  DriverLexicon lex(kWords, {{2, 4, {0, 0, 0, 0, 0}, {0, 0, 0, 0}}});
  lex.records.context.closeWordStep = 1;
  for (const char* typed : {"zzzzzz", "xq", "mzzzzr", "qwertyuiopasdfghjklzxcvbnmqwertyuiopasdfghjklzxcvbnmqwertyuiop"}) {
    lex.all(typed, 0);
    EXPECT_TRUE(lex.records.list().empty()) << typed;
  }
  // Every byte value: nothing close, nothing read outside the word.
  std::string bytes;
  for (int b = 1; b < 256 && bytes.size() < 64; b += 4) bytes.push_back(static_cast<char>(b));
  lex.all(bytes.c_str(), 0);
  EXPECT_TRUE(lex.records.list().empty());
  lex.all("\xe9\xe8\xea\xeb\xff", 0);
  EXPECT_TRUE(lex.records.list().empty());
  // A word of three letters is corrected by one edit only.
  lex.all("ctiy", 0);
  EXPECT_EQ(lex.records.list(), std::vector<std::string>{"city"});
  lex.all("cty", 0);
  EXPECT_EQ(lex.records.list(), std::vector<std::string>{"city"});
  lex.all("ctu", 0);
  EXPECT_TRUE(lex.records.list().empty());
  // A table the driver refuses runs no step either.
  lex.set_table(std::vector<Pass>(128, Pass{2, 4, {0, 0, 0, 0, 0}, {0, 0, 0, 0}}));
  lex.all("mohter", 0);
  EXPECT_TRUE(lex.records.list().empty());
}

TEST(CloseWords, RoomIsLeftAndTheListNeverOverflows) {
  // Many words two edits from the misspelling: the step adds at most ten.
  std::vector<std::string> words;
  for (char a = 'a'; a <= 'z'; ++a)
    if (a != 'q') words.push_back(std::string("cat") + a);
  DriverLexicon lex(words, {{2, 4, {0, 0, 0, 0, 0}, {0, 0, 0, 0}}});
  lex.records.context.closeWordStep = 1;
  lex.all("cxtq", 0);
  EXPECT_EQ(lex.records.list().size(), 10u);
  lex.all("cxtq", 0, 3);
  EXPECT_EQ(lex.records.list().size(), 3u);
}

// The sound-alike step: a word spelt as it sounds, with other first letters
// than the word meant and more than two edits from it, gets that word after
// the passes' own proposals, within the list's room, in English only.
TEST(SoundAlikes, FollowThePassesProposalsWithinTheRoom) {
  std::vector<std::string> words = {"physics", "fizzes", "fizzle", "fizz"};
  for (char a = 'a'; a <= 'z'; ++a) words.push_back(std::string("fizics") + a);  // one edit each
  FragmentRecords fragments{{"f", "ph"}, {"fi", "phy"}, {"z", "s"}};
  DriverLexicon lex(words, kSingleEdits);
  fragments.attach(&lex.records.context, &lex.records.state);
  lex.all("fizics", 0);
  const std::vector<std::string> passes = lex.records.list();
  ASSERT_FALSE(passes.empty());
  EXPECT_EQ(std::count(passes.begin(), passes.end(), "physics"), 0) << "the passes alone find it";
  lex.records.context.closeWordStep = 1;
  for (int32_t mode : {0, 1, 2}) {
    lex.all("fizics", mode);
    const std::vector<std::string> p = lex.records.list();
    EXPECT_EQ(std::count(p.begin(), p.end(), "physics"), 1) << "mode " << mode;
    EXPECT_EQ(p.size(), std::min<std::size_t>(passes.size() + 1, 20)) << "mode " << mode;
    EXPECT_EQ(p.front(), passes.front()) << "mode " << mode;
  }
  // A short list: its last proposal gives way, never beyond its room.
  lex.records.context.closeWordStep = 0;
  lex.all("fizics", 0, 3);
  const std::vector<std::string> shortPasses = lex.records.list();
  lex.records.context.closeWordStep = 1;
  lex.all("fizics", 0, 3);
  ASSERT_EQ(shortPasses.size(), 3u);
  EXPECT_EQ(lex.records.list(), (std::vector<std::string>{shortPasses[0], shortPasses[1], "physics"}));
  // Other languages have no such step.
  lex.records.context.language = 5;
  lex.all("fizics", 0);
  EXPECT_EQ(std::count(lex.records.list().begin(), lex.records.list().end(), std::string("physics")), 0);
}

// The further languages rank the whole list by edit cost: the word one
// letter away comes before one that the typing pass found under its free
// swap and a replaced letter, though a later pass found it; English ranks so
// too (with weights of its own), Hungarian keeps the passes' order.
TEST(EditCostRanking, TheWholeListIsRankedBeforeTheCallerSeesIt) {
  const std::vector<std::string> words = {"toraram", "torraram", "torrar", "forrar"};
  const std::vector<std::string> byPass = {"toraram", "torraram", "torrar"};
  std::array<unsigned char, 7> rec = record(0);
  rec[0] = 0x18;  // usage bits of both variants
  for (uint8_t language : {12, 1, 15, 5, 6, 16, 4}) {
    DriverLexicon lex(words, kSingleEdits, language, rec);
    const std::vector<int32_t> answers = lex.all("torrarm", 0);
    const bool ranked = language != 4;
    if (ranked) {
      EXPECT_EQ(lex.records.list(), (std::vector<std::string>{"torraram", "torrar", "toraram"}));
      EXPECT_EQ(answers, std::vector<int32_t>{0});  // one call runs every pass
      EXPECT_LE(lex.records.state.passNumber, 8);
    } else {
      EXPECT_EQ(lex.records.list(), byPass) << int{language};
      EXPECT_EQ(answers.size(), 2u);
    }
    // The other modes keep the passes' order in every language.
    for (int32_t mode : {1, 2, 3}) {
      lex.all("torrarm", mode);
      EXPECT_EQ(lex.records.list(), byPass) << int{language} << " mode " << mode;
    }
  }
}

// A Spanish word with a letter left out behind its first (abolado for
// arbolado) is found only by the pass that varies the second letter, after
// the pass that keeps the first three letters has filled the list with
// words a letter replaced away: the list keeps its cheapest proposals and
// the later passes go on, so the word comes first. French keeps the list
// as the first pass filled it.
TEST(EditCostRanking, AFullListMakesRoomForALaterPassesCheaperWord) {
  std::vector<std::string> words = {"arbolado"};
  for (char c = 'b'; c <= 'z'; ++c) words.push_back(std::string("abol") + c + "do");
  std::array<unsigned char, 7> rec = record(0);
  rec[0] = 0x18;  // usage bits of both variants
  for (uint8_t language : {8, 12, 5}) {
    DriverLexicon lex(words, kSingleEdits, language, rec);
    lex.all("abolado", 0);
    const std::vector<std::string> p = lex.records.list();
    EXPECT_EQ(std::set<std::string>(p.begin(), p.end()).size(), p.size()) << int{language};
    const bool found = std::find(p.begin(), p.end(), "arbolado") != p.end();
    if (language == 5) {
      EXPECT_FALSE(found);
      EXPECT_EQ(p.size(), 20u);
    } else {
      // The fifteen cheapest of the full list stay, and the word found later.
      ASSERT_EQ(p.size(), 16u) << int{language};
      EXPECT_EQ(p[0], "arbolado") << int{language};
    }
    // A list of at most fifteen proposals has no room to make: it stays as
    // filled.
    lex.all("abolado", 0, 15);
    EXPECT_EQ(lex.records.state.listWords, 15) << int{language};
    EXPECT_EQ(lex.records.state.roomWord, nullptr);
  }
}

// Russian entries hold е for ё: a word typed with ё and one slip is one slip
// from its entry (engine set: г E3, р F0, е E5, з E7, а E0, м EC, б E1,
// ё A1, Ё 81).
TEST(Russian, AWordTypedWithYoIsCorrectedAsWrittenWithYe) {
  const std::string grezam = "\xE3\xF0\xE5\xE7\xE0\xEC";
  std::array<unsigned char, 7> rec = record(0);
  rec[0] = 0x18;
  DriverLexicon lex({grezam, "\xE3\xF0\xE5\xE7\xE0", "\xE1\xE0\xE7\xE0\xEC"}, kSingleEdits, 2, rec);
  for (const char* typed : {"\xE3\xE1\xA1\xE7\xE0\xEC", "\xE3\xF0\xA1\xE7\xEC"}) {
    lex.all(typed, 0);
    const std::vector<std::string> p = lex.records.list();
    ASSERT_FALSE(p.empty()) << typed;
    EXPECT_EQ(p[0], grezam);
  }
  // The caller's word is left as it was.
  std::string typed = "\xE3\xE1\xA1\xE7\xE0\xEC";
  lex.all(typed.c_str(), 0);
  EXPECT_EQ(typed, "\xE3\xE1\xA1\xE7\xE0\xEC");
}

}  // namespace
}  // namespace lingu::test
