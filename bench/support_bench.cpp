// Support-layer throughput: one benchmark function per call, arguments as the
// engines use them.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/support/hash.h"

namespace {

// Hashing words of the given length, as the caches and tables do per lookup.
void BM_SLfun(benchmark::State& state) {
  const auto length = static_cast<int16_t>(state.range(0));
  std::vector<unsigned char> word(static_cast<size_t>(length));
  for (int16_t i = 0; i < length; ++i) word[static_cast<size_t>(i)] = static_cast<unsigned char>('a' + i % 26);
  uint16_t hash = 0;
  uint16_t fold = 0;
  for (auto _ : state) {
    SLfun(word.data(), 0, static_cast<int16_t>(length - 1), &hash, &fold);
    benchmark::DoNotOptimize(hash);
    benchmark::DoNotOptimize(fold);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * length);
}
BENCHMARK(BM_SLfun)->Arg(4)->Arg(8)->Arg(16)->Arg(64);

}  // namespace
