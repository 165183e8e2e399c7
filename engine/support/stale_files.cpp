/*
 * Clears a folder of leftovers from interrupted runs and creates the numbered temporary files. A
 * listed entry goes only when the caller's name test, its age and a free lock all agree:
 * remove_stale tests the name and sorts by type, then a removal helper reopens the entry and
 * judges age and lock on the descriptor. hold_live and unheld compete for the same lock, so a
 * creator must keep its locked descriptor open while it works. make_engine_temp returns an
 * unlocked file, which its recent change time protects until someone locks it.
 */
#include "engine/support/stale_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <ctime>

#include "engine/support/files.h"

namespace lingu::LINGU_INSTANCE_NS {

namespace {

constexpr char kPrefix[] = ".lingu-";
constexpr char kSuffix[] = ".tmp";
constexpr int kDigits = 6;

bool old_enough(const struct stat& info) {
  // An entry exactly 3600 seconds old is kept, as is one dated in the future, where the difference
  // is negative.
  return std::time(nullptr) - info.st_mtime > kStaleSeconds;
}

// True when nobody holds the entry: a lock can be taken at once. The lock
// taken for the test goes with the descriptor.
bool unheld(int fd) { return flock(fd, LOCK_EX | LOCK_NB) == 0; }

// Removes a stale regular file `name` of the folder open as `dirFd`.
void remove_file_if_stale(int dirFd, const char* name) {
  // O_NONBLOCK keeps the open from waiting should the name have become a pipe since the listing.
  const int fd = openat(dirFd, name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  struct stat info;
  // The lock is tried last, so the test never locks a young file, and it stays held until the
  // close, past the removal.
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && old_enough(info) && unheld(fd))
    unlinkat(dirFd, name, 0);
  close(fd);
}

// Removes a stale folder with the regular files in it; anything else inside
// keeps it.
void remove_folder_if_stale(int dirFd, const char* name) {
  const int fd = openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  struct stat info;
  if (fstat(fd, &info) != 0 || !old_enough(info) || !unheld(fd)) {
    close(fd);
    return;
  }
  // closedir closes the descriptor it reads from, so the listing gets a duplicate; the shared lock
  // lasts until fd is closed too.
  const int listFd = dup(fd);
  DIR* folder = listFd >= 0 ? fdopendir(listFd) : nullptr;
  if (folder == nullptr && listFd >= 0) close(listFd);
  if (folder != nullptr) {
    while (const dirent* entry = readdir(folder)) {
      struct stat inner;
      // Files inside are not tested for age or lock themselves; the folder's own stand for them.
      if (fstatat(fd, entry->d_name, &inner, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(inner.st_mode))
        unlinkat(fd, entry->d_name, 0);
    }
    closedir(folder);
  }
  unlinkat(dirFd, name, AT_REMOVEDIR);
  close(fd);
}

}  // namespace

bool hold_live(int fd) { return fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0; }

void remove_stale(const char* dir, const std::function<bool(const char* name)>& matches,
                  bool folders) {
  const char* path = dir != nullptr && dir[0] != 0 ? dir : ".";
  const int dirFd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return;
  const int listFd = dup(dirFd);
  DIR* folder = listFd >= 0 ? fdopendir(listFd) : nullptr;
  if (folder == nullptr) {
    if (listFd >= 0) close(listFd);
    close(dirFd);
    return;
  }
  while (const dirent* entry = readdir(folder)) {
    // The names "." and ".." arrive here too, so with `folders` set `matches` has to refuse them.
    if (!matches(entry->d_name)) continue;
    struct stat info;
    if (fstatat(dirFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISREG(info.st_mode)) remove_file_if_stale(dirFd, entry->d_name);
    else if (folders && S_ISDIR(info.st_mode)) remove_folder_if_stale(dirFd, entry->d_name);
  }
  closedir(folder);
  close(dirFd);
}

bool is_engine_temp(const char* name) {
  const size_t prefix = sizeof kPrefix - 1;
  const size_t suffix = sizeof kSuffix - 1;
  // Exactly 7 + 6 + 4 = 17 characters, which keeps the reads below inside the name.
  if (std::strlen(name) != prefix + kDigits + suffix) return false;
  if (std::memcmp(name, kPrefix, prefix) != 0) return false;
  for (int i = 0; i < kDigits; ++i)
    if (name[prefix + i] < '0' || name[prefix + i] > '9') return false;
  return std::memcmp(name + prefix + kDigits, kSuffix, suffix) == 0;
}

int make_engine_temp(const char* dir, char* name) {
  // Creation decides who owns a name; the numbers only make collisions rare.
  uint64_t state = static_cast<uint64_t>(std::time(nullptr)) ^
                   (static_cast<uint64_t>(getpid()) << 20) ^ reinterpret_cast<uintptr_t>(name);
  for (int attempt = 0; attempt < 1000; ++attempt) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    char candidate[kTempNameSize];
    // The number comes from the high bits because the low bits of such a generator repeat after
    // few steps.
    std::snprintf(candidate, sizeof candidate, "%s%06u%s", kPrefix,
                  static_cast<unsigned>((state >> 33) % 1000000u), kSuffix);
    char full[kSlMaxFullName + 1];
    if (SLfulfspec(dir, candidate, full) != 0) return 8;
    const int fd = open(full, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      close(fd);
      std::memcpy(name, candidate, sizeof candidate);
      return 0;
    }
    // Only a taken name is worth another number; any other error ends the search, with `name`
    // untouched.
    if (errno != EEXIST) return 8;
  }
  return 8;
}

}  // namespace lingu::LINGU_INSTANCE_NS
