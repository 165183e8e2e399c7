// lingu thesaurus WORD... on a database the builder writes: meanings,
// synonyms with labels, UTF-8 in and out, and the exit statuses.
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

// A small German word list is parsed, written as a database and looked up by the real program,
// whose text and exit status are compared. All lookups share one database file, so the step that
// damages it has to come last.
Outcome run(const std::string& command) { return lingu::test::RunCommand(command); }

TEST(LinguThesaurus, WordsPrintTheirMeaningsAndSynonyms) {
  lingu::build::ThesaurusData data;
  lingu::build::OpenThesaurusCounts counts;
  std::string error;
  // Each line is one meaning, with semicolons between its words; "ugs." is passed as a known
  // label.
  ASSERT_TRUE(lingu::build::read_openthesaurus(
      "Auto;Wagen (ugs.)\nHaus;Gebäude;Hütte (ugs.)\nWagen;Kutsche\n", {"ugs."}, data, counts,
      error));
  std::vector<unsigned char> bytes = lingu::build::write_thesaurus(data, nullptr);
  lingu::test::TempDir dir;
  dir.write("49_thes.dat", std::string(bytes.begin(), bytes.end()));
  const std::string lingu = std::string(LINGU_HOST_PATH) + " thesaurus --lang de-DE --data " + dir.path();
  Outcome haus = run(lingu + " Gebäude 2>&1");
  EXPECT_EQ(haus.status, 0) << haus.out;
  // The meaning is headed by the first word of its line, "Haus", and the list keeps the word
  // looked up.
  EXPECT_EQ(haus.out, "Gebäude\n  Haus\n    Haus, Gebäude, Hütte (ugs.)\n");
  Outcome wagen = run(lingu + " wagen 2>&1");
  EXPECT_EQ(wagen.status, 0) << wagen.out;
  EXPECT_EQ(wagen.out, "wagen\n  Auto\n    Auto, Wagen (ugs.)\n  Wagen\n    Wagen, Kutsche\n");
  // A word without a meaning: exit 1, the others still printed.
  Outcome none = run(lingu + " Zzz Auto 2>&1");
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.out.find("Zzz\n  (no meaning)\n"), 0u) << none.out;
  EXPECT_NE(none.out.find("Auto\n  Auto\n"), std::string::npos) << none.out;
  // Usage and data errors: exit 2.
  EXPECT_EQ(run(lingu + " --bogus Auto 2>&1").status, 2);
  EXPECT_EQ(run(std::string(LINGU_HOST_PATH) + " thesaurus --lang fr-FR Auto 2>&1").status, 2);
  EXPECT_EQ(run(std::string(LINGU_HOST_PATH) + " thesaurus --lang de-CH --data " + dir.path() +
                "/missing Auto 2>&1").status, 2);
  // Cutting the last 40 bytes must make even "Auto", found before, end in a data error.
  dir.write("49_thes.dat", std::string(bytes.begin(), bytes.end() - 40));
  EXPECT_EQ(run(lingu + " Auto 2>&1").status, 2);
}

}  // namespace
