// The framework's medium: one file opened for reading, or written as a new
// file beside the target that replaces it only when everything reached the
// disk.
#pragma once

#include <memory>

#include "host/tools/dir_entry.h"
#include "host/tools/stream.h"

class WmqMedium {
 public:
  static constexpr int kRead = 0x401;
  static constexpr int kWrite = 0x80a;
  static constexpr int kWriteTest = 0x102;

  // Reading (kRead) or testing whether the file can be written (kWriteTest).
  WmqMedium(const String& location, int mode);
  // Writing (kWrite): the data go to a new file in the target's directory.
  WmqMedium(const HqDirEntry& target, int mode);
  ~WmqMedium();
  WmqMedium(const WmqMedium&) = delete;
  WmqMedium& operator=(const WmqMedium&) = delete;

  void SetTransferPriority(int) {}
  // The input stream of a regular file; null when it cannot be read.
  ZqStream* GetInStream();
  // The output stream; null when no new file could be made. In test mode
  // the answer tells only whether the target could be written.
  ZqStream* GetOutStream();
  // Ends writing: flushes and syncs the new file.
  bool Close();
  // Puts the new file in the target's place; false, with the target as it
  // was, when any step failed.
  bool Commit();

  // For tests: the n-th write (counted from 1) of the output streams made
  // from now on fails; 0 turns it off.
  static void FailWriteNumber(long n);
  // For tests that write thousands of files: no sync to the disk.
  static void SyncToDisk(bool sync);

 private:
  String path_;
  int mode_;
  std::unique_ptr<ZqFileStream> stream_;
  HqDirEntry temp_;
  bool closed_ = false;
  bool closeOk_ = false;
  bool committed_ = false;
};
