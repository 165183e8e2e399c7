// Building the full US English main lexicon with lingu-build's parts: the
// time of each step, and the file size against the plain list as counters.
// The list is Debian's wamerican (/usr/share/dict/american-english); the
// benchmark reports an error when it is not installed.
#include <benchmark/benchmark.h>

#include <string>

#include "tools/lingu-build/lexicon_entries.h"
#include "tools/lingu-build/lexicon_file.h"
#include "tools/lingu-build/word_list.h"

namespace {

using namespace lingu::build;

constexpr const char* kAmerican = "/usr/share/dict/american-english";
constexpr const char* kBritish = "/usr/share/dict/british-english";

struct Lists {
  bool ok = false;
  std::string error;
  WordList us, gb;
};

const Lists& lists() {
  static const Lists loaded = [] {
    Lists l;
    l.ok = read_word_list(kAmerican, kEnglish, l.us, l.error) &&
           read_word_list(kBritish, kEnglish, l.gb, l.error);
    return l;
  }();
  return loaded;
}

// Reading and converting the list (UTF-8 -> Windows-1252 -> engine set).
void BM_ReadAmericanList(benchmark::State& state) {
  std::string text;
  std::string error;
  if (!read_whole_file(kAmerican, text, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : state) {
    WordList list;
    parse_word_list(text, kAmerican, kEnglish, list, error);
    benchmark::DoNotOptimize(list.words.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReadAmericanList)->Unit(benchmark::kMillisecond);

// Entries, code training, block packing at every width, and the file.
void BM_BuildAmericanLexicon(benchmark::State& state) {
  const Lists& l = lists();
  if (!l.ok) {
    state.SkipWithError(l.error.c_str());
    return;
  }
  LexiconOptions options;
  options.skipDirectories = state.range(0) != 0;
  options.mark.assign(1, 'C');  // assigning the literal trips a false -Wrestrict in GCC 12
  BuiltLexicon built;
  for (auto _ : state) {
    const EntrySet set = make_entries(l.us, &l.gb, kDialectFirst, kEnglish);
    built = build_lexicon(set.entries, set.records, options);
    benchmark::DoNotOptimize(built.bytes.data());
  }
  state.counters["entries"] = static_cast<double>(built.entries);
  state.counters["blocks"] = static_cast<double>(built.blocks);
  state.counters["code_width"] = built.codeWidth;
  state.counters["file_bytes"] = static_cast<double>(built.bytes.size());
  state.counters["list_bytes"] = static_cast<double>(l.us.fileBytes);
  state.counters["file_percent_of_list"] =
      100.0 * static_cast<double>(built.bytes.size()) / static_cast<double>(l.us.fileBytes);
}
BENCHMARK(BM_BuildAmericanLexicon)->ArgName("skip_directories")->Arg(1)->Arg(0)
    ->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
