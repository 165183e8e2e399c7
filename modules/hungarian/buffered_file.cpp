/*
 * Moves bytes between callers and files through one buffer per open file. A logical position
 * decides which byte comes next, and the descriptor's own offset is set anew before each buffer
 * transfer. The buffer holds either read-ahead or waiting output, as `state` tells, and f_update
 * ends both uses, which is why f_seek and f_close go through it. Line, item and integer calls come
 * down to f_getc_bin and f_putc_bin, where the switch between reading and writing happens. Once
 * `failed` is set nothing here clears it, so it can be checked after a run of calls.
 */
#include "modules/hungarian/buffered_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace lingu::hungarian {
namespace {

constexpr int32_t kBufferSize = 2048;
// New files are made readable and writable by everyone the umask allows;
// nothing the module writes is a program.
constexpr mode_t kNewFileMode = 0666;

// Writes the waiting bytes at the buffer's file position.
int32_t write_out(f_file* f) {
  if (f->count <= 0) return 0;
  // The seek is needed because read-ahead, or f_seek measuring the file's end, may have left the
  // descriptor elsewhere. It also lets a failed write be tried again from the buffer's start.
  if (lseek(f->fd, static_cast<off_t>(f->buffer_position), SEEK_SET) == -1 ||
      !write_all(f->fd, f->data, static_cast<size_t>(f->count))) {
    f->failed = 1;
    return -1;
  }
  return 0;
}

}  // namespace

bool write_all(int fd, const unsigned char* bytes, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    // A write of zero bytes counts as failure, since retrying it could loop without progress.
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

long read_full(int fd, unsigned char* bytes, size_t size) {
  size_t got = 0;
  while (got < size) {
    const ssize_t n = read(fd, bytes + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return static_cast<long>(got);
}

// Answers null, with nothing left allocated or open, when any step fails. Writing without
// kFileCreate makes a missing file but keeps the bytes of an existing one; kFileCreate empties it.
f_file* f_open(const char* path, uint32_t mode) {
  auto* f = static_cast<f_file*>(std::calloc(1, sizeof(f_file)));
  if (f == nullptr) return nullptr;
  f->buffer = static_cast<unsigned char*>(std::calloc(kBufferSize, 1));
  if (f->buffer == nullptr || path == nullptr) {
    std::free(f->buffer);
    std::free(f);
    return nullptr;
  }
  f->self = f;
  f->data = f->buffer;
  f->buffer_size = kBufferSize;
  int flags = O_RDONLY;
  if ((mode & kFileCreate) != 0) {
    flags = O_RDWR | O_CREAT | O_TRUNC;
    // Creation with neither direction named grants both. The stored mode matters because
    // f_getc_bin and f_putc_bin check it, not the descriptor's flags.
    if ((mode & (kFileRead | kFileWrite)) == 0) mode |= kFileRead | kFileWrite;
  } else if ((mode & kFileRead) != 0 && (mode & kFileWrite) != 0) {
    flags = O_RDWR;
  } else if ((mode & kFileWrite) != 0) {
    flags = O_RDWR | O_CREAT;
  }
  f->mode = mode;
  f->fd = open(path, flags | O_CLOEXEC, kNewFileMode);
  if (f->fd == -1) {
    std::free(f->buffer);
    std::free(f);
    return nullptr;
  }
  if ((mode & kFileAtEnd) != 0) {
    const off_t end = lseek(f->fd, 0, SEEK_END);
    // Positions are kept in 32 bits, so a file whose end lies beyond 0xFFFFFFFF is refused here.
    if (end < 0 || end > 0xFFFFFFFFll) {
      close(f->fd);
      std::free(f->buffer);
      std::free(f);
      return nullptr;
    }
    f->position = f->buffer_position = static_cast<uint32_t>(end);
  }
  return f;
}

// Writes waiting output or drops read-ahead, then goes idle at the same logical position. When the
// write fails, state and count stay as they were, so the bytes are still waiting for a later call.
int32_t f_update(f_file* f) {
  if (f->state == 2 && f->count > 0) {
    if (write_out(f) != 0) return -1;
  }
  f->state = 0;
  f->count = 0;
  f->buffer_position = f->position;
  return 0;
}

// Flushes before the buffer is freed, and frees everything even when the flush fails, so `f` must
// not be used afterwards whatever the answer. A flush error takes precedence over a close error.
int32_t f_close(f_file* f) {
  if (f == nullptr) return 0;
  const int32_t rc = f_update(f);
  std::free(f->buffer);
  int32_t closed = 0;
  if (f->fd != -1 && close(f->fd) != 0) closed = -1;
  std::free(f->self);
  return rc != 0 ? rc : closed;
}

// Flushes first, because waiting bytes belong to the old position and, with whence 2, may still
// extend the file whose end is measured.
int64_t f_seek(f_file* f, int32_t offset, int whence) {
  if (f_update(f) != 0) return -1;
  int64_t target = 0;
  if (whence == 0) {
    target = offset;
  } else if (whence == 1) {
    target = static_cast<int64_t>(f->position) + offset;
  } else if (whence == 2) {
    const off_t end = lseek(f->fd, 0, SEEK_END);
    if (end < 0) {
      f->failed = 1;
      return -1;
    }
    target = static_cast<int64_t>(end) + offset;
  }
  // A position outside the 32-bit file range (an absent section's -1
  // included) cannot be taken.
  if (target < 0 || target > 0xFFFFFFFFll) {
    f->failed = 1;
    return -1;
  }
  f->position = f->buffer_position = static_cast<uint32_t>(target);
  return target;
}

int f_getc_bin(f_file* f) {
  if (f->state != 1) {
    if (f->state == 2 && f_update(f) != 0) return -1;
    if ((f->mode & kFileRead) == 0) {
      f->failed = 1;
      return -1;
    }
    f->state = 1;
  }
  // Refills when the position is outside the buffered range. With buffer_position 2048 and count
  // 2048, position 4096 gives 2048 >= 2048 and reads again; after f_update count is 0, so the next
  // read always refills. The first test keeps the unsigned subtraction from wrapping.
  if (f->position < f->buffer_position ||
      f->position - f->buffer_position >= static_cast<uint32_t>(f->count)) {
    if (lseek(f->fd, static_cast<off_t>(f->position), SEEK_SET) == -1) {
      f->failed = 1;
      return -1;
    }
    ssize_t n;
    do {
      n = read(f->fd, f->data, static_cast<size_t>(f->buffer_size));
    } while (n < 0 && errno == EINTR);
    if (n == 0) {
      f->at_end = 1;
      f->count = 0;
      return -1;
    }
    if (n < 0) {
      f->failed = 1;
      f->count = 0;
      return -1;
    }
    f->buffer_position = f->position;
    f->count = static_cast<int32_t>(n);
  }
  const int c = f->data[f->position - f->buffer_position];
  ++f->position;
  return c;
}

int f_getc_txt(f_file* f) { return f_getc_bin(f); }

int f_putc_bin(int byte, f_file* f) {
  if (f->state != 2) {
    // Leaving read mode has nothing to write; it drops the read-ahead so the buffer can start at
    // the logical position.
    if (f->state == 1) f_update(f);
    if ((f->mode & kFileWrite) == 0) {
      f->failed = 1;
      return -1;
    }
    f->state = 2;
    f->count = 0;
    f->buffer_position = f->position;
  }
  // The full buffer goes out before the new byte is stored. If that fails the byte is not taken
  // and the position does not move.
  if (f->position - f->buffer_position >= static_cast<uint32_t>(f->buffer_size)) {
    if (write_out(f) != 0) return -1;
    f->buffer_position = f->position;
    f->count = 0;
  }
  f->data[f->position - f->buffer_position] = static_cast<unsigned char>(byte);
  ++f->position;
  ++f->count;
  return 0;
}

int f_putc_txt(int byte, f_file* f) { return f_putc_bin(byte, f); }

// Reads up to size - 1 bytes and keeps the newline. A last line without a newline is still
// returned, and the following call answers null. Null also means a read failure, even if some
// bytes were already stored.
char* f_gets(char* buffer, int size, f_file* f) {
  if (size - 1 < 1) {
    if (size >= 1) buffer[0] = 0;
    return buffer;
  }
  int n = 0;
  while (n < size - 1) {
    const int c = f_getc_txt(f);
    if (c == -1) {
      if (n > 0 && f->failed == 0) break;
      buffer[n] = 0;
      return nullptr;
    }
    buffer[n++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  buffer[n] = 0;
  return buffer;
}

int f_puts(const char* text, f_file* f) {
  for (const char* p = text; *p != 0; ++p)
    if (f_putc_txt(static_cast<unsigned char>(*p), f) != 0) return -1;
  return 0;
}

// Counts whole items. Bytes of an item cut short are stored and consumed but not counted: 10 bytes
// left with itemSize 4 answers 2.
size_t f_read(void* destination, size_t itemSize, size_t itemCount, f_file* f) {
  if (itemSize == 0) return itemCount;
  auto* out = static_cast<unsigned char*>(destination);
  for (size_t i = 0; i < itemCount; ++i)
    for (size_t k = 0; k < itemSize; ++k) {
      const int c = f_getc_bin(f);
      if (c == -1) return i;
      *out++ = static_cast<unsigned char>(c);
    }
  return itemCount;
}

size_t f_write(const void* source, size_t itemSize, size_t itemCount, f_file* f) {
  if (itemSize == 0) return itemCount;
  const auto* in = static_cast<const unsigned char*>(source);
  for (size_t i = 0; i < itemCount; ++i)
    for (size_t k = 0; k < itemSize; ++k)
      if (f_putc_bin(*in++, f) != 0) return i;
  return itemCount;
}

// The lowest byte comes first: 78 56 34 12 gives 0x12345678. `*out` is left alone when the file
// ends early.
int fgetl_lsb1st(f_file* f, uint32_t* out) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) {
    const int c = f_getc_bin(f);
    if (c == -1) return -1;
    v |= static_cast<uint32_t>(c) << (8 * i);
  }
  *out = v;
  return 0;
}

// The two bytes form a signed value: FE FF gives 0xFFFE, which is -2.
int fgetw_lsb1st(f_file* f, int16_t* out) {
  const int lo = f_getc_bin(f);
  if (lo == -1) return -1;
  const int hi = f_getc_bin(f);
  if (hi == -1) return -1;
  *out = static_cast<int16_t>(static_cast<uint16_t>(lo | (hi << 8)));
  return 0;
}

char* stpcopy(char* dst, const char* src) {
  while ((*dst = *src++) != 0) ++dst;
  return dst;
}

// Writes a NUL after up to n bytes, so dst needs room for n + 1.
char* stpncopy(char* dst, const char* src, size_t n) {
  size_t i = 0;
  for (; i < n && src[i] != 0; ++i) dst[i] = src[i];
  dst[i] = 0;
  return dst + i;
}

int ascii_tolower(int byte) { return byte >= 'A' && byte <= 'Z' ? byte + 32 : byte; }

// Folds A to Z only, then compares bytes as signed, so bytes from 0x80 up sort below ASCII
// letters: 0xE1 is -31.
int strnicomp(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const int x = static_cast<signed char>(ascii_tolower(static_cast<unsigned char>(a[i])));
    const int y = static_cast<signed char>(ascii_tolower(static_cast<unsigned char>(b[i])));
    if (x != y) return x > y ? 1 : -1;
    if (x == 0) return 0;
  }
  return 0;
}

int stricomp(const char* a, const char* b) { return strnicomp(a, b, static_cast<size_t>(-1)); }

}  // namespace lingu::hungarian
