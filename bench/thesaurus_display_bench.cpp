// The token stream and the entry formatters over the English thesaurus
// database of tools/build-data: tokens per second of REtoken over whole
// WordNet entries (each entry's first batch decodes it), the cost of moving
// back inside a long entry (items decoded per reposition), and pages and
// bytes per second of REformat HTML and RTF with 100-byte and default pages.
// The entries are every 50th of the database's, the same in every run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "reference/core/calls.h"
#include "reference/core/registries.h"
#include "reference/core/token_internal.h"
#include "reference/core/token_stream.h"
#include "reference/services/format/format.h"
#include "bench/thesaurus_database.h"

namespace {

using namespace lingu::reference;

using Open = lingu::bench::OpenThesaurus;

Open& database() {
  static Open o;
  return o;
}

std::vector<uint32_t> sample() {
  std::vector<uint32_t> v;
  for (int32_t e = 1; e <= database().db->entryCount; e += 50) v.push_back(static_cast<uint32_t>(e));
  return v;
}

// Every token of an entry; the count.
int64_t read_entry(RE_token_blk* b, uint32_t entry) {
  b->entry = entry;
  int64_t n = 0;
  int32_t a = REtoken(b, 495, 470);
  while (a != 8) {
    n += b->delivered;
    if (b->err->warningCode == -352) break;
    a = REtoken(b, 495, 490);
  }
  return n;
}

void BM_TokensOfWholeEntries(benchmark::State& state) {
  Open& o = database();
  if (!o.ok) return state.SkipWithError("no English thesaurus database");
  auto entries = sample();
  RE_token_blk* b = nullptr;
  REmemory(reinterpret_cast<void**>(&b), o.db, kReTokenBlock, 470, static_cast<uint16_t>(state.range(0)));
  b->handleId = o.db->handleId;
  int64_t tokens = 0, done = 0;
  for (auto _ : state) {
    for (uint32_t e : entries) tokens += read_entry(b, e);
    done += static_cast<int64_t>(entries.size());
  }
  state.counters["tokens/s"] = benchmark::Counter(static_cast<double>(tokens), benchmark::Counter::kIsRate);
  state.counters["entries/s"] = benchmark::Counter(static_cast<double>(done), benchmark::Counter::kIsRate);
  state.counters["tokens/entry"] = static_cast<double>(tokens) / static_cast<double>(done);
  REtoken(b, 495, 480);
  REmemory(reinterpret_cast<void**>(&b), nullptr, kReTokenBlock, 480, 0);
}
BENCHMARK(BM_TokensOfWholeEntries)->Arg(1024)->Arg(64)->Unit(benchmark::kMillisecond);

// Back to random places of the sample's longest entry, one 39-token batch
// each: the tokens replayed before the first one delivered, and the items
// each such batch reads (the stream's own count, the batch's own included).
void BM_RepositionBackwards(benchmark::State& state) {
  Open& o = database();
  if (!o.ok) return state.SkipWithError("no English thesaurus database");
  RE_token_blk* b = nullptr;
  REmemory(reinterpret_cast<void**>(&b), o.db, kReTokenBlock, 470, 40);
  b->handleId = o.db->handleId;
  uint32_t longest = 1;
  int64_t most = 0;
  for (uint32_t e : sample()) {
    int64_t n = read_entry(b, e);
    if (n > most) most = n, longest = e;
  }
  read_entry(b, longest);
  auto* stream = static_cast<tokens::Stream*>(getVDBElement(o.db->handleId)->vdb->tokenStream);
  std::mt19937 random(7);
  uint64_t repositions = 0, replayed = 0;
  uint32_t decodedBefore = stream->decodedItems;
  for (auto _ : state) {
    b->position = static_cast<uint16_t>(random() % static_cast<uint32_t>(most));
    // Tokens made again before the first one delivered: the replay from the
    // nearest resume point.
    const tokens::Resume* r = stream->resume.find(b->position);
    replayed += r ? b->position - r->style.tokenIndex : b->position;
    REtoken(b, 495, 490);
    ++repositions;
  }
  state.counters["tokens replayed/reposition"] =
      static_cast<double>(replayed) / static_cast<double>(repositions);
  state.counters["entry tokens"] = static_cast<double>(most);
  state.counters["entry items"] = static_cast<double>(stream->items.size());
  state.counters["items/reposition"] =
      static_cast<double>(stream->decodedItems - decodedBefore) / static_cast<double>(repositions);
  state.counters["resume spacing"] = stream->resume.spacing;
  REtoken(b, 495, 480);
  REmemory(reinterpret_cast<void**>(&b), nullptr, kReTokenBlock, 480, 0);
}
BENCHMARK(BM_RepositionBackwards);

void BM_Format(benchmark::State& state) {
  Open& o = database();
  if (!o.ok) return state.SkipWithError("no English thesaurus database");
  const uint16_t function = static_cast<uint16_t>(state.range(0));
  const uint16_t pageSize = static_cast<uint16_t>(state.range(1));
  auto entries = sample();
  RE_token_blk* t = nullptr;
  RE_format_blk* f = nullptr;
  REmemory(reinterpret_cast<void**>(&t), o.db, kReTokenBlock, 470, 0);
  REmemory(reinterpret_cast<void**>(&f), o.db, kReFormatBlock, 470, pageSize);
  t->handleId = o.db->handleId;
  f->tokens = t;
  int64_t pages = 0, bytes = 0, done = 0;
  double seconds = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    for (uint32_t e : entries) {
      t->entry = e;
      int32_t a = REformat(f, function, 470);
      while (a != 8) {
        ++pages;
        bytes += f->outputLength;
        if (a == 4) break;
        a = REformat(f, function, 430);
      }
      if (a == 8) return state.SkipWithError("formatting failed");
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    done += static_cast<int64_t>(entries.size());
  }
  state.counters["pages/s"] = benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsRate);
  state.counters["bytes/s"] = benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kIsRate);
  state.counters["us/entry"] = seconds * 1e6 / static_cast<double>(done);
  REformat(f, function, 480);
  REmemory(reinterpret_cast<void**>(&f), nullptr, kReFormatBlock, 480, 0);
  REmemory(reinterpret_cast<void**>(&t), nullptr, kReTokenBlock, 480, 0);
}
BENCHMARK(BM_Format)
    ->ArgNames({"function", "page"})
    ->Args({550, 0})
    ->Args({550, 100})
    ->Args({560, 0})
    ->Args({560, 100})
    ->Unit(benchmark::kMillisecond);

}  // namespace
