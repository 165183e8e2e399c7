// Files of the Hungarian and Polish module written by the data builder's
// parts into a fresh directory: the Hungarian readable sources of data/ and
// a small Polish source, with their pattern files and language tables.
#pragma once

#include <string>

#include "tests/support/temp_dir.h"

namespace lingu::test {

// UTF-8 to code page 4250 (the module's host code), and back.
std::string cp4250(const std::string& utf8);
std::string utf8_of(const std::string& cp4250);

// The small Polish sources the tests build.
extern const char* const kPolishTestSource;
extern const char* const kPolishTestPatterns;

class ModuleFiles {
 public:
  // Builds 36-morph.dat, 36-hyph.dat and 36-spell.dat from data/ (Hungarian)
  // or the 48- files from the small Polish source.
  explicit ModuleFiles(bool hungarian, unsigned blockSize = 1024);
  const std::string& dir() const { return dir_.path(); }
  std::string morph() const { return dir_.file(prefix_ + "-morph.dat"); }
  std::string hyph() const { return dir_.file(prefix_ + "-hyph.dat"); }
  std::string file(const std::string& name) const { return dir_.file(name); }

 private:
  TempDir dir_;
  std::string prefix_;
};

}  // namespace lingu::test
