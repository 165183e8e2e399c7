// Temporary files that a killed process left: a later open or save removes
// those of the engine's exact name pattern in its own folder once they are
// old and unheld, and nothing else.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <string>

#include "engine/support/stale_files.h"
#include "tests/engine/userdict/userdict_fixture.h"

namespace lingu::test {
namespace {

using Leftovers = UserDictTest;

// Sets a file's times `seconds` into the past.
void age(const std::string& path, long seconds) {
  struct timeval times[2];
  gettimeofday(&times[0], nullptr);
  times[0].tv_sec -= seconds;
  times[1] = times[0];
  EXPECT_EQ(lutimes(path.c_str(), times), 0) << path;
}

constexpr long kOld = 2 * 3600;

class LeftoverFolder {
 public:
  explicit LeftoverFolder(const TempDir& dir) : dir_(dir) {
    for (const char* name : {".lingu-000001.tmp", ".lingu-000002.tmp", ".lingu-000003.tmp",
                             "000004", ".lingu-00005.tmp", ".lingu-000006.tmpx", "x.lingu-000007.tmp"})
      dir.write(name, "left");
    EXPECT_EQ(mkdir(dir.file(".lingu-000008.tmp").c_str(), 0700), 0);
    dir.write("elsewhere", "mine");
    EXPECT_EQ(symlink(dir.file("elsewhere").c_str(), dir.file(".lingu-000009.tmp").c_str()), 0);
    for (const char* name : {".lingu-000001.tmp", ".lingu-000003.tmp", "000004", ".lingu-00005.tmp",
                             ".lingu-000006.tmpx", "x.lingu-000007.tmp", ".lingu-000008.tmp",
                             "elsewhere", ".lingu-000009.tmp"})
      age(dir.file(name), kOld);
    // 000002 is recent: a save may still be writing it. 000003 is held by a
    // live process (this one).
    held_ = open(dir.file(".lingu-000003.tmp").c_str(), O_RDONLY);
    EXPECT_EQ(flock(held_, LOCK_EX | LOCK_NB), 0);
  }
  ~LeftoverFolder() { close(held_); }

  // Only the old, unheld file of the exact pattern is gone.
  void expect_only_the_stale_one_removed() const {
    EXPECT_FALSE(dir_.exists(".lingu-000001.tmp"));
    for (const char* name : {".lingu-000002.tmp", ".lingu-000003.tmp", "000004", ".lingu-00005.tmp",
                             ".lingu-000006.tmpx", "x.lingu-000007.tmp", ".lingu-000008.tmp",
                             ".lingu-000009.tmp"})
      EXPECT_TRUE(dir_.exists(name)) << name;
    EXPECT_EQ(dir_.read("elsewhere"), "mine");
  }

 private:
  const TempDir& dir_;
  int held_ = -1;
};

TEST_F(Leftovers, AnOpenRemovesStaleTemporaries) {
  LeftoverFolder folder(dir_);
  uint16_t did = open_new("t.dic");
  ASSERT_NE(did, 0);
  folder.expect_only_the_stale_one_removed();
  EXPECT_EQ(close(did), 0);
}

TEST_F(Leftovers, ASaveRemovesStaleTemporariesBesideItsTarget) {
  TempDir other;
  LeftoverFolder folder(other);
  uint16_t did = open_new("t.dic");
  ASSERT_EQ(add(did, "word"), 0);
  PdDbRequest request = db_request("", 0, kPdSaveText);
  request.did = did;
  std::strcpy(request.outDir, other.path().c_str());
  std::strcpy(request.outName, "saved.dic");
  ASSERT_EQ(PDdb(&request, kPdDbSaveStored), 0);
  folder.expect_only_the_stale_one_removed();
  EXPECT_TRUE(other.exists("saved.dic"));
  EXPECT_EQ(close(did), 0);
}

// A process killed with its dictionary open leaves its replacement-text file;
// once it is old, the next open here removes it and keeps its own.
TEST_F(Leftovers, WhatAKilledProcessLeftIsRemovedOnceOld) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    PdDbRequest request = db_request("killed.dic", kPdTypeNew);
    PDdb(&request, kPdDbOpenEdit);
    kill(getpid(), SIGKILL);
    _exit(1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_EQ(temporary_files(dir_.path()), 1);
  DIR* d = opendir(dir_.path().c_str());
  ASSERT_NE(d, nullptr);
  while (const dirent* e = readdir(d))
    if (e->d_name[0] != '.' || e->d_name[1] == 'l') age(dir_.file(e->d_name), kOld);
  closedir(d);
  uint16_t did = open_new("t.dic");
  ASSERT_NE(did, 0);
  EXPECT_EQ(temporary_files(dir_.path()), 1);  // this open's own
  EXPECT_TRUE(dir_.exists("killed.dic"));
  EXPECT_EQ(close(did), 0);
  EXPECT_EQ(temporary_files(dir_.path()), 0);
}

TEST(EngineTemporaries, NamesAreExclusiveAndOfTheirPattern) {
  TempDir dir;
  char a[LINGU_INSTANCE_NS::kTempNameSize];
  char b[LINGU_INSTANCE_NS::kTempNameSize];
  ASSERT_EQ(LINGU_INSTANCE_NS::make_engine_temp(dir.path().c_str(), a), 0);
  ASSERT_EQ(LINGU_INSTANCE_NS::make_engine_temp(dir.path().c_str(), b), 0);
  EXPECT_STRNE(a, b);
  EXPECT_TRUE(LINGU_INSTANCE_NS::is_engine_temp(a)) << a;
  EXPECT_TRUE(dir.exists(a));
  EXPECT_EQ(dir.read(a), "");
}

}  // namespace
}  // namespace lingu::test
