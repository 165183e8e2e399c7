// The English thesaurus database that tools/build-data makes from WordNet:
// opening it (REdb 470: time, table bytes held, resident memory), request-3
// look-ups of every lemma in shuffled order, a wildcard listing of "ca*",
// and the file's size beside WordNet's own files. Build it first
// (build/release/data/01_thes.dat, made by the build).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

#include "engine/support/wildcard.h"
#include "engine/spell/word_index.h"
#include "reference/core/calls.h"
#include "reference/core/registries.h"
#include "bench/thesaurus_database.h"

namespace {

using namespace lingu::reference;

const std::string kData = std::string(LINGU_TEST_DATA) + "/";
const char* kWordNet = "/usr/share/wordnet/";

using Open = lingu::bench::OpenThesaurus;

// Takes the resident size from the kernel's "VmRSS:" line. The prefix is six characters long, so
// atol starts just past it, skips the blanks and stops at the unit. The answer is 0 when the file
// or the line can't be read.
long rss_kb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

// The set drops a lemma that several parts of speech share and leaves the rest sorted, so the
// shuffle with its fixed seed starts from the same order in each run. An index file that can't be
// opened adds nothing.
std::vector<std::string> lemmas() {
  std::set<std::string> all;
  for (const char* pos : {"noun", "verb", "adj", "adv"}) {
    std::ifstream in(std::string(kWordNet) + "index." + pos);
    std::string line;
    while (std::getline(in, line)) {
      // The licence text at the head of WordNet's index files is indented, so a leading space
      // marks a line without a lemma.
      if (line.empty() || line[0] == ' ') continue;
      // The lemma is the first field, with underscores for spaces: a line starting "ice_cream n"
      // gives "ice cream".
      std::string lemma = line.substr(0, line.find(' '));
      std::replace(lemma.begin(), lemma.end(), '_', ' ');
      if (lemma.size() <= 64) all.insert(lemma);
    }
  }
  std::vector<std::string> v(all.begin(), all.end());
  std::shuffle(v.begin(), v.end(), std::mt19937(7));
  return v;
}

// The first open of the process (the one a user meets), with the memory it
// adds, then repeated opens and closes.
void BM_OpenDatabase(benchmark::State& state) {
  // The library may call this function several times while it settles the iteration count. The
  // statics keep the figures of the first call, and a negative firstMs means nothing has been
  // measured yet.
  static double firstMs = -1, rssAdded = 0;
  static uint32_t tableBytes = 0;
  if (firstMs < 0) {
    long before = rss_kb();
    auto start = std::chrono::steady_clock::now();
    Open o;
    firstMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // Read while the database is still open, so the difference includes what it holds.
    rssAdded = static_cast<double>(rss_kb() - before);
    if (!o.ok) {
      state.SkipWithError("no 01_thes.dat: build the data first");
      return;
    }
    tableBytes = o.db->tableBytes;
  }
  for (auto _ : state) {
    Open o;
    benchmark::DoNotOptimize(o.ok);
  }
  state.counters["first_open_ms"] = firstMs;
  state.counters["rss_added_kB"] = rssAdded;
  state.counters["table_bytes"] = tableBytes;
}
BENCHMARK(BM_OpenDatabase)->Unit(benchmark::kMillisecond);

void BM_LookupEveryLemma(benchmark::State& state) {
  Open o;
  if (!o.ok) {
    state.SkipWithError("no 01_thes.dat");
    return;
  }
  std::vector<std::string> words = lemmas();
  RE_rdb* rdb = nullptr;
  RE_err_rec err{};
  RE_vdb* vdb = nullptr;
  REWakeDatabase(o.db->handleId, kModeHeadwords, &rdb, &vdb, &err);
  RfContext* c = &rdb->context;
  c->indexFile = vdb->file;  // the blocks are read from the handle's file
  // The buffers are sized from the open database and allocated once, outside the timed loop. The
  // maps vector has two values per record because the state views it as pairs.
  std::vector<unsigned char> block(c->blockSize);
  std::vector<RfRecord> records(o.db->entryListSize);
  std::vector<uint8_t> cases(records.size());
  std::vector<uint32_t> maps(records.size() * 2);
  c->recordCapacity = static_cast<uint16_t>(records.size());
  size_t found = 0;
  for (auto _ : state) {
    for (const std::string& w : words) {
      // Each word gets a new state with heldBlock at -1, so no look-up builds on the state of the
      // one before; only the buffers are shared.
      RfState s{};
      s.requestCode = 3;
      s.decoderKind = c->decoderKind;
      s.records = records.data();
      s.slotCaseCodes = cases.data();
      s.slotCapitalMaps = reinterpret_cast<uint32_t(*)[2]>(maps.data());
      s.blockBuffer = block.data();
      s.heldBlock = -1;
      const auto* p = reinterpret_cast<const unsigned char*>(w.c_str());
      uint16_t count = 0;
      // The search takes the index of the last character, the decoder the length: for "cat" 2 and
      // 3. The block and count found here go straight to RFdecode, whose answer 10 counts as a
      // hit.
      int16_t b = RFbisrch(p, 0, static_cast<int16_t>(w.size() - 1), &count, c);
      found += RFdecode(p, static_cast<int16_t>(w.size()), b, static_cast<int16_t>(count), c, &s) == 10;
    }
  }
  RESleepDatabase(o.db->handleId, 0, &err);
  state.counters["lookups_per_s"] = benchmark::Counter(
      static_cast<double>(words.size()) * state.iterations(), benchmark::Counter::kIsRate);
  // The hits add up over all passes, so dividing by the iterations gives the lemmas found in one
  // pass.
  state.counters["found"] = static_cast<double>(found) / state.iterations();
}
BENCHMARK(BM_LookupEveryLemma)->Unit(benchmark::kMillisecond);

// "ca*" paged forward to its end in pages of 50 words, then back to the
// first page.
void BM_WildcardCa(benchmark::State& state) {
  Open o;
  if (!o.ok) {
    state.SkipWithError("no 01_thes.dat");
    return;
  }
  RE_rdb* rdb = nullptr;
  RE_err_rec err{};
  RE_vdb* vdb = nullptr;
  REWakeDatabase(o.db->handleId, kModeWildcard, &rdb, &vdb, &err);
  RfContext* c = &rdb->context;
  c->indexFile = vdb->file;
  std::vector<unsigned char> block(c->blockSize);
  std::vector<unsigned char> text(4000);
  std::vector<uint16_t> offsets(50);
  size_t words = 0, pages = 0;
  for (auto _ : state) {
    unsigned char pattern[] = "ca*";
    RfState s{};
    s.decoderKind = c->decoderKind;
    s.blockBuffer = block.data();
    s.heldBlock = -1;
    s.batchTop = 0;
    s.listText = text.data();
    s.listSize = static_cast<uint16_t>(text.size());
    s.listOffsets = offsets.data();
    s.listMax = static_cast<int16_t>(offsets.size());
    SLWildPro(pattern, &s.wildMinLength, &s.wildMaxLength, 64, 1);
    // Reset in each iteration, so the counters report one full listing, not a sum over the run.
    words = pages = 0;
    // 470 asks for the first page, 430 for each next one and 420 for the way back. The same state
    // must go through all the calls, since it carries the position; an answer other than 10 ends a
    // direction.
    s.wildContinuation = 470;
    int32_t answer = RFwild(pattern, 3, c, &s);
    s.wildContinuation = 430;
    while (answer == 10) {
      words += static_cast<size_t>(s.listWords);
      ++pages;
      answer = RFwild(pattern, 3, c, &s);
    }
    s.wildContinuation = 420;
    while (RFwild(pattern, 3, c, &s) == 10) ++pages;
  }
  RESleepDatabase(o.db->handleId, 0, &err);
  state.counters["words"] = static_cast<double>(words);
  state.counters["pages_both_ways"] = static_cast<double>(pages);
}
BENCHMARK(BM_WildcardCa)->Unit(benchmark::kMicrosecond);

void BM_FileSize(benchmark::State& state) {
  struct stat st{};
  if (stat((kData + "01_thes.dat").c_str(), &st) != 0) {
    state.SkipWithError("no 01_thes.dat");
    return;
  }
  // WordNet files that are absent are left out of the sum; with none found the ratio is reported
  // as 0.
  double wordnet = 0;
  for (const char* f : {"data.noun", "data.verb", "data.adj", "data.adv", "index.noun",
                        "index.verb", "index.adj", "index.adv", "noun.exc", "verb.exc",
                        "adj.exc", "adv.exc"}) {
    struct stat w{};
    if (stat((std::string(kWordNet) + f).c_str(), &w) == 0) wordnet += static_cast<double>(w.st_size);
  }
  for (auto _ : state) benchmark::DoNotOptimize(st.st_size);
  state.counters["file_bytes"] = static_cast<double>(st.st_size);
  state.counters["wordnet_bytes"] = wordnet;
  state.counters["ratio"] = wordnet > 0 ? static_cast<double>(st.st_size) / wordnet : 0;
}
// The size is read before the loop, so one iteration is enough to report the counters.
BENCHMARK(BM_FileSize)->Iterations(1);

}  // namespace
