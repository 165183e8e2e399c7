// The component layer's user dictionaries: CheckDics over 0 to 25 active
// dictionaries of 2,000 entries, loading and storing a 2,000-entry file,
// the dictionary list's scan of 100 files, and a word-cache hit. No peer:
// the figures are held against fixed bounds (CheckDics 1 us per dictionary
// searched, load and store 2 ms, the scan 10 ms, a cache hit 100 ns).
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "component/dic_list.h"
#include "component/dictionary.h"
#include "component/helpers.h"
#include "component/lingu_mutex.h"
#include "component/spell_cache.h"
#include "host/framework/application.h"
#include "host/framework/medium.h"
#include "host/tools/url.h"

namespace {

// prefix and number (no operator+ on a literal: gcc 12 warns wrongly).
std::string Numbered(const char* prefix, int n, const char* suffix = "") {
  std::string out = prefix;
  out += std::to_string(n);
  out += suffix;
  return out;
}

std::string Word(int i) {
  // Distinct words of 6 to 9 letters, not in order.
  unsigned v = static_cast<unsigned>(i) * 2654435761u;
  std::string w;
  for (int k = 0; k < 6 + i % 4; ++k) {
    w.push_back(static_cast<char>('a' + v % 26));
    v /= 26;
    if (v == 0) v = static_cast<unsigned>(i) + 7;
  }
  w += std::to_string(i % 10);
  return w;
}

const std::string& Directory() {
  static const std::string dir = [] {
    char pattern[] = "/tmp/lingu-bench-dic-XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    return std::string(pattern) + "/";
  }();
  return dir;
}

std::string Url(const std::string& path) {
  HqUrlObject u;
  u.SetQualifiedURL(path);
  return u.GetMainURL();
}

// A list of dictionaries, count of them active, each of 2,000 entries; the
// word looked up is in none of them, so every one is searched.
struct ListFixture {
  Ref<DicList> list;
  std::vector<XDictionaryRef> dics;
  explicit ListFixture(int active) {
    list = Ref<DicList>(new DicList());
    list->getDictionaryByName(DicList::kIgnoreAllList)->setActive(false);
    for (int d = 0; d < active; ++d) {
      XDictionaryRef dic = list->createDictionary(StringToHqString(Numbered("d", d)),
                                                  CreateLocale(0x0409), DictionaryType_POSITIVE, u"");
      XDictionary1Ref byNumber(dic);
      for (int i = 0; i < 2000; ++i) byNumber->add(StringToHqString(Word(i + d * 2000)), false, u"", 0x0409);
      dic->setActive(true);
      list->addDictionary(dic);
      dics.push_back(dic);
    }
  }
  ~ListFixture() {
    for (const XDictionaryRef& d : list->getDictionaries()) XComponentRef(d)->dispose();
  }
};

void BM_CheckDics(benchmark::State& state) {
  ListFixture f(static_cast<int>(state.range(0)));
  XDictionaryListRef list(static_cast<XDictionaryList*>(f.list.get()));
  const HqString absent = u"notthereword";
  for (auto _ : state) benchmark::DoNotOptimize(CheckDics(list, absent, 0x0409, true));
  state.counters["dictionaries"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_CheckDics)->Arg(0)->Arg(1)->Arg(10)->Arg(25);

std::string WriteFile2000() {
  const std::string path = Directory() + "words.dic";
  Ref<DictionaryVek> d(new DictionaryVek(u"words", 0x0409, DictionaryType_POSITIVE, Url(path)));
  for (int i = 0; i < 2000; ++i) static_cast<XDictionary1*>(d.get())->add(StringToHqString(Word(i)), false, u"", 0x0409);
  d->store();
  return path;
}

void BM_Load2000(benchmark::State& state) {
  const std::string path = WriteFile2000();
  for (auto _ : state) {
    Ref<DictionaryVek> d(new DictionaryVek(u"words", 0x0409, DictionaryType_POSITIVE, Url(path)));
    benchmark::DoNotOptimize(d->getCount());
  }
}
BENCHMARK(BM_Load2000)->Unit(benchmark::kMicrosecond);

// Store of 2,000 entries; Arg(0) without the sync to the disk, Arg(1) with it.
void BM_Store2000(benchmark::State& state) {
  const std::string path = WriteFile2000();
  Ref<DictionaryVek> d(new DictionaryVek(u"words", 0x0409, DictionaryType_POSITIVE, Url(path)));
  d->getCount();
  WmqMedium::SyncToDisk(state.range(0) != 0);
  const Sequence<PropertyValue> none;
  for (auto _ : state) d->storeToURL(StringToHqString(Url(path)), none);
  WmqMedium::SyncToDisk(true);
}
BENCHMARK(BM_Store2000)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The list's construction over 100 dictionary files; no entries are read.
void BM_DicListScan100(benchmark::State& state) {
  const std::string dir = Directory() + "scan/";
  ::mkdir(dir.c_str(), 0755);
  for (int i = 0; i < 100; ++i) {
    const std::string path = dir + Numbered("dic", i, ".dic");
    Ref<DictionaryVek> d(new DictionaryVek(u"x", 0x0409, DictionaryType_POSITIVE, Url(path)));
    for (int k = 0; k < 200; ++k) static_cast<XDictionary1*>(d.get())->add(StringToHqString(Word(k)), false, u"", 0x0409);
    d->store();
  }
  WmqIniManager::Get()->SetPath(kPathUserDict, dir);
  for (auto _ : state) {
    Ref<DicList> list(new DicList());
    state.PauseTiming();
    if (list->getCount() != 101) state.SkipWithError("not every file listed");
    for (const XDictionaryRef& d : list->getDictionaries()) XComponentRef(d)->dispose();
    state.ResumeTiming();
  }
  WmqIniManager::Get()->SetPath(kPathUserDict, "");
}
BENCHMARK(BM_DicListScan100)->Unit(benchmark::kMillisecond);

void BM_WordCacheHit(benchmark::State& state) {
  KOBSpellCache cache;
  HqGuard guard(GetLinguMutex());
  for (int i = 0; i < 300; ++i)
    if (!cache.CheckWord(Word(i), 0x0409, false)) cache.AddWord(Word(i), 0x0409);
  const std::string word = Word(150);
  for (auto _ : state) benchmark::DoNotOptimize(cache.CheckWord(word, 0x0409, false));
}
BENCHMARK(BM_WordCacheHit);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const std::string dir = Directory();
  std::system(("rm -rf '" + dir + "'").c_str());
  return 0;
}
