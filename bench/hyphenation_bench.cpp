// Hyphenation over the US English file: words per second with a cold cache
// and with a warm one, and how far the compiled split patterns agree with TeX
// on words that were left out of the compiled list.
//
// The file is compiled here, as `lingu-build hyphenation` compiles it, from
// the US word list without a tenth of its words (chosen by a hash of the
// word); those held-out words are the benchmark's words. Needs the TeX
// patterns that tools/fetch-hyphenation-patterns caches (LINGU_HYPHENATION_PATTERNS
// names another directory).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/proof/hyphen_request.h"
#include "engine/proof/hyphenation_file.h"
#include "tools/lingu-build/hyphenation_compiler.h"
#include "tools/lingu-build/hyphenation_liang.h"
#include "tools/lingu-build/word_list.h"

namespace {

using namespace lingu::build;

bool held_out(const std::string& lowerWord) {
  uint32_t h = 2166136261u;
  for (char c : lowerWord) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return (h >> 8) % 10 == 7;
}

struct Setup {
  std::string error;
  std::unique_ptr<LiangHyphenator> tex;
  HyphenationSource source;
  HyphenationCompileResult compiled;
  std::vector<std::string> heldOut;  // as the list writes them
  HyphenationAgreement agreement;
  IhRequest* request = nullptr;
  std::string path;
};

Setup& setup() {
  static Setup* s = [] {
    auto* s = new Setup;
    const char* env = std::getenv("LINGU_HYPHENATION_PATTERNS");
    const std::string dir =
        env != nullptr ? std::string(env) + "/" : std::string(LINGU_SOURCE_DIR) + "/build/cache/hyphenation/";
    s->tex = std::make_unique<LiangHyphenator>(16);
    std::string text;
    WordList list;
    if (!read_whole_file(dir + "hyph-en-us.pat.txt", text, s->error) ||
        !s->tex->add_patterns(text, "hyph-en-us.pat.txt", s->error) ||
        !read_whole_file(dir + "hyph-en-us.hyp.txt", text, s->error) ||
        !s->tex->add_exceptions(text, "hyph-en-us.hyp.txt", s->error) ||
        !read_word_list("/usr/share/dict/american-english", 16, list, s->error)) {
      s->error += " (run tools/fetch-hyphenation-patterns)";
      return s;
    }
    s->source.language = 16;
    s->source.variant = 'i';
    s->source.tex = s->tex.get();
    for (const WordListLine& line : list.words) {
      if (!trainable_word(line.engine, 16)) continue;
      if (held_out(s->tex->lower(line.engine)))
        s->heldOut.push_back(line.engine);
      else
        s->source.words.push_back(line.engine);
    }
    HyphenationCompileOptions options;  // context length and entry cost chosen as the builder does
    s->compiled = compile_hyphenation(s->source, options);
    s->agreement = measure_agreement(s->compiled.file, s->source, s->heldOut);
    std::printf(
        "US English, %zu list words compiled (window %d, %zu split entries, %zu whole-word "
        "entries, %zu bytes)\n"
        "held-out words: %zu; TeX's breaks found %.2f %%, wrong breaks %.2f %% of the engine's, "
        "words hyphenated exactly as TeX %.2f %%\n",
        s->compiled.words, s->compiled.window, s->compiled.splitEntries, s->compiled.corrections,
        s->compiled.file.size(), s->agreement.words, 100.0 * s->agreement.found_share(),
        100.0 * s->agreement.wrong_share(),
        100.0 * static_cast<double>(s->agreement.exactWords) / static_cast<double>(s->agreement.words));

    char path[] = "/tmp/lingu-hyph-bench-XXXXXX";
    const int fd = mkstemp(path);
    FILE* f = fd < 0 ? nullptr : fdopen(fd, "wb");
    if (f == nullptr || std::fwrite(s->compiled.file.data(), 1, s->compiled.file.size(), f) !=
                            s->compiled.file.size()) {
      s->error = "cannot write a temporary file";
      return s;
    }
    std::fclose(f);
    s->path = path;
    s->request = static_cast<IhRequest*>(std::calloc(1, sizeof(IhRequest)));
    s->request->language = 16;
    std::snprintf(s->request->name, sizeof s->request->name, "%s", path);
    s->request->op = 0;
    if (IHhyp(nullptr, s->request) != 0) s->error = "the engine does not load the compiled file";
    std::remove(path);
    return s;
  }();
  return *s;
}

void clear_cache(IhRequest* r) { r->patterns->cache = {}; }

void hyphenate_all(IhRequest* r, const std::vector<std::string>& words) {
  for (const std::string& w : words) {
    r->op = 1;
    IHhyp(reinterpret_cast<const unsigned char*>(w.c_str()), r);
    benchmark::DoNotOptimize(r->mask);
  }
}

// Every held-out word once, from an empty cache.
void BM_HyphenateCold(benchmark::State& state) {
  Setup& s = setup();
  if (!s.error.empty()) {
    state.SkipWithError(s.error.c_str());
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    clear_cache(s.request);
    state.ResumeTiming();
    hyphenate_all(s.request, s.heldOut);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(s.heldOut.size()));
}
BENCHMARK(BM_HyphenateCold)->Unit(benchmark::kMillisecond);

// A document's vocabulary, hyphenated again and again: 200 held-out words,
// the longer ones answered from the cache.
void BM_HyphenateWarm(benchmark::State& state) {
  Setup& s = setup();
  if (!s.error.empty()) {
    state.SkipWithError(s.error.c_str());
    return;
  }
  std::vector<std::string> words;
  for (std::size_t i = 0; i < s.heldOut.size() && words.size() < 200; i += s.heldOut.size() / 200)
    words.push_back(s.heldOut[i]);
  clear_cache(s.request);
  hyphenate_all(s.request, words);
  for (auto _ : state) hyphenate_all(s.request, words);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(words.size()));
}
BENCHMARK(BM_HyphenateWarm);

// Only words of more than 10 letters, all in the cache.
void BM_HyphenateWarmLongWords(benchmark::State& state) {
  Setup& s = setup();
  if (!s.error.empty()) {
    state.SkipWithError(s.error.c_str());
    return;
  }
  std::vector<std::string> words;
  for (const std::string& w : s.heldOut)
    if (w.size() > 10 && words.size() < 150) words.push_back(w);
  clear_cache(s.request);
  hyphenate_all(s.request, words);
  for (auto _ : state) hyphenate_all(s.request, words);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(words.size()));
}
BENCHMARK(BM_HyphenateWarmLongWords);

// Agreement with TeX on the held-out words, as counters.
void BM_HeldOutAgreement(benchmark::State& state) {
  Setup& s = setup();
  if (!s.error.empty()) {
    state.SkipWithError(s.error.c_str());
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(s.agreement.found);
  state.counters["found_pct"] = 100.0 * s.agreement.found_share();
  state.counters["wrong_pct"] = 100.0 * s.agreement.wrong_share();
  state.counters["words"] = static_cast<double>(s.agreement.words);
}
BENCHMARK(BM_HeldOutAgreement)->Iterations(1);

}  // namespace
