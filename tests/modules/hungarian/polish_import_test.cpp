// The Polish paradigms imported from a dictionary dump: a stem takes exactly
// the endings of its lemma's paradigm; lemmas of rare paradigms and word-list
// words are stored whole.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "modules/hungarian/module_state.h"
#include "modules/hungarian/speller.h"
#include "tests/modules/hungarian/module_fixture.h"
#include "tests/support/temp_dir.h"
#include "tools/lingu-build/morph_hungarian_source.h"
#include "tools/lingu-build/morph_hungarian_writer.h"
#include "tools/lingu-build/morph_polish_import.h"

namespace {

using namespace lingu::hungarian;

TEST(PolishImport, StemsTakeTheirOwnParadigmOnly) {
  lingu::test::TempDir dir;
  // Each row holds a form, its lemma and a tag. The forms of "kot", "dom", "czytać" and "znać"
  // differ only after a long enough common beginning, which becomes the stem: czytać, czytam and
  // czytasz share "czyta".
  dir.write("dump.tsv",
            "kot\tkot\tsubst:sg:nom:m2\nkota\tkot\tsubst:sg:gen:m2\nkotem\tkot\tsubst:sg:inst:m2\n"
            "kotami\tkot\tsubst:pl:inst:m2\n"
            "pies\tpies\tsubst:sg:nom:m2\npsa\tpies\tsubst:sg:gen:m2\n"  // common beginning of one letter: whole
            "dom\tdom\tsubst:sg:nom:m3\ndomu\tdom\tsubst:sg:gen:m3\ndomem\tdom\tsubst:sg:inst:m3\n"
            "czytać\tczytać\tinf:imperf\nczytam\tczytać\tfin:sg:pri:imperf\nczytasz\tczytać\tfin:sg:sec:imperf\n"
            "znać\tznać\tinf:imperf\nznam\tznać\tfin:sg:pri:imperf\nznasz\tznać\tfin:sg:sec:imperf\n");
  // "kot" is in the dump already, so only the other two words of this list count as whole.
  dir.write("words.txt", "słowo\nkot\nPolska\n");
  lingu::build::MorphSource source;
  source.language = lingu::build::MorphLanguage::kPolish;
  std::ifstream rows(std::string(LINGU_SOURCE_DIR) + "/data/morph/polish/00-rows.txt");
  std::string text((std::istreambuf_iterator<char>(rows)), {});
  // The row declarations have to be in the source before the import, which adds stems and endings
  // to the same object.
  lingu::build::parse_morph_source(text, "00-rows.txt", source);
  const lingu::build::PolishImportFigures f =
      lingu::build::import_polish_paradigms(dir.file("dump.tsv"), dir.file("words.txt"), source);
  EXPECT_EQ(f.forms, 15u);
  EXPECT_EQ(f.whole, 2u);      // słowo, Polska
  EXPECT_EQ(f.wholeForms, 2u); // pies, psa
  EXPECT_EQ(f.stems, 4u);      // kot, dom, czyta, zna
  const std::vector<unsigned char> file = lingu::build::build_morph_file(source, 256, nullptr);
  // The stream is a temporary and closes at the end of this statement, so the file is complete
  // before spell_init opens it.
  std::ofstream(dir.file("48-morph.dat"), std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  const CharsetRequest request{'.', ',', '-', '-', '-', kModulePolish, kCodePage4250};
  charset* set = nullptr;
  ASSERT_EQ(charset_init(&set, &request), 0);
  HUstate state{};
  const int32_t cache[6] = {0, 0, 0, 1, 1, 1};
  ASSERT_EQ(spell_init(&state, set, dir.file("48-morph.dat").c_str(), cache), 0);
  struct Case { const char* word; bool accepted; };
  // The refused words join a stem to an ending that exists only in another paradigm: "kotu"
  // borrows the u of "domu", "domami" the ami of "kotami", and "znaa" the a of "kota". "pies" and
  // "psa" are accepted because they were stored whole.
  const Case cases[] = {{"kot", true},      {"kota", true},    {"kotami", true}, {"kotu", false},
                        {"domu", true},     {"domami", false}, {"pies", true},   {"psa", true},
                        {"czytam", true},   {"czytasz", true}, {"znam", true},   {"znać", true},
                        {"znaa", false},    {"słowo", true},   {"Polska", true}, {"kotem", true}};
  for (const Case& c : cases) {
    std::string host = lingu::test::cp4250(c.word);
    // The zero fill ends the word with a NUL, so it may have at most 64 host bytes.
    char word[65] = {};
    std::memcpy(word, host.data(), host.size());
    WordBlock b{};
    b.word = word;
    b.length = static_cast<int32_t>(host.size());
    // Only a result above zero counts as accepted; zero and negative results both mean refused
    // here.
    EXPECT_EQ(spell_check(state.speller, &b) > 0, c.accepted) << c.word;
  }
  // The speller was set up with this character set, so it is finished before the set is released.
  spell_finish(state.speller);
  charset_finish(set);
}

}  // namespace
