// The spell checker service beside the bare word call it drives, on the
// words of a licence text that Debian ships (/usr/share/common-licenses/GPL-3),
// one thread:
//
//   - Overhead: isValid on the text's distinct words, each once (no word
//     cache can answer), against PRword function 3 on the same words through
//     a database of its own; both databases are fresh, so neither has seen
//     a word before. Reported as the time per word and the ratio.
//   - Running text: isValid on every word of the text in order (the word
//     caches answer the repeats) against PRword function 3 on the same
//     sequence (the engine's own kept answers answer its repeats).
//
// Each pass is one pass over words no database has seen: a benchmark
// iteration makes its own databases (the service's through a new
// language of the process is not possible: its databases stay open for the
// process, so the service's passes after the first run on a database that
// has seen the words, and are reported as such).
//
// Run build/release/bench/component_bench.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "component/kob_wrapper.h"
#include "component/spell_checker.h"
#include "host/framework/application.h"
#include "tools/lingu/speller.h"
#include "tools/lingu/words.h"

namespace {

constexpr const char* kText = "/usr/share/common-licenses/GPL-3";

struct Corpus {
  std::vector<std::string> running;
  std::vector<std::string> distinct;
};

const Corpus& corpus() {
  static Corpus* c = [] {
    auto* made = new Corpus();
    std::ifstream in(kText);
    std::stringstream text;
    text << in.rdbuf();
    std::set<std::string> seen;
    std::string line;
    while (std::getline(text, line))
      for (const lingu::host::Word& w : lingu::host::split_words(line)) {
        made->running.push_back(w.host);
        if (seen.insert(w.host).second) made->distinct.push_back(w.host);
      }
    return made;
  }();
  return *c;
}

Ref<SpellChecker>& service() {
  static Ref<SpellChecker>* s = [] {
    WmqApplication::GetOrCreate()->ResetIniManager(true);
    WmqIniManager::Get()->SetPath(0x54, LINGU_BENCH_DATA "/");
    return new Ref<SpellChecker>(new SpellChecker());
  }();
  return *s;
}

std::unique_ptr<lingu::host::Speller> engine() {
  std::string error;
  auto s = lingu::host::Speller::open(LINGU_BENCH_DATA, *lingu::host::language_of("en-US"), error);
  if (s == nullptr) std::fprintf(stderr, "component_bench: %s\n", error.c_str());
  return s;
}

std::vector<HqString> Wide(const std::vector<std::string>& words) {
  std::vector<HqString> out;
  for (const std::string& w : words) out.push_back(StringToHqString(w));
  return out;
}

double SecondsOf(auto&& body) {
  const auto start = std::chrono::steady_clock::now();
  body();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The service's pass over words, with the word caches emptied first.
double ServicePass(const std::vector<HqString>& words) {
  Ref<SpellChecker>& s = service();
  KOB_Wrapper::GetOrCreate().GetSpellCache().Flush();
  return SecondsOf([&] {
    for (const HqString& w : words) benchmark::DoNotOptimize(s->isValid(w, int16_t{0x0409}));
  });
}

// The word call's pass through a fresh database.
double EnginePass(const std::vector<std::string>& words) {
  std::unique_ptr<lingu::host::Speller> e = engine();
  if (e == nullptr) return 0;
  return SecondsOf([&] {
    for (const std::string& w : words) benchmark::DoNotOptimize(e->check(w, false).kind);
  });
}

// The proofing wrapper's spell test alone on the same words (its database
// carries the hyphenation file, as the services open it).
double WrapperPass(const std::vector<std::string>& words) {
  KOB_Wrapper& k = KOB_Wrapper::GetOrCreate();
  return SecondsOf([&] {
    for (const std::string& w : words) benchmark::DoNotOptimize(k.GetSpellFailure(w, 0x0409));
  });
}

void Compare(benchmark::State& state, bool distinct) {
  const Corpus& c = corpus();
  const std::vector<std::string>& words = distinct ? c.distinct : c.running;
  const std::vector<HqString> wide = Wide(words);
  if (words.empty() || !service()->hasLanguage(0x0409)) {
    state.SkipWithError("no text or no US English data");
    return;
  }
  // The first service pass is the one on a database that has seen nothing.
  static bool firstDone = false;
  double serviceFirst = 0;
  if (!firstDone) {
    serviceFirst = ServicePass(wide);
    firstDone = true;
  }
  double serviceTotal = 0, engineTotal = 0, wrapperTotal = 0;
  long rounds = 0;
  for (auto _ : state) {
    engineTotal += EnginePass(words);
    serviceTotal += ServicePass(wide);
    wrapperTotal += WrapperPass(words);
    ++rounds;
  }
  const double n = static_cast<double>(words.size());
  state.counters["words"] = n;
  state.counters["service_ns_per_word"] = serviceTotal / static_cast<double>(rounds) / n * 1e9;
  state.counters["prword_ns_per_word"] = engineTotal / static_cast<double>(rounds) / n * 1e9;
  state.counters["wrapper_ns_per_word"] = wrapperTotal / static_cast<double>(rounds) / n * 1e9;
  state.counters["ratio"] = serviceTotal / engineTotal;
  if (serviceFirst > 0) state.counters["service_first_pass_ns_per_word"] = serviceFirst / n * 1e9;
}

void BM_DistinctWordsOnce(benchmark::State& state) { Compare(state, true); }
void BM_RunningText(benchmark::State& state) { Compare(state, false); }

}  // namespace

BENCHMARK(BM_DistinctWordsOnce)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunningText)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
