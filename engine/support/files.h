// The engines' thin layer over the operating system: files named by a
// directory and a file name (with optional whole-file record locks), reading,
// writing and positioning, removing, free temporary names, the random
// generator behind those names, path strings, and the mutexes of the engines'
// application registries.
//
// Answers follow the engine convention: 0 success, 8 failure; opening answers
// 4 when a record lock refuses the file. Handles are file descriptors.
#pragma once

#include "engine/support/instance.h"

#include <pthread.h>

#include <cstddef>
#include <cstdint>

// A directory: NUL-terminated, ending with the path separator, so that
// directory + file name is the full name. An empty directory means the name
// alone.
inline constexpr int kSlPathSize = 264;
typedef char _SLPATH[kSlPathSize];

// A file specification as the component layer hands it to the engines: the
// file name (a heap copy owned by whoever made the record) and its directory.
struct _SLFSPEC {
  char* name;
  _SLPATH path;
};

namespace lingu {

// Full names are at most this many bytes (plus the NUL).
inline constexpr int kSlMaxFullName = 259;

// Open flags of the engines (bits 0-11), translated to the host's values.
inline constexpr uint32_t kSlOpenReadOnly = 0x000;
inline constexpr uint32_t kSlOpenWriteOnly = 0x001;
inline constexpr uint32_t kSlOpenReadWrite = 0x002;
inline constexpr uint32_t kSlOpenAppend = 0x008;
inline constexpr uint32_t kSlOpenCreate = 0x100;
inline constexpr uint32_t kSlOpenTruncate = 0x200;
// Lock mode in bits 12-13: 0 none, 1 read lock, 2 write lock, 3 refuse a
// write-locked file without locking. Honoured only while the environment
// variable VORN_ENABLE_FILE_LOCKING is set (to any value).
inline constexpr int kSlLockShift = 12;
inline constexpr uint32_t kSlLockMask = 0x3000;

// Copies a NUL-terminated name into a fixed field, cut to fit, always ended.
template <size_t N>
void copy_name(char (&target)[N], const char* source) {
  size_t n = 0;
  while (n + 1 < N && source[n] != 0) {
    target[n] = source[n];
    ++n;
  }
  target[n] = 0;
}

}  // namespace lingu

// Opens dir + name with the engine's open flags and lock mode. `handle`
// receives the descriptor, or -1 when nothing stays open (failure or refusal).
// Files the call creates get the permission bits 0666 less the umask.
LINGU_API int32_t SLOpen(const char* dir, const char* name, int32_t* handle, uint32_t flags);
LINGU_API int32_t SLClose(int32_t handle);
// whence 0 from the beginning (offset 0 to 4 GiB - 1), 1 from the current
// position and 2 from the end (offset taken as a signed 32-bit distance);
// another whence answers 8 and does not move.
LINGU_API int32_t SLSeek(int32_t handle, uint32_t offset, uint16_t whence);
// The current position; 8 when it does not fit 32 bits.
LINGU_API int32_t SLFpos(int32_t handle, uint32_t* position);
// Reads up to n bytes; a short count is no error.
LINGU_API int32_t SLRead(int32_t handle, uint32_t n, void* buffer, uint32_t* count);
LINGU_API int32_t SLFRead(int32_t handle, uint32_t n, void* buffer, uint32_t* count);
// Reads exactly n bytes in pieces of at most 4096; 8 on an early end of file.
LINGU_API int32_t SLHRead(int32_t handle, uint32_t n, void* buffer, uint32_t* count);
// Writes all n bytes (a short write is continued); 8 when writing fails.
LINGU_API int32_t SLFWrite(int32_t handle, uint32_t n, const void* buffer, uint32_t* count);
LINGU_API int32_t SLremove(const char* dir, const char* name);
// Finds a free name in dir and creates it there as an empty file, so that no
// other caller or process can get the same name. A given name (not empty)
// that is free is kept; otherwise `name` (at least 7 bytes) receives a
// six-digit name "000000" to "017575".
LINGU_API int32_t SLtmpnam(const char* dir, char* name);
// Park-Miller minimal standard generator: 0 to 2147483646.
LINGU_API uint32_t SLRand(uint32_t* state);
// target (260 bytes) = dir followed by name; 8 and an empty target when the
// two are longer than 259 bytes together.
LINGU_API int32_t SLfulfspec(const char* dir, const char* name, char* target);
// 0 when the two paths are equal byte for byte, else 8.
LINGU_API int32_t SLpthcmp(const char* a, const char* b);
// Copies a path into target (an _SLPATH, 264 bytes); 8 and an empty target
// when the source does not fit.
LINGU_API int32_t SLpthcpy(char* target, const char* source);

// Mutexes of the application registries; the record belongs to the caller.
// `name` is accepted and not used. The mutex is not re-entrant.
LINGU_API int32_t SLInitMutex(const char* name, pthread_mutex_t* mutex);
LINGU_API int32_t SLTermMutex(pthread_mutex_t* mutex);
// 0 or the platform's error number.
LINGU_API int32_t SLLockMutex(pthread_mutex_t* mutex);
LINGU_API int32_t SLUnlockMutex(pthread_mutex_t* mutex);
