// lingu check, hyphenate and pipe through the spell checker and hyphenation
// services: the options of the properties service and the pipe's personal
// dictionary, with the registry and the dictionaries in a temporary
// directory.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

// Each test drives the real program through a shell and judges it by its exit status and its text,
// with standard error mixed in. The registry and dictionary folder lie in the fixture's temporary
// directory, so what one run saves is seen by later runs of the same test, and the order of calls
// matters.
struct Outcome {
  int status;
  std::string out;
};

class LinguServicesCli : public ::testing::Test {
 protected:
  Outcome run(const std::string& args, const std::string& input = "") {
    // The input is printf's format: "\\n" here reaches printf as \n and becomes a line end, so
    // input must hold no single quote or stray %. The pipeline's status is that of its last
    // command, lingu.
    const std::string command = "printf '" + input + "' | LINGU_CONFIG='" + dir_.file("registry") +
                                "' LINGU_DICT_DIR='" + dir_.file("dict") + "' '" + LINGU_HOST_PATH +
                                "' " + args + " --data '" + LINGU_TEST_DATA + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
  }
  lingu::test::TempDir dir_;
};

TEST_F(LinguServicesCli, HyphenateAllBreaksOrTheOneBeforeMax) {
  EXPECT_EQ(run("hyphenate hyphenation").out, "hy-phen-ation\n");
  // The breaks lie after 2 and 6 letters; "hyphen-" fits in 8, while 5 leaves room only for "hy-".
  EXPECT_EQ(run("hyphenate --max 8 hyphenation").out, "hyphen-ation\n");
  EXPECT_EQ(run("hyphenate --max 5 hyphenation").out, "hy-phenation\n");
  EXPECT_EQ(run("hyphenate --max x hyphenation").status, 2);
}

TEST_F(LinguServicesCli, CheckFollowsTheOptions) {
  Outcome o = run("check \"Thiss sentense has two erors\"");
  EXPECT_EQ(o.status, 1);
  // Searching backwards from position 0 makes this a prefix test, so suggestions after the first
  // may vary.
  EXPECT_EQ(o.out.rfind("Thiss: This, ", 0), 0u) << o.out;
  EXPECT_NE(o.out.find("\nerors: errors, "), std::string::npos);
  EXPECT_EQ(run("check THSI helo2").status, 0);
  // Checking leaves the user's configuration alone.
  EXPECT_FALSE(dir_.exists("registry"));
  // The option is saved in the registry, which is why the next runs obey it.
  ASSERT_EQ(run("options IsSpellUpperCase=true").status, 0);
  EXPECT_EQ(run("check THSI").status, 1);
  EXPECT_EQ(run("check helo2").status, 0);
  ASSERT_EQ(run("options IsSpellWithDigits=true").status, 0);
  EXPECT_EQ(run("check helo2").status, 1);
}

TEST_F(LinguServicesCli, PipePersonalDictionaryAndIgnoreList) {
  const std::string header = "@(#) International Ispell Version 3.1.20 (but really lingu 0.1)\n";
  EXPECT_EQ(run("pipe", "frobnicate\\n").out.rfind(header + "& frobnicate ", 0), 0u);
  // "*" adds the word and "#" saves the list.
  run("pipe", "*frobnicate\\n#\\n");
  EXPECT_TRUE(dir_.exists("dict/personal.dic"));
  const std::string registry = dir_.read("registry");
  const size_t active = registry.find("Active-Dictionaries=");
  ASSERT_NE(active, std::string::npos);
  // The search stops at the line end, so the name must be in this entry's own value.
  EXPECT_NE(registry.substr(active, registry.find('\n', active) - active).find("personal.dic"), std::string::npos);
  EXPECT_EQ(run("pipe", "frobnicate\\n").out, header + "*\n\n");
  EXPECT_EQ(run("check frobnicate").status, 0);
  // '@' holds for the run only.
  EXPECT_EQ(run("pipe", "@zzxq\\nzzxq\\n").out, header + "*\n\n");
  EXPECT_EQ(run("pipe", "zzxq\\n").out.rfind(header + "# zzxq 0", 0), 0u);
}

}  // namespace
