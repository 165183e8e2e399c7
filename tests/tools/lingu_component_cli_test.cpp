// lingu options and lingu dict: the program as the component's host, with
// its registry and dictionary directory in a temporary directory.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

#include "tests/tools/lingu_in_temp_dirs.h"

namespace {

using Outcome = lingu::test::CommandOutcome;

// Drives the options and dict commands from outside and judges them by exit status and printed
// text. The runs of a test share the temporary registry and dictionary directory, so later ones
// see what earlier ones stored and their order matters. Status 1 answers a request that the stored
// dictionaries do not allow, 2 a malformed one.
class LinguComponentCli : public lingu::test::LinguInTempDirs {};

TEST_F(LinguComponentCli, OptionsPrintSetAndPersist) {
  Outcome first = run("options");
  ASSERT_EQ(first.status, 0) << first.out;
  EXPECT_NE(first.out.find("HyphMinLeading=2\n"), std::string::npos);
  EXPECT_NE(first.out.find("IsSpellCapitalization=true\n"), std::string::npos);
  // One line end per option: an option added or dropped changes the 23.
  int lines = 0;
  for (char c : first.out) lines += c == '\n';
  EXPECT_EQ(lines, 23);
  // Nothing has been set yet, so these entries must be there after a run that only printed.
  const std::string registry = dir_.read("registry");
  for (const char* line : {"Linguistic/SpellOptions=4\n", "Linguistic/HyphMinLeading=2\n",
                           "Linguistic/HyphMinTrailing=2\n", "Linguistic/HyphMinWordLength=0\n",
                           "Linguistic/OtherLinguIndex=-1\n", "Linguistic/OtherOptions=0\n",
                           "Linguistic/Active-Dictionaries=IgnoreAllList\n",
                           "Linguistic/MiscOptions=528\n", "Linguistic/DefaultLanguage="})
    EXPECT_NE(registry.find(line), std::string::npos) << line;
  EXPECT_EQ(run("options HyphMinLeading=3 IsSpellUpperCase=true").status, 0);
  Outcome after = run("options");
  EXPECT_NE(after.out.find("HyphMinLeading=3\n"), std::string::npos);
  EXPECT_NE(after.out.find("IsSpellUpperCase=true\n"), std::string::npos);
  EXPECT_EQ(run("options NoSuch=1").status, 2);
  EXPECT_EQ(run("options HyphMinLeading=many").status, 2);
  EXPECT_EQ(run("options HyphMinLeading=70000").status, 2);
  // The refused settings must leave the stored value alone: still 3, not 70000.
  EXPECT_NE(run("options").out.find("HyphMinLeading=3\n"), std::string::npos);
}

TEST_F(LinguComponentCli, BadRegistryKeepsDefaults) {
  // A bad entry costs only itself: the first two settings fall back to 2, while the one after the
  // garbage and the invalid UTF-8 is still read as 5.
  dir_.write("registry", "Linguistic/HyphMinLeading=nan\nLinguistic/HyphMinTrailing=1e300\n"
                         "garbage\n\xFF\xFE\nLinguistic/HyphMinWordLength=5\n");
  Outcome r = run("options");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("HyphMinLeading=2\n"), std::string::npos);
  EXPECT_NE(r.out.find("HyphMinTrailing=2\n"), std::string::npos);
  EXPECT_NE(r.out.find("HyphMinWordLength=5\n"), std::string::npos);
}

TEST_F(LinguComponentCli, DictionariesMadeEditedAndListed) {
  ASSERT_EQ(run("dict new mine --lang en-US").status, 0);
  ASSERT_EQ(run("dict new typos --negative").status, 0);
  EXPECT_EQ(run("dict add mine colour").status, 0);
  EXPECT_EQ(run("dict add mine hy=phen").status, 0);
  EXPECT_EQ(run("dict add mine hyphen").status, 1);  // the same word
  EXPECT_EQ(run("dict add typos teh the").status, 0);
  EXPECT_EQ(run("dict add mine teh the").status, 2);  // positive: no replacements
  EXPECT_EQ(run("dict new mine").status, 1);
  EXPECT_EQ(run("dict remove mine colour").status, 0);
  EXPECT_EQ(run("dict remove mine colour").status, 1);
  // Of the two words added, colour is gone again; hy=phen is left with its break mark, and the
  // list below counts it as 1.
  Outcome show = run("dict show mine");
  EXPECT_EQ(show.out, "hy=phen\n");
  // The name is taken with its .dic ending as well as without it.
  EXPECT_EQ(run("dict show typos.dic").out, "teh==the\n");
  Outcome list = run("dict");
  ASSERT_EQ(list.status, 0) << list.out;
  EXPECT_NE(list.out.find("mine.dic\ten-US\tpositive\tyes\t1\t" + dir_.file("dict/mine.dic")),
            std::string::npos) << list.out;
  EXPECT_NE(list.out.find("typos.dic\tall\tnegative\tyes\t1\t"), std::string::npos) << list.out;
  EXPECT_GT(list.out.find("IgnoreAllList"), list.out.find("typos.dic"));
  EXPECT_EQ(run("dict show nothing").status, 1);
}

}  // namespace
