// lingu thesaurus --format html|rtf [--mark TERM]... WORD: each entry of the
// word as an HTML 3.2 or RTF document, page by page from the engine's entry
// formatter, with the marked terms as hits.
#pragma once

#include <string>
#include <vector>

namespace lingu::host {

// Answers 0 when the word had entries, 1 when it had none, 2 on a usage or
// data error.
int run_thesaurus_format(const std::string& lang, const std::string& dataDirectory,
                         const std::vector<std::string>& args);

}  // namespace lingu::host
