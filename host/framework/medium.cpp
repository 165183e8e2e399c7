/*
 * Reads a regular file, or replaces one by way of a temporary file in the same directory. For
 * writing, GetOutStream creates the temporary file, Close ends it, and Commit moves it over the
 * target; a medium destroyed before that move deletes it. The test switches are shared by all
 * media of the process.
 */
#include "host/framework/medium.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "host/tools/url.h"

namespace {

std::atomic<long> failWriteAt{0};
std::atomic<long> writesSeen{0};
std::atomic<bool> syncToDisk{true};

// A file stream whose writes count towards the test's failing write.
class CountedFileStream : public ZqFileStream {
 public:
  using ZqFileStream::ZqFileStream;

 protected:
  size_t writeBytes(const void* buffer, size_t length) override {
    long at = failWriteAt.load();
    // Returning 0 bytes plays the failure. With n = 3 the first two writes pass, the third fails
    // and the fourth passes again.
    if (at > 0 && ++writesSeen == at) return 0;
    return ZqFileStream::writeBytes(buffer, length);
  }
};

String pathOf(const String& location) {
  if (location.rfind("file://", 0) == 0) return HqUrlObject(location, true).PathToFileName();
  return location;
}

// A rename changes the directory, so syncing the file alone would not make the new name durable.
bool syncDirectory(const String& directory) {
  int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

void WmqMedium::SyncToDisk(bool sync) { syncToDisk = sync; }

void WmqMedium::FailWriteNumber(long n) {
  writesSeen = 0;
  failWriteAt = n;
}

WmqMedium::WmqMedium(const String& location, int mode) : path_(pathOf(location)), mode_(mode) {}

WmqMedium::WmqMedium(const HqDirEntry& target, int mode) : path_(target.GetFull()), mode_(mode) {}

WmqMedium::~WmqMedium() {
  if (mode_ == kWrite && !committed_ && !temp_.GetFull().empty()) {
    // The stream is closed before its file is removed.
    stream_.reset();
    temp_.Kill();
  }
}

ZqStream* WmqMedium::GetInStream() {
  if (mode_ != kRead || path_.empty()) return nullptr;
  if (!stream_) {
    // Only a regular file is opened: a FIFO or device never blocks a reader.
    if (!HqDirEntry(path_).IsRegularFile()) return nullptr;
    stream_ = std::make_unique<ZqFileStream>(path_, ZqFileStream::kRead);
    if (!stream_->IsOpen()) stream_.reset();
  }
  return stream_.get();
}

ZqStream* WmqMedium::GetOutStream() {
  if (path_.empty()) return nullptr;
  if (mode_ == kWriteTest) {
    HqDirEntry target(path_);
    String directory = target.CutName();
    if (access(directory.c_str(), W_OK) != 0) return nullptr;
    if (target.Exists() && (!target.IsRegularFile() || access(path_.c_str(), W_OK) != 0)) return nullptr;
    // One memory stream shared by all tests of writability; just its being non-null counts as the
    // answer.
    static ZqMemoryStream probe;
    return &probe;
  }
  if (mode_ != kWrite) return nullptr;
  if (!stream_) {
    HqDirEntry target(path_);
    if (target.Exists() && !target.IsRegularFile()) return nullptr;
    // A free name, made exclusively: a file or link that appeared under
    // it meanwhile is never written through.
    for (int attempt = 0; attempt < 10 && !stream_; ++attempt) {
      temp_ = HqDirEntry(target.CutName()).TempName();
      if (temp_.GetFull().empty()) break;
      stream_ = std::make_unique<CountedFileStream>(temp_.GetFull(), ZqFileStream::kWriteNew);
      if (!stream_->IsOpen()) stream_.reset();
    }
    if (!stream_) {
      // Forgets the name that could not be opened, or the destructor would delete a file this
      // medium did not make.
      temp_ = HqDirEntry();
      return nullptr;
    }
  }
  return stream_.get();
}

bool WmqMedium::Close() {
  // The first answer is final: a Close before a stream exists makes later calls, and Commit,
  // return false.
  if (closed_) return closeOk_;
  closed_ = true;
  closeOk_ = stream_ != nullptr && stream_->Close(syncToDisk.load());
  return closeOk_;
}

bool WmqMedium::Commit() {
  if (mode_ != kWrite || !stream_) return false;
  if (!Close()) return false;
  HqDirEntry target(path_);
  // Keep the permissions of the file being replaced.
  struct stat st;
  // The mask 07777 keeps the permission, setuid, setgid and sticky bits and drops the file type.
  // With no old file, the new one keeps the mode it was created with.
  if (::stat(path_.c_str(), &st) == 0) ::chmod(temp_.GetFull().c_str(), st.st_mode & 07777);
  if (!temp_.MoveTo(target)) return false;
  // From here the temporary name is gone, so the destructor must leave it alone.
  committed_ = true;
  return !syncToDisk.load() || syncDirectory(target.CutName());
}
