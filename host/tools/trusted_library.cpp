#include "host/tools/trusted_library.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

// Owner and mode of an opened file or directory; empty when they pass.
String CheckOwnerAndMode(const struct stat& st) {
  if (st.st_uid != geteuid() && st.st_uid != 0) return "not owned by the user or root";
  if ((st.st_mode & S_IWGRP) != 0) return "writable by group";
  if ((st.st_mode & S_IWOTH) != 0) return "writable by others";
  return String();
}

// Opens the directory without following a link in its last part; -1 with
// the reason when it cannot be opened or does not pass.
int OpenTrustedDirectory(const String& directory, String& reason) {
  if (directory.empty() || directory[0] != '/') {
    reason = "folder not named by an absolute path";
    return -1;
  }
  const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    reason = errno == ELOOP || errno == ENOTDIR ? "folder is a symbolic link or no folder"
                                                : "folder cannot be opened";
    return -1;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode)) {
    close(fd);
    reason = "folder cannot be examined";
    return -1;
  }
  reason = CheckOwnerAndMode(st);
  if (!reason.empty()) {
    reason = "folder " + reason;
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

String CheckTrustedDirectory(const String& directory) {
  String reason;
  const int fd = OpenTrustedDirectory(directory, reason);
  if (fd >= 0) close(fd);
  return reason;
}

String LoadTrustedLibrary(Library& library, const String& directory, const String& name) {
  library.Unload();
  if (name.empty() || name.find('/') != String::npos || name == "." || name == "..")
    return "not a plain file name";
  String reason;
  const int dirFd = OpenTrustedDirectory(directory, reason);
  if (dirFd < 0) return reason;
  // Non-blocking, so that a FIFO put in the file's place cannot stall the
  // open; no link is followed.
  const int fd = openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  const int openError = errno;
  close(dirFd);
  if (fd < 0) return openError == ELOOP ? "a symbolic link" : "cannot be opened";
  struct stat st;
  if (fstat(fd, &st) != 0) {
    close(fd);
    return "cannot be examined";
  }
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    return "not a regular file";
  }
  reason = CheckOwnerAndMode(st);
  if (reason.empty()) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    if (!library.Load(path)) reason = "not a loadable library";
  }
  // The loader keeps its own mapping; the descriptor is no longer needed.
  close(fd);
  return reason;
}
