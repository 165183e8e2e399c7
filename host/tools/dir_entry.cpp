/*
 * Works on paths as plain text and asks the file system only where a method needs it. GetName,
 * CutName and operator+ split and join at '/', and the other methods build on them. Dir joins each
 * name it reads to the directory and keeps the entries that pass IsRegularFile.
 */
#include "host/tools/dir_entry.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <random>

// Works on the text alone: with "/home" as working directory, "a//./b/" becomes "/home/a/b", while
// ".." parts stay and links are not resolved. If getcwd fails, the path is left as it was.
bool HqDirEntry::ToAbs() {
  String path = path_;
  if (path.empty() || path[0] != '/') {
    char buffer[4096];
    if (getcwd(buffer, sizeof buffer) == nullptr) return false;
    path = String(buffer) + "/" + path;
  }
  String out;
  size_t i = 0;
  while (i < path.size()) {
    size_t end = path.find('/', i);
    if (end == String::npos) end = path.size();
    String part = path.substr(i, end - i);
    if (!part.empty() && part != ".") out += "/" + part;
    i = end + 1;
  }
  path_ = out.empty() ? "/" : out;
  return true;
}

HqDirEntry HqDirEntry::GetPath() const { return HqDirEntry(CutName()); }

String HqDirEntry::CutName() const {
  size_t cut = path_.find_last_of('/');
  if (cut == String::npos) return ".";
  // The only slash is the leading one, so the parent of "/a" is the root, not an empty path.
  if (cut == 0) return "/";
  return path_.substr(0, cut);
}

String HqDirEntry::GetName(int) const {
  size_t cut = path_.find_last_of('/');
  return cut == String::npos ? path_ : path_.substr(cut + 1);
}

String HqDirEntry::GetExtension(char separator) const {
  String name = GetName();
  size_t cut = name.find_last_of(separator);
  return cut == String::npos ? String() : name.substr(cut + 1);
}

bool HqDirEntry::Exists() const {
  struct stat st;
  // lstat does not follow links, so a dangling link counts as existing and TempName passes over
  // its name.
  return !path_.empty() && lstat(path_.c_str(), &st) == 0;
}

bool HqDirEntry::IsRegularFile() const {
  struct stat st;
  // stat follows links, so a link to a regular file counts as one.
  return !path_.empty() && stat(path_.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

HqDirEntry HqDirEntry::TempName() const {
  // One generator per thread, so no lock is needed.
  static thread_local std::mt19937 random(std::random_device{}());
  for (int attempt = 0; attempt < 1000; ++attempt) {
    char name[16];
    std::snprintf(name, sizeof name, "%06u", static_cast<unsigned>(random() % 1000000));
    HqDirEntry candidate = *this + name;
    if (!candidate.Exists()) return candidate;
  }
  // An empty entry tells the caller that 1000 tries found no free name.
  return HqDirEntry();
}

// unlink removes a link itself, not the file it points to.
bool HqDirEntry::Kill() const { return !path_.empty() && unlink(path_.c_str()) == 0; }

bool HqDirEntry::MoveTo(const HqDirEntry& target) const {
  // rename replaces an existing target file, and fails between different file systems.
  return !path_.empty() && !target.path_.empty() && rename(path_.c_str(), target.path_.c_str()) == 0;
}

HqDirEntry HqDirEntry::operator+(const String& name) const {
  // An empty path gives the bare name, relative to the working directory, rather than one under
  // the root.
  if (path_.empty() || path_.back() == '/') return HqDirEntry(path_ + name);
  return HqDirEntry(path_ + "/" + name);
}

Dir::Dir(const HqDirEntry& directory) {
  DIR* dir = opendir(directory.GetFull().c_str());
  // A directory that cannot be opened gives an empty listing, just like one without regular files.
  if (dir == nullptr) return;
  while (const dirent* e = readdir(dir)) {
    String name = e->d_name;
    if (name == "." || name == "..") continue;
    HqDirEntry entry = directory + name;
    if (entry.IsRegularFile()) entries_.push_back(entry);
  }
  closedir(dir);
  // readdir promises no order, so sorting makes the listing repeatable.
  std::sort(entries_.begin(), entries_.end(), [](const HqDirEntry& a, const HqDirEntry& b) {
    return a.GetName() < b.GetName();
  });
}
