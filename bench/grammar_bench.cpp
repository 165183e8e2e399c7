// The grammar engine on Debian Policy 4.6.2.0 (policy.txt, about 70,000
// words; bench/setup-grammar.sh fetches it): sentences per second at
// function 13 with the word-layer calls and heap allocations per sentence,
// the spell-only pass in words per second beside the word call (PRword
// function 3) over the same words and beside `aspell list` with the word-call
// benchmark's US master dictionary, the time per token of one sentence of
// 10,000 tokens (token limit raised) against sentences of 30, and function 14
// with every rule section beside GNU diction (its English phrase file) on the
// same text.
//
// Every iteration opens a fresh database, so each pass is one over a document
// the engine has not seen (its verified-word cache starts empty).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/grammar/buffer_call.h"
#include "engine/proof/app_table.h"
#include "engine/proof/database.h"
#include "engine/proof/error_record.h"
#include "engine/proof/language_tables.h"
#include "engine/proof/word_call.h"
#include "tools/lingu/encoding.h"
#include "tools/lingu/words.h"

// Heap allocations are counted by wrapping malloc.
static std::atomic<uint64_t> g_mallocs{0};
// Glibc's own allocator under its internal name. The replacement malloc has to call this one,
// since calling malloc again would recurse without end.
extern "C" void* __libc_malloc(size_t);
extern "C" void* malloc(size_t n) {
  // Relaxed order is enough because the counter guards no other data. Requests that reach calloc
  // or realloc directly are not added here.
  g_mallocs.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(n);
}

namespace {

// A non-empty XDG_CACHE_HOME wins and gets "/lingu"; otherwise HOME, or "." without it, gets
// "/.cache/lingu". A file that cannot be opened yields an empty string, which the benchmarks
// detect through text().empty() and report as skipped.
std::string policy_text() {
  const char* home = std::getenv("HOME");
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  std::string path = xdg != nullptr && xdg[0] != 0 ? std::string(xdg) : std::string(home != nullptr ? home : ".");
  path.append(xdg != nullptr && xdg[0] != 0 ? "/lingu" : "/.cache/lingu");
  path.append("/debian-policy-4.6.2.0/policy.txt");
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string host_text(const std::string& utf8) {
  std::string out;
  for (size_t at = 0; at < utf8.size();) {
    const lingu::host::Decoded d = lingu::host::decode_one(utf8, at);
    // A decoded size of 0 still moves on by one byte, so the loop ends on any input.
    at += d.size > 0 ? static_cast<size_t>(d.size) : 1;
    // A character that decodes to 0 becomes a space, which keeps zero bytes out of the text handed
    // to the engine as zero-terminated buffers.
    out.push_back(d.byte == 0 ? ' ' : static_cast<char>(d.byte));
  }
  return out;
}

const std::string& text() {
  static const std::string t = host_text(policy_text());
  return t;
}

// Owns one application entry and one open database: the constructor opens them in that order and
// the destructor closes them in reverse. Callers must test open before using db.
struct Engine {
  _PR_APP_IO app{};
  _PR_DB_IO db{};
  _SLFSPEC spec{};
  std::string name = "01-spell.dat";
  bool open = false;
  explicit Engine(uint16_t tokenLimit = 30) {
    app.flags = 0;
    if (PRapp(&app, 1, 0) != 0) return;
    // The pointer leads into this object's own string, and db.lexicon below points at this
    // object's spec, so an Engine must stay where it was built and not be copied.
    spec.name = name.data();
    std::snprintf(spec.path, sizeof spec.path, "%s/", LINGU_BENCH_DATA);
    db.appId = app.appId;
    db.special[3] = 255;
    db.extraByte = 1;
    db.extraWord = tokenLimit;
    db.language = 16;
    db.optionsAsked = 128;
    db.dialectAsked = 128;
    db.cacheBytes = 8192;
    db.numberFormat = 6;
    db.lexicon = &spec;
    // Bit 4 of the result is tolerated: a return of 0 or 4 counts as open, while 5 leaves 1 after
    // the mask and counts as failed.
    open = (PRdb(&db, 1, 0) & ~4) == 0;
  }
  ~Engine() {
    if (open) PRdb(&db, 2, 0);
    PRapp(&app, 2, 0);
  }
};

struct Walked {
  uint64_t sentences = 0;
  uint64_t words = 0;
  uint64_t verified = 0;
};

// Walks the text in windows of at most 65,535 bytes.
Walked walk(Engine& e, const std::string& all, int16_t function, uint16_t mode) {
  Walked w;
  int16_t limits[4] = {0, 0, 0, 0};
  uint8_t layout[6] = {0, 1, 0, 0, 0, 0};
  _PR_BUF_IO io{};
  io.appId = e.app.appId;
  io.dbId = e.db.dbId;
  io.limits = limits;
  io.layout = layout;
  io.hostLanguage = 16;
  size_t base = 0;
  std::vector<unsigned char> window;
  // Set when a window that is not the last yields no sentence at its very start. The same window
  // is then tried again with option 32, as if the text ended there; the next sentence delivered
  // clears it.
  bool force = false;
  while (base < all.size()) {
    // io.length and io.pos are 16 bits wide, so 65,535 is the largest window they can describe.
    // The zero byte appended below is not part of n.
    const size_t n = std::min<size_t>(all.size() - base, 65535);
    window.assign(all.begin() + static_cast<std::ptrdiff_t>(base), all.begin() + static_cast<std::ptrdiff_t>(base + n));
    window.push_back(0);
    const bool end = base + n == all.size();
    io.text = window.data();
    io.length = static_cast<uint16_t>(n);
    io.pos = 0;
    for (;;) {
      io.options = end || force ? 32 : 0;
      const int32_t rc = PRbuf(&io, function, mode);
      if (rc == 200) {
        // Code 200 ends the work on this window. If more text follows, the next window starts at
        // the position reached, not at the window's end: from base 0 with io.pos 65,400 it starts
        // at byte 65,400, so a sentence cut by the edge is read again whole.
        io.pos = static_cast<uint16_t>(io.pos + io.consumed);
        if (end) base = all.size();
        else if (io.pos == 0) { force = true; continue; }
        else base += io.pos;
        break;
      }
      // Any other code, or a sentence that consumed nothing, ends the whole walk, since going on
      // could loop at the same place. The counts gathered so far are returned with no sign of the
      // early stop.
      if (rc != 0 || io.consumed == 0) { base = all.size(); break; }
      force = false;
      ++w.sentences;
      const SentenceState* st = PRGetAppElem(e.app.appId)->sentence;
      for (const TokenNode* t = st->first; t != nullptr; t = t->next) {
        if (t->type >= 0) ++w.words;
        // Counts a token when bit 0x10000000 is set together with at least one of the bits in 0xE:
        // 0x10000002 counts, 0x10000001 does not. The sum becomes the PRLum/sentence counter.
        if ((t->type & 0x10000000) != 0 && (t->type & 0xE) != 0) ++w.verified;
      }
      PRbuf(&io, 17, 0);
      io.pos = static_cast<uint16_t>(io.pos + io.consumed);
      if (io.pos >= io.length) { base += io.pos; break; }
    }
  }
  return w;
}

// Left at 0 until the matching benchmark has run, which main takes as the sign to leave out a
// ratio.
double g_spellOnlyWords = 0, g_wordCallWords = 0, g_aspellWords = 0;
// The same rates over the processor time of the thread: on a loaded machine
// the wall clock counts the other processes' turns too.
double g_spellOnlyCpuWords = 0, g_wordCallCpuWords = 0;

double thread_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_Function13Sentences(benchmark::State& state) {
  if (text().empty()) { state.SkipWithError("no policy.txt: run bench/setup-grammar.sh"); return; }
  Walked w;
  uint64_t mallocs = 0;
  for (auto _ : state) {
    Engine e;
    if (!e.open) { state.SkipWithError("no English data"); return; }
    // Read after the database is open, so the allocations of opening it are left out of the count.
    // The benchmark's own clock does include the opening and closing.
    const uint64_t before = g_mallocs.load();
    w = walk(e, text(), 13, 0);
    mallocs = g_mallocs.load() - before;
  }
  // The library multiplies this by the iterations and divides by the time, so w may hold the last
  // pass alone: 1,000 sentences in 3 passes over 6 s give 500 per second.
  state.counters["sentences/s"] = benchmark::Counter(static_cast<double>(w.sentences), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["sentences"] = static_cast<double>(w.sentences);
  state.counters["PRLum/sentence"] = static_cast<double>(w.verified) / static_cast<double>(w.sentences);
  state.counters["mallocs/sentence"] = static_cast<double>(mallocs) / static_cast<double>(w.sentences);
}

void BM_SpellOnlyPass(benchmark::State& state) {
  if (text().empty()) { state.SkipWithError("no policy.txt"); return; }
  // Words are counted by split_words and not by walk, so this rate and those of the word call and
  // aspell share the same number of words.
  const size_t words = lingu::host::split_words(text()).size();
  double seconds = 0, cpu = 0;
  for (auto _ : state) {
    Engine e;
    if (!e.open) { state.SkipWithError("no English data"); return; }
    // Own clocks surround the walk alone, leaving the opening of the database out of the rates.
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = thread_seconds();
    walk(e, text(), 12, 8);
    cpu += thread_seconds() - c0;
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  g_spellOnlyWords = static_cast<double>(words) * static_cast<double>(state.iterations()) / seconds;
  g_spellOnlyCpuWords = static_cast<double>(words) * static_cast<double>(state.iterations()) / cpu;
  state.counters["words/s"] = g_spellOnlyWords;
  state.counters["cpu words/s"] = g_spellOnlyCpuWords;
}

void BM_WordCallSameWords(benchmark::State& state) {
  if (text().empty()) { state.SkipWithError("no policy.txt"); return; }
  const auto words = lingu::host::split_words(text());
  double seconds = 0, cpu = 0;
  unsigned char work[kPrWorkBlockSize];
  for (auto _ : state) {
    Engine e;
    if (!e.open) { state.SkipWithError("no English data"); return; }
    _PR_WORD_IO io{};
    io.appId = e.app.appId;
    io.dbId = e.db.dbId;
    io.splitPunctuation = 1;
    io.workBlock = work;
    std::string buffer;
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = thread_seconds();
    for (const auto& w : words) {
      // io.word takes a writable pointer, so the engine gets a copy and the word list stays intact
      // for the next pass. The buffer lives outside the loop to reuse its capacity.
      buffer = w.host;
      io.word = reinterpret_cast<unsigned char*>(buffer.data());
      PRword(&io, 3, 0);
      // Follows every check and lies within the timed span, so its cost is part of the word-call
      // rate.
      PRword(&io, 17, 0);
    }
    cpu += thread_seconds() - c0;
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  g_wordCallWords = static_cast<double>(words.size()) * static_cast<double>(state.iterations()) / seconds;
  g_wordCallCpuWords = static_cast<double>(words.size()) * static_cast<double>(state.iterations()) / cpu;
  state.counters["words/s"] = g_wordCallWords;
  state.counters["cpu words/s"] = g_wordCallCpuWords;
}

void BM_AspellList(benchmark::State& state) {
#ifdef LINGU_ASPELL_MASTER
  if (text().empty()) { state.SkipWithError("no policy.txt"); return; }
  const size_t words = lingu::host::split_words(text()).size();
  char path[] = "/tmp/lingu-policy-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) { state.SkipWithError("no temporary file"); return; }
  // mkstemp is needed just to create a unique file; the stream below opens it again by name. It
  // gets the UTF-8 original, not the host text, to match the --encoding option.
  close(fd);
  { std::ofstream(path, std::ios::binary) << policy_text(); }
  std::string command = "aspell --lang=en --encoding=utf-8 --master=";
  command.append(LINGU_ASPELL_MASTER);
  command.append(" list < ");
  command.append(path);
  command.append(" > /dev/null");
  double seconds = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    // The time covers starting the shell and aspell and loading its dictionary. A failure breaks
    // out instead of returning, so that the temporary file is still removed.
    if (std::system(command.c_str()) != 0) { state.SkipWithError("aspell failed"); break; }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  std::remove(path);
  if (seconds > 0) g_aspellWords = static_cast<double>(words) * static_cast<double>(state.iterations()) / seconds;
  state.counters["words/s"] = g_aspellWords;
#else
  state.SkipWithError("aspell not found at configure time");
#endif
}

// Time per token of sentences of n tokens (the token limit raised to n).
void BM_TokensPerSentence(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::string sentence;
  // Builds n - 1 words, and "end." closes the sentence. For n = 30 that is 29 words plus "end".
  for (int k = 0; k < n - 1; ++k) sentence.append(k % 7 == 0 ? "the " : "word ");
  sentence.append("end.\n");
  std::string all;
  // Keeps the amount of text nearly equal for both arguments: 333 sentences of 30, or one of
  // 10,000.
  const int copies = 10000 / n;
  for (int k = 0; k < copies; ++k) {
    // Replaces the "t" of the leading "the" by a capital, so that every copy begins like a
    // sentence.
    all.push_back('T');
    all.append(sentence, 1, std::string::npos);
  }
  // The limit leaves 8 tokens of room above n, 10,008 for n = 10,000. The engine is opened once,
  // before the loop, so its opening is not timed and passes after the first meet a database that
  // has already seen this text.
  Engine e(static_cast<uint16_t>(n < 30 ? 30 : n + 8));
  if (!e.open) { state.SkipWithError("no English data"); return; }
  uint64_t tokens = 0;
  for (auto _ : state) tokens += walk(e, all, 13, 0).words + copies;
  // kIsRate with kInvert yields time divided by tokens, in seconds: 2 s for 10,000,000 tokens is
  // 2e-7.
  state.counters["ns/token"] = benchmark::Counter(static_cast<double>(tokens), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

// Seconds for one pass over the text, not rates as in the globals above.
double g_function14Seconds = 0, g_dictionSeconds = 0;

// Function 14 (every level) with the rule sections (triggered rules,
// punctuation, expressions, endings), and with them hidden from the engine:
// the cost of the rules themselves.
void function14(benchmark::State& state, bool rules) {
  if (text().empty()) { state.SkipWithError("no policy.txt"); return; }
  Walked w;
  double seconds = 0;
  for (auto _ : state) {
    Engine e;
    if (!e.open) { state.SkipWithError("no English data"); return; }
    PrDbElem* db = PRGetDbElem(e.app.appId, e.db.dbId);
    PrLangTables* lt = db->tables;
    // The sizes and pointers are saved before anything is hidden, because the tables belong to the
    // open database and must be put back after the walk.
    const uint32_t triggers = lt->records7.size;
    const uint16_t chains = static_cast<uint16_t>(lt->table98.size);
    PrPunctuation* punctuation = db->punctuation;
    PrExpressions* expressions = db->expressions;
    PrEndingTable* endings = db->endings;
    if (!rules) {
      lt->records7.size = lt->table98.size = 0;
      db->punctuation = nullptr;
      db->expressions = nullptr;
      db->endings = nullptr;
    }
    const auto t0 = std::chrono::steady_clock::now();
    w = walk(e, text(), 14, 0);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // Restored before e goes out of scope, so that closing the database finds the values that
    // opening it left.
    lt->records7.size = triggers;
    lt->table98.size = chains;
    db->punctuation = punctuation;
    db->expressions = expressions;
    db->endings = endings;
  }
  if (rules) g_function14Seconds = seconds / static_cast<double>(state.iterations());
  state.counters["sentences/s"] =
      static_cast<double>(w.sentences) * static_cast<double>(state.iterations()) / seconds;
  state.counters["sentences"] = static_cast<double>(w.sentences);
}

// GNU diction with its English phrase file over the same text, a fresh
// process each time; its own count of sentences.
void BM_Diction(benchmark::State& state) {
  if (text().empty()) { state.SkipWithError("no policy.txt"); return; }
  if (std::system("command -v diction >/dev/null 2>&1") != 0) {
    state.SkipWithError("diction is not installed (apt-get install diction)");
    return;
  }
  char path[] = "/tmp/lingu-policy-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) { state.SkipWithError("no temporary file"); return; }
  close(fd);
  { std::ofstream(path, std::ios::binary) << policy_text(); }
  // Standard error is merged in and tail keeps the last line, where the sentence count is
  // expected.
  const std::string command = std::string("diction -L en < ") + path + " 2>&1 | tail -n 1";
  double seconds = 0;
  double sentences = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    FILE* p = popen(command.c_str(), "r");
    if (p == nullptr) { state.SkipWithError("diction failed"); break; }
    char line[256] = {0};
    if (std::fgets(line, sizeof line, p) == nullptr) line[0] = 0;
    // Waits for the pipeline to finish, so the time covers the whole process and not just its
    // first line of output.
    pclose(p);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // "N phrases in M sentences found."
    const char* in = std::strstr(line, " in ");
    // Skips the four characters of " in ": "12 phrases in 340 sentences found." gives 340. Without
    // a match the count of the earlier pass stays.
    if (in != nullptr) sentences = std::atof(in + 4);
  }
  std::remove(path);
  if (seconds > 0) g_dictionSeconds = seconds / static_cast<double>(state.iterations());
  state.counters["sentences/s"] = sentences * static_cast<double>(state.iterations()) / seconds;
  state.counters["sentences"] = sentences;
}
void BM_Function14WithRules(benchmark::State& state) { function14(state, true); }
void BM_Function14WithoutRules(benchmark::State& state) { function14(state, false); }
BENCHMARK(BM_Function14WithRules)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Function14WithoutRules)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Diction)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK(BM_Function13Sentences)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SpellOnlyPass)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WordCallSameWords)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AspellList)->Unit(benchmark::kMillisecond)->Iterations(3);
// The arguments arrive as state.range(0). No iteration count is fixed here, so the library chooses
// it.
BENCHMARK(BM_TokensPerSentence)->Arg(30)->Arg(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Each ratio needs both of its benchmarks, and a filter on the command line or a skipped run may
  // leave one out. This one divides rates, so above 1 the spell-only pass is faster.
  if (g_spellOnlyWords > 0 && g_wordCallWords > 0)
    std::printf("spell-only pass / PRword function 3: %.2f (processor time: %.2f)\n",
                g_spellOnlyWords / g_wordCallWords, g_spellOnlyCpuWords / g_wordCallCpuWords);
  // Here times are divided, so a value below 1 means the engine is the faster one.
  if (g_function14Seconds > 0 && g_dictionSeconds > 0)
    std::printf("function 14 with the rules / diction, time for the same text: %.2f\n",
                g_function14Seconds / g_dictionSeconds);
  if (g_spellOnlyWords > 0 && g_aspellWords > 0)
    std::printf("spell-only pass / aspell list: %.2f\n", g_spellOnlyWords / g_aspellWords);
  return 0;
}
