#include "tools/lingu-build/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace lingu::build {
namespace {

std::string failure(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

}  // namespace

bool write_file_atomically(const std::string& path, const std::vector<unsigned char>& bytes,
                           std::string& error) {
  if (path.empty() || path.back() == '/') {
    error = "no output file name given";
    return false;
  }
  std::string temporary = path + ".tmp-XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) {
    error = failure("cannot create a file beside", path);
    return false;
  }
  auto give_up = [&](const std::string& message) {
    error = message;
    ::close(fd);
    ::unlink(temporary.c_str());
    return false;
  };
  // The file gets the permissions an ordinary new file would get.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  if (::fchmod(fd, 0666 & ~mask) != 0) return give_up(failure("cannot set permissions of", temporary));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return give_up(failure("cannot write", temporary));
    }
    done += static_cast<std::size_t>(wrote);
  }
  if (::fsync(fd) != 0) return give_up(failure("cannot write", temporary));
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
