// The morphological analyser: segments a word (internal letter codes) into up
// to three stems, a Hungarian middle morpheme and an ending from the morph
// data file, under the compatibility matrices and the language's acceptance
// rules.
#pragma once

#include <cstdint>

#include "modules/hungarian/morph_file.h"

namespace lingu::hungarian {

// Analysis flags.
enum : uint32_t {
  kAnMarks = 4,
  kAnLenient = 0x100,
  kAnNeedSecondStem = 0x200,
  kAnNoSecondPass = 0x400,
  kAnNumeralsOnly = 0x800,
  kAnPersonClitic = 0x1000,
  kAnFirstOfCompound = 0x2000,
  kAnParticleLi = 0x4000,
};

inline constexpr int kAnMaxWord = 64;

struct AnalysisRecord {
  unsigned char stem[3][5];   // u8 length, 4 information bytes; zero when absent
  unsigned char middle[7];    // u8 length, 6 information bytes
  unsigned char ending[5];
  uint16_t stemCategory[3];
  uint16_t wordCategory;
  uint16_t lastCategory;
  uint8_t endingClass;        // Polish only
};

struct ByteMatrix {
  uint32_t width;
  uint32_t rows;
  unsigned char* data;
};

struct analyser;

int32_t an_init(analyser** out, const char* path, const int32_t cache[6], uint32_t module);
void an_finish(analyser* an);
int32_t an_analyze(analyser* an, const unsigned char* word, int32_t length, uint32_t flags,
                   AnalysisRecord* results, int32_t max);
uint32_t an_get_status(const analyser* an);
int is_nominal_result(const AnalysisRecord* record, uint32_t module);
int is_special_result_hun(const AnalysisRecord* record);
// Block reads of the three databases since the analyser was made.
uint64_t an_block_reads(const analyser* an);

}  // namespace lingu::hungarian
