// The Boolean search and the concept query on the English database that
// tools/build-data makes from WordNet (build/release/data/01_thes.dat with
// its full-text index, inflect.dat and 01_rel.dat beside it).
//
// Search: for a common term, a rare term, a phrase, NEAR, NOT and a stop
// word (function 145) and a substring (220): the time to the first page and
// to the end, the codes read, the codes of table A expanded and the entries
// checked; beside it, in the same run, the plain scan that decodes every
// entry and matches it. Concept queries of 1, 5, 20 and 50 terms: latency,
// results and the share of loading inflect.dat (loaded per query).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "engine/support/charset.h"
#include "reference/core/calls.h"
#include "reference/core/entry_text.h"
#include "reference/services/search/concept_query.h"
#include "reference/services/search/inflection_model.h"
#include "reference/services/search/search_call.h"
#include "reference/services/search/search_query.h"
#include "reference/services/search/search_scan.h"
#include "bench/thesaurus_database.h"

namespace {

namespace s = lingu::reference::search;
namespace c = lingu::reference::concept_query;
using Clock = std::chrono::steady_clock;

// Times paged searches, a scan over every entry and concept queries on one shared database, and
// reports file sizes beside them. BM_Search and BM_PlainScan take the same query by its index, so
// row n of one can be set against row n of the other. Both get a Timing back and publish the one
// from their last iteration. The concept benchmark drives a search block through a concept block
// instead.
const std::string kData = std::string(LINGU_TEST_DATA) + "/";

using Open = lingu::bench::OpenThesaurus;

// Opened once and kept to the process's end (the engine's own state goes
// at exit, so nothing is closed after it).
Open& database() {
  // Passing true also asks for the related-words file, so if its flag is not set ok is false and
  // the searches are skipped too, not just the concept queries.
  static Open* o = new Open(true);
  return *o;
}

struct Query {
  const char* name;
  const char* text;
  uint16_t function;
};
// The position in this table is the benchmark argument, so DenseRange(0, 6) in both benchmarks has
// to follow when a row is added or removed.
const Query kQueries[] = {
    {"common", "animal", 145},        {"rare", "xylophone", 145},
    {"phrase", "living quarters", 145}, {"near", "living NEAR quarters", 145},
    {"not", "dog NOT cat", 145},      {"stop word", "the", 145},
    {"substring", "famil", 220},
};

// Times are in milliseconds from one common start. Only run() fills figures, and first stays 0
// when the plain scan finds nothing.
struct Timing {
  double first = 0, end = 0;
  std::size_t hits = 0;
  s::ScanFigures figures;
};

// Runs one query to its end: function code 470 gets the first page and 430 each later one, with
// the hits of every page added up.
Timing run(const Query& q) {
  Open& o = database();
  Timing t;
  RE_search_blk* b = nullptr;
  REmemory(reinterpret_cast<void**>(&b), o.db, kReSearchBlock, 470, 0);
  std::strcpy(reinterpret_cast<char*>(b->query), q.text);
  b->caseMode = 1;
  b->handleId = o.db->handleId;
  auto start = Clock::now();
  int32_t answer = REsearch(b, q.function, 470);
  t.first = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  t.hits += b->count;
  // Only an answer of 0 asks for another page. Any other value ends the loop, after that last
  // call's count has been added.
  while (answer == 0) {
    answer = REsearch(b, q.function, 430);
    t.hits += b->count;
  }
  t.end = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  // This call takes no block, so the figures are fetched right after the search they belong to.
  t.figures = s::last_scan_figures();
  REmemory(reinterpret_cast<void**>(&b), nullptr, kReSearchBlock, 480, 0);
  return t;
}

// Every entry decoded and matched by the entry check.
Timing plain_scan(const Query& q) {
  Open& o = database();
  Timing t;
  s::Tree tree;
  s::TermTable terms;
  RE_err_rec err{};
  std::string rewritten;
  // The query is rewritten and parsed before the clock starts, so the scan's times leave that out,
  // while run() hands REsearch the raw text inside its timing.
  s::preparse(reinterpret_cast<const unsigned char*>(q.text), 1024, 1, &rewritten, &err);
  s::parse_query(rewritten, &tree, &terms);
  std::vector<unsigned char> buffer(70000), headword;
  auto start = Clock::now();
  for (int32_t e = 1; e <= o.db->entryCount; ++e) {
    uint32_t length = 0;
    lingu::reference::read_whole_entry(o.db->handleId, e, buffer.data(), static_cast<uint32_t>(buffer.size()),
                                       &length, &err);
    for (uint32_t i = 0; i < length; ++i)
      if (buffer[i] == '\n') buffer[i] = 0xFF;
    // The matches found in this entry go into terms, which eval reads next. The comparison with
    // 145 is true for six of the queries and false for the substring one, 220.
    s::check_entry_text(buffer.data(), length, &terms, 1, q.function == 145, 8, SLLngToA(16), &headword,
                        240);
    // eval takes its position in the tree by address, so it has to start from 0 again for every
    // entry.
    int16_t at = 0;
    if (s::eval(tree, &at, terms)) ++t.hits;
    // hits stays at 1 through the non-matching entries after the first match; the test for first
    // == 0 keeps them from overwriting the time.
    if (t.hits == 1 && t.first == 0)
      t.first = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  }
  t.end = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  return t;
}

void BM_Search(benchmark::State& state) {
  if (!database().ok) {
    state.SkipWithError("no English database with a full-text index");
    return;
  }
  const Query& q = kQueries[state.range(0)];
  Timing t;
  for (auto _ : state) t = run(q);
  state.SetLabel(q.name);
  state.counters["first_page_ms"] = t.first;
  state.counters["hits"] = static_cast<double>(t.hits);
  state.counters["codes_read"] = static_cast<double>(t.figures.codesRead);
  state.counters["codes_expanded"] = static_cast<double>(t.figures.codesExpanded);
  state.counters["entries_checked"] = static_cast<double>(t.figures.entriesChecked);
}
BENCHMARK(BM_Search)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

// Hits is the only counter here. The scan's cost is the benchmark's own time per iteration, which
// includes the query parsing that Timing leaves out.
void BM_PlainScan(benchmark::State& state) {
  if (!database().ok) {
    state.SkipWithError("no English database with a full-text index");
    return;
  }
  const Query& q = kQueries[state.range(0)];
  Timing t;
  for (auto _ : state) t = plain_scan(q);
  state.SetLabel(q.name);
  state.counters["hits"] = static_cast<double>(t.hits);
}
// Held to two iterations, as each one decodes the whole database.
BENCHMARK(BM_PlainScan)->DenseRange(0, 6)->Unit(benchmark::kMillisecond)->Iterations(2);

// Indexed by the benchmark argument, 0 to 3, from the shortest question to the longest. The terms
// counter shows the engine's own count for each.
const char* kQuestions[] = {
    "cats",
    "Where do big cats live?",
    "Which small animals live in the forests of Europe and eat nuts, seeds and berries in the "
    "winter months?",
    "What is the name of the large building where people live together with their families and "
    "their children, and where they keep animals such as dogs and cats, horses and cows, in the "
    "country far from the city, with fields and gardens around it and a river nearby?",
};

void BM_Concept(benchmark::State& state) {
  Open& o = database();
  if (!o.ok) {
    state.SkipWithError("no English database with a full-text index");
    return;
  }
  const char* question = kQuestions[state.range(0)];
  RE_search_blk* b = nullptr;
  RE_concept_blk* k = nullptr;
  REmemory(reinterpret_cast<void**>(&b), o.db, kReSearchBlock, 470, 0);
  REmemory(reinterpret_cast<void**>(&k), o.db, kReConceptBlock, 470, 0);
  uint16_t terms = 0, results = 0;
  for (auto _ : state) {
    // The request fields are set again in each iteration, so every query starts from the same
    // input.
    std::strcpy(reinterpret_cast<char*>(b->query), question);
    b->caseMode = 1;
    b->handleId = o.db->handleId;
    k->search = b;
    k->database = o.db;
    k->application = o.app;
    k->relatedWords = 1;
    // Both steps work on the same block and in this order: termCount is read after 570 and
    // resultCount after 580.
    REsrcsmt(k, 570, 470);
    terms = k->termCount;
    REsrcsmt(k, 580, 470);
    results = k->resultCount;
  }
  // Loading inflect.dat alone.
  auto start = Clock::now();
  // Runs after the measured loop, so it does not add to the query time. One model is loaded and
  // released 20 times and the total divided by 20.
  c::InflectionModel m;
  for (int i = 0; i < 20; ++i) {
    c::REInInit(&m, o.dir.c_str());
    c::REInTerm(&m);
  }
  double load = std::chrono::duration<double, std::milli>(Clock::now() - start).count() / 20;
  state.counters["terms"] = terms;
  state.counters["results"] = results;
  state.counters["inflect_load_ms"] = load;
  // The concept block points at the search block, so it is released first.
  REmemory(reinterpret_cast<void**>(&k), nullptr, kReConceptBlock, 480, 0);
  REmemory(reinterpret_cast<void**>(&b), nullptr, kReSearchBlock, 480, 0);
}
BENCHMARK(BM_Concept)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_Sizes(benchmark::State& state) {
  struct stat st{};
  double db = stat((kData + "01_thes.dat").c_str(), &st) == 0 ? static_cast<double>(st.st_size) : 0;
  double wn = 0;
  for (const char* f : {"data.noun", "data.verb", "data.adj", "data.adv", "index.noun", "index.verb",
                        "index.adj", "index.adv"})
    if (stat((std::string("/usr/share/wordnet/") + f).c_str(), &st) == 0) wn += static_cast<double>(st.st_size);
  // The sizes are read once, before the loop. The loop has no work of its own, but Google
  // Benchmark expects it to run.
  for (auto _ : state) benchmark::DoNotOptimize(db);
  state.counters["database_MB"] = db / 1e6;
  state.counters["wordnet_files_MB"] = wn / 1e6;
}
BENCHMARK(BM_Sizes)->Iterations(1);

}  // namespace
