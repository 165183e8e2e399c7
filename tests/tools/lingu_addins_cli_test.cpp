// lingu addins: the add-ins of the data directory's addin folder listed
// with what they offer, a refused one with its reason; the index is the
// one lingu options OtherLinguIndex selects, and lingu check then asks it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

#include "tests/addins/addin_folder.h"
#include "tests/tools/lingu_in_temp_dirs.h"

namespace {

using Outcome = lingu::test::CommandOutcome;

class LinguAddinsCli : public lingu::test::LinguInTempDirs {};

TEST_F(LinguAddinsCli, ListsOffersAndRefusals) {
  Outcome none = run("addins");
  EXPECT_EQ(none.status, 0);
  EXPECT_NE(none.out.find("lingu: no add-ins in "), std::string::npos) << none.out;

  const std::string folder = lingu::test::MakeAddinFolder(dir_.path());
  lingu::test::InstallAddin(LINGU_TEST_ADDINS, "full.so", folder, "bad.so", 0664);
  lingu::test::InstallAddin(LINGU_TEST_ADDINS, "full.so", folder);
  lingu::test::InstallAddin(LINGU_TEST_ADDINS, "ver2.so", folder);
  Outcome listed = run("addins");
  EXPECT_EQ(listed.status, 0);
  EXPECT_EQ(listed.out,
            "0\tbad.so\trefused\n"
            "lingu: add-in " + folder + "bad.so refused: writable by group\n"
            "1\tfull.so\tspell,thesaurus,hyphenator,dialog\n"
            "2\tver2.so\tnone\n");
  EXPECT_EQ(run("addins extra").status, 2);
  EXPECT_EQ(run("options OtherLinguIndex=1").status, 0);
  EXPECT_NE(run("options").out.find("OtherLinguIndex=1\n"), std::string::npos);
}

}  // namespace

// With an add-in selected, lingu check asks it alone (the built-in engine
// is not consulted, so no data need be there): the add-in that rejects every
// word gives its own proposals, at most 25 of its 30.
TEST_F(LinguAddinsCli, CheckAsksTheSelectedAddin) {
  const std::string folder = lingu::test::MakeAddinFolder(dir_.path());
  lingu::test::InstallAddin(LINGU_TEST_ADDINS, "spell30.so", folder);
  ASSERT_EQ(run("options OtherLinguIndex=0").status, 0);
  std::string expected = "helo:";
  for (int k = 1; k <= 25; ++k) expected += (k == 1 ? " t" : ", t") + std::to_string(k);
  const Outcome checked = run("check helo");
  EXPECT_EQ(checked.status, 1);
  EXPECT_EQ(checked.out, expected + "\n");
}
