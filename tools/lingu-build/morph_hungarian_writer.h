// Writing the Hungarian and Polish module's files: the morph data file
// (section directory, the three morph databases with their front-coded
// blocks and prefix-record index, the compatibility matrices and the two
// byte matrices, all little-endian) and the scrambled pattern file of its
// hyphenator.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/lingu-build/morph_hungarian_source.h"

namespace lingu::build {

struct MorphDatabaseBytes {
  std::vector<unsigned char> index;
  std::vector<unsigned char> blocks;
  uint32_t embmax = 0;
  uint32_t entries = 0;  // index entries (blocks)
};

// One database from its entries (sorted and made unique here). Throws
// std::runtime_error when an entry cannot be stored.
MorphDatabaseBytes build_morph_database(std::vector<MorphEntry> entries, uint32_t infosize, uint32_t blockSize);

struct MorphFileFigures {
  uint32_t stems = 0, middles = 0, endings = 0;
  uint32_t stemBlocks = 0, middleBlocks = 0, endingBlocks = 0;
  uint32_t bytes = 0;
};

// The whole morph data file.
std::vector<unsigned char> build_morph_file(const MorphSource& source, uint32_t blockSize, MorphFileFigures* figures);

// The pattern file from readable lines (UTF-8; "#SEG", "#FIN", "#HYP" and
// "#AMB" select sections, '%' starts a comment). Throws on a line longer
// than 128 bytes or a character the language has no code for.
std::vector<unsigned char> build_morph_patterns(MorphLanguage language, const std::string& text);

}  // namespace lingu::build
