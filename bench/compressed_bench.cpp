// Compressed user dictionaries: the cost of opening one (header, tables and
// the negative-entry filter) and of one lookup, by dictionary size and block
// size, and the compiler's time per 100,000 words. Targets: a 100,000-word
// dictionary opens in under 20 ms, and a lookup costs under 2 microseconds.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/userdict/applications.h"
#include "engine/userdict/compiler.h"
#include "engine/userdict/dictionaries.h"
#include "engine/userdict/records.h"

namespace {

const char kWordList[] = "/usr/share/dict/american-english";

// Words of the system word list that the engine's Western set spells (or,
// without the list, made-up words), every 13th a negative entry with a
// replacement text.
std::vector<std::string> source_words() {
  std::vector<std::string> words;
  std::ifstream in(kWordList, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    std::string w;
    bool ok = !line.empty() && line.size() <= 64;
    for (size_t i = 0; i < line.size() && ok; ++i) {
      const unsigned char c = static_cast<unsigned char>(line[i]);
      if (c < 0x80 && c > 0x20 && c != '#' && c != '=') {
        w += static_cast<char>(c);
      } else if ((c == 0xC2 || c == 0xC3) && i + 1 < line.size()) {
        const unsigned char d = static_cast<unsigned char>(line[++i]);
        w += static_cast<char>(c == 0xC2 ? d : d + 0x40);
      } else {
        ok = false;
      }
    }
    if (ok) words.push_back(w);
  }
  for (int k = 0; words.size() < 100000; ++k) {
    std::string w;
    for (int n = k + 1; n > 0; n /= 26) w += static_cast<char>('a' + n % 26);
    w += "ing";
    words.push_back(w);
  }
  return words;
}

class Bench {
 public:
  Bench() {
    char pattern[] = "/tmp/lingu-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    dir_ = std::string(pattern) + "/";
    PdAppRequest app{};
    if (PDapp(&app, kPdAppRegister) != 0) std::abort();
    app_ = app.application;
    words_ = source_words();
  }
  ~Bench() {
    PdAppRequest app{};
    app.application = app_;
    PDapp(&app, kPdAppRemove);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  // The text dictionary of the first `count` words.
  std::string text(size_t count) const {
    std::string t = "#HEADER START#2#16#0#0#=#0#0#0#0#0#HEADER END#\r\n";
    for (size_t k = 0; k < count && k < words_.size(); ++k) {
      t += '#';
      t += words_[k];
      if (k % 13 == 0) {
        t += "#1#";
        t += words_[(k + 1) % words_.size()];
      } else {
        t += "#0";
      }
      t += "\r\n";
    }
    return t;
  }

  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(dir_ + name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  // Compiles `input` into `output`; 0 or the compiler's status code.
  int compile(const std::string& input, const std::string& output, uint16_t blockSize) {
    std::filesystem::remove(dir_ + output);
    PdCompRequest r{};
    std::strcpy(r.firstInput.name, input.c_str());
    std::strcpy(r.firstInput.dir, dir_.c_str());
    r.firstInput.type = 4;
    std::strcpy(r.outName, output.c_str());
    std::strcpy(r.outDir, dir_.c_str());
    r.outType = 5;
    r.language = 16;
    r.hyphenChar = '=';
    r.blockSize = blockSize;
    r.application = app_;
    return PDcomp(&r) == 0 ? 0 : r.status.statusCode;
  }

  // A compressed dictionary of `count` words with `blockSize` blocks.
  std::string dictionary(size_t count, uint16_t blockSize) {
    std::string name = "d";
    name += std::to_string(count);
    name += '_';
    name += std::to_string(blockSize);
    name += ".sd";
    if (!std::filesystem::exists(dir_ + name)) {
      write("in.dic", text(count));
      if (compile("in.dic", name, blockSize) != 0) std::abort();
    }
    return name;
  }

  uint16_t open(const std::string& name) {
    PdDbRequest request{};
    std::strcpy(request.name, name.c_str());
    std::strcpy(request.dir, dir_.c_str());
    std::strcpy(request.tempDir, dir_.c_str());
    request.type = kPdTypeCompressed;
    request.application = app_;
    request.language = 16;
    if (PDdb(&request, kPdDbOpenReadOnly) != 0) std::abort();
    return request.did;
  }
  void close(uint16_t did) {
    PdDbRequest request{};
    request.application = app_;
    request.did = did;
    PDdb(&request, kPdDbClose);
  }

  PdWordRequest lookup_request(uint16_t did, unsigned char* word) {
    PdWordRequest request{};
    request.did = did;
    request.application = app_;
    request.word = word;
    request.languageMask = 0xFFFF;
    request.capacity = 20;
    request.batch = batch_;
    for (int k = 0; k < 20; ++k) batch_[k] = &records_[k];
    return request;
  }

  const std::vector<std::string>& words() const { return words_; }

 private:
  std::string dir_;
  uint16_t app_ = 0;
  std::vector<std::string> words_;
  PdWordEntry records_[20] = {};
  PdWordEntry* batch_[20] = {};
};

Bench& bench() {
  static Bench b;
  return b;
}

std::string lowered(std::string w) {
  for (char& c : w) {
    const unsigned char b = static_cast<unsigned char>(c);
    if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDE && b != 0xD7)) c = static_cast<char>(b + 32);
  }
  return w;
}

// Opening and closing a dictionary of range(0) words with blocks of range(1)
// bytes (the negative-entry filter included).
void BM_Open(benchmark::State& state) {
  const std::string name = bench().dictionary(static_cast<size_t>(state.range(0)),
                                              static_cast<uint16_t>(state.range(1)));
  for (auto _ : state) {
    const uint16_t did = bench().open(name);
    bench().close(did);
  }
}
BENCHMARK(BM_Open)
    ->Args({1000, 128})
    ->Args({10000, 128})
    ->Args({100000, 64})
    ->Args({100000, 128})
    ->Args({100000, 512})
    ->Unit(benchmark::kMillisecond);

// A lookup of a word the dictionary holds, a different one each time.
void BM_LookupPresent(benchmark::State& state) {
  const size_t count = static_cast<size_t>(state.range(0));
  const std::string name = bench().dictionary(count, static_cast<uint16_t>(state.range(1)));
  const uint16_t did = bench().open(name);
  std::vector<std::string> asked;
  std::mt19937 random(3);
  for (int k = 0; k < 4096; ++k) asked.push_back(lowered(bench().words()[random() % count]));
  unsigned char word[65] = {};
  PdWordRequest request = bench().lookup_request(did, word);
  size_t k = 0;
  for (auto _ : state) {
    const std::string& w = asked[k++ & 4095];
    std::memcpy(word, w.c_str(), w.size() + 1);
    benchmark::DoNotOptimize(PDword(&request, kPdKindLookup, kPdOpBegin));
  }
  bench().close(did);
}
BENCHMARK(BM_LookupPresent)
    ->Args({1000, 128})
    ->Args({10000, 128})
    ->Args({100000, 64})
    ->Args({100000, 128})
    ->Args({100000, 256})
    ->Args({100000, 512});

// A lookup of a word the dictionary does not hold (the common case before a
// verification).
void BM_LookupAbsent(benchmark::State& state) {
  const size_t count = static_cast<size_t>(state.range(0));
  const std::string name = bench().dictionary(count, 128);
  const uint16_t did = bench().open(name);
  std::vector<std::string> asked;
  std::mt19937 random(5);
  for (int k = 0; k < 4096; ++k) {
    std::string w = lowered(bench().words()[random() % count]);
    w += 'q';
    asked.push_back(w);
  }
  unsigned char word[65] = {};
  PdWordRequest request = bench().lookup_request(did, word);
  size_t k = 0;
  for (auto _ : state) {
    const std::string& w = asked[k++ & 4095];
    std::memcpy(word, w.c_str(), w.size() + 1);
    benchmark::DoNotOptimize(PDword(&request, kPdKindLookup, kPdOpBegin));
  }
  bench().close(did);
}
BENCHMARK(BM_LookupAbsent)->Arg(1000)->Arg(100000);

// The compiler: 100,000 words of text into a compressed dictionary.
void BM_Compile100k(benchmark::State& state) {
  bench().write("c.dic", bench().text(100000));
  for (auto _ : state) {
    if (bench().compile("c.dic", "c.sd", 128) != 0) state.SkipWithError("compile failed");
  }
}
BENCHMARK(BM_Compile100k)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
