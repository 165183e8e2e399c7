/*
 * Supplies the compiler's file handling: buffered line reading, complete writes and copies, and a
 * list of work files to clean up. Each work file is entered in the list with its name, open handle
 * and a kept mark, and the list decides what the final clearing closes and deletes. A file is
 * entered before it is opened, so one that fails to open is still deleted. Handles are passed out
 * as plain numbers, so closing has to go through the list, or the file be detached first, to avoid
 * a second close.
 */
#include "engine/userdict/compiler_files.h"

#include <cstring>

#include "engine/support/files.h"
#include "engine/support/stale_files.h"
#include "engine/userdict/compiler.h"
#include "engine/userdict/records.h"

namespace lingu::LINGU_INSTANCE_NS {
namespace {
constexpr uint32_t kReadPiece = 65536;
}  // namespace

OpenHandles::~OpenHandles() {
  // The handles are read through their pointers only now, so the watched variables must outlive
  // this object.
  for (int32_t* h : handles_)
    if (h != nullptr && *h >= 0) SLClose(*h);
}

bool open_for_append(const char* dir, const char* name, int32_t* handle) {
  // Success here does not mean an open file: the caller must have preset the handle to a negative
  // value to tell the two apart.
  if (name[0] == 0) return true;
  return SLOpen(dir, name, handle, kSlOpenReadWrite | kSlOpenAppend) == 0;
}

LineReader::LineReader(int32_t handle, uint32_t start) : handle_(handle), buffer_(kReadPiece) {
  // A constructor cannot return the failure, so it is kept and every call of next reports it.
  seekFailed_ = SLSeek(handle, start, 0) != 0;
}

LineReader::Result LineReader::next(char* line, int* length) {
  *length = 0;
  line[0] = 0;
  if (seekFailed_) return kFailed;
  int n = 0;
  for (;;) {
    if (at_ >= size_) {
      if (!eof_) {
        uint32_t got = 0;
        if (SLFRead(handle_, kReadPiece, buffer_.data(), &got) != 0) return kFailed;
        at_ = 0;
        size_ = got;
        if (got == 0) eof_ = true;
      }
      if (at_ >= size_) {
        line[n] = 0;
        *length = n;
        return n > 0 ? kLine : kEnd;
      }
    }
    const unsigned char c = buffer_[at_];
    // For "ab\r\n\r\ncd" the first call stops at the CR with "ab"; the second skips the remaining
    // LF, CR and LF while n is 0 and gives "cd". A NUL inside a line, or at the very start, is
    // kept as data.
    if (c == '\r' || c == '\n' || (c == 0 && afterEnd_)) {
      ++at_;
      if (n > 0) {
        afterEnd_ = true;
        line[n] = 0;
        *length = n;
        return kLine;
      }
      afterEnd_ = true;
      continue;
    }
    afterEnd_ = false;
    // The line buffer needs kCompilerLine + 1 bytes for the closing NUL. On this return the line
    // is not terminated and its length stays 0.
    if (n == kCompilerLine) return kTooLong;
    line[n++] = static_cast<char>(c);
    ++at_;
  }
}

bool write_all(int32_t handle, const void* bytes, uint32_t n) {
  if (n == 0) return true;
  uint32_t written = 0;
  return SLFWrite(handle, n, bytes, &written) == 0 && written == n;
}

uint16_t copy_rest(int32_t from, int32_t to) {
  std::vector<unsigned char> piece(kReadPiece);
  for (;;) {
    uint32_t got = 0;
    if (SLFRead(from, kReadPiece, piece.data(), &got) != 0) return kPdReadFailed;
    if (got == 0) return 0;
    if (!write_all(to, piece.data(), got)) return kPdWriteFailed;
  }
}

WorkFiles::File* WorkFiles::find(const std::string& name) {
  for (File& f : files_)
    if (f.name == name) return &f;
  return nullptr;
}

uint16_t WorkFiles::make_temporary(std::string* name, int32_t* handle) {
  *handle = kClosedFile;
  char made[kTempNameSize] = "";
  remove_stale(dir_.c_str(), is_engine_temp);
  if (make_engine_temp(dir_.c_str(), made) != 0) return kPdNoTempName;
  files_.push_back({made, kClosedFile, false});
  int32_t h = -1;
  if (SLOpen(dir_.c_str(), made, &h, kSlOpenReadWrite | kSlOpenTruncate) != 0 || h < 0)
    return kPdOpenFailed;
  hold_live(h);
  files_.back().handle = h;
  *name = made;
  *handle = h;
  return 0;
}

uint16_t WorkFiles::make_named(const std::string& name, int32_t* handle) {
  *handle = kClosedFile;
  // The limit of 255 keeps the name and its NUL inside the 260 bytes of made.
  if (name.empty() || name.size() > 255) return kPdOpenFailed;
  char made[260];
  std::memcpy(made, name.c_str(), name.size() + 1);
  if (SLtmpnam(dir_.c_str(), made) != 0) return kPdOpenFailed;
  if (name != made) {
    // The name is taken: the file made under another name goes again, and
    // the file of that name is left as it is.
    SLremove(dir_.c_str(), made);
    return kPdOutputExists;
  }
  files_.push_back({name, kClosedFile, false});
  int32_t h = -1;
  if (SLOpen(dir_.c_str(), made, &h, kSlOpenReadWrite | kSlOpenTruncate) != 0 || h < 0)
    return kPdOpenFailed;
  files_.back().handle = h;
  *handle = h;
  return 0;
}

bool WorkFiles::close(int32_t* handle) {
  if (*handle < 0) return true;
  bool ok = SLClose(*handle) == 0;
  // The entry is marked closed even when the close failed, so clear does not close the same number
  // again.
  for (File& f : files_)
    if (f.handle == *handle) f.handle = kClosedFile;
  *handle = kClosedFile;
  return ok;
}

void WorkFiles::remove(const std::string& name) {
  for (size_t i = 0; i < files_.size(); ++i) {
    if (files_[i].name != name) continue;
    if (files_[i].handle >= 0) SLClose(files_[i].handle);
    SLremove(dir_.c_str(), name.c_str());
    files_.erase(files_.begin() + static_cast<long>(i));
    return;
  }
}

void WorkFiles::keep(const std::string& name) {
  File* f = find(name);
  if (f != nullptr) f->kept = true;
}

void WorkFiles::detach(const std::string& name) {
  File* f = find(name);
  if (f != nullptr) f->handle = kClosedFile;
}

uint16_t WorkFiles::reopen(const std::string& name, int32_t* handle) {
  File* f = find(name);
  if (f == nullptr) return kPdOpenFailed;
  // Any copy of the earlier handle still held by a caller is invalid after this.
  if (f->handle >= 0) {
    SLClose(f->handle);
    f->handle = kClosedFile;
  }
  int32_t h = -1;
  if (SLOpen(dir_.c_str(), name.c_str(), &h, kSlOpenReadWrite) != 0 || h < 0) {
    *handle = kClosedFile;
    return kPdOpenFailed;
  }
  f->handle = h;
  *handle = h;
  return 0;
}

void WorkFiles::clear() {
  for (File& f : files_) {
    if (f.handle >= 0) SLClose(f.handle);
    f.handle = kClosedFile;
    if (!f.kept) SLremove(dir_.c_str(), f.name.c_str());
  }
  // Emptying the list makes a second call, such as the destructor's, do nothing.
  files_.clear();
}

}  // namespace lingu::LINGU_INSTANCE_NS
