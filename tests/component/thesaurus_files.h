// Small thesaurus databases the builder writes for the component tests: a
// German one from OpenThesaurus lines and an English one in WordNet's layout
// with two senses of "car".
#pragma once

#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tools/lingu-build/thesaurus_data.h"
#include "tools/lingu-build/thesaurus_sources.h"

namespace lingu::test {

// False when the lines are no OpenThesaurus text.
inline bool write_openthesaurus(TempDir& dir, const std::string& name, const std::string& lines) {
  lingu::build::ThesaurusData german;
  lingu::build::OpenThesaurusCounts counts;
  std::string error;
  if (!lingu::build::read_openthesaurus(lines, {"ugs."}, german, counts, error)) return false;
  auto bytes = lingu::build::write_thesaurus(german, nullptr);
  dir.write(name, std::string(bytes.begin(), bytes.end()));
  return true;
}

inline void write_car_thesaurus(TempDir& dir, const std::string& name) {
  lingu::build::ThesaurusData english;
  english.language = 16;
  english.layout2 = true;
  english.entries = {"<DS>noun: a vehicle\n<SY>car<D1>auto<D1>vehicle<UG>generic term</SY>\n",
                     "<DS>noun: a cable car\n<SY>car<D1>gondola</SY>\n"};
  lingu::build::ThesaurusIndexEntry e;
  e.word = "car", e.entry = 1, e.usage = 1;
  english.index.push_back(e);
  e.entry = 2;
  english.index.push_back(e);
  auto bytes = lingu::build::write_thesaurus(english, nullptr);
  dir.write(name, std::string(bytes.begin(), bytes.end()));
}

}  // namespace lingu::test
