// The Finnish module on running text, beside voikko on the same tokens:
//
//   - words per second through PRword function 3 (the word layer gives the
//     module its lexicon budget of 128 bytes), over the tokens of the Finnish
//     messages of coreutils, bash and tar in text order, a fresh database per
//     run;
//   - words per second through Morfo operation 3 with the budget of 128 bytes
//     and with the whole lexicon in memory, with the seeks and reads of the
//     morph file per word;
//   - worst cases: a compound and an unknown word whose alternatives are all
//     re-analysed;
//   - hyphenation words per second (Morfo operation 3 with hyphenation);
//   - voikkospell over the same tokens, a fresh process that reads them all
//     (start-up counted), and the ratio.
//
// Needs the Finnish data (tools/build-data --lang fi-FI --out build/release/data)
// and the texts (tools/fetch-finnish-sources); voikko (libvoikko-dev,
// voikko-fi) is used when installed. Run build/release/bench/finnish_bench.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/proof/language_modules.h"
#include "engine/support/charset.h"
#include "engine/support/text.h"
#include "modules/finnish/morfo_context.h"
#include "tools/lingu/speller.h"
#include "tools/lingu/words.h"

namespace {

const std::string kData = LINGU_DATA_DIR;

std::string sources() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  const char* home = std::getenv("HOME");
  return (cache != nullptr ? std::string(cache) : std::string(home != nullptr ? home : ".") + "/.cache") +
         "/lingu/sources/fi-FI/";
}

struct Tokens {
  std::vector<std::string> host;
  std::vector<std::string> utf8;
};

const Tokens& tokens() {
  static Tokens t = [] {
    Tokens out;
    std::ifstream in(sources() + "messages.txt");
    std::string line;
    bool translation = false;
    while (std::getline(in, line)) {
      if (line.rfind("msgstr", 0) == 0) translation = true;
      else if (line.rfind("msgid", 0) == 0) translation = false;
      if (!translation) continue;
      for (const auto& w : lingu::host::split_words(line)) {
        if (w.host.size() < 2 || w.host.size() > 63 || w.utf8 == "msgstr") continue;
        out.host.push_back(w.host);
        out.utf8.push_back(w.utf8);
      }
    }
    return out;
  }();
  return t;
}

bool ready(benchmark::State& state) {
  if (tokens().host.empty()) {
    state.SkipWithError("no texts: run tools/fetch-finnish-sources");
    return false;
  }
  if (!std::ifstream(kData + "/35-morph.dat")) {
    state.SkipWithError("no Finnish data: run tools/build-data --lang fi-FI --out build/release/data");
    return false;
  }
  return true;
}

// A module opened on the data with a lexicon budget.
struct Module {
  std::vector<unsigned char> context = std::vector<unsigned char>(kMorfoContextBytes, 0);
  MorfoRequest q{};
  explicit Module(int32_t budget, bool hyphenate) {
    q.op = 1;
    q.budget = budget;
    q.context = reinterpret_cast<MorfoContext*>(context.data());
    q.attrTable = SLLngToA(14);
    std::snprintf(q.morphDir, sizeof q.morphDir, "%s/", kData.c_str());
    std::snprintf(q.morphName, sizeof q.morphName, "35-morph.dat");
    std::snprintf(q.hyphDir, sizeof q.hyphDir, "%s/", kData.c_str());
    std::snprintf(q.hyphName, sizeof q.hyphName, "35-hyph.dat");
    q.hyphenate = hyphenate ? 1 : 0;
    Morfo(&q);
  }
  ~Module() {
    q.op = 2;
    Morfo(&q);
  }
  int analyse(const std::string& word) {
    q.op = 3;
    std::memset(q.word, 0, sizeof q.word);
    std::memcpy(q.word, word.data(), word.size());
    q.wordLen = static_cast<uint16_t>(word.size());
    q.caseCode = static_cast<uint8_t>(SLcap(q.word, 0, static_cast<int16_t>(word.size() - 1), q.capMap, q.attrTable));
    Morfo(&q);
    return q.result;
  }
};

void BM_PRwordCheck(benchmark::State& state) {
  if (!ready(state)) return;
  const lingu::host::LanguageFiles* files = lingu::host::language_of("fi-FI");
  size_t words = 0, wrong = 0;
  for (auto _ : state) {
    std::string error;
    auto speller = lingu::host::Speller::open(kData, *files, error, false);
    if (!speller) {
      state.SkipWithError(error.c_str());
      return;
    }
    for (const std::string& w : tokens().host) {
      wrong += speller->check(w, false).kind != lingu::host::Speller::Kind::kCorrect;
      ++words;
    }
  }
  state.counters["words/s"] = benchmark::Counter(static_cast<double>(words), benchmark::Counter::kIsRate);
  state.counters["wrong"] = static_cast<double>(wrong) / static_cast<double>(words);
}
BENCHMARK(BM_PRwordCheck)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MorfoBudget(benchmark::State& state) {
  if (!ready(state)) return;
  const int32_t budget = static_cast<int32_t>(state.range(0));
  size_t words = 0;
  double seeks = 0, reads = 0;
  for (auto _ : state) {
    Module m(budget, false);
    for (const std::string& w : tokens().host) {
      benchmark::DoNotOptimize(m.analyse(w));
      ++words;
    }
    const auto* c = reinterpret_cast<const lingu::finnish::MorfoContext*>(m.context.data());
    seeks += c->seeks;
    reads += c->reads;
  }
  state.counters["words/s"] = benchmark::Counter(static_cast<double>(words), benchmark::Counter::kIsRate);
  state.counters["seeks/word"] = seeks / static_cast<double>(words);
  state.counters["reads/word"] = reads / static_cast<double>(words);
  state.SetLabel(budget == 128 ? "budget 128 (the word layer's)" : "whole lexicon in memory");
}
BENCHMARK(BM_MorfoBudget)->Arg(128)->Arg(1 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MorfoWorstCase(benchmark::State& state) {
  if (!ready(state)) return;
  Module m(128, false);
  // A compound of two listed words, and an unknown word of many endings
  // whose alternatives are all analysed again.
  const std::string word = state.range(0) == 0 ? "komentotulkkitiedostoissa" : "tiedostoissäkaanpähän";
  for (auto _ : state) benchmark::DoNotOptimize(m.analyse(word));
  state.SetLabel(word);
  state.counters["words/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MorfoWorstCase)->Arg(0)->Arg(1)->UseRealTime();

void BM_MorfoHyphenation(benchmark::State& state) {
  if (!ready(state)) return;
  size_t words = 0;
  for (auto _ : state) {
    Module m(128, true);
    for (const std::string& w : tokens().host) {
      benchmark::DoNotOptimize(m.analyse(w));
      ++words;
    }
  }
  state.counters["words/s"] = benchmark::Counter(static_cast<double>(words), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MorfoHyphenation)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_VoikkoSpell(benchmark::State& state) {
  if (!ready(state)) return;
  if (!std::ifstream("/usr/bin/voikkospell")) {
    state.SkipWithError("voikko is not installed (libvoikko-dev, voikko-fi)");
    return;
  }
  const std::string input = "/tmp/lingu-finnish-bench-tokens.txt";
  {
    std::ofstream out(input);
    for (const std::string& w : tokens().utf8) out << w << '\n';
  }
  size_t words = 0;
  for (auto _ : state) {
    const std::string command = "voikkospell < " + input + " > /dev/null";
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("voikkospell failed");
      return;
    }
    words += tokens().utf8.size();
  }
  state.counters["words/s"] = benchmark::Counter(static_cast<double>(words), benchmark::Counter::kIsRate);
  std::remove(input.c_str());
}
BENCHMARK(BM_VoikkoSpell)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
