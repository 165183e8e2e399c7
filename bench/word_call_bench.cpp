// The word call on running English text, beside GNU Aspell on the same text
// and the same word list, one thread each:
//
//   - words per second through PRword function 3 on a licence text that
//     Debian ships (/usr/share/common-licenses/GPL-3); the share of them
//     answered from the database's kept answers, and of the others the share
//     that the verified-word cache answered;
//   - proposals per second for misspellings made from the text's words
//     (PRword function 3, then function 8 until no more follow), and the time
//     per misspelling;
//   - the same through Aspell (aspell_speller_check, aspell_speller_suggest)
//     with a master dictionary made from the US list by "aspell create
//     master", and the ratios;
//   - the open time of the US lexicon (median of database opens) and what
//     the lexicon builds in memory as it reads (the blocks' anchor facts)
//     after a fresh database's first pass over the text;
//   - at the end, the checking ratio as the median of rounds that alternate
//     the two on one core (so that a change in the machine's speed hits both
//     alike): once for a fresh database's first pass over the text, once for
//     a pass over a text it has seen.
//
// Run build/release/bench/word_call_bench. The English data comes from
// tools/build-data (the target lingu_english_data), the Aspell dictionary
// from the bench's own build step.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/proof/app_table.h"
#include "engine/proof/database.h"
#include "engine/proof/string_list.h"
#include "engine/proof/word_answers.h"
#include "engine/proof/word_call.h"
#include "engine/proof/word_context.h"
#include "engine/spell/lexicon_decoder.h"
#include "tools/lingu/encoding.h"
#include "tools/lingu/words.h"

#include "bench/aspell_speller.h"

namespace {

constexpr const char* kText = "/usr/share/common-licenses/GPL-3";

struct Corpus {
  std::vector<std::string> host;  // Windows-1252, as the engine gets them
  std::vector<std::string> utf8;
  std::vector<std::string> typosHost;
  std::vector<std::string> typosUtf8;
};

// A misspelling of a word: one of four edits chosen by the word's position.
std::string typo(const std::string& w, size_t k) {
  std::string t = w;
  const size_t at = 1 + k % (w.size() - 2);
  switch (k % 4) {
    case 0: std::swap(t[at], t[at + 1]); break;          // transposition
    case 1: t.erase(at, 1); break;                        // omission
    case 2: t.insert(at, 1, t[at]); break;                // doubling
    default: t[at] = t[at] == 'e' ? 'a' : 'e'; break;     // substitution
  }
  return t;
}

const Corpus& corpus() {
  static Corpus c = [] {
    Corpus out;
    std::ifstream in(kText);
    std::string line;
    while (std::getline(in, line))
      for (const lingu::host::Word& w : lingu::host::split_words(line)) {
        out.host.push_back(w.host);
        out.utf8.push_back(w.utf8);
      }
    size_t k = 0;
    for (const std::string& w : out.host) {
      if (w.size() < 5 || out.typosHost.size() >= 400) continue;
      bool ascii = true;
      for (char ch : w) ascii = ascii && static_cast<unsigned char>(ch) < 128 && ch != '\'';
      if (!ascii) continue;
      out.typosHost.push_back(typo(w, k++));
      out.typosUtf8.push_back(out.typosHost.back());
    }
    return out;
  }();
  return c;
}

class Lingu {
 public:
  Lingu() {
    const std::string dir = std::string(LINGU_BENCH_DATA) + "/";
    app_.flags = 0;
    if (PRapp(&app_, 1, 0) != 0) return;
    spec_.name = name_.data();
    std::strncpy(spec_.path, dir.c_str(), sizeof spec_.path - 1);
    db_.appId = app_.appId;
    db_.special[3] = 255;
    db_.extraByte = 1;
    db_.extraWord = 30;
    db_.numberFormat = 6;
    db_.language = 16;
    db_.optionsAsked = 128;
    db_.dialectAsked = 128;
    db_.cacheBytes = 8192;
    db_.lexicon = &spec_;
    if ((PRdb(&db_, 1, 0) & ~4) != 0) return;
    io_.appId = app_.appId;
    io_.dbId = db_.dbId;
    io_.splitPunctuation = 1;
    io_.workBlock = work_;
    ok_ = true;
  }
  ~Lingu() {
    PRword(&io_, 17, 0);
    if (ok_) PRdb(&db_, 2, 0);
    PRapp(&app_, 2, 0);
  }
  bool ok() const { return ok_; }
  int32_t check(const std::string& word) {
    io_.word = reinterpret_cast<unsigned char*>(const_cast<char*>(word.c_str()));
    return PRword(&io_, 3, 0);
  }
  size_t propose(const std::string& word) {
    io_.word = reinterpret_cast<unsigned char*>(const_cast<char*>(word.c_str()));
    int32_t rc = PRword(&io_, 8, 0);
    while (rc == 240) rc = PRword(&io_, 8, 64);
    return io_.resultList != nullptr ? io_.resultList->entries : 0;
  }
  int16_t word_state() const {
    const PrDbElem* db = PRGetDbElem(app_.appId, db_.dbId);
    return db != nullptr && db->request != nullptr && db->request->context != nullptr
               ? db->request->context->wordState
               : 0;
  }
  // What the lexicon has built in memory so far.
  lingu::LINGU_INSTANCE_NS::BlockAnchorFigures anchor_figures() const {
    const PrDbElem* db = PRGetDbElem(app_.appId, db_.dbId);
    const SfBlockAnchors* anchors = db != nullptr && db->request != nullptr && db->request->context != nullptr
                                        ? db->request->context->lexicon.anchors
                                        : nullptr;
    return lingu::LINGU_INSTANCE_NS::block_anchor_figures(anchors);
  }
  // Calls answered from the database's kept answers so far.
  uint64_t recalled() const {
    const PrDbElem* db = PRGetDbElem(app_.appId, db_.dbId);
    return db != nullptr ? lingu::LINGU_INSTANCE_NS::answer_counts(db->answers).recalled : 0;
  }

 private:
  _PR_APP_IO app_{};
  _PR_DB_IO db_{};
  _SLFSPEC spec_{};
  std::string name_ = "01-spell.dat";
  _PR_WORD_IO io_{};
  unsigned char work_[kPrWorkBlockSize] = {};
  bool ok_ = false;
};

Lingu& lingu() {
  static Lingu l;
  return l;
}

// Seconds per word of each measured path, for the ratios at the end.
double g_linguCheck = 0, g_aspellCheck = 0, g_linguPropose = 0, g_aspellPropose = 0;

template <typename F>
double seconds_per_item(benchmark::State& state, size_t items, F&& f) {
  double total = 0;
  size_t done = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    f();
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    done += items;
  }
  state.SetItemsProcessed(static_cast<int64_t>(done));
  return done > 0 ? total / static_cast<double>(done) : 0;
}

void BM_LinguCheckText(benchmark::State& state) {
  const Corpus& c = corpus();
  Lingu& l = lingu();
  if (!l.ok() || c.host.empty()) {
    state.SkipWithError("no English data or no text");
    return;
  }
  size_t wrong = 0, checked = 0;
  g_linguCheck = seconds_per_item(state, c.host.size(), [&] {
    for (const std::string& w : c.host) {
      if (l.check(w) == 210) ++wrong;
      ++checked;
    }
  });
  state.counters["words"] = static_cast<double>(c.host.size());
  state.counters["wrong"] = checked != 0 ? static_cast<double>(wrong) * c.host.size() / checked : 0;

  // Where the answers of one more pass came from (not timed): kept answers,
  // or in the word layer the verified-word cache or the lexicon.
  size_t recalled = 0, layer = 0, cached = 0, lexicon = 0;
  for (const std::string& w : c.host) {
    const uint64_t before = l.recalled();
    l.check(w);
    if (l.recalled() != before) {
      ++recalled;
      continue;
    }
    ++layer;
    const int16_t ws = l.word_state();
    if ((ws & kWsFromLexicon) != 0)
      ++lexicon;
    else if ((ws & kWsFromCache) != 0)
      ++cached;
  }
  const double words = static_cast<double>(c.host.size());
  state.counters["kept_answer_rate"] = static_cast<double>(recalled) / words;
  state.counters["cache_hit_rate"] = layer != 0 ? static_cast<double>(cached) / layer : 0;
  state.counters["lexicon_rate"] = layer != 0 ? static_cast<double>(lexicon) / layer : 0;
}
BENCHMARK(BM_LinguCheckText)->Unit(benchmark::kMillisecond);

void BM_LinguProposals(benchmark::State& state) {
  const Corpus& c = corpus();
  Lingu& l = lingu();
  if (!l.ok() || c.typosHost.empty()) {
    state.SkipWithError("no English data or no text");
    return;
  }
  size_t proposals = 0, rounds = 0;
  g_linguPropose = seconds_per_item(state, c.typosHost.size(), [&] {
    for (const std::string& w : c.typosHost) {
      l.check(w);
      proposals += l.propose(w);
    }
    ++rounds;
  });
  state.counters["proposals_per_word"] =
      rounds != 0 ? static_cast<double>(proposals) / (rounds * c.typosHost.size()) : 0;
  state.counters["us_per_misspelling"] = g_linguPropose * 1e6;
}
BENCHMARK(BM_LinguProposals)->Unit(benchmark::kMillisecond);

#if LINGU_HAVE_ASPELL
using lingu::bench::aspell;

void BM_AspellCheckText(benchmark::State& state) {
  const Corpus& c = corpus();
  AspellSpeller* a = aspell();
  if (a == nullptr || c.utf8.empty()) {
    state.SkipWithError("no Aspell dictionary");
    return;
  }
  size_t wrong = 0, checked = 0;
  g_aspellCheck = seconds_per_item(state, c.utf8.size(), [&] {
    for (const std::string& w : c.utf8) {
      if (aspell_speller_check(a, w.c_str(), static_cast<int>(w.size())) == 0) ++wrong;
      ++checked;
    }
  });
  state.counters["words"] = static_cast<double>(c.utf8.size());
  state.counters["wrong"] = checked != 0 ? static_cast<double>(wrong) * c.utf8.size() / checked : 0;
}
BENCHMARK(BM_AspellCheckText)->Unit(benchmark::kMillisecond);

void BM_AspellProposals(benchmark::State& state) {
  const Corpus& c = corpus();
  AspellSpeller* a = aspell();
  if (a == nullptr || c.typosUtf8.empty()) {
    state.SkipWithError("no Aspell dictionary");
    return;
  }
  size_t proposals = 0, rounds = 0;
  g_aspellPropose = seconds_per_item(state, c.typosUtf8.size(), [&] {
    for (const std::string& w : c.typosUtf8) {
      aspell_speller_check(a, w.c_str(), static_cast<int>(w.size()));
      const AspellWordList* list = aspell_speller_suggest(a, w.c_str(), static_cast<int>(w.size()));
      proposals += aspell_word_list_size(list);
    }
    ++rounds;
  });
  state.counters["proposals_per_word"] =
      rounds != 0 ? static_cast<double>(proposals) / (rounds * c.typosUtf8.size()) : 0;
  state.counters["us_per_misspelling"] = g_aspellPropose * 1e6;
}
BENCHMARK(BM_AspellProposals)->Unit(benchmark::kMillisecond);

// Seconds of one run of f.
template <typename F>
double seconds_of(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The open of the US lexicon (with the application and database calls
// around it), and what it holds in memory after a first pass.
void open_figures() {
  const Corpus& c = corpus();
  std::vector<double> opens;
  for (int round = 0; round < 15; ++round) {
    const auto start = std::chrono::steady_clock::now();
    Lingu fresh;
    opens.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (!fresh.ok()) return;
  }
  Lingu fresh;
  if (!fresh.ok()) return;
  for (const std::string& w : c.host) fresh.check(w);
  const auto f = fresh.anchor_figures();
  std::printf("US lexicon open: %.2f ms (median of %zu opens); after a first pass over the text: "
              "%zu blocks with anchor facts (%zu facts), %zu large anchor groups with steps "
              "(%zu steps), %.1f KB\n",
              median(opens) * 1e3, opens.size(), f.factBlocks, f.facts, f.stepGroups, f.steps,
              static_cast<double>(f.bytes) / 1024);
}

// Rounds of Aspell's pass, a fresh database's first pass and its second
// pass, one after the other; the ratios are taken round by round.
void alternating_rounds() {
  const Corpus& c = corpus();
  AspellSpeller* a = aspell();
  if (a == nullptr || c.host.empty() || !lingu().ok()) return;
  constexpr int kRounds = 15;
  std::vector<double> first, seen;
  for (int round = 0; round < kRounds; ++round) {
    const double aspellPass = seconds_of([&] {
      for (const std::string& w : c.utf8) aspell_speller_check(a, w.c_str(), static_cast<int>(w.size()));
    });
    Lingu fresh;
    if (!fresh.ok()) return;
    const double firstPass = seconds_of([&] {
      for (const std::string& w : c.host) fresh.check(w);
    });
    const double seenPass = seconds_of([&] {
      for (const std::string& w : c.host) fresh.check(w);
    });
    first.push_back(aspellPass / firstPass);
    seen.push_back(aspellPass / seenPass);
  }
  std::printf("check ratio lingu/aspell, median of %d alternating rounds: %.2f on a fresh database's "
              "first pass, %.2f on a text seen before\n",
              kRounds, median(first), median(seen));
}
#endif

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("\ntext: %s, %zu words; %zu misspellings\n", kText, corpus().host.size(),
              corpus().typosHost.size());
  if (g_linguCheck > 0) std::printf("lingu check:     %.0f words/s\n", 1 / g_linguCheck);
  if (g_aspellCheck > 0) std::printf("aspell check:    %.0f words/s\n", 1 / g_aspellCheck);
  if (g_linguCheck > 0 && g_aspellCheck > 0)
    std::printf("check ratio lingu/aspell: %.2f (above 1: lingu is faster)\n",
                g_aspellCheck / g_linguCheck);
  if (g_linguPropose > 0)
    std::printf("lingu proposals: %.0f misspellings/s, %.1f us each\n", 1 / g_linguPropose,
                g_linguPropose * 1e6);
  if (g_aspellPropose > 0)
    std::printf("aspell proposals: %.0f misspellings/s, %.1f us each\n", 1 / g_aspellPropose,
                g_aspellPropose * 1e6);
  if (g_linguPropose > 0 && g_aspellPropose > 0)
    std::printf("proposal ratio lingu/aspell: %.2f (above 1: lingu is faster)\n",
                g_aspellPropose / g_linguPropose);
#if LINGU_HAVE_ASPELL
  open_figures();
  alternating_rounds();
#endif
  return 0;
}
