// lingu thesaurus --wildcard | --anagram | --alternatives | --forms |
// --around | --verify: the word lists of the reference engine.
#pragma once

#include <string>
#include <vector>

namespace lingu::host {

// 0 listed, 1 nothing found, 2 failure or wrong usage.
int run_thesaurus_list(const std::string& lang, const std::string& dataDirectory,
                       const std::vector<std::string>& args, const std::string& personalFile);

}  // namespace lingu::host
