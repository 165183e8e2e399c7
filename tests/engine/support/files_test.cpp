/*
 * Runs the file calls against real files in a TempDir and checks their answers, handles and counts
 * and what is left on disk, then tests path joining, SLRand and the mutex calls. For the file
 * calls 0 is success, 4 means a lock held by another process, and 8 is another failure. Record
 * locks, the umask, the environment and size limits belong to a whole process, so some tests work
 * through forked children, and LockingVariable, LockHolder and Umask undo their change when their
 * scope ends.
 */
#include "engine/support/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace {

using lingu::test::TempDir;

constexpr const char* kLockVariable = "VORN_ENABLE_FILE_LOCKING";

// Sets or clears VORN_ENABLE_FILE_LOCKING for one scope (null: cleared).
class LockingVariable {
 public:
  explicit LockingVariable(const char* value) {
    const char* old = std::getenv(kLockVariable);
    // Copied, because the setenv or unsetenv below may invalidate what getenv returned. had_ is
    // kept beside it to tell an unset variable from an empty one when the old state is put back.
    if (old != nullptr) saved_ = old;
    had_ = old != nullptr;
    if (value == nullptr) {
      unsetenv(kLockVariable);
    } else {
      setenv(kLockVariable, value, 1);
    }
  }
  ~LockingVariable() {
    if (had_) {
      setenv(kLockVariable, saved_.c_str(), 1);
    } else {
      unsetenv(kLockVariable);
    }
  }

 private:
  bool had_ = false;
  std::string saved_;
};

// A child process that holds a whole-file record lock on `path` until this
// object goes; it reports through a pipe once the lock is in place.
class LockHolder {
 public:
  // The lock has to belong to a second process, since record locks of one process do not conflict
  // with each other. The child reports through ready whether it got the lock, then waits on
  // release until the destructor closes the other end. If no pipe can be made, locked() stays
  // false and the caller's assertion catches it.
  LockHolder(const std::string& path, short type) {
    int ready[2];
    int release[2];
    if (pipe(ready) != 0 || pipe(release) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      // The child must give up its own copy of the write end, or its read below would never see
      // the end of the pipe.
      close(release[1]);
      const int fd = open(path.c_str(), type == F_WRLCK ? O_RDWR : O_RDONLY);
      struct flock lock;
      // Zero start and length, together with SEEK_SET, make the lock cover the whole file.
      std::memset(&lock, 0, sizeof lock);
      lock.l_type = type;
      lock.l_whence = SEEK_SET;
      const char ok = fd >= 0 && fcntl(fd, F_SETLK, &lock) == 0 ? '1' : '0';
      if (write(ready[1], &ok, 1) != 1) _exit(2);
      char ignored;
      while (read(release[0], &ignored, 1) > 0) {
      }
      _exit(0);
    }
    // With this end closed, a child that dies before reporting gives a read of 0 bytes instead of
    // a wait without end.
    close(ready[1]);
    close(release[0]);
    release_ = release[1];
    char ok = '0';
    if (read(ready[0], &ok, 1) == 1) locked_ = ok == '1';
    close(ready[0]);
  }
  ~LockHolder() {
    // Closing comes before waiting, because the child ends only when its read sees the pipe
    // closed. After the wait the lock is gone.
    if (release_ >= 0) close(release_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  bool locked() const { return locked_; }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool locked_ = false;
};

// Runs SLOpen in a second process and answers its result.
int open_in_other_process(const std::string& dir, const char* name, uint32_t flags) {
  const pid_t pid = fork();
  if (pid == 0) {
    int32_t handle = -1;
    // The result travels as the exit status, which keeps 8 bits; 0, 4 and 8 fit. The child
    // inherits the environment, so the LockingVariable in force applies to it too, and any record
    // lock it takes goes when it exits.
    _exit(static_cast<int>(SLOpen(dir.c_str(), name, &handle, flags)));
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// The count includes the entries . and .. and the descriptor opendir itself uses, so it is good
// for comparing two calls, not as an exact number.
int open_descriptors() {
  int count = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (readdir(d) != nullptr) ++count;
    closedir(d);
  }
  return count;
}

enum class Holder { kNone, kRead, kWrite };

struct LockCase {
  const char* variable;  // null: not set
  Holder holder;
  uint32_t flags;
  int32_t answer;
};

class LockModes : public ::testing::TestWithParam<LockCase> {};

TEST_P(LockModes, AnswerAgainstAnotherProcesssLock) {
  const LockCase& c = GetParam();
  TempDir dir;
  dir.write("data", "0123456789");
  std::optional<LockHolder> holder;
  if (c.holder != Holder::kNone) {
    holder.emplace(dir.file("data"), c.holder == Holder::kRead ? F_RDLCK : F_WRLCK);
    ASSERT_TRUE(holder->locked());
  }
  LockingVariable variable(c.variable);
  // Taken after the holder exists, as the holder keeps a pipe end open in this process.
  const int before = open_descriptors();
  int32_t handle = 12345;
  EXPECT_EQ(SLOpen(dir.path().c_str(), "data", &handle, c.flags), c.answer);
  if (c.answer == 0) {
    EXPECT_GE(handle, 0);
    EXPECT_EQ(SLClose(handle), 0);
  } else {
    EXPECT_EQ(handle, -1);
  }
  EXPECT_EQ(open_descriptors(), before);  // a refused file is closed again
}

// An open with 0x1000 or 0x2000 set asks about locks; one with neither is not refused. With the
// variable set and a read lock held elsewhere, 0x2002 meets a conflict and gives 4, while 0x3000
// and 0x1000 only ask to read and give 0.
INSTANTIATE_TEST_SUITE_P(
    Files, LockModes,
    ::testing::Values(
        // Without the variable nothing is locked or refused.
        LockCase{nullptr, Holder::kWrite, 0x2002, 0}, LockCase{nullptr, Holder::kWrite, 0x1000, 0},
        LockCase{nullptr, Holder::kRead, 0x2002, 0},
        // A write probe meets another process's read lock.
        LockCase{"1", Holder::kRead, 0x2002, 4}, LockCase{"", Holder::kRead, 0x2002, 4},
        LockCase{"1", Holder::kRead, 0x0002, 0}, LockCase{"1", Holder::kRead, 0x3000, 0},
        LockCase{"1", Holder::kRead, 0x1000, 0},
        // A read probe meets only a write lock.
        LockCase{"1", Holder::kWrite, 0x3000, 4}, LockCase{"1", Holder::kWrite, 0x1000, 4},
        LockCase{"1", Holder::kWrite, 0x2002, 4}, LockCase{"1", Holder::kWrite, 0x0000, 0},
        // Nobody else holds a lock.
        LockCase{"1", Holder::kNone, 0x1000, 0}, LockCase{"1", Holder::kNone, 0x2002, 0},
        LockCase{"1", Holder::kNone, 0x3000, 0}));

TEST(Files, ALockTakenHereRefusesAnotherProcessUntilClosed) {
  TempDir dir;
  dir.write("data", "0123456789");
  LockingVariable variable("1");
  int32_t handle = -1;
  ASSERT_EQ(SLOpen(dir.path().c_str(), "data", &handle, 0x1000), 0);  // read lock
  EXPECT_EQ(open_in_other_process(dir.path(), "data", 0x2002), 4);
  EXPECT_EQ(open_in_other_process(dir.path(), "data", 0x1000), 0);  // read locks share
  EXPECT_EQ(open_in_other_process(dir.path(), "data", 0x3000), 0);
  ASSERT_EQ(SLClose(handle), 0);
  EXPECT_EQ(open_in_other_process(dir.path(), "data", 0x2002), 0);

  ASSERT_EQ(SLOpen(dir.path().c_str(), "data", &handle, 0x2002), 0);  // write lock
  EXPECT_EQ(open_in_other_process(dir.path(), "data", 0x1000), 4);
  EXPECT_EQ(open_in_other_process(dir.path(), "data", 0x3000), 4);
  EXPECT_EQ(open_in_other_process(dir.path(), "data", 0x0000), 0);
  {
    LockingVariable off(nullptr);
    EXPECT_EQ(open_in_other_process(dir.path(), "data", 0x2002), 0);
  }
  // Locks of one process never conflict with each other.
  int32_t second = -1;
  EXPECT_EQ(SLOpen(dir.path().c_str(), "data", &second, 0x2002), 0);
  // Closing any descriptor of a file drops all POSIX record locks the process has on it, so a
  // check that relies on the lock of the first handle has to come before this close.
  EXPECT_EQ(SLClose(second), 0);
  EXPECT_EQ(SLClose(handle), 0);
}

mode_t file_mode(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Sets the umask for one scope.
class Umask {
 public:
  // umask returns the old mask as it sets the new one. The mask belongs to the whole process, so
  // leaving it changed would affect later tests.
  explicit Umask(mode_t mask) : old_(umask(mask)) {}
  ~Umask() { umask(old_); }

 private:
  mode_t old_;
};

TEST(Files, CreatedFilesAreDataFilesUnderTheUmask) {
  TempDir dir;
  int32_t handle = -1;
  {
    Umask mask(0);
    ASSERT_EQ(SLOpen(dir.path().c_str(), "open", &handle, 0x302), 0);
    EXPECT_EQ(SLClose(handle), 0);
    // With mask 0 the mode asked for shows unchanged; under 022 the same 0666 loses the write bits
    // of group and others and becomes 0644.
    EXPECT_EQ(file_mode(dir.file("open")), 0666u);
  }
  {
    Umask mask(022);
    ASSERT_EQ(SLOpen(dir.path().c_str(), "masked", &handle, 0x10A), 0);
    EXPECT_EQ(SLClose(handle), 0);
    EXPECT_EQ(file_mode(dir.file("masked")), 0644u);
  }
}

TEST(Files, OpenFlagsAreTranslated) {
  TempDir dir;
  const std::string d = dir.path();
  int32_t handle = -1;
  uint32_t count = 0;
  char buffer[16] = {};

  // 0x302: read-write, created, truncated.
  dir.write("t", "old contents");
  ASSERT_EQ(SLOpen(d.c_str(), "t", &handle, 0x302), 0);
  EXPECT_EQ(SLFWrite(handle, 3, "new", &count), 0);
  EXPECT_EQ(SLSeek(handle, 0, 0), 0);
  EXPECT_EQ(SLRead(handle, sizeof buffer, buffer, &count), 0);
  EXPECT_EQ(std::string(buffer, count), "new");
  EXPECT_EQ(SLClose(handle), 0);

  // 0x10A: read-write, append, create: writes land at the end.
  ASSERT_EQ(SLOpen(d.c_str(), "a", &handle, 0x10A), 0);
  EXPECT_EQ(SLFWrite(handle, 2, "ab", &count), 0);
  EXPECT_EQ(SLSeek(handle, 0, 0), 0);
  // Append mode moves to the end before each write, so the seek has no effect on this one; a plain
  // write would leave cd.
  EXPECT_EQ(SLFWrite(handle, 2, "cd", &count), 0);
  EXPECT_EQ(SLSeek(handle, 0, 0), 0);
  EXPECT_EQ(SLRead(handle, sizeof buffer, buffer, &count), 0);
  EXPECT_EQ(std::string(buffer, count), "abcd");
  EXPECT_EQ(SLClose(handle), 0);

  // 0x101: write-only, created; reading fails.
  ASSERT_EQ(SLOpen(d.c_str(), "w", &handle, 0x101), 0);
  EXPECT_EQ(SLFWrite(handle, 2, "wo", &count), 0);
  EXPECT_EQ(SLSeek(handle, 0, 0), 0);
  EXPECT_EQ(SLRead(handle, 1, buffer, &count), 8);
  EXPECT_EQ(SLClose(handle), 0);
  EXPECT_EQ(dir.read("w"), "wo");

  // 0: read-only; writing fails and the file stays.
  ASSERT_EQ(SLOpen(d.c_str(), "a", &handle, 0), 0);
  EXPECT_EQ(SLFWrite(handle, 1, "x", &count), 8);
  EXPECT_EQ(SLClose(handle), 0);
  EXPECT_EQ(dir.read("a"), "abcd");

  // 2: read-write without creation.
  ASSERT_EQ(SLOpen(d.c_str(), "a", &handle, 2), 0);
  EXPECT_EQ(SLFWrite(handle, 1, "X", &count), 0);
  EXPECT_EQ(SLClose(handle), 0);
  EXPECT_EQ(dir.read("a"), "Xbcd");
  handle = 7;
  EXPECT_EQ(SLOpen(d.c_str(), "missing", &handle, 2), 8);
  EXPECT_EQ(handle, -1);
  EXPECT_FALSE(dir.exists("missing"));
}

TEST(Files, UnknownOpenFlagsOpenNothing) {
  TempDir dir;
  dir.write("a", "abcd");
  for (uint32_t flags : {0x003u, 0x004u, 0x400u, 0x800u, 0x4000u, 0x10000u, 0x507u}) {
    int32_t handle = 7;
    EXPECT_EQ(SLOpen(dir.path().c_str(), "a", &handle, flags), 8) << std::hex << flags;
    EXPECT_EQ(handle, -1);
  }
  EXPECT_EQ(dir.read("a"), "abcd");
}

TEST(Files, OverLongNamesOpenNothing) {
  TempDir dir;
  int32_t handle = 7;
  const std::string name(300, 'n');
  EXPECT_EQ(SLOpen(dir.path().c_str(), name.c_str(), &handle, 0x302), 8);
  EXPECT_EQ(handle, -1);
  EXPECT_EQ(SLremove(dir.path().c_str(), name.c_str()), 8);
}

// A FIFO, a directory or a device never blocks an open and is never taken for
// a file: only regular files open, in every mode. A symbolic link to a
// regular file opens that file.
TEST(Files, OnlyRegularFilesOpen) {
  TempDir dir;
  // A plain open of a FIFO for reading waits for a writer, so a blocking open here would hang the
  // test instead of failing it.
  ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
  ASSERT_EQ(mkdir(dir.file("folder").c_str(), 0700), 0);
  dir.write("plain", "abcd");
  ASSERT_EQ(symlink(dir.file("plain").c_str(), dir.file("link").c_str()), 0);
  for (uint32_t flags : {0x000u, 0x001u, 0x002u, 0x102u, 0x302u}) {
    for (const char* name : {"fifo", "folder"}) {
      int32_t handle = 7;
      EXPECT_EQ(SLOpen(dir.path().c_str(), name, &handle, flags), 8) << name << std::hex << flags;
      EXPECT_EQ(handle, -1);
    }
    int32_t handle = -1;
    EXPECT_EQ(SLOpen("/dev/", "null", &handle, flags), 8) << std::hex << flags;
    // 0x200 is taken off because truncating through the link would empty plain, whose contents are
    // checked at the end.
    EXPECT_EQ(SLOpen(dir.path().c_str(), "link", &handle, flags & ~0x200u), 0) << std::hex << flags;
    // The descriptor blocks again: a read of a regular file answers at once
    // either way, so check the flag itself.
    EXPECT_EQ(fcntl(handle, F_GETFL) & O_NONBLOCK, 0);
    SLClose(handle);
  }
  EXPECT_EQ(dir.read("plain"), "abcd");
}

struct SeekCase {
  uint32_t offset;
  uint16_t whence;
  int32_t answer;
  uint32_t position;  // after the call, starting from position 3
};

class Seeks : public ::testing::TestWithParam<SeekCase> {};

TEST_P(Seeks, PositionsFromTheRightOrigin) {
  const SeekCase& c = GetParam();
  TempDir dir;
  dir.write("ten", "0123456789");
  int32_t handle = -1;
  ASSERT_EQ(SLOpen(dir.path().c_str(), "ten", &handle, 0), 0);
  // Position 3 in a file of 10 bytes sets the three origins apart: an offset of 2 gives 2 from the
  // start, 5 from here and 12 from the end.
  ASSERT_EQ(SLSeek(handle, 3, 0), 0);
  EXPECT_EQ(SLSeek(handle, c.offset, c.whence), c.answer);
  uint32_t position = 0;
  EXPECT_EQ(SLFpos(handle, &position), 0);
  EXPECT_EQ(position, c.position);
  EXPECT_EQ(SLClose(handle), 0);
}

// Negative offsets travel as unsigned values: -2 from 3 gives 1, and -1 from the end gives 9.
// Going past the end to 20 is allowed, while 3 - 4 falls before the start, gives 8 and leaves the
// position at 3. Whence 3 is SEEK_DATA on Linux, which lseek would accept, so the 8 expected for
// it means the call has to check the origin itself.
INSTANTIATE_TEST_SUITE_P(Files, Seeks,
                         ::testing::Values(SeekCase{7, 0, 0, 7}, SeekCase{2, 1, 0, 5},
                                           SeekCase{static_cast<uint32_t>(-2), 1, 0, 1},
                                           SeekCase{static_cast<uint32_t>(-1), 2, 0, 9},
                                           SeekCase{0, 2, 0, 10}, SeekCase{20, 0, 0, 20},
                                           SeekCase{static_cast<uint32_t>(-4), 1, 8, 3},
                                           SeekCase{0, 3, 8, 3}, SeekCase{1, 3, 8, 3}));

TEST(Files, BadHandlesFail) {
  uint32_t count = 99;
  uint32_t position = 0;
  char buffer[4];
  EXPECT_EQ(SLClose(-1), 8);
  EXPECT_EQ(SLSeek(-1, 0, 0), 8);
  EXPECT_EQ(SLFpos(-1, &position), 8);
  EXPECT_EQ(SLRead(-1, 4, buffer, &count), 8);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(SLFRead(-1, 4, buffer, &count), 8);
  EXPECT_EQ(SLHRead(-1, 4, buffer, &count), 8);
  EXPECT_EQ(SLFWrite(-1, 4, "abcd", &count), 8);
}

TEST(Files, ReadsTakeWhatIsThere) {
  TempDir dir;
  dir.write("ten", "0123456789");
  int32_t handle = -1;
  ASSERT_EQ(SLOpen(dir.path().c_str(), "ten", &handle, 0), 0);
  char buffer[32];
  uint32_t count = 0;
  EXPECT_EQ(SLRead(handle, 4, buffer, &count), 0);
  EXPECT_EQ(count, 4u);
  EXPECT_EQ(SLFRead(handle, 20, buffer, &count), 0);  // short count, no error
  EXPECT_EQ(std::string(buffer, count), "456789");
  // At the end of the file a read succeeds with count 0, so a caller finds the end from the count
  // and not from the answer.
  EXPECT_EQ(SLRead(handle, 20, buffer, &count), 0);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(SLClose(handle), 0);
}

TEST(Files, HReadReadsExactlyOrFails) {
  TempDir dir;
  std::string big(10000, '\0');
  // i * 7 alone repeats every 256 bytes; adding i / 256 shifts each block of 256, so a block read
  // to the wrong place is noticed.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 256);
  dir.write("big", big);
  dir.write("half", big.substr(0, 5000));
  std::vector<char> buffer(10000);
  uint32_t count = 0;
  int32_t handle = -1;

  ASSERT_EQ(SLOpen(dir.path().c_str(), "big", &handle, 0), 0);
  EXPECT_EQ(SLHRead(handle, 0, buffer.data(), &count), 0);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(SLHRead(handle, 10000, buffer.data(), &count), 0);
  EXPECT_EQ(count, 10000u);
  EXPECT_EQ(std::string(buffer.data(), count), big);
  EXPECT_EQ(SLClose(handle), 0);

  ASSERT_EQ(SLOpen(dir.path().c_str(), "half", &handle, 0), 0);
  // Unlike SLFRead, SLHRead treats a short file as a failure, but it still reports the 5000 bytes
  // it got.
  EXPECT_EQ(SLHRead(handle, 10000, buffer.data(), &count), 8);
  EXPECT_EQ(count, 5000u);
  EXPECT_EQ(SLClose(handle), 0);
}

TEST(Files, AShortWriteIsContinuedAndAFailureReported) {
  // A file-size limit of 100 bytes makes the first write short and the next
  // one fail: the call reports the failure with the bytes that were written.
  TempDir dir;
  const std::string d = dir.path();
  const pid_t pid = fork();
  if (pid == 0) {
    // The signal's default action would end the child at the limit; ignored, it lets write fail
    // with an error that SLFWrite can report. The limit holds for the whole process, so it is set
    // in a child and not in the test program.
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {100, 100};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(3);
    int32_t handle = -1;
    if (SLOpen(d.c_str(), "limited", &handle, 0x302) != 0) _exit(4);
    const std::string bytes(200, 'w');
    uint32_t count = 0;
    const int32_t answer = SLFWrite(handle, 200, bytes.data(), &count);
    // The exit status carries the outcome to the parent, as a failed expectation in the child
    // would go unseen there; 3 and 4 mark a failed set-up.
    _exit(answer == 8 && count == 100 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(dir.read("limited").size(), 100u);
}

TEST(Files, RemoveDeletesTheFile) {
  TempDir dir;
  dir.write("gone", "x");
  EXPECT_EQ(SLremove(dir.path().c_str(), "gone"), 0);
  EXPECT_FALSE(dir.exists("gone"));
  EXPECT_EQ(SLremove(dir.path().c_str(), "gone"), 8);
}

bool is_temp_name(const std::string& name) {
  if (name.size() != 6) return false;
  for (char c : name)
    if (c < '0' || c > '9') return false;
  // The characters are known to be six digits by now, so stoi cannot throw. Accepted names run
  // from 000000 to 017575.
  return std::stoi(name) < 17576;
}

TEST(TempNames, AGivenFreeNameIsKeptAndCreated) {
  TempDir dir;
  char name[16] = "work.tmp";
  EXPECT_EQ(SLtmpnam(dir.path().c_str(), name), 0);
  EXPECT_STREQ(name, "work.tmp");
  EXPECT_TRUE(dir.exists("work.tmp"));
  EXPECT_EQ(dir.read("work.tmp"), "");
}

TEST(TempNames, ATakenGivenNameIsReplaced) {
  TempDir dir;
  dir.write("work.tmp", "keep me");
  char name[16] = "work.tmp";
  EXPECT_EQ(SLtmpnam(dir.path().c_str(), name), 0);
  EXPECT_TRUE(is_temp_name(name)) << name;
  EXPECT_TRUE(dir.exists(name));
  EXPECT_EQ(dir.read("work.tmp"), "keep me");
}

TEST(TempNames, AnEmptyNameGetsSixDigitsAsAnEmptyDataFile) {
  TempDir dir;
  Umask mask(0);
  // Six digits and the NUL fill this array exactly, so a longer generated name would overrun it.
  char name[7] = "";
  EXPECT_EQ(SLtmpnam(dir.path().c_str(), name), 0);
  EXPECT_TRUE(is_temp_name(name)) << name;
  EXPECT_EQ(dir.read(name), "");
  EXPECT_EQ(file_mode(dir.file(name)), 0666u);
}

TEST(TempNames, CallsInOneSecondGetDifferentNames) {
  TempDir dir;
  std::set<std::string> names;
  for (int i = 0; i < 20; ++i) {
    char name[7] = "";
    ASSERT_EQ(SLtmpnam(dir.path().c_str(), name), 0);
    EXPECT_TRUE(names.insert(name).second) << name;
  }
}

TEST(TempNames, RacingProcessesNeverShareAName) {
  // Processes started in the same second draw the same candidates; the
  // exclusive creation gives each name to one of them only.
  TempDir dir;
  constexpr int kProcesses = 4;
  constexpr int kNamesEach = 40;
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    const pid_t pid = fork();
    if (pid == 0) {
      close(out[0]);
      for (int i = 0; i < kNamesEach; ++i) {
        char name[7] = "";
        // Six characters like a real name, so the parent's slices stay aligned, and no digits, so
        // is_temp_name rejects it.
        if (SLtmpnam(dir.path().c_str(), name) != 0) std::strcpy(name, "FAILED");
        // The children share one pipe; writes this small are atomic, so the names do not get
        // mixed.
        if (write(out[1], name, 6) != 6) _exit(1);
      }
      _exit(0);
    }
    children.push_back(pid);
  }
  // The read loop ends when no write end is left open, so the parent has to close its own copy
  // first.
  close(out[1]);
  std::string all;
  char chunk[256];
  ssize_t got = 0;
  while ((got = read(out[0], chunk, sizeof chunk)) > 0) all.append(chunk, static_cast<size_t>(got));
  close(out[0]);
  for (pid_t pid : children) waitpid(pid, nullptr, 0);
  ASSERT_EQ(all.size(), static_cast<size_t>(kProcesses * kNamesEach * 6));
  std::set<std::string> names;
  for (size_t i = 0; i < all.size(); i += 6) {
    const std::string name = all.substr(i, 6);
    EXPECT_TRUE(is_temp_name(name)) << name;
    EXPECT_TRUE(names.insert(name).second) << "shared: " << name;
  }
}

TEST(TempNames, AFullDirectoryHasNoName) {
  TempDir dir;
  // Takes each number that is_temp_name accepts, so SLtmpnam has to give up with 8 instead of
  // trying on or reusing a file.
  for (int i = 0; i < 17576; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "%06d", i);
    const int fd = open(dir.file(name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    close(fd);
  }
  char name[7] = "";
  EXPECT_EQ(SLtmpnam(dir.path().c_str(), name), 8);
}

TEST(TempNames, UnusableDirectoriesHaveNoName) {
  TempDir dir;
  char name[16] = "";
  const std::string missing = dir.path() + "missing/";
  EXPECT_EQ(SLtmpnam(missing.c_str(), name), 8);
  std::strcpy(name, "given");
  EXPECT_EQ(SLtmpnam(missing.c_str(), name), 8);
  const std::string long_dir(254, 'd');  // 254 + 6 > 259
  name[0] = '\0';
  EXPECT_EQ(SLtmpnam((long_dir + "/").c_str(), name), 8);
}

TEST(Random, IsTheMinimalStandardGenerator) {
  // Park and Miller's check value: from seed 1 the 10000th number is 1043618065.
  uint32_t state = 1u ^ 0x075BD924u;
  uint32_t value = 0;
  for (int i = 0; i < 10000; ++i) value = SLRand(&state);
  EXPECT_EQ(value, 1043618065u);
  EXPECT_EQ(state, value ^ 0x075BD924u);
}

TEST(Random, EveryStepIsTimes16807ModuloTheMersennePrime) {
  constexpr int64_t kModulus = 2147483647;
  for (int64_t s : {int64_t{0}, int64_t{1}, int64_t{127773}, int64_t{2147483646},
                    int64_t{2147483647}, int64_t{-1}, int64_t{-127773}, int64_t{INT32_MIN},
                    int64_t{123456789}, int64_t{-987654321}}) {
    uint32_t state = static_cast<uint32_t>(static_cast<int32_t>(s)) ^ 0x075BD924u;
    // In C++ the remainder takes the sign of the dividend, so the modulus is added and the sum
    // reduced once more: -1 gives -16807, then 2147466840. Both 0 and the modulus itself give 0.
    // The product fits easily in 64 bits.
    const int64_t expected = ((s * 16807) % kModulus + kModulus) % kModulus;
    const uint32_t value = SLRand(&state);
    EXPECT_EQ(value, static_cast<uint32_t>(expected)) << s;
  }
}

struct FullSpecCase {
  size_t dirLength;
  size_t nameLength;
  int32_t answer;
};

class FullSpecs : public ::testing::TestWithParam<FullSpecCase> {};

TEST_P(FullSpecs, JoinsAtMost259Bytes) {
  const FullSpecCase& c = GetParam();
  const std::string dir(c.dirLength, 'd');
  const std::string name(c.nameLength, 'n');
  // Room for 259 bytes and the NUL. No separator is added between the parts: 200 + 59 fits, 200 +
  // 60 is refused, and a refusal must leave an empty string in place of the x filling.
  char target[260];
  std::memset(target, 'x', sizeof target);
  EXPECT_EQ(SLfulfspec(dir.c_str(), name.c_str(), target), c.answer);
  EXPECT_EQ(std::string(target), c.answer == 0 ? dir + name : std::string());
}

INSTANTIATE_TEST_SUITE_P(Files, FullSpecs,
                         ::testing::Values(FullSpecCase{200, 60, 8}, FullSpecCase{200, 59, 0},
                                           FullSpecCase{0, 7, 0}, FullSpecCase{259, 0, 0},
                                           FullSpecCase{260, 0, 8}, FullSpecCase{0, 260, 8},
                                           FullSpecCase{1000, 1000, 8}));

TEST(Paths, CopyIsBoundedByThePathSize) {
  for (size_t length : {size_t{0}, size_t{12}, size_t{263}, size_t{264}, size_t{1000}}) {
    const std::string source(length, 'p');
    // Exactly one _SLPATH on the heap, so an overrun would be caught.
    auto* target = static_cast<char*>(std::malloc(sizeof(_SLPATH)));
    ASSERT_NE(target, nullptr);
    std::memset(target, 'x', sizeof(_SLPATH));
    const int32_t answer = SLpthcpy(target, source.c_str());
    // The source must be shorter than the buffer, since the NUL needs a byte; a longer one leaves
    // an empty string, not a cut path.
    if (length < sizeof(_SLPATH)) {
      EXPECT_EQ(answer, 0) << length;
      EXPECT_EQ(std::string(target), source);
    } else {
      EXPECT_EQ(answer, 8) << length;
      EXPECT_EQ(std::string(target), "");
    }
    std::free(target);
  }
}

TEST(Paths, CompareAnswersEqualOrDifferent) {
  EXPECT_EQ(SLpthcmp("/usr/share/", "/usr/share/"), 0);
  EXPECT_EQ(SLpthcmp("", ""), 0);
  EXPECT_EQ(SLpthcmp("/usr/share/", "/usr/lib/"), 8);
  // A difference gives 8 whichever path would sort first, and a path that merely begins another is
  // different too.
  EXPECT_EQ(SLpthcmp("/a/", "/a/b/"), 8);
  EXPECT_EQ(SLpthcmp("\xE9/", "e/"), 8);
}

TEST(Mutexes, GuardAndRelease) {
  pthread_mutex_t mutex;
  ASSERT_EQ(SLInitMutex("XXAPPMUTEX", &mutex), 0);
  EXPECT_EQ(SLLockMutex(&mutex), 0);
  int busy = 0;
  // The attempt comes from another thread, because a recursive mutex would let its owner lock it
  // again. Joining first makes busy readable here without a race.
  std::thread([&] { busy = pthread_mutex_trylock(&mutex); }).join();
  EXPECT_EQ(busy, EBUSY);
  EXPECT_EQ(SLUnlockMutex(&mutex), 0);
  int free_now = -1;
  std::thread([&] {
    free_now = pthread_mutex_trylock(&mutex);
    // Unlocked by the thread that took it, as destroying a locked mutex further down would be
    // undefined.
    if (free_now == 0) pthread_mutex_unlock(&mutex);
  }).join();
  EXPECT_EQ(free_now, 0);
  EXPECT_EQ(SLTermMutex(&mutex), 0);

  EXPECT_EQ(SLInitMutex("PD_MCP_MTX", nullptr), 8);
  EXPECT_EQ(SLTermMutex(nullptr), 8);
  EXPECT_EQ(SLLockMutex(nullptr), EINVAL);
  EXPECT_EQ(SLUnlockMutex(nullptr), EINVAL);
}

}  // namespace
