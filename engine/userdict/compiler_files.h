// Files of the dictionary compiler: a buffered line reader, whole writes and
// copies, and the work files of one compile, each made under a name that was
// free (so no file a user saved is truncated) and removed again at the end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/support/instance.h"
#include "engine/userdict/text_format.h"

namespace lingu {
// The longest line of the compiler's texts (without its line end): the
// longest entry line of a text dictionary.
inline constexpr int kCompilerLine = kPdMaxLine;
// A handle that is not open.
inline constexpr int32_t kClosedFile = -2;
}  // namespace lingu

namespace lingu::LINGU_INSTANCE_NS {

// Reads lines from a file, from a given position on. Line ends are CR or LF;
// the line-end bytes and NUL bytes that follow a line end belong to it, so
// empty lines are never delivered.
class LineReader {
 public:
  LineReader(int32_t handle, uint32_t start);
  enum Result { kLine, kEnd, kFailed, kTooLong };
  // The next line (without its line end) in `line`, NUL-terminated;
  // `length` its bytes. kTooLong for a line above kCompilerLine bytes.
  Result next(char* line, int* length);

 private:
  int32_t handle_;
  bool seekFailed_ = false;
  bool eof_ = false;
  bool afterEnd_ = false;  // the last byte taken ended a line
  std::vector<unsigned char> buffer_;
  uint32_t at_ = 0;
  uint32_t size_ = 0;
};

// Writes all n bytes; false when the write fails or is short.
bool write_all(int32_t handle, const void* bytes, uint32_t n);
// Copies everything from `from` (read from its current position) to `to`.
// 0, or the code of the failure (1010 read, 1011 write).
uint16_t copy_rest(int32_t from, int32_t to);

// Closes the handles it watches that are still open (>= 0) when it goes out
// of scope, so that every early return of a step leaves no file open. A step
// that closes one of them itself marks it closed (< 0).
class OpenHandles {
 public:
  explicit OpenHandles(int32_t* first, int32_t* second = nullptr, int32_t* third = nullptr)
      : handles_{first, second, third} {}
  ~OpenHandles();
  OpenHandles(const OpenHandles&) = delete;
  OpenHandles& operator=(const OpenHandles&) = delete;

 private:
  int32_t* handles_[3];
};

// Opens the file `name` in `dir` for reading and writing at its end, when a
// name is given (an empty name leaves `handle` as it is). False when the
// named file cannot be opened.
bool open_for_append(const char* dir, const char* name, int32_t* handle);

// The work files of one compile: made in one directory, closed and removed
// by `clear` (and by the destructor), each exactly once.
class WorkFiles {
 public:
  explicit WorkFiles(const char* dir) : dir_(dir) {}
  ~WorkFiles() { clear(); }
  WorkFiles(const WorkFiles&) = delete;
  WorkFiles& operator=(const WorkFiles&) = delete;

  // A new file under a free six-digit name, open for reading and writing.
  // 0 (name and handle out), 1019 no free name, 1012 it cannot be opened.
  uint16_t make_temporary(std::string* name, int32_t* handle);
  // A new file under `name`, which must be free (1012 otherwise; 5120 when a
  // file of that name exists), open for reading and writing.
  uint16_t make_named(const std::string& name, int32_t* handle);
  // Closes a handle this object opened (once); false when the close fails.
  bool close(int32_t* handle);
  // Removes a file made here now (closing its handle first).
  void remove(const std::string& name);
  // Keeps a file made here: it is closed but not removed by clear().
  void keep(const std::string& name);
  // Hands a file's open handle to the caller, who closes it; the file is
  // still removed by clear().
  void detach(const std::string& name);
  // Reopens a file made here for reading and writing; 1012 on failure.
  uint16_t reopen(const std::string& name, int32_t* handle);
  // Closes every open handle and removes every file not kept.
  void clear();
  const char* dir() const { return dir_.c_str(); }

 private:
  struct File {
    std::string name;
    int32_t handle;
    bool kept;
  };
  File* find(const std::string& name);
  std::string dir_;
  std::vector<File> files_;
};

}  // namespace lingu::LINGU_INSTANCE_NS
