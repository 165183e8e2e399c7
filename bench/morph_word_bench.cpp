// The Hungarian and Polish module through the word call, one thread:
//
//   - PRword function 3 words per second over the words of a text, on a
//     fresh database (its open counted separately) and again on the same
//     database, at cache bytes 8192 (what the component layer gives) and
//     32768 (the largest a database open can pass: its cache size is 16
//     bits); the block reads per word; and the module's speller alone with
//     the whole Polish morph file cached, which no database open can ask for;
//   - for Polish, GNU Aspell (aspell-pl) over the same words, and the ratio;
//   - proposals (function 8, the module's default passes) for misspellings
//     of 5 to 15 letters and for a 30-letter unknown word, time per word.
//
// The texts are the token files that tools/check-morph-data leaves in
// ${XDG_CACHE_HOME:-$HOME/.cache}/lingu/texts (hu.txt: the Hungarian
// messages of coreutils, bash and tar; pl.txt: manpages-pl and the Polish
// messages), one word a line in UTF-8; the data comes from build/data
// (tools/build-data --lang hu-HU, pl-PL).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/proof/app_table.h"
#include "engine/proof/database.h"
#include "engine/proof/word_call.h"
#include "engine/proof/word_context.h"
#include "modules/hungarian/module_state.h"
#include "modules/hungarian/speller.h"
#include "bench/language_sample.h"
#include "tools/lingu/encoding.h"

#if LINGU_HAVE_ASPELL
#include <aspell.h>
#endif

namespace {

using lingu::bench::cache_dir;

std::vector<std::string> words_of(const char* name, std::vector<std::string>* utf8 = nullptr) {
  std::vector<std::string> out;
  std::ifstream in(cache_dir() + "/texts/" + name);
  lingu::host::use_code_page_4250(true);
  for (std::string line; std::getline(in, line);) {
    std::string host;
    bool ok = !line.empty() && line.size() <= 63;
    for (size_t at = 0; ok && at < line.size();) {
      const lingu::host::Decoded d = lingu::host::decode_one(line, at);
      ok = d.byte != 0;
      host += static_cast<char>(d.byte);
      at += static_cast<size_t>(d.size);
    }
    if (!ok) continue;
    out.push_back(host);
    if (utf8 != nullptr) utf8->push_back(line);
  }
  return out;
}

class Database {
 public:
  Database(uint8_t language, const char* prefix, uint32_t cacheBytes) {
    const std::string dir = std::string(LINGU_DATA_DIR) + "/";
    std::memcpy(lexicon_.path, dir.c_str(), dir.size() + 1);
    lexName_ = std::string(prefix) + "-spell.dat";
    morphName_ = std::string(prefix) + "-morph.dat";
    lexicon_.name = lexName_.data();
    std::memcpy(morph_.path, dir.c_str(), dir.size() + 1);
    morph_.name = morphName_.data();
    app_.flags = 1;  // words in the engine's code page 4250
    if (const int32_t a = PRapp(&app_, 1, 0); a != 0) {
      std::fprintf(stderr, "PRapp: %d\n", a);
      return;
    }
    db_.appId = app_.appId;
    db_.special[3] = 255;
    db_.extraByte = 1;
    db_.extraWord = 30;
    db_.numberFormat = 6;
    db_.language = language;
    db_.optionsAsked = 128;
    db_.dialectAsked = 128;
    db_.cacheBytes = cacheBytes;
    db_.lexicon = &lexicon_;
    db_.hungarianMorph = &morph_;
    const int32_t rc = PRdb(&db_, 1, 0);
    if ((rc & ~4) != 0) {
      std::fprintf(stderr, "PRdb: %d, error %d\n", rc, db_.status.errorNumber);
      return;
    }
    word_.appId = app_.appId;
    word_.dbId = db_.dbId;
    word_.splitPunctuation = 1;
    word_.workBlock = work_;
    ok_ = true;
  }
  ~Database() {
    PRword(&word_, 17, 0);
    if (ok_) PRdb(&db_, 2, 0);
    PRapp(&app_, 2, 0);
  }
  bool ok() const { return ok_; }
  int32_t verify(std::string& w) {
    word_.word = reinterpret_cast<unsigned char*>(w.data());
    return PRword(&word_, 3, 0);
  }
  void propose(std::string& w) {
    word_.word = reinterpret_cast<unsigned char*>(w.data());
    if (PRword(&word_, 3, 0) != 210) return;
    int32_t rc = PRword(&word_, 8, 0);
    for (int round = 0; rc == 240 && round < 4; ++round) rc = PRword(&word_, 8, 64);
  }
  uint64_t block_reads() {
    PrDbElem* db = PRGetDbElem(app_.appId, db_.dbId);
    if (db == nullptr || db->request == nullptr || db->request->context == nullptr) return 0;
    HUstate* h = db->request->context->huState;
    return h != nullptr && h->speller != nullptr ? lingu::hungarian::an_block_reads(h->speller->an) : 0;
  }

 private:
  _PR_APP_IO app_{};
  _PR_DB_IO db_{};
  _PR_WORD_IO word_{};
  _SLFSPEC lexicon_{};
  _SLFSPEC morph_{};
  std::string lexName_, morphName_;
  unsigned char work_[kPrWorkBlockSize] = {};
  bool ok_ = false;
};

struct Language {
  uint8_t number;
  const char* prefix;
  const char* text;
};
const Language kHungarian{4, "36", "hu.txt"};
const Language kPolish{18, "48", "pl.txt"};

// One pass over the text; `fresh` opens a new database for every run (the
// open is timed apart), otherwise the database has seen the text.
void pass(benchmark::State& state, const Language& lang, uint32_t cacheBytes, bool fresh) {
  std::vector<std::string> words = words_of(lang.text);
  if (words.empty()) {
    state.SkipWithError("no text: run tools/check-morph-data first");
    return;
  }
  std::unique_ptr<Database> kept;
  if (!fresh) {
    kept = std::make_unique<Database>(lang.number, lang.prefix, cacheBytes);
    for (std::string w : words) kept->verify(w);
  }
  double openSeconds = 0;
  uint64_t reads = 0, total = 0, accepted = 0;
  for (auto _ : state) {
    std::unique_ptr<Database> own;
    if (fresh) {
      state.PauseTiming();
      const auto start = std::chrono::steady_clock::now();
      own = std::make_unique<Database>(lang.number, lang.prefix, cacheBytes);
      openSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      state.ResumeTiming();
    }
    Database& db = fresh ? *own : *kept;
    if (!db.ok()) {
      state.SkipWithError("the data does not open: run tools/build-data --lang hu-HU / pl-PL");
      return;
    }
    const uint64_t before = db.block_reads();
    for (std::string w : words) accepted += db.verify(w) == 0 ? 1 : 0;
    reads += db.block_reads() - before;
    total += words.size();
    if (fresh) {
      state.PauseTiming();
      own.reset();
      state.ResumeTiming();
    }
  }
  state.counters["words/s"] = benchmark::Counter(static_cast<double>(total), benchmark::Counter::kIsRate);
  state.counters["reads/word"] = static_cast<double>(reads) / static_cast<double>(total);
  state.counters["accepted"] = static_cast<double>(accepted) / static_cast<double>(total);
  if (fresh) state.counters["open_ms"] = 1000 * openSeconds / static_cast<double>(state.iterations());
}

constexpr uint32_t kComponentCache = 8192;
// The largest cache the database open can pass (its cache size is 16 bits):
// 61 block slots, the whole Hungarian file but not the Polish one.
constexpr uint32_t kLargestOpen = 32768;

void BM_HungarianFirstPass8192(benchmark::State& s) { pass(s, kHungarian, kComponentCache, true); }
void BM_HungarianAgain8192(benchmark::State& s) { pass(s, kHungarian, kComponentCache, false); }
void BM_HungarianFirstPassCache32768(benchmark::State& s) { pass(s, kHungarian, kLargestOpen, true); }
void BM_PolishFirstPass8192(benchmark::State& s) { pass(s, kPolish, kComponentCache, true); }
void BM_PolishAgain8192(benchmark::State& s) { pass(s, kPolish, kComponentCache, false); }
void BM_PolishFirstPassCache32768(benchmark::State& s) { pass(s, kPolish, kLargestOpen, true); }
void BM_PolishAgainCache32768(benchmark::State& s) { pass(s, kPolish, kLargestOpen, false); }
BENCHMARK(BM_HungarianFirstPass8192)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_HungarianAgain8192)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HungarianFirstPassCache32768)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PolishFirstPass8192)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PolishAgain8192)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PolishFirstPassCache32768)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PolishAgainCache32768)->Unit(benchmark::kMillisecond);

// The module's speller alone with every block of the morph file cached (one
// slot per index entry, preloaded), which the database open cannot ask for.
void module_pass(benchmark::State& state, const Language& lang, bool whole) {
  std::vector<std::string> words = words_of(lang.text);
  const lingu::hungarian::CharsetRequest request{'.', ',', '-', '-', '-',
                                                 lang.number == 4 ? lingu::hungarian::kModuleHungarian
                                                                  : lingu::hungarian::kModulePolish,
                                                 lingu::hungarian::kCodePage4250};
  lingu::hungarian::charset* set = nullptr;
  lingu::hungarian::charset_init(&set, &request);
  HUstate h{};
  const int32_t wholeCache[6] = {0, 0, 0, 1, 1, 1};
  const int32_t componentCache[6] = {6, 0, 0, 1, 1, 1};
  const std::string path = std::string(LINGU_DATA_DIR) + "/" + lang.prefix + "-morph.dat";
  const auto start = std::chrono::steady_clock::now();
  if (words.empty() || lingu::hungarian::spell_init(&h, set, path.c_str(), whole ? wholeCache : componentCache) != 0) {
    state.SkipWithError("no data or no text");
    return;
  }
  const double openMs = 1000 * std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  uint64_t total = 0;
  for (auto _ : state) {
    for (const std::string& w : words) {
      char word[65];
      std::memcpy(word, w.data(), w.size() + 1);
      lingu::hungarian::WordBlock b{};
      b.word = word;
      b.length = static_cast<int32_t>(w.size());
      b.flags = lingu::hungarian::kWbFrequent;
      benchmark::DoNotOptimize(lingu::hungarian::spell_check(h.speller, &b));
    }
    total += words.size();
  }
  state.counters["words/s"] = benchmark::Counter(static_cast<double>(total), benchmark::Counter::kIsRate);
  state.counters["reads/word"] =
      static_cast<double>(lingu::hungarian::an_block_reads(h.speller->an)) / static_cast<double>(total);
  state.counters["open_ms"] = openMs;
  lingu::hungarian::spell_finish(h.speller);
  lingu::hungarian::charset_finish(set);
}
void BM_PolishSpellerWholeFileCached(benchmark::State& s) { module_pass(s, kPolish, true); }
void BM_PolishSpellerCache8192(benchmark::State& s) { module_pass(s, kPolish, false); }
BENCHMARK(BM_PolishSpellerWholeFileCached)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PolishSpellerCache8192)->Unit(benchmark::kMillisecond);

#if LINGU_HAVE_ASPELL
void BM_PolishAspell(benchmark::State& state) {
  std::vector<std::string> utf8;
  words_of(kPolish.text, &utf8);
  AspellConfig* config = new_aspell_config();
  aspell_config_replace(config, "lang", "pl");
  aspell_config_replace(config, "encoding", "utf-8");
  AspellCanHaveError* r = new_aspell_speller(config);
  delete_aspell_config(config);
  if (aspell_error_number(r) != 0 || utf8.empty()) {
    state.SkipWithError("no Polish Aspell dictionary (aspell-pl) or no text");
    return;
  }
  AspellSpeller* speller = to_aspell_speller(r);
  uint64_t total = 0, accepted = 0;
  for (auto _ : state) {
    for (const std::string& w : utf8) accepted += aspell_speller_check(speller, w.c_str(), static_cast<int>(w.size())) == 1;
    total += utf8.size();
  }
  delete_aspell_speller(speller);
  state.counters["words/s"] = benchmark::Counter(static_cast<double>(total), benchmark::Counter::kIsRate);
  state.counters["accepted"] = static_cast<double>(accepted) / static_cast<double>(total);
}
BENCHMARK(BM_PolishAspell)->Unit(benchmark::kMillisecond);
#endif

// Proposals: misspellings (a letter doubled) of words of 5 to 15 letters,
// and one 30-letter unknown word.
void proposals(benchmark::State& state, const Language& lang, bool longWord) {
  std::vector<std::string> words = words_of(lang.text);
  std::vector<std::string> typos;
  for (const std::string& w : words)
    if (w.size() >= 5 && w.size() <= 15 && typos.size() < 200) typos.push_back(w.substr(0, 3) + w.substr(2));
  if (longWord) typos = {std::string("qwrtzpsdfghjklqwrtzpsdfghjklqw")};
  Database db(lang.number, lang.prefix, kComponentCache);
  if (!db.ok() || typos.empty()) {
    state.SkipWithError("no data or no text");
    return;
  }
  uint64_t n = 0;
  double seconds = 0, worst = 0;
  for (auto _ : state)
    for (std::string t : typos) {
      const auto start = std::chrono::steady_clock::now();
      db.propose(t);
      const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      seconds += took;
      worst = took > worst ? took : worst;
      ++n;
    }
  state.counters["ms/word"] = 1000 * seconds / static_cast<double>(n);
  state.counters["worst_ms"] = 1000 * worst;
}
void BM_HungarianProposals(benchmark::State& s) { proposals(s, kHungarian, false); }
void BM_HungarianProposals30Letters(benchmark::State& s) { proposals(s, kHungarian, true); }
void BM_PolishProposals(benchmark::State& s) { proposals(s, kPolish, false); }
void BM_PolishProposals30Letters(benchmark::State& s) { proposals(s, kPolish, true); }
BENCHMARK(BM_HungarianProposals)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HungarianProposals30Letters)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PolishProposals)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PolishProposals30Letters)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
