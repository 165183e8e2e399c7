// The display description of a thesaurus database (data/thesaurus/*.display,
// syntax in data/README.md) compiled into the character automaton (entry
// sub-block 80) and the display grammar (entry sub-block 90) of the file
// format (reference/FORMAT.md).
#pragma once

#include <string>
#include <vector>

namespace lingu::build {

struct DisplayTables {
  std::vector<unsigned char> automaton;  // sub-block 80
  std::vector<unsigned char> grammar;    // sub-block 90
};

// Compiles a description; false with "NAME:LINE: message" in error.
bool compile_display(const std::string& text, const std::string& name, DisplayTables* out,
                     std::string& error);

}  // namespace lingu::build
