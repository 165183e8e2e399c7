// The word call on the further languages' data, beside GNU Aspell with the
// language's Debian dictionary, one thread each, in one run:
//
//   - words per second (of the thread's processor time) through PRword
//     function 3 over the words of Debian's manual pages in the language,
//     rendered as text (lingu's word finder in the language's host set;
//     without such pages, 200,000 words drawn from the language's list, 5 %
//     of them with a single edit), one pass of a fresh database as a user
//     meets it, Aspell's words per second over the same words, and the
//     ratio; the time each takes to open its dictionary is printed apart;
//   - proposals: single edits (insertion, omission, substitution,
//     transposition, with letters of the language) of list words that
//     neither dictionary holds; the share whose word is the first proposal
//     (top-1) or among the first five (top-5), for PRword 8 (after the
//     error's own alternatives) and for Aspell. A Russian word with ё counts
//     as found when lingu proposes it as its default dialect writes it
//     (with е); the share against the list's own spelling is printed too.
//
// Brazilian Portuguese is beside an Aspell dictionary made from wbrazilian,
// the list lingu's pt-BR data is built from; French and German (their
// manual pages too) beside the French and German bench's Aspell
// dictionaries, made from the word lists of lingu's data.
//
// Set-up: bench/setup-further-languages.sh (the Aspell dictionaries and the
// manual pages), bench/setup-language-bench.sh (French and German) and the
// data of tools/build-data --lang TAG. Run
//   build/release/bench/further_languages_bench [--benchmark_filter=TAG]
// LINGU_BENCH_SEED=N draws other words and edits (default 2026), so that
// data can be tuned on one seed and measured on another;
// LINGU_BENCH_PROPOSALS_ONLY=1 skips the speed part and LINGU_BENCH_MISSES=1
// prints each edit whose word lingu does not propose first (word, edit and
// lingu's first five proposals, in UTF-8).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/proof/app_table.h"
#include "engine/proof/database.h"
#include "engine/proof/error_record.h"
#include "engine/proof/string_list.h"
#include "engine/proof/word_call.h"
#include "tools/lingu/encoding.h"
#include "tools/lingu/words.h"
#include "bench/language_sample.h"
#include "bench/language_word_caller.h"

#if LINGU_HAVE_ASPELL
#include <aspell.h>
#endif

namespace {

using lingu::bench::cache_dir;
using lingu::bench::host_of;
using lingu::bench::single_edit;

struct Language {
  const char* tag;
  int16_t number;
  const char* file;
  const char* aspellMaster;  // the .multi file of Debian's dictionary
  int hostSet;  // ISO 8859 part of the host set (0: Windows-1252)
  // French and German: the text and the Aspell files of the French and
  // German bench (bench/setup-language-bench.sh), in the bench cache.
  const char* text = nullptr;
  const char* aspellDir = nullptr;
  const char* aspellLang = nullptr;
};

const Language kLanguages[] = {
    {"cs-CZ", 1, "42-spell.dat", "cs", 2},          {"ru-RU", 2, "07-spell.dat", "ru", 5},
    {"it-IT", 9, "39-spell.dat", "it", 0},          {"ca-ES", 3, "34c-spell.dat", "ca-general", 0},
    {"es-ES", 8, "34-spell.dat", "es", 0},          {"pt-PT", 12, "03-spell.dat", "pt_PT", 0},
    {"pt-BR", 12, "55-spell.dat", "pt_BR", 0},
    {"da-DK", 10, "45-spell.dat", "da", 0},         {"nl-NL", 11, "31-spell.dat", "nl", 0},
    {"sv-SE", 7, "46-spell.dat", "sv", 0},          {"nb-NO", 13, "47-spell.dat", "nb", 0},
    {"el-GR", 15, "30-spell.dat", "el", 7},
    {"fr-FR", 5, "33-spell.dat", "fr.rws", 0, "language/manpages-fr.txt", "language/aspell", "fr"},
    {"de-DE", 6, "49-ospell.dat", "de.rws", 0, "language/manpages-de.txt", "language/aspell", "de-1901"},
};
constexpr int kCount = sizeof kLanguages / sizeof kLanguages[0];

void use_host_set(const Language& l) {
  lingu::host::use_code_page_8859_2(l.hostSet == 2);
  lingu::host::use_code_page_8859_5(l.hostSet == 5);
  lingu::host::use_code_page_8859_7(l.hostSet == 7);
}

class Lingu : public lingu::bench::LanguageWordCaller {
 public:
  explicit Lingu(const Language& l) : LanguageWordCaller(l.file, l.number) {}
};

#if LINGU_HAVE_ASPELL
AspellSpeller* aspell(const Language& l) {
  const std::string dir = cache_dir() + "/bench/" + (l.aspellDir != nullptr ? l.aspellDir : "further/aspell");
  AspellConfig* config = new_aspell_config();
  if (l.aspellLang != nullptr) aspell_config_replace(config, "lang", l.aspellLang);
  aspell_config_replace(config, "data-dir", dir.c_str());
  aspell_config_replace(config, "dict-dir", dir.c_str());
  const std::string master = l.aspellLang != nullptr ? dir + "/" + l.aspellMaster
                                                     : std::string(l.aspellMaster) + ".multi";
  aspell_config_replace(config, "master", master.c_str());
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

// The thread's processor time of a run: the machine may be shared, and both
// spell checkers run in this one thread.
double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

template <typename F>
double seconds_of(F&& f) {
  const double start = cpu_seconds();
  f();
  return cpu_seconds() - start;
}

std::string text_path(const Language& l) {
  return cache_dir() + "/bench/" +
         (l.text != nullptr ? std::string(l.text) : "further/manpages-" + std::string(l.tag) + ".txt");
}

// The words of the language's manual pages, if they are in the cache: host
// bytes and UTF-8 as written.
bool manual_page_words(const Language& l, std::vector<std::string>& host,
                       std::vector<std::string>& utf8) {
  std::ifstream in(text_path(l));
  if (!in) return false;
  for (std::string line; std::getline(in, line);)
    for (lingu::host::Word& w : lingu::host::split_words(line)) {
      host.push_back(std::move(w.host));
      utf8.push_back(std::move(w.utf8));
    }
  return !host.empty();
}

struct Figures {
  size_t tokens = 0, listWords = 0;
  bool manualPages = false;
  double linguSeconds = 0, aspellSeconds = 0;
  double linguOpen = 0, aspellOpen = 0;
  size_t tested = 0, linguTop1 = 0, linguTop5 = 0, aspellTop1 = 0, aspellTop5 = 0;
  size_t linguTop1Listed = 0, linguTop5Listed = 0;  // against the list's own spelling
  bool aspellRan = false;
};

Figures g_figures[kCount];

unsigned long env_number(const char* name, unsigned long fallback) {
  const char* v = std::getenv(name);
  return v != nullptr && v[0] != 0 ? std::strtoul(v, nullptr, 10) : fallback;
}

// The list word as lingu's default dialect spells it: Russian writes е for
// ё there (the ё spellings are its other dialect), so a list word it rejects
// is looked for with е.
std::string dialect_spelling(const Language& l, const std::string& word, Lingu& lingu) {
  if (l.hostSet != 5 || lingu.check(word) == 0) return word;
  std::string e = word;
  for (char& c : e) {
    if (static_cast<unsigned char>(c) == 0xF1) c = static_cast<char>(0xD5);  // ё -> е
    if (static_cast<unsigned char>(c) == 0xA1) c = static_cast<char>(0xB5);  // Ё -> Е
  }
  return lingu.check(e) == 0 ? e : word;
}

void print_miss(const std::string& word, const std::string& wrong, const std::vector<std::string>& p) {
  std::printf("miss %s <- %s :", lingu::host::to_utf8(word).c_str(), lingu::host::to_utf8(wrong).c_str());
  for (size_t k = 0; k < p.size() && k < 5; ++k) std::printf(" %s", lingu::host::to_utf8(p[k]).c_str());
  std::printf("\n");
}

void run_language(benchmark::State& state, int index) {
  const Language& l = kLanguages[index];
  Figures& f = g_figures[index];
  use_host_set(l);
  // The list words (host bytes and UTF-8) and the letters they use.
  std::vector<std::string> host, utf8;
  std::string letters;
  bool seen[256] = {};
  {
    std::ifstream in(cache_dir() + "/sources/" + l.tag + "/words.txt");
    for (std::string line; std::getline(in, line);) {
      const std::string h = host_of(line);
      if (h.size() < 5 || h.size() > 40 || h.find_first_of("-'. ") != std::string::npos) continue;
      for (char c : h) {
        const auto b = static_cast<unsigned char>(c);
        if (!seen[b] && b >= 'a') letters += c;
        seen[b] = true;
      }
      host.push_back(h);
      utf8.push_back(line);
    }
  }
  {
    Lingu probe(l);
    if (!probe.ok() || host.empty()) {
      state.SkipWithError("no data or no word list (tools/build-data --lang TAG)");
      return;
    }
  }
  f.listWords = host.size();
  for (auto _ : state) {
    std::mt19937 random(static_cast<std::mt19937::result_type>(env_number("LINGU_BENCH_SEED", 2026)));
    const bool speed = env_number("LINGU_BENCH_PROPOSALS_ONLY", 0) == 0;
    const bool misses = env_number("LINGU_BENCH_MISSES", 0) != 0;
    // Only the check figures, as for a profile of the check alone.
    const bool proposals = env_number("LINGU_BENCH_CHECK_ONLY", 0) == 0;
    std::vector<std::string> tokens, tokensUtf8;
    f.manualPages = manual_page_words(l, tokens, tokensUtf8);
    for (int k = 0; !f.manualPages && k < 200000; ++k) {
      const size_t pick = random() % host.size();
      std::string w = host[pick];
      if (random() % 20 == 0) w = single_edit(w, static_cast<unsigned>(random()), letters, random);
      tokens.push_back(w);
      tokensUtf8.push_back(lingu::host::to_utf8(w));
    }
    f.tokens = tokens.size();
    std::unique_ptr<Lingu> opened;
    f.linguOpen = seconds_of([&] { opened = std::make_unique<Lingu>(l); });
    Lingu& fresh = *opened;
    if (speed)
      f.linguSeconds = seconds_of([&] {
        for (const std::string& w : tokens) fresh.check(w);
      });
#if LINGU_HAVE_ASPELL
    AspellSpeller* a = nullptr;
    f.aspellOpen = seconds_of([&] { a = aspell(l); });
    f.aspellRan = a != nullptr;
    if (a != nullptr && speed)
      f.aspellSeconds = seconds_of([&] {
        for (const std::string& w : tokensUtf8)
          aspell_speller_check(a, w.c_str(), static_cast<int>(w.size()));
      });
#endif
    f.tested = f.linguTop1 = f.linguTop5 = f.aspellTop1 = f.aspellTop5 = 0;
    for (unsigned k = 0; proposals && f.tested < 300 && k < 20000; ++k) {
      const size_t pick = random() % host.size();
      const std::string& word = host[pick];
      const std::string wrong = single_edit(word, k, letters, random);
      if (fresh.check(wrong) == 0) continue;
      const std::string wrongUtf8 = lingu::host::to_utf8(wrong);
#if LINGU_HAVE_ASPELL
      if (a == nullptr ||
          aspell_speller_check(a, wrongUtf8.c_str(), static_cast<int>(wrongUtf8.size())) != 0)
        continue;
#endif
      ++f.tested;
      const std::vector<std::string> p = fresh.propose(wrong);
      const auto listed = std::find(p.begin(), p.end(), word);
      if (listed == p.begin() && !p.empty()) ++f.linguTop1Listed;
      if (listed != p.end() && listed - p.begin() < 5) ++f.linguTop5Listed;
      const std::string spelled = dialect_spelling(l, word, fresh);
      const auto at = std::find(p.begin(), p.end(), spelled);
      if (at == p.begin() && !p.empty()) ++f.linguTop1;
      if (at != p.end() && at - p.begin() < 5) ++f.linguTop5;
      if (misses && at != p.begin()) print_miss(spelled, wrong, p);
#if LINGU_HAVE_ASPELL
      const AspellWordList* sl =
          aspell_speller_suggest(a, wrongUtf8.c_str(), static_cast<int>(wrongUtf8.size()));
      AspellStringEnumeration* e = aspell_word_list_elements(sl);
      int rank = 0;
      for (const char* s; (s = aspell_string_enumeration_next(e)) != nullptr && rank < 5; ++rank) {
        if (utf8[pick] == s) {
          if (rank == 0) ++f.aspellTop1;
          ++f.aspellTop5;
          break;
        }
      }
      delete_aspell_string_enumeration(e);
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
  if (f.manualPages)
    std::printf("\n%s: %zu words of %s\n", l.tag, f.tokens, text_path(l).c_str());
  else
    std::printf("\n%s: %zu words drawn from the list's %zu, 5 %% with a single edit (no manual pages)\n",
                l.tag, f.tokens, f.listWords);
  if (f.linguSeconds > 0)
    std::printf("  lingu check:  %.0f words/s of processor time (one pass of a fresh database; open %.1f ms)\n",
                f.tokens / f.linguSeconds, f.linguOpen * 1e3);
  if (f.aspellSeconds > 0 && f.linguSeconds > 0) {
    std::printf("  aspell check: %.0f words/s (%s %s; open %.1f ms)\n", f.tokens / f.aspellSeconds,
                std::strcmp(l.tag, "pt-BR") == 0 ? "made from wbrazilian:"
                : l.aspellLang != nullptr        ? "made from lingu's word list:"
                                                 : "Debian's",
                l.aspellMaster,
                f.aspellOpen * 1e3);
    std::printf("  check ratio lingu/aspell: %.2f (above 1: lingu is faster)\n",
                f.aspellSeconds / f.linguSeconds);
  }
  std::printf("  proposals for %zu single edits neither dictionary holds:\n", f.tested);
  if (f.tested > 0) {
    std::printf("    lingu  top-1 %.1f%%, top-5 %.1f%%\n", 100.0 * f.linguTop1 / f.tested,
                100.0 * f.linguTop5 / f.tested);
    if (f.linguTop1Listed != f.linguTop1 || f.linguTop5Listed != f.linguTop5)
      std::printf("    lingu  top-1 %.1f%%, top-5 %.1f%% against the list's spelling (ё kept)\n",
                  100.0 * f.linguTop1Listed / f.tested, 100.0 * f.linguTop5Listed / f.tested);
    if (f.aspellRan)
      std::printf("    aspell top-1 %.1f%%, top-5 %.1f%%\n", 100.0 * f.aspellTop1 / f.tested,
                  100.0 * f.aspellTop5 / f.tested);
  }
}

}  // namespace

int main(int argc, char** argv) {
  for (int k = 0; k < kCount; ++k)
    benchmark::RegisterBenchmark(kLanguages[k].tag, run_language, k)
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (int k = 0; k < kCount; ++k) print(kLanguages[k], g_figures[k]);
  return 0;
}
