// lingu thesaurus WORD...: the meanings of each word and the synonyms of each
// meaning, as the reference engine's headword list and entry parser give them.
#pragma once

#include <string>
#include <vector>

namespace lingu::host {

// The database file of a language tag, or null for an unknown tag.
const char* thesaurus_file_of(const std::string& lang);

// Answers 0 when every word had a meaning, 1 when one had none, 2 on a data
// error (the engine's codes printed).
// With `personalFile` not empty, that personal dictionary is opened
// read-only on the database first.
int run_thesaurus_lookup(const std::string& lang, const std::string& dataDirectory,
                         const std::vector<std::string>& words,
                         const std::string& personalFile = std::string());

}  // namespace lingu::host
