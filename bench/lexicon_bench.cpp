// Verification lookups on the full US English main lexicon (built with
// lingu-build from /usr/share/dict/american-english): index search and block
// decoding for words of the list (hits) and mutilated words (misses), with
// and without skip directories, with the blocks held in memory or read from
// the file. Reports lookups per second and blocks decoded per lookup.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/proof/lexicon_file.h"
#include "engine/support/charset.h"
#include "engine/spell/index_search.h"
#include "engine/spell/lexicon_decoder.h"
#include "tests/engine/spell/lexicon_fixture.h"
#include "tests/engine/spell/word_lists.h"

namespace {

using namespace lingu::LINGU_INSTANCE_NS;
using lingu::test::SpellRecords;

constexpr const char* kAmerican = "/usr/share/dict/american-english";
constexpr const char* kBritish = "/usr/share/dict/british-english";

struct Lexicon {
  LexiconFile file{};
  SpellRecords records;
  std::vector<unsigned char> block;
  bool ok = false;
};

// A directory of its own for the built lexicons, removed at exit.
char gDirectory[64];

void remove_directory() {
  for (const char* name : {"us6.dat", "us5.dat"}) std::remove((std::string(gDirectory) + name).c_str());
  rmdir(gDirectory);
}

std::string work_directory() {
  if (gDirectory[0] == 0) {
    std::snprintf(gDirectory, sizeof gDirectory, "/tmp/lingu-lexicon-bench-XXXXXX");
    if (mkdtemp(gDirectory) == nullptr) return "/tmp/";
    std::strcat(gDirectory, "/");
    std::atexit(remove_directory);
  }
  return gDirectory;
}

// Lexicon kinds: 0 skip directories in memory, 1 plain blocks in memory,
// 2 skip directories read from the file.
Lexicon& lexicon(int kind) {
  static std::unique_ptr<Lexicon> made[3];
  if (made[kind] == nullptr) {
    made[kind] = std::make_unique<Lexicon>();
    Lexicon& l = *made[kind];
    const bool directories = kind != 1;
    const std::string name = directories ? "us6.dat" : "us5.dat";
    const std::string command = std::string(LINGU_BUILD_PATH) +
                                " lexicon --language 16 --dialect us --quiet --list " + kAmerican +
                                " --other-dialect-list " + kBritish + " --out " + work_directory() +
                                name + (directories ? "" : " --no-skip-directories");
    if (std::system(command.c_str()) != 0) return l;
    uint32_t failure = 0;
    uint8_t language = 16;
    if (lexicon_open(work_directory().c_str(), name.c_str(), &language, &l.file, &failure, kind != 2) != 0)
      return l;
    lexicon_fill_context(&l.file, &l.records.context);
    lexicon_prepare_state(&l.file, &l.records.state);
    l.block.resize(l.records.context.blockSize);
    l.records.state.blockBuffer = l.block.data();
    l.records.state.dialectBits = 0x80;
    l.ok = true;
  }
  return *made[kind];
}

// The list's words in lower case, shuffled; misses are words with a letter
// inserted in the middle.
const std::vector<std::string>& queries(bool hits) {
  static std::vector<std::string> words[2];
  auto& w = words[hits ? 1 : 0];
  if (w.empty()) {
    const uint32_t* attributes = SLLngToA(16);
    for (std::string word : lingu::test::read_list(kAmerican)) {
      for (char& c : word)
        if ((attributes[static_cast<unsigned char>(c)] & lingu::kAttrCapital) != 0)
          c = static_cast<char>(c + 32);
      if (!hits) word = word.substr(0, word.size() / 2) + std::string(1, 'q') + word.substr(word.size() / 2);
      w.push_back(word);
    }
    std::shuffle(w.begin(), w.end(), std::mt19937(7));
  }
  return w;
}

void BM_Verify(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  const bool hits = state.range(1) != 0;
  Lexicon& l = lexicon(kind);
  if (!l.ok) {
    state.SkipWithError("lexicon could not be built");
    return;
  }
  const auto& words = queries(hits);
  SfState& st = l.records.state;
  SfContext& ctx = l.records.context;
  size_t next = 0, found = 0;
  const uint32_t before = st.blocksDecoded;
  for (auto _ : state) {
    const std::string& w = words[next];
    next = next + 1 == words.size() ? 0 : next + 1;
    const auto* word = reinterpret_cast<const unsigned char*>(w.data());
    st.requestCode = 3;
    st.slotCount = 0;
    uint16_t further = 0;
    int16_t first = SFbisrch(word, 0, static_cast<int16_t>(w.size() - 1), &further, &ctx);
    int32_t answer = SFdecode(word, static_cast<int16_t>(w.size()), first, static_cast<int16_t>(further), &ctx, &st);
    found += answer == 10;
    benchmark::DoNotOptimize(answer);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
  state.counters["blocks_per_lookup"] =
      static_cast<double>(st.blocksDecoded - before) / static_cast<double>(state.iterations());
  state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}

// Arguments: lexicon kind (0 skip directories, 1 plain, 2 skip directories
// from the file), hits (1) or misses (0).
BENCHMARK(BM_Verify)
    ->ArgNames({"kind", "hits"})
    ->Args({0, 1})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Args({2, 1})
    ->Args({2, 0});

}  // namespace
