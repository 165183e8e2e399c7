#include "engine/support/files.h"

#include "engine/support/text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

using namespace lingu;

// Files the engines create are data files: read and write for everyone the
// umask allows, never executable.
constexpr mode_t kCreateMode = 0666;

constexpr uint32_t kKnownOpenBits =
    kSlOpenWriteOnly | kSlOpenReadWrite | kSlOpenAppend | kSlOpenCreate | kSlOpenTruncate;

// Translates the engine's open flags into the host's. An unknown bit, or both
// access bits at once, is a request this layer cannot honour: no open.
bool host_open_flags(uint32_t flags, int* host) {
  if ((flags & ~(0xFFFu | kSlLockMask)) != 0) return false;
  const uint32_t bits = flags & 0xFFFu;
  if ((bits & ~kKnownOpenBits) != 0) return false;
  int result = 0;
  switch (bits & (kSlOpenWriteOnly | kSlOpenReadWrite)) {
    case kSlOpenReadOnly: result = O_RDONLY; break;
    case kSlOpenWriteOnly: result = O_WRONLY; break;
    case kSlOpenReadWrite: result = O_RDWR; break;
    default: return false;
  }
  if ((bits & kSlOpenAppend) != 0) result |= O_APPEND;
  if ((bits & kSlOpenCreate) != 0) result |= O_CREAT;
  if ((bits & kSlOpenTruncate) != 0) result |= O_TRUNC;
  *host = result;
  return true;
}

// Closes a file whose lock was refused: 4, or 8 when even the close fails.
int32_t refuse(int fd) {
  return close(fd) == 0 ? 4 : 8;
}

// Whole-file record lock request (offset 0, length 0 = to the end).
struct flock whole_file(short type) {
  struct flock lock;
  std::memset(&lock, 0, sizeof lock);
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;
  return lock;
}

// Applies the lock mode to an open file; the answer of SLOpen.
int32_t apply_lock_mode(int fd, int mode) {
  // Mode 0 neither locks nor refuses, so it needs no probe.
  if (mode == 0) return 0;
  struct flock probe = whole_file(mode == 2 ? F_WRLCK : F_RDLCK);
  if (fcntl(fd, F_GETLK, &probe) == -1) return refuse(fd);
  if (probe.l_type != F_UNLCK) {
    // Another process holds a conflicting lock. A holder reported as
    // process 0 cannot be told apart and is let through.
    return probe.l_pid == 0 ? 0 : refuse(fd);
  }
  if (mode == 3) return 0;
  struct flock lock = whole_file(mode == 2 ? F_WRLCK : F_RDLCK);
  if (fcntl(fd, F_SETLK, &lock) == -1) return refuse(fd);
  return 0;
}

enum class Create { kMade, kExists, kFailed };

// Creates `full` as a new empty file, never opening one that exists: the
// creation itself decides who owns the name, so racing callers never share it.
Create create_exclusive(const char* full) {
  const int fd = open(full, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kCreateMode);
  if (fd < 0) return errno == EEXIST ? Create::kExists : Create::kFailed;
  close(fd);
  return Create::kMade;
}

// Opens `full` without waiting on it (a FIFO or a device would block the open
// or the first read) and keeps it only when it is a regular file: every file
// the engines read or write is one. The descriptor is then blocking again.
int open_regular(const char* full, int host) {
  const int fd = open(full, host | O_NONBLOCK, kCreateMode);
  if (fd < 0) return -1;
  struct stat info;
  const int flags = fcntl(fd, F_GETFL);
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || flags == -1 ||
      fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1) {
    close(fd);
    return -1;
  }
  return fd;
}

constexpr uint32_t kTempNames = 17576;
constexpr uint32_t kRandMask = 0x075BD924u;

}  // namespace

LINGU_API int32_t SLOpen(const char* dir, const char* name, int32_t* handle, uint32_t flags) {
  if (handle == nullptr) return 8;
  *handle = -1;
  char full[kSlMaxFullName + 1];
  if (SLfulfspec(dir, name, full) != 0) return 8;
  int host = 0;
  if (!host_open_flags(flags, &host)) return 8;
  const int fd = open_regular(full, host);
  if (fd < 0) return 8;
  if (std::getenv("VORN_ENABLE_FILE_LOCKING") == nullptr) {
    *handle = fd;
    return 0;
  }
  const int32_t answer = apply_lock_mode(fd, static_cast<int>((flags & kSlLockMask) >> kSlLockShift));
  if (answer == 0) *handle = fd;
  return answer;
}

LINGU_API int32_t SLClose(int32_t handle) {
  return close(handle) == 0 ? 0 : 8;
}

LINGU_API int32_t SLSeek(int32_t handle, uint32_t offset, uint16_t whence) {
  off_t distance = 0;
  int host_whence = SEEK_SET;
  switch (whence) {
    case 0: distance = static_cast<off_t>(offset); host_whence = SEEK_SET; break;
    // Relative positions may go backwards: the 32 bits are a signed distance.
    case 1: distance = static_cast<off_t>(static_cast<int32_t>(offset)); host_whence = SEEK_CUR; break;
    case 2: distance = static_cast<off_t>(static_cast<int32_t>(offset)); host_whence = SEEK_END; break;
    default: return 8;
  }
  return lseek(handle, distance, host_whence) == static_cast<off_t>(-1) ? 8 : 0;
}

LINGU_API int32_t SLFpos(int32_t handle, uint32_t* position) {
  if (position == nullptr) return 8;
  const off_t here = lseek(handle, 0, SEEK_CUR);
  if (here < 0 || static_cast<uint64_t>(here) > UINT32_MAX) return 8;
  *position = static_cast<uint32_t>(here);
  return 0;
}

LINGU_API int32_t SLRead(int32_t handle, uint32_t n, void* buffer, uint32_t* count) {
  if (count == nullptr) return 8;
  const ssize_t got = read(handle, buffer, n);
  if (got < 0) {
    *count = 0;
    return 8;
  }
  *count = static_cast<uint32_t>(got);
  return 0;
}

LINGU_API int32_t SLFRead(int32_t handle, uint32_t n, void* buffer, uint32_t* count) {
  return SLRead(handle, n, buffer, count);
}

LINGU_API int32_t SLHRead(int32_t handle, uint32_t n, void* buffer, uint32_t* count) {
  if (count == nullptr) return 8;
  *count = 0;
  auto* at = static_cast<unsigned char*>(buffer);
  uint32_t remaining = n;
  while (remaining > 0) {
    const uint32_t piece = remaining < 4096 ? remaining : 4096;
    uint32_t got = 0;
    if (SLFRead(handle, piece, at, &got) != 0) return 8;
    if (got == 0) return 8;  // end of file before n bytes
    *count += got;
    at += got;
    remaining -= got;
  }
  return 0;
}

LINGU_API int32_t SLFWrite(int32_t handle, uint32_t n, const void* buffer, uint32_t* count) {
  if (count == nullptr) return 8;
  *count = 0;
  const auto* at = static_cast<const unsigned char*>(buffer);
  // A write may take fewer bytes than asked (a full disk announces itself so);
  // going on until all are written or an error comes keeps a short write from
  // passing as success.
  uint32_t done = 0;
  while (done < n) {
    const ssize_t put = write(handle, at + done, n - done);
    if (put <= 0) {
      *count = done;
      return 8;
    }
    done += static_cast<uint32_t>(put);
  }
  *count = done;
  return 0;
}

LINGU_API int32_t SLremove(const char* dir, const char* name) {
  char full[kSlMaxFullName + 1];
  if (SLfulfspec(dir, name, full) != 0) return 8;
  return unlink(full) == 0 ? 0 : 8;
}

LINGU_API int32_t SLtmpnam(const char* dir, char* name) {
  if (dir == nullptr || name == nullptr) return 8;
  char full[kSlMaxFullName + 1];
  if (name[0] != '\0') {
    if (SLfulfspec(dir, name, full) != 0) return 8;
    switch (create_exclusive(full)) {
      case Create::kMade: return 0;
      case Create::kExists: break;
      case Create::kFailed: return 8;
    }
  }
  // time() is 64-bit here; the generator's state is its low 32 bits.
  uint32_t state = static_cast<uint32_t>(std::time(nullptr));
  for (uint32_t attempt = 0; attempt < kTempNames; ++attempt) {
    const uint32_t r = SLRand(&state) % kTempNames;
    char candidate[12];
    std::snprintf(candidate, sizeof candidate, "%06d", static_cast<int>(r));
    if (SLfulfspec(dir, candidate, full) != 0) return 8;
    switch (create_exclusive(full)) {
      case Create::kMade: std::memcpy(name, candidate, 7); return 0;
      case Create::kExists: break;
      case Create::kFailed: return 8;  // the directory takes no new file
    }
  }
  return 8;
}

LINGU_API uint32_t SLRand(uint32_t* state) {
  if (state == nullptr) return 0;
  // Schrage's method keeps 16807 * s mod (2^31 - 1) inside 32 bits.
  const int64_t s = static_cast<int32_t>(*state ^ kRandMask);
  const int64_t hi = s / 127773;
  const int64_t lo = s - hi * 127773;
  int64_t next = 16807 * lo - 2836 * hi;
  if (next < 0) next += 2147483647;
  const auto result = static_cast<uint32_t>(next);
  *state = result ^ kRandMask;
  return result;
}

LINGU_API int32_t SLfulfspec(const char* dir, const char* name, char* target) {
  if (target == nullptr) return 8;
  target[0] = '\0';
  if (dir == nullptr || name == nullptr) return 8;
  const size_t dir_length = strnlen(dir, kSlMaxFullName + 1);
  const size_t name_length = strnlen(name, kSlMaxFullName + 1);
  if (dir_length + name_length > static_cast<size_t>(kSlMaxFullName)) return 8;
  std::memmove(target, dir, dir_length);
  std::memmove(target + dir_length, name, name_length);
  target[dir_length + name_length] = '\0';
  return 0;
}

LINGU_API int32_t SLpthcmp(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return a == b ? 0 : 8;
  return SLstrcmp(reinterpret_cast<const unsigned char*>(a), reinterpret_cast<const unsigned char*>(b)) == 0
             ? 0
             : 8;
}

LINGU_API int32_t SLpthcpy(char* target, const char* source) {
  if (target == nullptr) return 8;
  if (source == nullptr) {
    target[0] = '\0';
    return 8;
  }
  const size_t length = strnlen(source, kSlPathSize);
  if (length >= static_cast<size_t>(kSlPathSize)) {
    target[0] = '\0';
    return 8;
  }
  std::memmove(target, source, length + 1);
  return 0;
}

LINGU_API int32_t SLInitMutex(const char* /*name*/, pthread_mutex_t* mutex) {
  if (mutex == nullptr) return 8;
  return pthread_mutex_init(mutex, nullptr) == 0 ? 0 : 8;
}

LINGU_API int32_t SLTermMutex(pthread_mutex_t* mutex) {
  if (mutex == nullptr) return 8;
  return pthread_mutex_destroy(mutex) == 0 ? 0 : 8;
}

LINGU_API int32_t SLLockMutex(pthread_mutex_t* mutex) {
  if (mutex == nullptr) return EINVAL;
  return pthread_mutex_lock(mutex);
}

LINGU_API int32_t SLUnlockMutex(pthread_mutex_t* mutex) {
  if (mutex == nullptr) return EINVAL;
  return pthread_mutex_unlock(mutex);
}
