// The concept query's companion files, built from WordNet: the inflection
// model "inflect.dat" and the related-words database (reference/FORMAT.md).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tools/lingu-build/thesaurus_data.h"

namespace lingu::build {

struct InflectionFigures {
  std::size_t forms = 0;     // exception forms written
  std::size_t skipped = 0;   // forms the entry coding cannot hold
  std::size_t unsigned_ = 0; // forms without a place in the signature table
  std::size_t buckets = 0;
  std::size_t bytes = 0;
};

// "inflect.dat" from WordNet's noun.exc, verb.exc, adj.exc and adv.exc in
// `wordnetDirectory` and the suffix rules of morphy(7WN). Throws
// std::runtime_error when a list cannot be read.
std::vector<unsigned char> write_inflections(const std::string& wordnetDirectory,
                                             InflectionFigures* figures);

// The related-words database of a WordNet thesaurus: for each single word
// an entry "<DS>word" followed by the other one-word members of the first
// synset that lists it, one a line (at most five).
ThesaurusData related_words(const ThesaurusData& thesaurus);

}  // namespace lingu::build
