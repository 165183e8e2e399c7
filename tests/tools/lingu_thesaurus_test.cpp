// lingu thesaurus --info on a database the builder writes, and on a damaged
// one; look-ups in a synonym-ring database.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/command_output.h"
#include "tests/support/temp_dir.h"
#include "tests/support/thesaurus_ring_source.h"
#include "tools/lingu-build/thesaurus_data.h"
#include "tools/lingu-build/thesaurus_sources.h"

namespace {

using Outcome = lingu::test::CommandOutcome;

Outcome run(const std::string& command) { return lingu::test::RunCommand(command); }

TEST(LinguThesaurus, InfoPrintsTheFactsOrTheEngineCodes) {
  lingu::build::ThesaurusData data;
  lingu::build::OpenThesaurusCounts counts;
  std::string error;
  ASSERT_TRUE(lingu::build::read_openthesaurus("Auto;Wagen (ugs.)\nHaus;Gebäude\n", {"ugs."}, data,
                                               counts, error));
  std::vector<unsigned char> bytes = lingu::build::write_thesaurus(data, nullptr);
  lingu::test::TempDir dir;
  dir.write("49_thes.dat", std::string(bytes.begin(), bytes.end()));
  const std::string lingu = std::string(LINGU_HOST_PATH) + " thesaurus --info --data " + dir.path();
  Outcome ok = run(lingu + " --lang de-DE 2>&1");
  EXPECT_EQ(ok.status, 0) << ok.out;
  EXPECT_NE(ok.out.find("entries             2\n"), std::string::npos) << ok.out;
  EXPECT_NE(ok.out.find("language            6\n"), std::string::npos) << ok.out;
  EXPECT_NE(ok.out.find("selectable nodes    0\n"), std::string::npos) << ok.out;
  dir.write("49_thes.dat", std::string(bytes.begin(), bytes.begin() + 1500));
  Outcome damaged = run(lingu + " --lang de-DE 2>&1");
  EXPECT_EQ(damaged.status, 2);
  EXPECT_NE(damaged.out.find("call-level code -254, internal code -205, module 445"),
            std::string::npos)
      << damaged.out;
  EXPECT_EQ(run(lingu + " --lang fr-FR 2>&1").status, 2);
}

// A ring database has no meaning texts: a meaning is named by the word, its
// part of speech and its number among the word's rings of that part of
// speech; the synonyms are the ring's other members.
TEST(LinguThesaurus, RingMeaningsNameThePartOfSpeech) {
  lingu::build::ThesaurusData data;
  data.language = 16;
  data.layout2 = true;
  data.strings = {{0, 0, "rings"}, {1, 1, "noun"}, {1, 3, "adjective"}};
  lingu::test::add_ring(data, {"large", "huge", "big"}, 3);
  lingu::test::add_ring(data, {"large"}, 3);
  lingu::test::add_ring(data, {"large"}, 1);
  lingu::test::add_ring(data, {"bank"}, 2);
  lingu::build::make_rings(data);
  std::vector<unsigned char> bytes = lingu::build::write_thesaurus(data, nullptr);
  lingu::test::TempDir dir;
  dir.write("01_thes.dat", std::string(bytes.begin(), bytes.end()));
  const std::string lingu = std::string(LINGU_HOST_PATH) + " thesaurus --data " + dir.path();
  Outcome large = run(lingu + " large 2>&1");
  EXPECT_EQ(large.status, 0) << large.out;
  // In the order of the rings in the database.
  EXPECT_EQ(large.out, "large\n  large (adjective 1)\n    huge, big\n  large (adjective 2)\n  large (noun)\n");
  // A label without a name keeps its number alone.
  Outcome bank = run(lingu + " bank 2>&1");
  EXPECT_EQ(bank.out, "bank\n  bank\n");
  Outcome none = run(lingu + " nothing 2>&1");
  EXPECT_EQ(none.status, 1);
}

}  // namespace
