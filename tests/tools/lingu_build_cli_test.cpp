// The lingu-build program itself: help, usage errors, and bad input that
// must end in a clean message, a non-zero status and no output file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

// The -1 stays when the program could not be started or did not exit by itself, so such a run
// can't pass for one of the statuses 0, 1 or 2 that the tests expect.
struct RunResult {
  int status = -1;
  std::string output;  // stdout and stderr
};

// The command goes through the shell, which merges the two streams and splits the arguments at
// blanks. Nothing is quoted here, so a path with a blank in it would arrive as two arguments.
RunResult run(const std::string& arguments) {
  RunResult r;
  const std::string command = std::string(LINGU_BUILD_PATH) + " " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return r;
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) r.output.append(buffer, got);
  // Reached only once the pipe is read to its end, so the program is never cut off while writing.
  // What pclose returns is a wait status, not the exit code: exit code 2 has to be taken out with
  // WEXITSTATUS.
  const int raw = pclose(pipe);
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return r;
}

// Counts the direct entries, hidden ones included, and a subfolder or link as one each. This is
// how the tests notice stray temporary files.
std::size_t files_in(const lingu::test::TempDir& dir) {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++n;
  return n;
}

// The output lies in the same folder as the list, so files_in sees whatever a run leaves beside
// either of them.
std::string lexicon_args(const lingu::test::TempDir& dir, const std::string& list) {
  return "lexicon --language 16 --dialect us --list " + dir.file(list) + " --out " + dir.file("out.dat");
}

TEST(LinguBuildCli, HelpListsCommandsAndOptions) {
  const RunResult top = run("--help");
  EXPECT_EQ(top.status, 0);
  EXPECT_NE(top.output.find("lexicon"), std::string::npos);
  const RunResult lexicon = run("lexicon --help");
  EXPECT_EQ(lexicon.status, 0);
  for (const char* option : {"--language", "--list", "--out", "--dialect", "--other-dialect-list",
                             "--no-skip-directories"})
    EXPECT_NE(lexicon.output.find(option), std::string::npos) << option;
}

TEST(LinguBuildCli, UsageErrorsAnswerTwo) {
  EXPECT_EQ(run("").status, 2);
  EXPECT_EQ(run("nonsense").status, 2);
  EXPECT_EQ(run("lexicon --language 16 --list x").status, 2);  // no --out
  EXPECT_EQ(run("lexicon --language 16 --list x --out y --colour blue").status, 2);
  // The lists named here need not exist: status 2 instead of the 1 of an unreadable list shows
  // that the arguments are judged first.
  EXPECT_EQ(run("lexicon --language 99 --list x --out y").status, 2);
  EXPECT_EQ(run("lexicon --language 16 --list x --out y --code-width 13").status, 2);
  // A second dialect's list is refused without --dialect; the next test passes both and succeeds.
  EXPECT_EQ(run("lexicon --language 16 --list x --out y --other-dialect-list z").status, 2);
}

TEST(LinguBuildCli, BuildsAndSummarises) {
  lingu::test::TempDir dir;
  dir.write("us", "apple\napples\nBanana\ncolor\nx2\n");
  dir.write("gb", "apple\napples\nBanana\ncolour\n");
  const RunResult r = run(lexicon_args(dir, "us") + " --other-dialect-list " + dir.file("gb"));
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(dir.exists("out.dat"));
  // The three are us, gb and out.dat.
  EXPECT_EQ(files_in(dir), 3u);  // no temporary file left
  EXPECT_NE(r.output.find("entries"), std::string::npos) << r.output;
  // The dropped line is x2, which holds a digit. The blanks are part of the match, so a change to
  // the summary's columns breaks this.
  EXPECT_NE(r.output.find("dropped              1"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("file size"), std::string::npos) << r.output;
  const std::string file = dir.read("out.dat");
  // Must stop the test on failure, since the next line indexes into the contents.
  ASSERT_GE(file.size(), 1024u);
  EXPECT_EQ(file[0], 'C');
}

struct BadInput {
  const char* name;
  std::string contents;  // empty name: the list does not exist
  const char* message;
};

TEST(LinguBuildCli, BadInputLeavesNoOutput) {
  // The invalid case ends a line right after the first byte of a two-byte sequence. It and the
  // overlong one start with a good line, so the run fails after accepting some input. The last
  // list is readable but has nothing to build from.
  const BadInput cases[] = {
      {"missing", "", "cannot read"},
      {"invalid", "fine\nbro\xC3\n", "invalid UTF-8"},
      {"overlong", "ok\n" + std::string(5000, 'a') + "\n", "line longer than 1024 bytes"},
      {"nothing", "x1\n-\n\n", "no word"},
  };
  for (const BadInput& c : cases) {
    lingu::test::TempDir dir;
    // Empty contents mean that no list is written, and the arguments then name a missing file.
    if (!c.contents.empty()) dir.write(c.name, c.contents);
    dir.write("out.dat", "previous");
    const RunResult r = run(lexicon_args(dir, c.name));
    EXPECT_EQ(r.status, 1) << c.name << ": " << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << c.name << ": " << r.output;
    EXPECT_EQ(dir.read("out.dat"), "previous") << c.name;  // the old file stays
    // One file is out.dat alone, two are the list and out.dat; a leftover would raise the count.
    EXPECT_EQ(files_in(dir), c.contents.empty() ? 1u : 2u) << c.name;
  }
}

TEST(LinguBuildCli, UnwritableOutputIsAFailure) {
  lingu::test::TempDir dir;
  dir.write("list", "word\n");
  // A missing folder stops root too, which permission bits would not.
  const RunResult r = run("lexicon --language 16 --list " + dir.file("list") + " --out " +
                    dir.file("no-such-dir/out.dat"));
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("error"), std::string::npos);
  EXPECT_EQ(files_in(dir), 1u);
}

// Sets a file's or folder's times two hours back.
void make_old(const std::string& path) {
  struct timeval times[2];
  gettimeofday(&times[0], nullptr);
  // Two hours are 7200 seconds; the access time is set here and copied to the modification time
  // below.
  times[0].tv_sec -= 2 * 3600;
  times[1] = times[0];
  EXPECT_EQ(lutimes(path.c_str(), times), 0) << path;
}

// userdict over a symbolic link replaces the file the link names and keeps
// the link; what killed runs left beside it (old work folders and temporary
// files of that target) goes, anything else stays.
TEST(LinguBuildCli, UserdictWritesThroughLinksAndClearsLeftovers) {
  lingu::test::TempDir dir;
  dir.write("words", "alpha\nbeta\n");
  dir.write("real.dic", "old\n");
  ASSERT_EQ(symlink(dir.file("real.dic").c_str(), dir.file("link.dic").c_str()), 0);
  ASSERT_EQ(mkdir(dir.file(".lingu-userdict-aB12cD").c_str(), 0700), 0);
  dir.write(".lingu-userdict-aB12cD/input1", "x");
  dir.write("real.dic.tmp-Ab12Cd", "left");
  dir.write("real.dic.tmp-Zz99Yy", "still being written");
  dir.write("other.dic.tmp-Ab12Cd", "not ours");
  dir.write(".lingu-userdict-x", "not ours");
  // Ageing comes after all the writes, because creating input1 renews its folder's modification
  // time. The Zz99Yy file is left out and keeps its fresh time, as if another run were still
  // writing it.
  for (const char* name : {".lingu-userdict-aB12cD/input1", ".lingu-userdict-aB12cD",
                           "real.dic.tmp-Ab12Cd", "other.dic.tmp-Ab12Cd", ".lingu-userdict-x"})
    make_old(dir.file(name));

  const RunResult r = run("userdict --quiet --input " + dir.file("words") + " --to words --output " +
                          dir.file("link.dic"));
  ASSERT_EQ(r.status, 0) << r.output;
  struct stat info;
  // lstat looks at the link itself; stat would follow it and report a regular file even if the
  // link were intact.
  ASSERT_EQ(lstat(dir.file("link.dic").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_NE(dir.read("real.dic").find("alpha"), std::string::npos) << dir.read("real.dic");
  EXPECT_FALSE(dir.exists(".lingu-userdict-aB12cD"));
  EXPECT_FALSE(dir.exists("real.dic.tmp-Ab12Cd"));
  for (const char* name : {"real.dic.tmp-Zz99Yy", "other.dic.tmp-Ab12Cd", ".lingu-userdict-x"})
    EXPECT_TRUE(dir.exists(name)) << name;
  // words, real.dic, link.dic and the three that stay: nothing of this run.
  EXPECT_EQ(files_in(dir), 6u);
}

}  // namespace
