// Clitics split off French and Italian words, on small lexicons with a clitic
// table made by the data builder's parts.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include <cstring>

#include "engine/proof/user_dict_apps.h"
#include "engine/support/charset.h"
#include "engine/userdict/command_facade.h"
#include "engine/userdict/dictionaries.h"
#include "tests/engine/proof/word_layer_fixture.h"
#include "tools/lingu-build/clitic_sources.h"
#include "tools/lingu-build/clitic_table.h"
#include "tools/lingu-build/correction_sources.h"
#include "tools/lingu-build/correction_tables.h"
#include "tools/lingu-build/lexicon_entries.h"
#include "tools/lingu-build/lexicon_file.h"

namespace lingu::test {
namespace {

// A lexicon word with its clitic code: the low half is the proclitic kind and the high half the
// enclitic kind, 0 for none. So 0x16 means proclitic kind 6 and enclitic kind 1.
struct Word {
  std::string text;
  uint8_t cliticCode;
};

// Builds a lexicon in memory: the words become entries with the codes given, finish_entries fills
// the attribute records, and the clitics go in as a table of their own.
Bytes romance_lexicon(int16_t language, const std::vector<Word>& words,
                      const std::vector<build::Clitic>& clitics, bool withCorrections = false) {
  const uint32_t* attributes = SLLngToA(static_cast<uint8_t>(language));
  std::vector<build::LexiconEntry> entries;
  for (const Word& w : words) {
    entries.push_back(build::make_entry(w.text, attributes));
    entries.back().cliticCode = w.cliticCode;
  }
  std::vector<build::AttributeRecord> records;
  build::finish_entries(entries, records, language);
  const std::vector<unsigned char> section = build::make_clitic_section(clitics);
  build::LexiconOptions options;
  options.language = language;
  options.clitics = &section;
  // The language's correction tables (its accents), when asked for.
  build::CorrectionSections corrections;
  // corrections is declared outside this block because options keeps its address until
  // build_lexicon has run. Without the tables the pointer is left unset.
  if (withCorrections) {
    build::CorrectionSources sources;
    std::string error;
    if (!build::read_correction_sources(LINGU_SOURCE_DIR "/data/corrections", language, "", sources,
                                        error))
      throw std::runtime_error(error);
    // The correction tables are made from the entries' stored letters, not their spellings, in
    // sorted order.
    std::vector<std::string> stored;
    for (const build::LexiconEntry& e : entries) stored.push_back(e.letters);
    std::sort(stored.begin(), stored.end());
    corrections = build::make_correction_sections(sources, stored);
    options.corrections = &corrections;
  }
  return build::build_lexicon(entries, records, options).bytes;
}

// French entries: proclitic kind 2 (class 0x2) before a vowel or h, 8
// (class 0x40) before a consonant; enclitic kind 5 (class 0x800).
uint8_t french_code(const std::string& word) {
  // Unsigned, because the byte of à (0xE0) would be a negative index into the attribute table
  // where char is signed.
  const unsigned char first = static_cast<unsigned char>(word[0]);
  const bool vowel = first == 'h' || (SLLngToA(5)[first] & kAttrVowel) != 0;
  return static_cast<uint8_t>(0x50 | (vowel ? 2 : 8));
}

Bytes french_lexicon() {
  std::vector<Word> words;
  for (const char* w : {"homme", "il", "\xE0", "parle", "parlent", "vas", "donne", "voit",
                        "lampe", "avion", "table"})
    words.push_back({w, french_code(w)});
  // The elisions carry class 0x2, which words of kind 2 accept and words of kind 8 do not: l'homme
  // passes and l'table is flagged.
  std::vector<build::Clitic> clitics;
  for (const char* p : {"l'", "d'", "qu'", "j'", "m'", "t'", "s'", "n'", "c'", "jusqu'"})
    clitics.push_back({p, 0x2});
  for (const char* e : {"-le", "-la", "-les", "-moi", "-toi", "-lui", "-nous", "-vous",
                        "-le-moi", "-la-moi", "-le-lui"})
    clitics.push_back({e, 0x800});
  // The further bit 0x8000 sets these apart from the pronouns above. The forms with -t- are
  // separate entries: parle, ending in a vowel, wants -t-il, while voit, ending in t, wants -il.
  for (const char* e : {"-il", "-elle", "-on", "-ils", "-elles", "-t-il", "-t-elle", "-t-on",
                        "-je", "-tu", "-y", "-en", "-y-en"})
    clitics.push_back({e, 0x8800});
  return romance_lexicon(5, words, clitics);
}

// Italian entries: proclitic kind 1 (class 0x1) before a vowel or h, 6
// (class 0x20) before a consonant; verbs take enclitics (class 0x100).
Bytes italian_lexicon() {
  // dire is the one word here with an enclitic half in its code, so dirlo is split, while casalo,
  // from casa with 0x06, is not.
  std::vector<Word> words = {{"amico", 0x01}, {"isola", 0x01}, {"\xE8", 0x01},
                             {"dire", 0x16},  {"casa", 0x06},  {"ieri", 0x01}};
  std::vector<build::Clitic> clitics = {{"l'", 0x1}, {"c'", 0x1}, {"d'", 0x1},
                                        {"lo", 0x100}, {"la", 0x100}, {"gli", 0x100},
                                        {"ne", 0x100}};
  return romance_lexicon(9, words, clitics);
}

struct CliticCase {
  const char* token;
  // 10 accepted, 11 not found, 2 a correction is proposed, 3 found but flagged, as when a clitic
  // does not fit its word.
  int32_t answer;
  const char* proposal;  // first suggestion; null: not checked
  const char* preClitic;  // null: not checked
};

void check(WordLayer& layer, const CliticCase& c) {
  ExpectVerified(layer, c.token, c.answer, c.proposal);
  if (c.preClitic != nullptr) {
    EXPECT_STREQ(reinterpret_cast<const char*>(layer.request().preClitic), c.preClitic) << c.token;
  }
}

class FrenchClitics : public ::testing::TestWithParam<CliticCase> {
 protected:
  static WordLayer& layer() {
    static WordLayer layer(french_lexicon(), 8192, 128, 5);
    return layer;
  }
};

TEST_P(FrenchClitics, Answers) {
  ASSERT_EQ(layer().opened(), 0);
  check(layer(), GetParam());
}

// lhomme is read as l' plus homme: the suggestion holds the stem alone and preClitic holds l', so
// a caller needs both to write the corrected word.
INSTANTIATE_TEST_SUITE_P(
    Tokens, FrenchClitics,
    ::testing::Values(
        CliticCase{"homme", 10, nullptr, nullptr}, CliticCase{"l'homme", 10, nullptr, "l'"},
        CliticCase{"qu'il", 10, nullptr, "qu'"}, CliticCase{"jusqu'\xE0", 10, nullptr, nullptr},
        CliticCase{"L'HOMME", 10, nullptr, nullptr}, CliticCase{"d'avion", 10, nullptr, nullptr},
        CliticCase{"parle-t-il", 10, nullptr, nullptr}, CliticCase{"vas-y", 10, nullptr, nullptr},
        CliticCase{"parlent-ils", 10, nullptr, nullptr},
        CliticCase{"donne-le-moi", 10, nullptr, nullptr},
        CliticCase{"voit-il", 10, nullptr, nullptr},
        // The inverted pronoun must fit the verb form's ending: flagged.
        CliticCase{"parle-il", 3, nullptr, nullptr}, CliticCase{"parle-ils", 3, nullptr, nullptr},
        CliticCase{"voit-t-il", 3, nullptr, nullptr},
        // An elision before a consonant is flagged; a clitic that is no
        // clitic is not split off.
        CliticCase{"l'table", 3, nullptr, nullptr}, CliticCase{"x'homme", 11, nullptr, nullptr},
        // An elision written without its apostrophe.
        CliticCase{"lhomme", 2, "homme", "l'"}, CliticCase{"lavion", 2, "avion", "l'"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

class ItalianClitics : public ::testing::TestWithParam<CliticCase> {
 protected:
  static WordLayer& layer() {
    static WordLayer layer(italian_lexicon(), 8192, 128, 9);
    return layer;
  }
};

TEST_P(ItalianClitics, Answers) {
  ASSERT_EQ(layer().opened(), 0);
  check(layer(), GetParam());
}

// The final e of dire drops before lo: dirlo is accepted, and direlo, which keeps the e, gets
// dirlo as its suggestion.
INSTANTIATE_TEST_SUITE_P(
    Tokens, ItalianClitics,
    ::testing::Values(CliticCase{"l'amico", 10, nullptr, "l'"}, CliticCase{"l'isola", 10, nullptr, nullptr},
                      CliticCase{"c'\xE8", 10, nullptr, nullptr},
                      CliticCase{"lamico", 2, "amico", "l'"}, CliticCase{"dirlo", 10, nullptr, nullptr},
                      CliticCase{"direlo", 2, "dirlo", nullptr},
                      CliticCase{"casalo", 11, nullptr, nullptr}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// Catalan in the dialect that writes the middle dot of "l·l" as a period
// (dialect 64); the other dialect takes the period for a variant.
TEST(CatalanClitics, PeriodBetweenTwoLIsTheMiddleDot) {
  const std::vector<Word> words = {{"col\xB7lecci\xF3", 0x13}, {"home", 0x11}};
  const std::vector<build::Clitic> clitics = {{"l'", 0x1}, {"d'", 0x1}, {"-lo", 0x1}};
  WordLayer layer(romance_lexicon(3, words, clitics), 8192, 128, 3);
  ASSERT_EQ(layer.opened(), 0);
  // The first answers are for the dialect the layer starts with; the 64 set below then holds for
  // the rest of the checks.
  EXPECT_EQ(layer.verify("col\xB7lecci\xF3"), 10);
  EXPECT_EQ(layer.verify("col.lecci\xF3"), 11);
  EXPECT_NE(layer.request().wordFlags & kWfVariant, 0u);
  layer.request().dialectAsked = 64;
  EXPECT_EQ(layer.verify("col.lecci\xF3"), 10);
  EXPECT_EQ(layer.verify("l'home"), 10);
  EXPECT_EQ(layer.verify("col.leccio"), 11);
}

// The three parts of a split word are judged together: an enclitic in
// capitals after a small stem, or a small one after an all-capital stem, is
// proposed in the stem's case.
TEST(FrenchCliticCapitals, PartsAreJudgedTogether) {
  WordLayer layer(french_lexicon(), 8192, 128, 5);
  ASSERT_EQ(layer.opened(), 0);
  struct Case {
    const char* token;
    int32_t answer;
    const char* proposal;  // the stem proposed; null: not checked
    const char* pre;       // the clitics proposed around it
    const char* post;
  };
  // In PARLE-t-il the stem stays PARLE and the tail becomes -T-IL; in parle-T-IL the tail becomes
  // -t-il. pre and post are compared where a stem is proposed, not for the accepted tokens.
  for (const Case& c :
       {Case{"parle-t-il", 10, nullptr, "", ""}, Case{"PARLE-T-IL", 10, nullptr, "", ""},
        Case{"L'HOMME", 10, nullptr, "", ""}, Case{"Parle-t-il", 10, nullptr, "", ""},
        Case{"parle-T-IL", 2, "parle", "", "-t-il"}, Case{"PARLE-t-il", 2, "PARLE", "", "-T-IL"},
        Case{"donne-LE-moi", 2, "donne", "", "-le-moi"},
        Case{"l'hOmme", 2, "homme", "l'", ""}}) {
    // Clears the word before, so that a token is judged alone and not as the follower of the last
    // one.
    layer.request().prevWord[0] = 0;
    EXPECT_EQ(layer.verify(c.token), c.answer) << c.token;
    if (c.proposal != nullptr) {
      const std::vector<std::string> s = layer.suggestions();
      ASSERT_FALSE(s.empty()) << c.token;
      EXPECT_EQ(s[0], c.proposal) << c.token;
      EXPECT_STREQ(reinterpret_cast<const char*>(layer.request().preClitic), c.pre) << c.token;
      EXPECT_STREQ(reinterpret_cast<const char*>(layer.request().postClitic), c.post) << c.token;
    }
  }
}

// With dialect word 64 a capital may be written without its accent (a
// mixed-case word is then proposed in the entry's case).
TEST(AccentlessCapitals, FrenchAndSpanishWithDialect64) {
  const std::vector<build::Clitic> clitics = {{"l'", 0x2}, {"-le", 0x800}};
  // The literal is split after the escape because c is a hex digit and would be read into it. The
  // argument true adds the correction tables, which supply the accents to try.
  WordLayer french(romance_lexicon(5, {{"\xE9" "cole", 0x52}, {"table", 0x58}}, clitics, true), 8192, 128, 5);
  WordLayer spanish(romance_lexicon(8, {{"\xE1rbol", 0}, {"casa", 0}}, {{"-lo", 0x800}}, true), 8192,
                    128, 8);
  ASSERT_EQ(french.opened(), 0);
  ASSERT_EQ(spanish.opened(), 0);
  struct Case {
    WordLayer* layer;
    const char* token;
    int32_t plain;       // answer without dialect word 64
    int32_t dialect64;   // answer with it
  };
  // A capital may lack its accent, so ECOLE and Ecole pass with 64, while ecole does not. EcOLE
  // finds the word too, but its mixed case makes it a proposal. Tuble shows that a wrong letter is
  // not forgiven.
  for (const Case& c : {Case{&french, "ECOLE", 11, 10}, Case{&french, "Ecole", 11, 10},
                        Case{&french, "ecole", 11, 11}, Case{&french, "EcOLE", 11, 2},
                        Case{&french, "Tuble", 11, 11}, Case{&spanish, "ARBOL", 11, 10},
                        Case{&spanish, "Arbol", 11, 10}, Case{&spanish, "arbol", 11, 11},
                        // Spanish capitals in this convention carry no accent.
                        Case{&spanish, "\xC1" "RBOL", 10, 11}}) {
    c.layer->request().prevWord[0] = 0;
    // Both dialect values are set for each token, since the layers are reused from case to case.
    c.layer->request().dialectAsked = 0;
    EXPECT_EQ(c.layer->verify(c.token), c.plain) << c.token;
    c.layer->request().dialectAsked = 64;
    EXPECT_EQ(c.layer->verify(c.token), c.dialect64) << c.token << " (64)";
  }
}

// A word of the user's dictionary whose first vowel's accent a capital
// dropped: its accented forms are tried there; a negative entry stays wrong.
TEST(AccentlessCapitals, UserDictionaryForms) {
  WordLayer french(romance_lexicon(5, {{"table", 0x58}}, {{"l'", 0x2}}, true), 8192, 128, 5);
  ASSERT_EQ(french.opened(), 0);
  uint16_t application = 0;
  // The application number ties the word layer to the user's dictionaries: it is registered and
  // set on the request, and the dictionary is then opened under the same number.
  ASSERT_EQ(lingu::instance_proof::user_dict_register(&application), 0);
  lingu::instance_proof::word_layer_set_user_dict_app(&french.request(), application);
  TempDir dir;
  // Sends one dictionary command. A successful open returns the dictionary's number, which the
  // later commands pass as did; anything else returns the result code.
  auto command = [&](uint8_t what, const char* word, bool negative, uint16_t did) {
    IcPdRequest c{};
    c.command = what;
    c.application = application;
    c.did = did;
    std::strcpy(c.name, "user.dic");
    std::strcpy(c.dir, dir.path().c_str());
    std::strcpy(c.outName, "user.dic");
    std::strcpy(c.outDir, dir.path().c_str());
    std::strcpy(c.tempDir, dir.path().c_str());
    c.type = kPdTypeNew;
    c.saveForm = kPdSaveText;
    c.language = 5;
    c.hyphenChar = '=';
    std::strcpy(reinterpret_cast<char*>(c.word), word);
    c.negative = negative ? 1 : 0;
    const int32_t rc = ICpd(&french.request(), &c);
    return what == kIcPdOpen && rc == 0 ? static_cast<int32_t>(c.did) : rc;
  };
  const int32_t did = command(kIcPdOpen, "", false, 0);
  ASSERT_GT(did, 0);
  const auto d = static_cast<uint16_t>(did);
  ASSERT_EQ(command(kIcPdAdd, "\xE9tage", false, d), 0);
  ASSERT_EQ(command(kIcPdAdd, "\xE2" "ne", true, d), 0);
  struct Case {
    const char* token;
    int32_t dialect64;
  };
  // ETAGE and Etage match once their first vowel is tried as é; etage has no capital to excuse it.
  // ANE and Ane lead to the negative entry âne and Otage to no entry, so the same 11 has different
  // reasons.
  for (const Case& c : {Case{"\xE9tage", 10}, Case{"ETAGE", 10}, Case{"Etage", 10}, Case{"etage", 11},
                        Case{"ANE", 11}, Case{"Ane", 11}, Case{"Otage", 11}}) {
    french.request().prevWord[0] = 0;
    french.request().dialectAsked = 64;
    EXPECT_EQ(french.verify(c.token), c.dialect64) << c.token;
  }
  // The dictionary is closed before the application it was opened under is removed.
  command(kIcPdCloseDrop, "", false, d);
  lingu::instance_proof::user_dict_remove(application);
}

TEST(FrenchCliticFlags, TellWhichPartDisagrees) {
  WordLayer layer(french_lexicon(), 8192, 128, 5);
  // The flags describe the last token verified, so they are read before the next call. Bit 0x2
  // marks the enclitic, here -il after parle, and bit 0x1 the proclitic, here l' before table.
  ASSERT_EQ(layer.verify("parle-il"), 3);
  EXPECT_NE(layer.request().wordFlags & 0x2, 0u);
  ASSERT_EQ(layer.verify("l'table"), 3);
  EXPECT_NE(layer.request().wordFlags & 0x1, 0u);
}

TEST(CliticsBadInput, EveryTokenGetsAnAnswer) {
  WordLayer layer(french_lexicon(), 8192, 128, 5);
  ASSERT_EQ(layer.opened(), 0);
  // Clitics without a stem, marks in odd places and repeated tails: what counts is that one of the
  // known answers comes back, not which.
  std::vector<std::string> tokens = {"l'", "'l'homme", "l'homme'", "\xABl'homme", "-t-il", "-",
                                     "'", "l'-", "-l'", "qu'-il", "l'homme-t-il-t-il"};
  // The loop stops at 64 bytes, which is 32 times l'. The tokens added after it lie at and just
  // beyond that length: 64, 69, 64, 64 and 65 bytes.
  std::string many;
  while (many.size() + 2 <= 64) many += "l'";
  tokens.push_back(many);
  tokens.push_back(many + "homme");
  tokens.push_back(std::string(64, 'h'));
  tokens.push_back("l'" + std::string(62, 'h'));
  tokens.push_back(std::string(60, 'h') + "-t-il");
  for (const std::string& token : tokens) {
    const int32_t answer = layer.verify(token);
    EXPECT_TRUE(answer == 10 || answer == 11 || answer == 2 || answer == 3 || answer == 4 ||
                answer == 8)
        << token << " " << answer;
  }
}

TEST(CliticTable, RefusesClassesZeroRepeatsAndOverlongTexts) {
  EXPECT_THROW(build::make_clitic_section({{"l'", 0}}), std::runtime_error);
  EXPECT_THROW(build::make_clitic_section({{"l'", 1}, {"l'", 2}}), std::runtime_error);
  EXPECT_THROW(build::make_clitic_section({{std::string(14, 'a'), 1}}), std::runtime_error);
  const std::vector<unsigned char> section = build::make_clitic_section({{"l'", 1}, {"-il", 2}});
  unsigned entries = 0;
  // 2^n entries and their texts.
  EXPECT_EQ(section.size() % 18, 0u);
  // A record takes 18 bytes. A power of two shares no bit with the number below it: 4 and 3 give
  // 0, while 3 and 2 would give 2.
  entries = static_cast<unsigned>(section.size() / 18);
  EXPECT_EQ(entries & (entries - 1), 0u);
}

// homme fits both proclitic rules and takes kind 2 from the first; table is left to the "any" rule
// and gets 8. The refused sources lack the language line, give class 0, leave the hyphen off a
// French enclitic, use an unknown keyword, repeat a text or reach 14 letters.
TEST(CliticSource, CodesByFirstLetterWithExceptions) {
  build::CliticSource source;
  std::string error;
  ASSERT_TRUE(build::parse_clitic_source(
      "language 5\nproclitic l' 0x2\nenclitic -il 0x8800\n"
      "entry-proclitic 2 vowels h\nentry-proclitic 8 any\nentry-enclitic 5 any\n"
      "exception haricot 8 5\n",
      "fr", source, error))
      << error;
  const uint32_t* attributes = SLLngToA(5);
  EXPECT_EQ(build::clitic_code(source, "homme", attributes), 0x52);
  EXPECT_EQ(build::clitic_code(source, "Avion", attributes), 0x52);
  EXPECT_EQ(build::clitic_code(source, "table", attributes), 0x58);
  // haricot begins with h like homme, but its exception line gives proclitic kind 8 and enclitic
  // kind 5, hence 0x58 and not 0x52.
  EXPECT_EQ(build::clitic_code(source, "haricot", attributes), 0x58);
  // Sources the builder refuses.
  for (const char* bad : {"proclitic l' 2\n", "language 5\nproclitic l' 0\n",
                          "language 5\nenclitic il 0x800\n", "language 5\nfoo\n",
                          "language 5\nproclitic l' 1\nproclitic l' 2\n",
                          "language 5\nproclitic abcdefghijklmn 1\n"})
    EXPECT_FALSE(build::parse_clitic_source(bad, "bad", source, error)) << bad;
}

}  // namespace
}  // namespace lingu::test
