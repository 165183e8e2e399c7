// lingu list beside aspell list and hunspell -l, as processes on the same
// inputs, each a fresh process (start-up counts):
//   - a Debian manual page rendered to text (bash(1), about 50,000 words),
//     a document seen once;
//   - about 1.7 M words of running text (English manual pages of sections
//     1, 5 and 8 rendered to text, in a fixed order);
//   - the American list shuffled, one word in twenty changed (words that
//     do not repeat);
//   - one word (start-up).
// Words per second come from the whole process's CPU time (user + system),
// the ratio against Aspell is printed per input. The rendered texts are
// cached in $XDG_CACHE_HOME/lingu/bench (else ~/.cache/lingu/bench).
//
// Also printed: false acceptances, that is one-letter edits of list words
// (seeded: delete, insert, substitute, swap) that no SCOWL list of any size
// holds and that the lexicon accepts, for the data of this build (SCOWL
// size 60) and for a lexicon built the earlier way from Debian's wamerican.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string cache_dir() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  const char* home = std::getenv("HOME");
  const std::string base = xdg != nullptr && xdg[0] != 0 ? xdg : std::string(home ? home : "/tmp") + "/.cache";
  const std::string dir = base + "/lingu/bench";
  fs::create_directories(dir);
  return dir;
}

bool run_shell(const std::string& command) { return std::system(command.c_str()) == 0; }

// A text file made once by a shell command (written to a temporary name,
// then renamed).
std::string cached(const std::string& name, const std::string& command) {
  const std::string path = cache_dir() + "/" + name;
  if (fs::exists(path) && fs::file_size(path) > 0) return path;
  const std::string temp = path + ".tmp." + std::to_string(getpid());
  if (!run_shell("(" + command + ") > '" + temp + "' 2>/dev/null")) {
    fs::remove(temp);
    return std::string();
  }
  fs::rename(temp, path);
  return path;
}

std::string bash_page() { return cached("bash.txt", "MANWIDTH=80 man bash | col -b"); }

// English manual pages, in name order, until about 1.7 M words.
std::string running_text() {
  return cached("manpages-1.7M.txt",
                "total=0; for f in $(ls /usr/share/man/man1/*.gz /usr/share/man/man5/*.gz "
                "/usr/share/man/man8/*.gz | sort); do t=$(MANWIDTH=80 man -l \"$f\" 2>/dev/null | "
                "col -b); printf '%s\\n' \"$t\"; total=$((total + $(printf '%s' \"$t\" | wc -w))); "
                "[ $total -ge 1700000 ] && break; done");
}

// The American list (wamerican) in a seeded order, one word in twenty
// with one letter changed: text whose words do not repeat.
std::string shuffled_list() {
  const std::string path = cache_dir() + "/shuffled-list.txt";
  if (fs::exists(path) && fs::file_size(path) > 0) return path;
  std::vector<std::string> words;
  std::ifstream in("/usr/share/dict/american-english");
  for (std::string w; std::getline(in, w);)
    if (!w.empty()) words.push_back(w);
  if (words.empty()) return std::string();
  std::mt19937 random(14);
  std::shuffle(words.begin(), words.end(), random);
  const std::string temp = path + ".tmp." + std::to_string(getpid());
  {
    std::ofstream out(temp);
    for (std::string& w : words) {
      if (random() % 20 == 0 && w.size() > 3)
        w[random() % w.size()] = static_cast<char>('a' + random() % 26);
      out << w << "\n";
    }
  }
  fs::rename(temp, path);
  return path;
}

size_t word_count(const std::string& path) {
  std::ifstream in(path);
  size_t n = 0;
  for (std::string w; in >> w;) ++n;
  return n;
}

// What one run of a program cost: CPU seconds (user + system, -1 when it
// failed) and its peak resident size in KB, both as wait4 reports them.
struct RunCost {
  double seconds;
  long peakKb;
};

// Runs argv with stdin from `input` and stdout to /dev/null.
RunCost run_cost(const std::vector<std::string>& argv, const std::string& input) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return {-1, 0};
  int status = 0;
  struct rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status)) return {-1, 0};
  return {static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
              static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6,
          usage.ru_maxrss};
}

bool have(const char* program) {
  return run_shell(std::string("command -v ") + program + " >/dev/null 2>&1");
}

std::vector<std::string> lingu_list(const std::string& data) {
  return {LINGU_HOST_PATH, "--data", data, "list"};
}

struct Tool {
  const char* name;
  std::vector<std::string> argv;
  bool present;
};

std::vector<Tool> tools() {
  return {{"lingu", lingu_list(LINGU_BENCH_DATA), true},
          {"aspell", {"aspell", "--lang=en_US", "--encoding=utf-8", "list"}, have("aspell")},
          {"hunspell", {"hunspell", "-d", "en_US", "-l"}, have("hunspell")}};
}

struct Input {
  const char* name;
  std::string path;
  size_t words;
};

const std::vector<Input>& inputs() {
  static std::vector<Input> all = [] {
    std::vector<Input> v;
    const std::string one = cache_dir() + "/one-word.txt";
    std::ofstream(one) << "hello\n";
    v.push_back({"one word", one, 1});
    const std::string page = bash_page();
    if (!page.empty()) v.push_back({"bash(1)", page, word_count(page)});
    const std::string list = shuffled_list();
    if (!list.empty()) v.push_back({"shuffled", list, word_count(list)});
    const std::string text = running_text();
    if (!text.empty()) v.push_back({"man pages", text, word_count(text)});
    return v;
  }();
  return all;
}

std::map<std::pair<std::string, std::string>, double> g_seconds;  // (tool, input) -> median CPU s
std::map<std::pair<std::string, std::string>, long> g_peak;  // (tool, input) -> median peak KB

void BM_List(benchmark::State& state, size_t tool, size_t input) {
  const Tool t = tools()[tool];
  if (!t.present) {
    state.SkipWithError("not installed");
    return;
  }
  if (input >= inputs().size()) {
    state.SkipWithError("input not available");
    return;
  }
  const Input& in = inputs()[input];
  std::vector<double> times;
  std::vector<long> peaks;
  for (auto _ : state) {
    const RunCost cost = run_cost(t.argv, in.path);
    if (cost.seconds < 0) {
      state.SkipWithError("the program failed");
      return;
    }
    times.push_back(cost.seconds);
    peaks.push_back(cost.peakKb);
    state.SetIterationTime(cost.seconds);
  }
  std::sort(times.begin(), times.end());
  std::sort(peaks.begin(), peaks.end());
  const double median = times[times.size() / 2];
  g_seconds[{t.name, in.name}] = median;
  g_peak[{t.name, in.name}] = peaks[peaks.size() / 2];
  state.counters["peak_kb"] = static_cast<double>(peaks[peaks.size() / 2]);
  state.counters["words_per_s"] = median > 0 ? static_cast<double>(in.words) / median : 0;
  state.counters["words"] = static_cast<double>(in.words);
}

// Every word of all SCOWL lists, any size: an edit in none of them is a
// misspelling.
std::set<std::string> scowl_words() {
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator("/usr/share/dict/scowl")) {
    std::ifstream in(e.path());
    for (std::string w; std::getline(in, w);) out.insert(w);
  }
  return out;
}

// Seeded one-letter edits of words of the list that no SCOWL list holds.
std::vector<std::string> misspellings(const std::set<std::string>& known, size_t count) {
  std::vector<std::string> words;
  std::ifstream in("/usr/share/dict/american-english");
  for (std::string w; std::getline(in, w);) {
    bool plain = w.size() >= 4;
    for (char c : w) plain = plain && c >= 'a' && c <= 'z';
    if (plain) words.push_back(w);
  }
  std::mt19937 random(20261227);
  std::vector<std::string> out;
  while (out.size() < count && !words.empty()) {
    std::string w = words[random() % words.size()];
    const size_t at = random() % w.size();
    const char letter = static_cast<char>('a' + random() % 26);
    switch (random() % 4) {
      case 0: w.erase(at, 1); break;
      case 1: w.insert(at, 1, letter); break;
      case 2: w[at] = letter; break;
      default:
        if (at + 1 < w.size()) std::swap(w[at], w[at + 1]);
        break;
    }
    if (known.count(w) == 0) out.push_back(w);
  }
  return out;
}

// How many of the words `lingu list` lets through, with the data of `dir`.
size_t accepted(const std::string& dir, const std::vector<std::string>& words) {
  const std::string input = cache_dir() + "/edits.txt";
  {
    std::ofstream out(input);
    for (const std::string& w : words) out << w << "\n";
  }
  const std::string listed = cache_dir() + "/edits.listed";
  if (!run_shell(std::string(LINGU_HOST_PATH) + " --data '" + dir + "' list < '" + input + "' > '" +
                 listed + "'"))
    return 0;
  std::ifstream in(listed);
  size_t wrong = 0;
  for (std::string w; std::getline(in, w);) ++wrong;
  return words.size() - wrong;
}

void false_acceptances() {
  const std::string old = cache_dir() + "/wamerican-data";
  fs::create_directories(old);
  if (!fs::exists(old + "/01-spell.dat") &&
      !run_shell(std::string(LINGU_BUILD_PATH) + " lexicon --quiet --language 16 --dialect us " +
                 "--supported-options 192 --block-size 256 --list /usr/share/dict/american-english " +
                 "--other-dialect-list /usr/share/dict/british-english --corrections " +
                 LINGU_SOURCE_DIR + "/data/corrections --out " + old + "/lexicon.dat && " +
                 LINGU_BUILD_PATH + " rules --quiet --lexicon " + old + "/lexicon.dat --source " +
                 LINGU_SOURCE_DIR + "/data/rules/english.rules --out " + old + "/01-spell.dat")) {
    std::printf("false acceptances: the wamerican lexicon could not be built\n");
    return;
  }
  const std::vector<std::string> edits = misspellings(scowl_words(), 20000);
  const size_t before = accepted(old, edits);
  const size_t after = accepted(LINGU_BENCH_DATA, edits);
  std::printf("\nfalse acceptances of %zu one-letter edits found in no SCOWL list:\n", edits.size());
  std::printf("  wamerican (104,334 words): %zu (%.2f %%)\n", before, 100.0 * before / edits.size());
  std::printf("  SCOWL size 60 (this build): %zu (%.2f %%)\n", after, 100.0 * after / edits.size());
}

void print_table() {
  std::printf("\n%-10s %-10s %12s %14s %10s %10s %10s\n", "input", "program", "CPU s", "words/s",
              "vs aspell", "peak KB", "vs aspell");
  for (const Input& in : inputs()) {
    const auto aspell = g_seconds.find({"aspell", in.name});
    const auto aspellPeak = g_peak.find({"aspell", in.name});
    for (const Tool& t : tools()) {
      const auto it = g_seconds.find({t.name, in.name});
      if (it == g_seconds.end()) continue;
      const double ratio = aspell != g_seconds.end() && it->second > 0 ? aspell->second / it->second : 0;
      const long peak = g_peak[{t.name, in.name}];
      const double peakRatio = aspellPeak != g_peak.end() && aspellPeak->second > 0
                                   ? static_cast<double>(peak) / static_cast<double>(aspellPeak->second)
                                   : 0;
      std::printf("%-10s %-10s %12.4f %14.0f %9.2fx %10ld %9.2fx\n", in.name, t.name, it->second,
                  it->second > 0 ? static_cast<double>(in.words) / it->second : 0, ratio, peak,
                  peakRatio);
    }
  }
  std::printf("(peak KB: the median of the runs' peak resident size; its ratio is lingu's over Aspell's)\n");
}

}  // namespace

int main(int argc, char** argv) {
  for (size_t input = 0; input < inputs().size(); ++input)
    for (size_t tool = 0; tool < tools().size(); ++tool)
      benchmark::RegisterBenchmark(
          (std::string("List/") + tools()[tool].name + "/" + inputs()[input].name).c_str(),
          [tool, input](benchmark::State& s) { BM_List(s, tool, input); })
          ->UseManualTime()
          ->Iterations(input == 0 ? 20 : 5)
          ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  print_table();
  false_acceptances();
  benchmark::Shutdown();
  return 0;
}
