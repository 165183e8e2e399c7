// Importing Polish paradigms: form, lemma and tag lines of a dictionary dump
// become stems and endings of the morph data file through the tag rules of
// the readable sources; forms a word list holds that the paradigms miss are
// stored whole.
#pragma once

#include <cstdint>
#include <string>

#include "tools/lingu-build/morph_hungarian_source.h"

namespace lingu::build {

struct PolishImportFigures {
  uint64_t forms = 0;
  uint64_t lemmas = 0;
  uint64_t whole = 0;
  uint64_t skipped = 0;
};

PolishImportFigures import_polish_paradigms(const std::string& dumpPath, const std::string& wordListPath,
                                            MorphSource& source);

}  // namespace lingu::build
