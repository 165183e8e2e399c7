// The terms of a concept query: the question cut into lower-case terms with
// the number of the sentence each comes from, and the abbreviation test that
// keeps the full stops of "e.g." inside a term.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace lingu::reference::concept_query {

// Longest term: longer ones are cut.
inline constexpr std::size_t kMaxTermLength = 39;

// The query reader (one query at a time in the process): `text` starts a
// new query (the reader keeps its own copy), null goes on. Writes the next
// term into `term` and its sentence number (from 1) into `sentence`;
// answers the term's position in the text, or -1 when no term remains.
// `abbreviations` (lines, or NUL-separated texts when `nulSeparated`) and
// `language` (engine language, for the character attributes) describe the
// database.
int32_t GetQueryTerm(const char* text, std::string* term, uint16_t* sentence, uint16_t language,
                     const unsigned char* abbreviations, std::size_t abbreviationsSize,
                     bool nulSeparated);

// 1 when the term begins with a whole line of the list (or, for a
// NUL-separated list, equals one of its texts), else 0.
int32_t IsAbbreviation(const std::string& term, const unsigned char* list, std::size_t size,
                       bool nulSeparated);

}  // namespace lingu::reference::concept_query
