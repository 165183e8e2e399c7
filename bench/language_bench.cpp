// The word call on French and German running text, beside GNU Aspell with
// master dictionaries made from the same word lists, one thread each:
//
//   - words per second through PRword function 3 over Debian's manual pages
//     in the language, rendered as text (one pass of a fresh database, as a
//     user meets it), Aspell's words per second over the same tokens, and the
//     ratio; the share of tokens accepted as compounds (German);
//   - the slowest of 200 tokens of 64 letters made of list words, in
//     processor time (German also in capitals with sharp s);
//   - proposals: single edits (insertion, omission, substitution,
//     transposition, an accent dropped) of list words that neither
//     dictionary holds; the share whose word is the first proposal (top-1)
//     or among the first five (top-5), for PRword 8 (after the error's own
//     alternatives) and for Aspell; and the share of all edits the engine
//     accepts as compounds.
//
// Set-up: bench/setup-language-bench.sh (text and Aspell dictionaries), and
// the data of tools/build-data --lang fr-FR and --lang de-DE (the targets
// lingu_french_data and lingu_german_data). Run
// build/release/bench/language_bench.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/proof/app_table.h"
#include "engine/proof/database.h"
#include "engine/proof/error_record.h"
#include "engine/proof/string_list.h"
#include "engine/proof/word_call.h"
#include "engine/proof/word_context.h"
#include "tools/lingu/encoding.h"
#include "tools/lingu/words.h"
#include "bench/language_sample.h"
#include "bench/language_word_caller.h"

#if LINGU_HAVE_ASPELL
#include <aspell.h>
#endif

namespace {

using lingu::bench::cache_dir;

struct Language {
  const char* name;
  int16_t number;
  const char* file;
  const char* text;     // in the bench cache
  const char* source;   // the word list's language tag
  const char* aspellLang;
  const char* aspellMaster;
};

const Language kLanguages[] = {
    {"French", 5, "33-spell.dat", "manpages-fr.txt", "fr-FR", "fr", "fr.rws"},
    {"German", 6, "49-ospell.dat", "manpages-de.txt", "de-DE", "de-1901", "de.rws"},
};

std::vector<std::string> lines_of(const std::string& path) {
  std::vector<std::string> out;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

class Lingu : public lingu::bench::LanguageWordCaller {
 public:
  explicit Lingu(const Language& l) : LanguageWordCaller(l.file, l.number) {}
};

#if LINGU_HAVE_ASPELL
AspellSpeller* aspell(const Language& l) {
  const std::string dir = cache_dir() + "/bench/language/aspell";
  AspellConfig* config = new_aspell_config();
  aspell_config_replace(config, "lang", l.aspellLang);
  aspell_config_replace(config, "data-dir", dir.c_str());
  aspell_config_replace(config, "dict-dir", dir.c_str());
  aspell_config_replace(config, "master", (dir + "/" + l.aspellMaster).c_str());
  aspell_config_replace(config, "encoding", "utf-8");
  aspell_config_replace(config, "sug-mode", "normal");
  AspellCanHaveError* made = new_aspell_speller(config);
  delete_aspell_config(config);
  if (aspell_error_number(made) != 0) {
    delete_aspell_can_have_error(made);
    return nullptr;
  }
  return to_aspell_speller(made);
}
#endif

struct Corpus {
  std::vector<std::string> host, utf8;
};

Corpus corpus_of(const Language& l) {
  Corpus c;
  for (const std::string& line : lines_of(cache_dir() + "/bench/language/" + l.text))
    for (const lingu::host::Word& w : lingu::host::split_words(line)) {
      c.host.push_back(w.host);
      c.utf8.push_back(w.utf8);
    }
  return c;
}

template <typename F>
double seconds_of(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The processor time of this thread that `f` takes: the time of a single
// short call, which a wall clock on a loaded machine would lengthen by
// whatever ran in between.
template <typename F>
double thread_seconds_of(F&& f) {
  const auto now = [] {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
  };
  const double start = now();
  f();
  return now() - start;
}

// UTF-8 of a host (Windows-1252) word, and back.
std::string utf8_of(const std::string& host) { return lingu::host::to_utf8(host); }
std::string host_of(const std::string& utf8) {
  std::string out;
  for (size_t at = 0; at < utf8.size();) {
    const lingu::host::Decoded d = lingu::host::decode_one(utf8, at);
    out += static_cast<char>(d.byte == 0x92 ? '\'' : d.byte);
    at += static_cast<size_t>(d.size);
  }
  return out;
}

// One single edit of a word (host bytes), of the kind k.
std::string edit(const std::string& w, unsigned k, std::mt19937& random) {
  std::string t = w;
  const size_t at = 1 + random() % (w.size() - 2);
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz";
  switch (k % 5) {
    case 0: t.insert(at, 1, kLetters[random() % 26]); break;
    case 1: t.erase(at, 1); break;
    case 2: t[at] = kLetters[random() % 26]; break;
    case 3: std::swap(t[at], t[at + 1]); break;
    default: {
      // An accent dropped: the first accented letter written plain.
      static const char* kFrom = "\xE0\xE2\xE4\xE7\xE8\xE9\xEA\xEB\xEE\xEF\xF4\xF6\xF9\xFB\xFC";
      static const char* kTo = "aaaceeeeiioouuu";
      for (char& ch : t) {
        const char* p = std::strchr(kFrom, ch);
        if (p != nullptr && ch != 0) {
          ch = kTo[p - kFrom];
          return t;
        }
      }
      t[at] = kLetters[random() % 26];
      break;
    }
  }
  return t;
}

struct Figures {
  size_t tokens = 0;
  double linguSeconds = 0, aspellSeconds = 0;
  size_t compounds = 0;
  double worst64 = 0;
  std::string worstToken;
  size_t edits = 0, editsCompounds = 0, tested = 0;
  size_t linguTop1 = 0, linguTop5 = 0, aspellTop1 = 0, aspellTop5 = 0;
};

Figures g_figures[2];

void run_language(benchmark::State& state, int index) {
  const Language& l = kLanguages[index];
  Figures& f = g_figures[index];
  const Corpus c = corpus_of(l);
  {
    Lingu probe(l);
    if (!probe.ok() || c.host.empty()) {
      state.SkipWithError("no data or no text (bench/setup-language-bench.sh)");
      return;
    }
  }
  for (auto _ : state) {
    // A fresh database's one pass over the text.
    Lingu fresh(l);
    size_t compounds = 0;
    f.linguSeconds = seconds_of([&] {
      for (const std::string& w : c.host) fresh.check(w);
    });
    for (const std::string& w : c.host) {
      fresh.check(w);
      if (fresh.compound()) ++compounds;
    }
    f.compounds = compounds;
    f.tokens = c.host.size();
#if LINGU_HAVE_ASPELL
    AspellSpeller* a = aspell(l);
    if (a != nullptr) {
      f.aspellSeconds = seconds_of([&] {
        for (const std::string& w : c.utf8) aspell_speller_check(a, w.c_str(), static_cast<int>(w.size()));
      });
    }
#endif
    // 64-letter tokens of list words.
    const std::vector<std::string> list = lines_of(cache_dir() + "/sources/" + l.source + "/words.txt");
    std::mt19937 random(2024);
    std::vector<std::string> hostList;
    for (const std::string& w : list) {
      hostList.push_back(host_of(w));
    }
    double worst = 0;
    for (int k = 0; k < 200 && !hostList.empty(); ++k) {
      std::string token;
      while (token.size() < 64) token += hostList[random() % hostList.size()];
      token.resize(64);
      if (k % 2 == 1)
        for (char& ch : token) {
          const auto b = static_cast<unsigned char>(ch);
          if ((b >= 'a' && b <= 'z') || (b >= 0xE0 && b <= 0xFE && b != 0xF7))
            ch = static_cast<char>(b - 32);
        }
      const double t = thread_seconds_of([&] { fresh.check(token); });
      if (t > worst) {
        worst = t;
        f.worstToken = token;
      }
    }
    f.worst64 = worst;
    // Proposals for single edits. LINGU_BENCH_SEED draws another set of
    // edits (tune on one, report on another); LINGU_BENCH_MISSES=1 prints
    // the edits whose word lingu does not propose among its first five.
    if (const char* seed = std::getenv("LINGU_BENCH_SEED"))
      random.seed(static_cast<std::mt19937::result_type>(std::strtoul(seed, nullptr, 10)));
    const bool misses = std::getenv("LINGU_BENCH_MISSES") != nullptr;
    f.edits = f.editsCompounds = f.tested = 0;
    f.linguTop1 = f.linguTop5 = f.aspellTop1 = f.aspellTop5 = 0;
    for (unsigned k = 0; f.tested < 300 && k < 20000 && !hostList.empty(); ++k) {
      const std::string& word = hostList[random() % hostList.size()];
      if (word.size() < 5 || word.find_first_of("-'. ") != std::string::npos) continue;
      const std::string wrong = edit(word, k, random);
      ++f.edits;
      const int32_t rc = fresh.check(wrong);
      if (rc == 0) {
        if (fresh.compound()) ++f.editsCompounds;
        continue;
      }
#if LINGU_HAVE_ASPELL
      const std::string wrongUtf8 = utf8_of(wrong);
      if (a != nullptr && aspell_speller_check(a, wrongUtf8.c_str(), static_cast<int>(wrongUtf8.size())) != 0)
        continue;
#endif
      ++f.tested;
      const std::vector<std::string> p = fresh.propose(wrong);
      const auto at = std::find(p.begin(), p.end(), word);
      if (at == p.begin() && !p.empty()) ++f.linguTop1;
      if (at != p.end() && at - p.begin() < 5) {
        ++f.linguTop5;
      } else if (misses) {
        std::string shown;
        for (size_t i = 0; i < p.size() && i < 5; ++i) shown += " " + utf8_of(p[i]);
        std::printf("miss: %s -> %s:%s\n", utf8_of(wrong).c_str(), utf8_of(word).c_str(),
                    shown.c_str());
      }
#if LINGU_HAVE_ASPELL
      if (a != nullptr) {
        const AspellWordList* sl =
            aspell_speller_suggest(a, wrongUtf8.c_str(), static_cast<int>(wrongUtf8.size()));
        AspellStringEnumeration* e = aspell_word_list_elements(sl);
        const std::string want = utf8_of(word);
        int rank = 0;
        for (const char* s; (s = aspell_string_enumeration_next(e)) != nullptr && rank < 5; ++rank) {
          if (want == s) {
            if (rank == 0) ++f.aspellTop1;
            ++f.aspellTop5;
            break;
          }
        }
        delete_aspell_string_enumeration(e);
      }
#endif
    }
#if LINGU_HAVE_ASPELL
    if (a != nullptr) delete_aspell_speller(a);
#endif
  }
  state.counters["words_per_s"] = f.linguSeconds > 0 ? f.tokens / f.linguSeconds : 0;
}

void print(const Language& l, const Figures& f) {
  if (f.tokens == 0) return;
  std::printf("\n%s: %zu tokens of %s\n", l.name, f.tokens, l.text);
  std::printf("  lingu check:  %.0f words/s (one pass of a fresh database)\n", f.tokens / f.linguSeconds);
  if (f.aspellSeconds > 0) {
    std::printf("  aspell check: %.0f words/s\n", f.tokens / f.aspellSeconds);
    std::printf("  check ratio lingu/aspell: %.2f (above 1: lingu is faster)\n",
                f.aspellSeconds / f.linguSeconds);
  }
  std::printf("  tokens accepted as compounds: %.2f%%\n", 100.0 * f.compounds / f.tokens);
  std::printf("  slowest 64-letter token: %.3f ms (%s)\n", f.worst64 * 1e3,
              utf8_of(f.worstToken).c_str());
  std::printf("  proposals for %zu single edits neither dictionary holds:\n", f.tested);
  if (f.tested > 0) {
    std::printf("    lingu  top-1 %.1f%%, top-5 %.1f%%\n", 100.0 * f.linguTop1 / f.tested,
                100.0 * f.linguTop5 / f.tested);
    std::printf("    aspell top-1 %.1f%%, top-5 %.1f%%\n", 100.0 * f.aspellTop1 / f.tested,
                100.0 * f.aspellTop5 / f.tested);
  }
  if (f.edits > 0)
    std::printf("  edits accepted as compounds: %.2f%% of %zu\n", 100.0 * f.editsCompounds / f.edits,
                f.edits);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("French", run_language, 0)->Iterations(1)->Unit(benchmark::kSecond);
  benchmark::RegisterBenchmark("German", run_language, 1)->Iterations(1)->Unit(benchmark::kSecond);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (int k = 0; k < 2; ++k) print(kLanguages[k], g_figures[k]);
  return 0;
}
