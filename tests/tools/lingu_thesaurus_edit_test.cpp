// lingu thesaurus-edit and lingu thesaurus --personal, --wildcard,
// --anagram, --around and --verify on a small English database.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/command_output.h"
#include "tests/support/temp_dir.h"
#include "tools/lingu-build/thesaurus_data.h"
#include "tools/lingu-build/thesaurus_sources.h"

namespace {

using Outcome = lingu::test::CommandOutcome;

// The tests write a tiny thesaurus database to a temporary directory, run the program on it and
// compare the printed text and exit status. Edits go to a separate personal file, which show lays
// over the database, so the database alone can still be looked up unchanged. Within the editing
// test each step builds on the ones before.
Outcome run(const std::string& command) { return lingu::test::RunCommand(command); }

class LinguThesaurusEdit : public ::testing::Test {
 protected:
  void SetUp() override {
    lingu::build::ThesaurusData data;
    data.language = 16;
    data.layout2 = true;
    data.identifier = 1;
    const std::vector<std::vector<std::string>> senses = {
        {"noun: a dwelling", "house", "home"},
        {"noun: a family line", "house", "dynasty"},
        {"verb: hear with intention", "listen", "hear"},
        {"adjective: without sound", "silent", "quiet"}};
    // Entry numbers start at 1: n is raised before each entry is stored, so entry 1 is entries[0].
    // It runs on through both loops, which makes "cab" entry 5.
    uint32_t n = 0;
    auto add = [&](const std::string& w, uint32_t entry) {
      lingu::build::ThesaurusIndexEntry e;
      e.word = w;
      e.entry = entry;
      data.index.push_back(e);
    };
    for (const auto& s : senses) {
      ++n;
      data.entries.push_back("<DS>" + s[0] + "\n<SY>" + s[1] + "<D1>" + s[2] + "</SY>\n");
      // "house" is indexed twice, for entries 1 and 2, and so gets the two meanings that the edit
      // commands address by number.
      add(s[1], n);
      add(s[2], n);
    }
    // The first seven words are the matches for "ca?"; the last two are anagrams of "listen" and
    // "silent" above.
    for (const char* w : {"cab", "cad", "can", "cap", "car", "cat", "cay", "tinsel", "enlist"}) {
      ++n;
      data.entries.push_back(std::string("<DS>noun: ") + w + "\n<SY>" + w + "</SY>\n");
      add(w, n);
    }
    std::vector<unsigned char> bytes = lingu::build::write_thesaurus(data, nullptr);
    dir.write("01_thes.dat", std::string(bytes.begin(), bytes.end()));
    lingu = std::string(LINGU_HOST_PATH) + " --data " + dir.path();
    // Only the path is set here; the first edit starts without a personal file.
    file = dir.file("mine.pd");
  }
  // The shell splits args, so a value with spaces needs its own quotes, as the gizmo meaning has.
  Outcome edit(const std::string& args) { return run(lingu + " thesaurus-edit " + file + " " + args + " 2>&1"); }
  Outcome show(const std::string& args) { return run(lingu + " thesaurus --personal " + file + " " + args + " 2>&1"); }
  lingu::test::TempDir dir;
  std::string lingu, file;
};

TEST_F(LinguThesaurusEdit, ChangesShowAndSurviveCompilation) {
  Outcome a = edit("add-synonym house 1 shack");
  ASSERT_EQ(a.status, 0) << a.out;
  Outcome house = show("house");
  EXPECT_EQ(house.out, "house\n  noun: a dwelling\n    home, shack\n  noun: a family line\n    dynasty\n");
  ASSERT_EQ(edit("delete house 2").status, 0);
  ASSERT_EQ(edit("add gizmo noun 'noun: a small device' gadget widget").status, 0);
  const std::string after = "house\n  noun: a dwelling\n    home, shack\n";
  const std::string gizmo = "gizmo\n  noun: a small device\n    gadget, widget\n";
  EXPECT_EQ(show("house").out, after);
  EXPECT_EQ(show("gizmo").out, gizmo);
  // Compiling happens along with a further edit, so the checks below cover both the new change and
  // the earlier ones.
  ASSERT_EQ(edit("--compile remove-synonym house 1 home").status, 0);
  EXPECT_EQ(show("house").out, "house\n  noun: a dwelling\n    shack\n");
  EXPECT_EQ(show("gizmo").out, gizmo);
  // The only meaning of "dynasty" was the one deleted through "house", so it is gone from this
  // side too.
  EXPECT_EQ(show("dynasty").status, 1);
  // Without the personal dictionary the database is as it was.
  EXPECT_EQ(run(lingu + " thesaurus house").out,
            "house\n  noun: a dwelling\n    home\n  noun: a family line\n    dynasty\n");
  // Usage errors and meanings that do not exist change nothing.
  EXPECT_EQ(edit("delete house 9").status, 1);
  // Status 1 means a well-formed request found nothing; 2 means the command line itself was wrong.
  EXPECT_EQ(edit("frobnicate house").status, 2);
  EXPECT_EQ(edit("add x nothing m s").status, 2);
}

TEST_F(LinguThesaurusEdit, WordLists) {
  Outcome wild = run(lingu + " thesaurus --wildcard 'ca?' 2>&1");
  EXPECT_EQ(wild.status, 0) << wild.out;
  EXPECT_EQ(wild.out, "cab\ncad\ncan\ncap\ncar\ncat\ncay\n");
  Outcome anagrams = run(lingu + " thesaurus --anagram listen 2>&1");
  EXPECT_EQ(anagrams.out, "enlist\nlisten\nsilent\ntinsel\n");
  Outcome verify = run(lingu + " thesaurus --verify house 2>&1");
  // One word counts once, although "house" has two index entries.
  EXPECT_EQ(verify.out, "exact 1, phrase 0\n");
  EXPECT_EQ(run(lingu + " thesaurus --verify zzz 2>&1").status, 1);
  // "cab" is in the database, but a pattern without a wildcard is a usage error.
  EXPECT_EQ(run(lingu + " thesaurus --wildcard cab 2>&1").status, 2);
}

}  // namespace
