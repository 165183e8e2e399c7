// lingu thesaurus --search / --xref / --concept: the Boolean search, the
// cross-reference resolution and the concept query over a thesaurus
// database with a full-text index.
#pragma once

#include <string>
#include <vector>

namespace lingu::host {

// Whether the arguments ask for one of these commands.
bool is_thesaurus_search(const std::vector<std::string>& args);
// Answers the exit status: 0 printed (also when nothing was found), 2 a
// query error (its code printed), wrong usage or no database.
int run_thesaurus_search(const std::string& lang, const std::string& dataDirectory,
                         const std::vector<std::string>& args);

}  // namespace lingu::host
