// The user-dictionary lookup that precedes every verification, with 0, 1, 5
// and 25 open dictionaries of 2,000 entries each, and the throughput of adds,
// deletes and lookups in one dictionary. Target: a lookup over five open
// dictionaries costs under 200 ns.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/userdict/applications.h"
#include "engine/userdict/dictionaries.h"
#include "engine/userdict/edit_requests.h"
#include "engine/userdict/records.h"

namespace {

// Measures lookups and edits on user dictionaries that are created afresh for each benchmark in a
// temporary directory. A Dictionaries object registers an application, opens the dictionaries and
// fills each with kEntries generated words before the timed loop starts. The lookup benchmarks
// then build one request and repeat PDword on it, so the word buffer and the object behind that
// request must live as long as the loop.
constexpr int kEntries = 2000;

// Distinct lower-case words of 5 to 10 letters.
std::string word_number(int k) {
  // Writes k in base 26, lowest digit first, then pads to 5 + k % 6 letters. For k = 17 the only
  // digit is 'r' and the length is 10; the padding starts at (119 + 1) % 26 = 16, 'q', giving
  // "rqrstuvwxy". The largest k used, 49999, has four digits, so 16 bytes are enough.
  char w[16];
  int length = 0;
  int n = k;
  do {
    w[length++] = static_cast<char>('a' + n % 26);
    n /= 26;
  } while (n != 0);
  while (length < 5 + k % 6) {
    w[length] = static_cast<char>('a' + (k * 7 + length) % 26);
    ++length;
  }
  return std::string(w, static_cast<size_t>(length));
}

// Holds the application, its open dictionaries and their directory for one benchmark. Setup
// failures in registering or opening abort the process, so a benchmark never runs on a partly
// opened set.
class Dictionaries {
 public:
  explicit Dictionaries(int count) {
    char pattern[] = "/tmp/lingu-bench-XXXXXX";
    // mkdtemp replaces the X's in place, so pattern has to be a writable array.
    if (mkdtemp(pattern) == nullptr) std::abort();
    dir_ = pattern;
    dir_.push_back('/');
    PdAppRequest app{};
    if (PDapp(&app, kPdAppRegister) != 0) std::abort();
    app_ = app.application;
    for (int d = 0; d < count; ++d) {
      std::string name = std::to_string(d);
      name.insert(name.begin(), 'd');
      uint16_t did = open(name);
      // Each dictionary takes its own range of numbers: dictionary 1 gets 2000 to 3999.
      for (int k = 0; k < kEntries; ++k) add(did, word_number(d * kEntries + k));
    }
  }
  ~Dictionaries() {
    // Dictionaries are closed while their application is still registered, and the directory goes
    // last.
    for (uint16_t did : dids_) {
      PdDbRequest close{};
      close.application = app_;
      close.did = did;
      PDdb(&close, kPdDbCloseDrop);
    }
    PdAppRequest app{};
    app.application = app_;
    PDapp(&app, kPdAppRemove);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  uint16_t open(const std::string& name) {
    PdDbRequest request{};
    std::strcpy(request.name, name.c_str());
    std::strcpy(request.dir, dir_.c_str());
    std::strcpy(request.tempDir, dir_.c_str());
    request.type = kPdTypeNew;
    request.saveForm = kPdSaveNever;
    request.application = app_;
    request.language = 16;
    request.hyphenChar = '=';
    if (PDdb(&request, kPdDbOpenEdit) != 0) std::abort();
    // Recorded so that the destructor closes it.
    dids_.push_back(request.did);
    return request.did;
  }

  int32_t add(uint16_t did, const std::string& word) {
    // add and remove share edit_, and the request points into it. With the terminator it holds
    // words of up to 128 bytes.
    std::memcpy(edit_, word.c_str(), word.size() + 1);
    PdEditRequest request{};
    request.did = did;
    request.application = app_;
    request.word = edit_;
    return PDedit(&request, kPdEditAdd);
  }
  int32_t remove(uint16_t did, const std::string& word) {
    std::memcpy(edit_, word.c_str(), word.size() + 1);
    PdEditRequest request{};
    request.did = did;
    request.application = app_;
    request.word = edit_;
    return PDedit(&request, kPdEditDelete);
  }

  // The word layer's request: every dictionary, capacity 20.
  PdWordRequest lookup_request(unsigned char* word) {
    PdWordRequest request{};
    request.application = app_;
    request.word = word;
    request.languageMask = 1u << 15;
    request.capacity = 20;
    request.batch = batch_;
    // batch_ and records_ are members because the returned request keeps pointing at them. Their
    // size must match the capacity of 20.
    for (int k = 0; k < 20; ++k) batch_[k] = &records_[k];
    return request;
  }

  uint16_t first() const { return dids_.empty() ? 0 : dids_.front(); }

 private:
  std::string dir_;
  uint16_t app_ = 0;
  std::vector<uint16_t> dids_;
  unsigned char edit_[129] = {};
  PdWordEntry records_[20] = {};
  PdWordEntry* batch_[20] = {};
};

// A word that is in no user dictionary: the common case of a verification.
void BM_LookupAbsent(benchmark::State& state) {
  Dictionaries dictionaries(static_cast<int>(state.range(0)));
  unsigned char word[65] = "verification";
  PdWordRequest request = dictionaries.lookup_request(word);
  for (auto _ : state) {
    benchmark::DoNotOptimize(PDword(&request, kPdKindLookup, kPdOpBegin));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_LookupAbsent)->Arg(0)->Arg(1)->Arg(5)->Arg(25);

// A word held by the first dictionary.
void BM_LookupPresent(benchmark::State& state) {
  Dictionaries dictionaries(static_cast<int>(state.range(0)));
  unsigned char word[65];
  // Number 17 falls in the first dictionary's range, 0 to 1999, whatever the number of
  // dictionaries.
  std::strcpy(reinterpret_cast<char*>(word), word_number(17).c_str());
  PdWordRequest request = dictionaries.lookup_request(word);
  for (auto _ : state) {
    benchmark::DoNotOptimize(PDword(&request, kPdKindLookup, kPdOpBegin));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_LookupPresent)->Arg(1)->Arg(5)->Arg(25);

// Adding a word and deleting it again, in a dictionary of 2,000 entries.
void BM_AddDelete(benchmark::State& state) {
  Dictionaries dictionaries(1);
  const uint16_t did = dictionaries.first();
  const std::string word = "benchmarking";
  for (auto _ : state) {
    benchmark::DoNotOptimize(dictionaries.add(did, word));
    // Deleting the word again lets the next iteration add it to a dictionary of the same size.
    benchmark::DoNotOptimize(dictionaries.remove(did, word));
  }
  // Each iteration is two operations, an add and a delete.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 2);
}
BENCHMARK(BM_AddDelete);

// Lookups of every stored word of one dictionary, one after another.
void BM_LookupThroughput(benchmark::State& state) {
  Dictionaries dictionaries(1);
  std::vector<std::string> words;
  for (int k = 0; k < kEntries; ++k) words.push_back(word_number(k));
  unsigned char word[65];
  PdWordRequest request = dictionaries.lookup_request(word);
  size_t k = 0;
  for (auto _ : state) {
    // The request already points at this buffer, so copying the next word in is enough to change
    // what is looked up.
    std::memcpy(word, words[k].c_str(), words[k].size() + 1);
    benchmark::DoNotOptimize(PDword(&request, kPdKindLookup, kPdOpBegin));
    k = (k + 1) % words.size();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_LookupThroughput);

}  // namespace
