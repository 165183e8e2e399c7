// The add-in libraries. Start-up: the add-in wrapper made over 0, 10 and 50
// copies of the test add-in "full" (each checked, opened, loaded, asked for
// Available and Get_Version, given its FreeAlloc and unloaded), beside the
// bare dlopen, Get_Version look-up and dlclose of the same files: the
// difference is the wrapper's checks and calls (bound: 0.2 ms per add-in).
// Call overhead: one word through the add-in route as a spell check takes
// it (the lingu mutex, the word turned into 8-bit text, HasSpellChecker,
// SetActive, SetLanguage, SpellQuick) beside SpellQuick called directly on
// the same words (bound: 1 us more per word).
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "component/lingu_mutex.h"
#include "component/o_wrapper.h"
#include "host/framework/application.h"
#include "tests/addins/addin_folder.h"

namespace {

// A folder with n copies of "full"; removed at the end of the program.
struct Folder {
  std::string base;
  std::vector<std::string> files;
  explicit Folder(int n) {
    char pattern[] = "/tmp/lingu-addin-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    base = std::string(pattern) + "/";
    const std::string folder = lingu::test::MakeAddinFolder(base);
    for (int i = 0; i < n; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "copy%02d.so", i);
      files.push_back(lingu::test::InstallAddin(LINGU_TEST_ADDINS, "full.so", folder, name));
    }
  }
  ~Folder() { std::filesystem::remove_all(base); }
};

void UseOnly(const Folder& folder) {
  ::unsetenv("LINGU_TEST_ADDIN_LOG");
  ::unsetenv("LINGU_TEST_ADDIN_SCRIPT");
  WmqApplication::GetOrCreate()->ResetIniManager(true);
  WmqIniManager::Get()->SetPath(kPathData, folder.base);
}

void BM_WrapperStartUp(benchmark::State& state) {
  const Folder folder(static_cast<int>(state.range(0)));
  UseOnly(folder);
  for (auto _ : state) {
    O_Wrapper wrapper;
    benchmark::DoNotOptimize(wrapper.GetCount());
  }
  state.counters["addins"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_WrapperStartUp)->Arg(0)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);

// The peer: what loading alone costs.
void BM_DlopenOnly(benchmark::State& state) {
  const Folder folder(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    for (const std::string& file : folder.files) {
      void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (handle == nullptr) std::abort();
      benchmark::DoNotOptimize(dlsym(handle, "Get_Version"));
      dlclose(handle);
    }
  }
}
BENCHMARK(BM_DlopenOnly)->Arg(0)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);

std::vector<HqString> Words() {
  std::vector<HqString> words;
  unsigned v = 12345;
  for (int i = 0; i < 1000; ++i) {
    HqString w;
    for (int k = 0; k < 5 + i % 6; ++k) {
      v = v * 1103515245u + 12345u;
      w.push_back(static_cast<char16_t>(u'a' + (v >> 16) % 26));
    }
    words.push_back(w);
  }
  return words;
}

void BM_SpellThroughAddinRoute(benchmark::State& state) {
  const Folder folder(1);
  UseOnly(folder);
  O_Wrapper wrapper;
  const std::vector<HqString> words = Words();
  const int16_t index = 0;
  size_t i = 0;
  for (auto _ : state) {
    HqGuard guard(GetLinguMutex());
    const String word = HqStringToString(words[i++ % words.size()]);
    bool valid = true;
    if (wrapper.HasSpellChecker(index) && wrapper.SetActive(index))
      valid = wrapper.GetSpellFailure(word, 0x0409) == -1;
    benchmark::DoNotOptimize(valid);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_SpellThroughAddinRoute);

void BM_SpellQuickDirect(benchmark::State& state) {
  const Folder folder(1);
  ::unsetenv("LINGU_TEST_ADDIN_LOG");
  ::unsetenv("LINGU_TEST_ADDIN_SCRIPT");
  void* handle = dlopen(folder.files[0].c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) std::abort();
  auto spellQuick = reinterpret_cast<int8_t (*)(const char*)>(dlsym(handle, "SpellQuick"));
  std::vector<std::string> words;
  for (const HqString& w : Words()) words.push_back(HqStringToString(w));
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(spellQuick(words[i++ % words.size()].c_str()));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
  dlclose(handle);
}
BENCHMARK(BM_SpellQuickDirect);

}  // namespace
