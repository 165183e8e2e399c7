// The module's buffered file layer over the descriptor calls: one 2048-byte
// buffer per open file, little-endian integers, lines, and the byte-string
// helpers the other parts use.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lingu::hungarian {

enum : uint32_t { kFileRead = 1, kFileWrite = 2, kFileAtEnd = 4, kFileCreate = 8, kFileText = 16 };

struct f_file {
  f_file* self;
  uint32_t mode;
  int32_t state;  // 0 idle, 1 reading, 2 writing
  int32_t at_end;
  int32_t failed;
  int32_t buffer_size;
  unsigned char* buffer;
  unsigned char* data;
  int32_t fd;
  uint32_t position;
  uint32_t buffer_position;
  int32_t count;
};

f_file* f_open(const char* path, uint32_t mode);
int32_t f_close(f_file* f);
int32_t f_update(f_file* f);
int64_t f_seek(f_file* f, int32_t offset, int whence);
int f_getc_bin(f_file* f);
int f_getc_txt(f_file* f);
int f_putc_bin(int byte, f_file* f);
int f_putc_txt(int byte, f_file* f);
char* f_gets(char* buffer, int size, f_file* f);
int f_puts(const char* text, f_file* f);
size_t f_read(void* destination, size_t itemSize, size_t itemCount, f_file* f);
size_t f_write(const void* source, size_t itemSize, size_t itemCount, f_file* f);
int fgetl_lsb1st(f_file* f, uint32_t* out);
int fgetw_lsb1st(f_file* f, int16_t* out);

char* stpcopy(char* dst, const char* src);
char* stpncopy(char* dst, const char* src, size_t n);
int ascii_tolower(int byte);
int stricomp(const char* a, const char* b);
int strnicomp(const char* a, const char* b, size_t n);

// Writes all `size` bytes, looping over short writes; false on failure.
bool write_all(int fd, const unsigned char* bytes, size_t size);
// Reads exactly `size` bytes at the descriptor's position, looping over
// short reads; answers the bytes read (fewer only at the file's end), or -1.
long read_full(int fd, unsigned char* bytes, size_t size);

}  // namespace lingu::hungarian
