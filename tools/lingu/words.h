// Words of a line of UTF-8 text: runs of letters and digits, with
// apostrophes inside a word kept (the typographic apostrophe written as "'",
// as the host does before it asks the engine).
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

// With colonInside, a colon between a letter or digit and a letter stays in
// the word (Finnish endings after abbreviations and numbers: EU:ssa, 12:een).
std::vector<Word> split_words(std::string_view line, bool colonInside = false);

}  // namespace lingu::host
