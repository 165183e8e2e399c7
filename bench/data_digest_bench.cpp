// The cost of the digest check at a language's open: the check of the US
// English data file that tools/build-data writes (01-spell.dat, its whole
// length hashed), beside the whole main-lexicon open it is part of, and the
// same for the US hyphenation file. Page cache warm: the cost a user meets
// when a document opens a language the system has read before; the first
// read of a file costs its disk read in any case.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/proof/lexicon_file.h"
#include "engine/support/file_digest.h"
#include "engine/support/files.h"

namespace {

using namespace lingu::LINGU_INSTANCE_NS;

const std::string kData = std::string(LINGU_BENCH_DATA) + "/";

void BM_DigestCheck(benchmark::State& state, const char* name) {
  int32_t handle = -1;
  if (SLOpen(kData.c_str(), name, &handle, lingu::kSlOpenReadOnly) != 0) {
    state.SkipWithError("no data file: run tools/build-data");
    return;
  }
  uint32_t size = 0;
  SLSeek(handle, 0, 2);
  SLFpos(handle, &size);
  for (auto _ : state) {
    const FileDigest digest = check_file_digest(handle);
    if (digest != FileDigest::kGood) state.SkipWithError("the file carries no good digest");
    benchmark::DoNotOptimize(digest);
  }
  SLClose(handle);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
  state.counters["file_bytes"] = size;
}
BENCHMARK_CAPTURE(BM_DigestCheck, us_spell, "01-spell.dat")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DigestCheck, us_hyphenation, "01-hyph.dat")->Unit(benchmark::kMicrosecond);

// The whole open of the main lexicon (the digest check included), blocks
// held in memory as a database open holds them.
void BM_LexiconOpen(benchmark::State& state) {
  for (auto _ : state) {
    LexiconFile lexicon{};
    uint8_t language = 16;
    uint32_t failure = 0;
    if (lexicon_open(kData.c_str(), "01-spell.dat", &language, &lexicon, &failure, true) != 0) {
      state.SkipWithError("the lexicon does not open");
      break;
    }
    lexicon_close(&lexicon);
  }
}
BENCHMARK(BM_LexiconOpen)->Unit(benchmark::kMicrosecond);

}  // namespace
