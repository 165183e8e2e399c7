// The two sources of thesaurus databases: OpenThesaurus's text form (one
// synset a line, terms separated by ';') and the WordNet database files.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tools/lingu-build/thesaurus_data.h"

namespace lingu::build {

// Source text (UTF-8) to the engine text of the reference engine: Latin-1
// characters are kept, a few others are written out or replaced (typographic
// quotes and dashes, the ligatures, letters with accents the set lacks) and
// the rest, markup brackets included, dropped. `mapped` and `dropped` count
// what happened; invalid UTF-8 answers false.
bool thesaurus_text(std::string_view utf8, uint16_t language, std::string& engine,
                    std::size_t& mapped, std::size_t& dropped);

struct OpenThesaurusCounts {
  std::size_t lines = 0;        // synset lines read
  std::size_t entries = 0;
  std::size_t terms = 0;
  std::size_t labels = 0;       // <UG> labels written
  std::size_t mappedLines = 0;  // lines with a character written out or replaced
  std::size_t droppedLines = 0; // lines with a character dropped
  std::size_t skippedTerms = 0; // terms without an index word, or one over 64 letters
};

// The labels file: one label a line, '#' comments.
std::vector<std::string> read_label_list(std::string_view text);

// Reads OpenThesaurus text into `data` (German, one entry per synset).
// Answers false with a message naming the line when the text is not UTF-8.
bool read_openthesaurus(std::string_view text, const std::vector<std::string>& labels,
                        ThesaurusData& data, OpenThesaurusCounts& counts, std::string& error);

struct WordNetCounts {
  std::size_t synsets = 0;
  std::size_t lemmas = 0;        // distinct lemmas of index.*
  std::size_t longLemmas = 0;    // lemmas over 64 letters, left out
  std::size_t forms = 0;         // inflected forms with a base
  std::size_t exceptions = 0;    // forms from *.exc
};

// Reads WordNet's data.*, index.* and *.exc files from `directory`.
bool read_wordnet(const std::string& directory, ThesaurusData& data, WordNetCounts& counts,
                  std::string& error);

}  // namespace lingu::build
