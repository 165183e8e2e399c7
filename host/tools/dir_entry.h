// Paths and directory listings of the host tools library.
#pragma once

#include <vector>

#include "host/tools/string.h"

class HqDirEntry {
 public:
  HqDirEntry() = default;
  explicit HqDirEntry(const String& path, int style = 0) : path_(path) { (void)style; }

  static char GetAccessDelimiter() { return '/'; }
  // Makes the path absolute against the working directory and drops "."
  // parts, a trailing '/' and doubled '/'.
  bool ToAbs();
  // The parent directory.
  HqDirEntry GetPath() const;
  String GetFull(int style = 0) const { (void)style; return path_; }
  String GetName(int style = 0) const;
  // The text after the last occurrence of the separator in the name; empty
  // when the name holds none.
  String GetExtension(char separator = '.') const;
  // The path without its last part.
  String CutName() const;
  bool Exists() const;
  bool IsRegularFile() const;
  // A name of six decimal digits in this directory that no file bears.
  HqDirEntry TempName() const;
  bool Kill() const;
  bool MoveTo(const HqDirEntry& target) const;
  HqDirEntry operator+(const String& name) const;
  bool operator==(const HqDirEntry& other) const { return path_ == other.path_; }

 private:
  String path_;
};

// The regular files of a directory, sorted by name. Other kinds of entry
// (directories, FIFOs, devices, dangling or looping links) are not listed,
// so nothing listed can block whoever opens it.
class Dir {
 public:
  explicit Dir(const HqDirEntry& directory);
  size_t Count() const { return entries_.size(); }
  const HqDirEntry& operator[](size_t index) const { return entries_[index]; }

 private:
  std::vector<HqDirEntry> entries_;
};
