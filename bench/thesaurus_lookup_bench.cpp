// Thesaurus look-ups on the English database that tools/build-data makes
// from WordNet, beside WordNet's own library in the same run:
//   - look-ups (REentlst 240 + REetpar 500) of shuffled WordNet lemmas and
//     inflected forms, with p50 and p99 per look-up; WordNet's library over
//     the same words (morphstr and findtheinfo_ds for the four parts of
//     speech, as `wn -synsn -synsv -synsa -synsr` does);
//   - `lingu thesaurus WORD` and `wn WORD -syns...` as one fresh process per
//     word over the same 1,000 words (start-up counts).
// Build the data first (build/release/data/01_thes.dat, made by the build).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <string>
#include <vector>

extern "C" {
#include <wn.h>
}

#include "component/thesaurus_adapter.h"
#include "reference/core/calls.h"
#include "reference/core/entry_list.h"
#include "reference/core/entry_parser.h"

extern char** environ;

namespace {

const std::string kData = std::string(LINGU_TEST_DATA) + "/";
const char* kWordNet = "/usr/share/wordnet/";

// Every 7th lemma of each index file and every 3rd form of the exception
// lists, blanks for underscores, shuffled with a fixed seed.
const std::vector<std::string>& words() {
  static std::vector<std::string> all = [] {
    std::vector<std::string> w;
    for (const char* file : {"index.noun", "index.verb", "index.adj", "index.adv"}) {
      std::ifstream in(std::string(kWordNet) + file);
      std::string line;
      for (size_t n = 0; std::getline(in, line); ++n)
        if (!line.empty() && line[0] != ' ' && n % 7 == 0) w.push_back(line.substr(0, line.find(' ')));
    }
    for (const char* file : {"noun.exc", "verb.exc", "adj.exc", "adv.exc"}) {
      std::ifstream in(std::string(kWordNet) + file);
      std::string line;
      for (size_t n = 0; std::getline(in, line); ++n)
        if (n % 3 == 0) w.push_back(line.substr(0, line.find(' ')));
    }
    for (std::string& s : w) std::replace(s.begin(), s.end(), '_', ' ');
    std::shuffle(w.begin(), w.end(), std::mt19937(20261227));
    return w;
  }();
  return all;
}

struct Lingu {
  RE_app_blk* app = nullptr;
  RE_db_blk* db = nullptr;
  RE_entlst_blk* list = nullptr;
  RE_etpar_blk* parser = nullptr;
  std::string dir = kData, name = "01_thes.dat";
  RE_path_rec path{};
  bool ok = false;
  Lingu() {
    REmemory(reinterpret_cast<void**>(&app), nullptr, kReAppBlock, 470, 0);
    REapp(app, 100, 470);
    REmemory(reinterpret_cast<void**>(&db), app, kReDbBlock, 470, 0);
    path = RE_path_rec{dir.data(), name.data()};
    db->path = &path;
    db->requestedMask = 128;
    ok = REdb(db, 100, 470) == 0 &&
         REmemory(reinterpret_cast<void**>(&list), db, kReEntLstBlock, 470, 0) == 0 &&
         REmemory(reinterpret_cast<void**>(&parser), db, kReEtParBlock, 470, 0) == 0;
    if (ok) list->handleId = db->handleId;
  }
  // The number of meanings.
  int look_up(const std::string& word) {
    snprintf(reinterpret_cast<char*>(list->word), size_t{list->wordSize} + 1, "%s", word.c_str());
    if (REentlst(list, 240, 470) != 0 || list->count == 0) return 0;
    parser->database = db;
    parser->listWord = list->second;
    parser->listItems = list->items;
    parser->itemCount = list->count;
    parser->entryIndex = 0;
    REetpar(parser, 500, 470);
    int meanings = parser->parsed ? static_cast<const RE_syn_hdr*>(parser->parsed)->meaningCount : 0;
    REetpar(parser, 500, 480);
    return meanings;
  }
};

int wordnet_look_up(const std::string& text) {
  static const int kPtr[] = {0, HYPERPTR, HYPERPTR, SIMPTR, SYNS};
  int senses = 0;
  // WordNet's library joins the words of a collocation with '_', as wn does.
  std::string word = text;
  std::replace(word.begin(), word.end(), ' ', '_');
  std::vector<char> w(word.begin(), word.end());
  w.push_back(0);
  for (int pos = NOUN; pos <= ADV; ++pos) {
    // The word itself and each of its base forms, as wn searches them.
    std::vector<std::string> forms{word};
    for (char* base = morphstr(w.data(), pos); base != nullptr; base = morphstr(nullptr, pos))
      if (word != base) forms.emplace_back(base);
    for (std::string& f : forms) {
      SynsetPtr s = findtheinfo_ds(f.data(), pos, kPtr[pos], ALLSENSES);
      for (SynsetPtr p = s; p != nullptr; p = p->nextss) ++senses;
      if (s) free_syns(s);
    }
  }
  return senses;
}

// Look-ups per CPU second of the last run of each side, for the ratio.
double linguRate = 0;

template <typename F>
double run_lookups(benchmark::State& state, F look_up) {
  const auto& list = words();
  std::vector<double> micros;
  micros.reserve(list.size());
  size_t i = 0, found = 0;
  for (auto _ : state) {
    auto begin = std::chrono::steady_clock::now();
    int n = look_up(list[i]);
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count());
    found += n > 0;
    benchmark::DoNotOptimize(n);
    if (++i == list.size()) i = 0;
  }
  std::sort(micros.begin(), micros.end());
  state.counters["lookups/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
  state.counters["p50_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] = micros[micros.size() * 99 / 100];
  state.counters["found%"] = 100.0 * static_cast<double>(found) / static_cast<double>(state.iterations());
  double cpu = 0;
  for (double m : micros) cpu += m;
  return cpu > 0 ? static_cast<double>(micros.size()) * 1e6 / cpu : 0;
}

void BM_LinguLookup(benchmark::State& state) {
  static Lingu lingu;
  if (!lingu.ok) {
    state.SkipWithError("no 01_thes.dat: build the data first");
    return;
  }
  linguRate = run_lookups(state, [](const std::string& w) { return lingu.look_up(w); });
}
BENCHMARK(BM_LinguLookup)->Iterations(20000);

void BM_WordNetLibraryLookup(benchmark::State& state) {
  static bool ready = wninit() == 0;
  if (!ready) {
    state.SkipWithError("WordNet's library could not open its database");
    return;
  }
  double rate = run_lookups(state, wordnet_look_up);
  if (linguRate > 0 && rate > 0) state.counters["lingu/wordnet"] = linguRate / rate;
}
BENCHMARK(BM_WordNetLibraryLookup)->Iterations(20000);

// The adapter's look-up as the thesaurus service makes it: with the
// language set once, and with SetLanguage before every look-up (which closes
// and reopens the database).
void BM_AdapterLookUp(benchmark::State& state) {
  lingu::component::Thesaurus t(kData);
  t.SetLanguage(0x0409);
  if (t.status == 8) {
    state.SkipWithError("no 01_thes.dat: build the data first");
    return;
  }
  const auto& list = words();
  size_t i = 0;
  for (auto _ : state) {
    if (state.range(0)) t.SetLanguage(0x0409);
    benchmark::DoNotOptimize(t.LookUp(list[i]));
    if (++i == list.size()) i = 0;
  }
  t.EndLookUp();
  state.counters["lookups/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AdapterLookUp)->Arg(0)->Arg(1)->Iterations(3000);

// Seconds for one fresh process per word over the first 1,000 words.
double processes(const std::vector<std::string>& prefix, const std::vector<std::string>& suffix) {
  const auto& list = words();
  int devnull = open("/dev/null", O_WRONLY);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, devnull, 1);
  posix_spawn_file_actions_adddup2(&actions, devnull, 2);
  auto begin = std::chrono::steady_clock::now();
  for (size_t i = 0; i < 1000 && i < list.size(); ++i) {
    std::vector<std::string> args = prefix;
    args.push_back(list[i]);
    args.insert(args.end(), suffix.begin(), suffix.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
      int status;
      waitpid(pid, &status, 0);
    }
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  posix_spawn_file_actions_destroy(&actions);
  close(devnull);
  return seconds;
}

void BM_LinguProcesses(benchmark::State& state) {
  for (auto _ : state) {
    double s = processes({LINGU_HOST_PATH, "thesaurus", "--data", kData}, {});
    state.SetIterationTime(s);
    state.counters["words/s"] = 1000.0 / s;
  }
}
BENCHMARK(BM_LinguProcesses)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_WnProcesses(benchmark::State& state) {
  for (auto _ : state) {
    double s = processes({"/usr/bin/wn"}, {"-synsn", "-synsv", "-synsa", "-synsr"});
    state.SetIterationTime(s);
    state.counters["words/s"] = 1000.0 / s;
  }
}
BENCHMARK(BM_WnProcesses)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
