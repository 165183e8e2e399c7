// lingu thesaurus --info: the facts of a thesaurus database, as the
// reference engine reports them when it opens the file.
#pragma once

#include <string>
#include <vector>

namespace lingu::host {

// Answers the exit status: 0 printed, 2 the database could not be opened
// (the engine's codes printed) or wrong usage.
int run_thesaurus(const std::string& lang, const std::string& dataDirectory,
                  const std::vector<std::string>& args);

}  // namespace lingu::host
