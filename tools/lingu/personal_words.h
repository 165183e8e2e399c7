// A plain personal word list of lingu: one word a line, UTF-8. Lines
// that are no words stay in the file as they are; words added in a run are
// appended. A word is known as written, in capitals, and with a first
// capital when it was added in small letters.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace lingu::host {

class PersonalWords {
 public:
  // Reads the file at `path`; a missing file is an empty list. False with
  // a message when the path names a folder or cannot be read.
  bool load(const std::string& path, std::string& error);

  bool empty() const { return words_.empty(); }

  // Whether the word (host code) is in the list.
  bool contains(const std::string& word) const;

  // Adds a word (host code); answers false when it holds a character that
  // the list cannot keep (a control character).
  bool add(const std::string& word);

  // Writes the list when it changed: a new file in the file's folder,
  // synced and renamed over the old one (through a symbolic link the link's
  // target is replaced), so a failed save leaves the old file whole. Words
  // that another run saved in the file since it was read are kept.
  bool save(std::string& error);

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::vector<std::string> lines_;  // UTF-8, as read, then as added
  std::set<std::string> words_;     // host code
  std::set<std::string> capitals_;  // the words in capitals
  bool modified_ = false;
};

}  // namespace lingu::host
