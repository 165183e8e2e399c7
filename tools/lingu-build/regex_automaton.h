// A small regular-expression compiler for the expression section: a pattern
// over the characters of a sentence and its token boundaries becomes a
// deterministic automaton record in the layout the grammar engine walks.
//
// Syntax: literal characters (ASCII), `.` any character, `[...]` a set with
// ranges (`[^...]` its complement), `(...)` groups, `|`, `*`, `+`, `?`, `\`
// quoting the next character, `<` the start of a token and `>` the end of a
// token's text. Blanks between tokens are characters like any other.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

namespace lingu::build {

// The character classes the automata of one section share (32 bytes each).
struct ClassTable {
  std::vector<std::bitset<256>> classes;
  // The number of a class (added when new); throws when there are too many.
  unsigned number_of(const std::bitset<256>& set);
};

// Compiles a pattern into an automaton record; false with a message.
bool compile_regex(const std::string& pattern, ClassTable* classes, std::vector<unsigned char>* record,
                   std::string* error);

}  // namespace lingu::build
