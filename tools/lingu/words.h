// Words of a line of UTF-8 text: runs of letters, with apostrophes inside a
// word kept (the typographic apostrophe written as "'", as the host does
// before it asks the engine). Digits separate words, as in Aspell: "helo2"
// is the word "helo".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lingu::host {

struct Word {
  std::string host;    // Windows-1252
  std::string utf8;    // as written
  size_t offset;       // characters before it in the line
};

// `extra` holds further characters (UTF-8) that belong to words (-w).
std::vector<Word> split_words(std::string_view line, std::string_view extra = {});

}  // namespace lingu::host
