/*
 * Keeps a word list in memory in three forms filled in step: the lines as text, the words in host
 * bytes, and those words in capitals. Lookups ask the two sets alone; adding extends all three and
 * marks the list as changed. Saving does nothing without that mark; otherwise it reads the file
 * again, merges in the words this list lacks, and renames a finished temporary file over the old
 * one. A load must come first, since it sets the path a save writes to.
 */
#include "tools/lingu/personal_words.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "tools/lingu/encoding.h"

namespace lingu::host {
namespace {

std::string system_error(const std::string& what) { return what + ": " + std::strerror(errno); }

// The host bytes of a UTF-8 text; false when a character has none.
bool host_text(const std::string& utf8, std::string& out) {
  out.clear();
  for (size_t at = 0; at < utf8.size();) {
    const Decoded d = decode_one(utf8, at);
    // One character without a host byte rejects the whole text; out then holds just the part
    // before it, so callers use it on true alone.
    if (d.byte == 0) return false;
    out += static_cast<char>(d.byte);
    at += static_cast<size_t>(d.size);
  }
  return !out.empty();
}

// Windows-1252 capitals and small letters.
unsigned char upper(unsigned char b) {
  // 0xE9 (é) becomes 0xC9 (É); 0xF7 is the division sign and has no capital.
  if ((b >= 'a' && b <= 'z') || (b >= 0xE0 && b <= 0xFE && b != 0xF7)) return b - 0x20;
  if (b == 0x9A || b == 0x9C || b == 0x9E) return b - 0x10;
  if (b == 0xFF) return 0x9F;
  return b;
}
unsigned char lower(unsigned char b) {
  if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDE && b != 0xD7)) return b + 0x20;
  if (b == 0x8A || b == 0x8C || b == 0x8E) return b + 0x10;
  if (b == 0x9F) return 0xFF;
  return b;
}

std::string all_upper(std::string s) {
  for (char& c : s) c = static_cast<char>(upper(static_cast<unsigned char>(c)));
  return s;
}
std::string all_lower(std::string s) {
  for (char& c : s) c = static_cast<char>(lower(static_cast<unsigned char>(c)));
  return s;
}

// The file a save replaces: the path, or the end of its chain of links.
bool save_target(const std::string& path, std::string& target, std::string& error) {
  target = path;
  // The bound ends a ring of links, which would otherwise be followed for ever.
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    char buffer[PATH_MAX];
    const ssize_t n = readlink(target.c_str(), buffer, sizeof buffer - 1);
    if (n < 0) {
      error = system_error(target);
      return false;
    }
    const std::string link(buffer, static_cast<size_t>(n));
    const size_t slash = target.rfind('/');
    // A relative link counts from the folder of the link itself: /a/b/list pointing to ../w gives
    // /a/b/../w.
    target = link[0] == '/' || slash == std::string::npos ? link : target.substr(0, slash + 1) + link;
  }
  error = path + ": too many symbolic links";
  return false;
}

bool write_all(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool PersonalWords::load(const std::string& path, std::string& error) {
  path_ = path;
  lines_.clear();
  words_.clear();
  capitals_.clear();
  modified_ = false;
  // Without O_NONBLOCK, opening a named pipe that nobody writes to would hang here, before the
  // fstat below could refuse it.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return true;
    error = system_error(path);
    return false;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    error = path + ": not a regular file";
    return false;
  }
  std::string text;
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = system_error(path);
      close(fd);
      return false;
    }
    if (n == 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  size_t from = 0;
  while (from < text.size()) {
    size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(from, end - from);
    from = end + 1;
    std::string word;
    std::string trimmed = line;
    // The carriage return is dropped for the lookup alone; the stored line keeps it, so a save
    // writes it back.
    if (!trimmed.empty() && trimmed.back() == '\r') trimmed.pop_back();
    if (host_text(trimmed, word)) {
      words_.insert(word);
      capitals_.insert(all_upper(word));
    }
    lines_.push_back(std::move(line));
  }
  return true;
}

bool PersonalWords::contains(const std::string& word) const {
  if (word.empty()) return false;
  if (words_.count(word) != 0) return true;
  // A word added in small letters is known with a first capital too.
  std::string first = word;
  first[0] = static_cast<char>(lower(static_cast<unsigned char>(first[0])));
  // The rest must be small already: with frobnicate in the list, Frobnicate is known but
  // FrobNicate is not.
  if (first != word && all_lower(first) == first && words_.count(first) != 0) return true;
  // Every word is known in capitals.
  return all_upper(word) == word && capitals_.count(word) != 0;
}

bool PersonalWords::add(const std::string& word) {
  if (word.empty()) return false;
  for (char c : word)
    if (static_cast<unsigned char>(c) < 0x20) return false;
  // A known word leaves the list unmarked, so it causes no rewrite of the file.
  if (words_.count(word) != 0) return true;
  words_.insert(word);
  capitals_.insert(all_upper(word));
  lines_.push_back(to_utf8(word));
  modified_ = true;
  return true;
}

bool PersonalWords::save(std::string& error) {
  if (!modified_) return true;
  std::string target;
  if (!save_target(path_, target, error)) return false;
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string(".") : target.substr(0, slash);
  // A rename cannot cross file systems, so the temporary file is made in the target's own folder.
  std::string temp = (slash == std::string::npos ? std::string() : folder + "/") + ".lingu-words.XXXXXX";
  // Words another run saved since this one read the file are kept.
  PersonalWords now;
  std::string unread;
  // A separate list reads the file, because load clears its object and would drop the words added
  // in this run.
  if (now.load(path_, unread))
    for (const std::string& line : now.lines_) {
      std::string word;
      if (host_text(!line.empty() && line.back() == '\r' ? line.substr(0, line.size() - 1) : line, word) &&
          words_.count(word) == 0) {
        words_.insert(word);
        capitals_.insert(all_upper(word));
        lines_.push_back(line);
      }
    }
  std::string text;
  for (const std::string& line : lines_) text += line + "\n";
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  const int fd = mkstemp(temp.data());
  if (fd < 0) {
    error = system_error("cannot write in " + folder);
    return false;
  }
  struct stat old;
  // mkstemp gives the new file mode 0600, so an existing file's mode is copied to it; fsync comes
  // before the rename so that the new name does not point to unwritten data.
  const bool ok = write_all(fd, text) &&
                  (stat(target.c_str(), &old) != 0 || fchmod(fd, old.st_mode & 07777) == 0) &&
                  fsync(fd) == 0;
  const int saved = errno;
  // The order matters: close runs in every case, the rename only when all before it succeeded. On
  // failure modified_ stays true, so a later save tries again.
  if (close(fd) != 0 || !ok || rename(temp.c_str(), target.c_str()) != 0) {
    errno = ok ? errno : saved;
    error = system_error("cannot save " + target);
    unlink(temp.c_str());
    return false;
  }
  modified_ = false;
  return true;
}

}  // namespace lingu::host
