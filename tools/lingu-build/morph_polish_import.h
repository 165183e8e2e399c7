// Importing Polish paradigms: the form, lemma and tag lines of a dictionary
// dump, grouped by lemma and part of speech (the tag's first field, which
// also makes the stem nominal or not), become a stem and the endings of its
// paradigm; the most frequent paradigms get classes of their own, the forms
// of the other lemmas and the word-list words the dictionary lacks are
// stored whole as stems of class A.
#pragma once

#include <cstdint>
#include <string>

#include "tools/lingu-build/morph_hungarian_source.h"

namespace lingu::build {

struct PolishImportFigures {
  uint64_t forms = 0;
  uint64_t lemmas = 0;
  uint64_t whole = 0;       // word-list words the dictionary lacks, stored whole
  uint64_t skipped = 0;
  uint64_t paradigms = 0;   // paradigms with classes of their own
  uint64_t stems = 0;       // lemmas stored as a stem of such a paradigm
  uint64_t wholeForms = 0;  // forms of the other lemmas, stored whole
};

PolishImportFigures import_polish_paradigms(const std::string& dumpPath, const std::string& wordListPath,
                                            MorphSource& source);

}  // namespace lingu::build
