/*
 * Replaces a file by way of a temporary one beside it. write_file_atomically first resolves a
 * symbolic link, clears old temporaries, then creates, fills, flushes and closes its own before
 * renaming it. Failures after creation remove the temporary and leave a message built from errno.
 */
#include "tools/lingu-build/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/support/stale_files.h"

namespace lingu::build {
namespace {

// Reads errno, so it must run before another call can change it; give_up gets its message ready
// made for this reason.
std::string failure(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

// mkstemp's six characters.
bool temp_characters(const char* text) {
  // A terminating zero is not alphanumeric, so a short text stops the loop before its end is
  // passed.
  for (int i = 0; i < 6; ++i)
    if (!std::isalnum(static_cast<unsigned char>(text[i]))) return false;
  return text[6] == 0;
}

}  // namespace

bool is_temporary_of(const std::string& base, const char* name) {
  const std::string prefix = base + ".tmp-";
  // For base "a.dat" this takes "a.dat.tmp-Ab12xZ" but not "a.dat.tmp-Ab12".
  return std::strncmp(name, prefix.c_str(), prefix.size()) == 0 &&
         std::strlen(name) == prefix.size() + 6 && temp_characters(name + prefix.size());
}

std::string written_file(const std::string& path) {
  struct stat info;
  // lstat looks at the link itself. A path that does not exist yet is returned as given, so new
  // files can be created.
  if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) return std::string();
  return resolved;
}

bool write_file_atomically(const std::string& given, const std::vector<unsigned char>& bytes,
                           std::string& error) {
  if (given.empty() || given.back() == '/') {
    error = "no output file name given";
    return false;
  }
  // Through a symbolic link into the file it names.
  const std::string target = written_file(given);
  if (target.empty()) {
    error = failure("cannot follow the link", given);
    return false;
  }
  const std::filesystem::path where(target);
  const std::string base = where.filename().string();
  lingu::instance_proof::remove_stale(
      where.parent_path().string().c_str(),
      [&base](const char* name) { return is_temporary_of(base, name); });
  const std::string& path = target;
  // The same directory keeps the rename within one file system.
  std::string temporary = path + ".tmp-XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) {
    error = failure("cannot create a file beside", path);
    return false;
  }
  lingu::instance_proof::hold_live(fd);
  auto give_up = [&](const std::string& message) {
    error = message;
    ::close(fd);
    ::unlink(temporary.c_str());
    return false;
  };
  // The file gets the permissions an ordinary new file would get.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  // mkstemp creates the file with mode 0600; a umask of 022 turns it into 0644.
  if (::fchmod(fd, 0666 & ~mask) != 0) return give_up(failure("cannot set permissions of", temporary));
  std::size_t done = 0;
  // write may accept only part of the bytes, so it goes on from `done`.
  while (done < bytes.size()) {
    const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return give_up(failure("cannot write", temporary));
    }
    done += static_cast<std::size_t>(wrote);
  }
  // Flushed before the rename, so that the target's name does not come to stand for unwritten
  // data.
  if (::fsync(fd) != 0) return give_up(failure("cannot write", temporary));
  // Does not use give_up, which would close the descriptor a second time.
  if (::close(fd) != 0) {
    error = failure("cannot write", temporary);
    ::unlink(temporary.c_str());
    return false;
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    error = failure("cannot replace", path);
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace lingu::build
