// The readable sources of the Finnish morph file (data/morph/finnish/*.txt),
// one directive a line, '#' starting a comment:
//   feature NAME NUMBER          a name for a feature number
//   set NAME MEMBERS             a named member list
//   record NAME ENDING A0 A1 A2  a main-lexicon record: ending text ('-' none)
//                                and the three attribute bytes (hex)
//   stems RECORD WORD...         main-lexicon stems of that record
//   spelling WORD MEMBERS        an intermediate-lexicon entry
//   ending TEXT KEY=VALUE...     a divider rule ('-' the empty ending): if=
//                                (expectations it needs), codes= and before=
//                                (letter codes before the boundary), then=
//                                (expectations for the ending before it; 0 = no
//                                stem look-up), features=, kind=
//   change KEY KEY=VALUE...      a modifier rule for stems ending in KEY:
//                                drop=, length=, offset=, code=, mode=,
//                                replace= ('-' none), if=, modeset=; without
//                                offset= the whole new form is the lexicon stem
// MEMBERS is a comma list of numbers, ranges (16-22), feature names and set
// names, or '-' for none. Words are UTF-8 (ä, ö, å included).
#pragma once

#include <string>

#include "tools/lingu-build/morph_finnish_model.h"

namespace lingu::build {

bool parse_finnish_source(const std::string& text, const std::string& name, FinnishMorphData& data,
                          std::string& error);
// Reads every *.txt file of the directory in name order into one data set.
bool read_finnish_sources(const std::string& directory, FinnishMorphData& data, std::string& error);

// UTF-8 Finnish text to the module's plain letters ("" when a character has
// no plain letter).
std::string finnish_plain_letters(const std::string& utf8);
// Plain letters to the converted letters of the divider rules (front vowels
// neutralised).
std::string finnish_converted_letters(const std::string& plain);

}  // namespace lingu::build
