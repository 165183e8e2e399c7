// Threads at once: some edit dictionaries while others read the list and
// look words up, and the lingu mutex and the caches are made by racing
// first calls. Run under ThreadSanitizer by ./test thread.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "component/helpers.h"
#include "component/lingu_mutex.h"
#include "component/spell_cache.h"
#include "tests/component/component_fixture.h"

namespace lingu::test {
namespace {

class ThreadsTest : public ComponentHostFixture {};

TEST_F(ThreadsTest, EditorsAndReaders) {
  XDictionaryListRef l = list();
  std::vector<XDictionaryRef> dics;
  for (int i = 0; i < 4; ++i) {
    const std::string path = userDir() + Numbered("t", i, ".dic");
    XDictionaryRef d = XDictionarySupplierRef(l)->createDictionary(
        StringToHqString(Numbered("t", i)), CreateLocale(0x0409),
        i % 2 == 0 ? DictionaryType_POSITIVE : DictionaryType_NEGATIVE, StringToHqString(UrlOf(path)));
    d->setActive(true);
    l->addDictionary(d);
    dics.push_back(d);
  }
  KOBSpellCache cache;
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  for (int e = 0; e < 4; ++e) {
    threads.emplace_back([&, e] {
      XDictionary1Ref d(dics[e]);
      const bool negative = e % 2 == 1;
      for (int i = 0; i < 300; ++i) {
        const HqString w = StringToHqString(Numbered("w", i));
        d->add(w, negative, u"", 0x0409);
        if (i % 3 == 0) d->remove(w);
        if (i % 50 == 0) XStorableRef(d)->store();
        if (i % 100 == 0) {
          d->setActive(false);
          d->setActive(true);
        }
      }
    });
  }
  for (int r = 0; r < 3; ++r) {
    threads.emplace_back([&] {
      while (!stop.load()) {
        for (const XDictionaryRef& d : l->getDictionaries()) d->getCount();
        CheckDics(l, u"w10", 0x0409, true);
        HqGuard guard(GetLinguMutex());
        if (!cache.CheckWord("word", 0x0409, false)) cache.AddWord("word", 0x0409);
      }
    });
  }
  for (int e = 0; e < 4; ++e) threads[e].join();
  stop = true;
  for (size_t t = 4; t < threads.size(); ++t) threads[t].join();
  for (const XDictionaryRef& d : dics) EXPECT_EQ(d->getCount(), 200);
}

// The desktop's listeners come and go from threads that hold the lingu
// mutex (dictionaries made and dropped) and from threads that do not (the
// host itself): neither waits for the other.
TEST_F(ThreadsTest, DesktopListenersFromBothSides) {
  XDictionaryListRef l = list();
  XDictionaryRef probe = XDictionarySupplierRef(l)->createDictionary(u"probe", CreateLocale(255),
                                                                    DictionaryType_POSITIVE, u"");
  XEventListenerRef listener(probe);
  std::thread host([&] {
    for (int i = 0; i < 300; ++i) {
      desktop()->addEventListener(listener);
      desktop()->removeEventListener(listener);
    }
  });
  std::thread component([&] {
    for (int i = 0; i < 300; ++i) {
      HqGuard guard(GetLinguMutex());
      XDictionaryRef d = XDictionarySupplierRef(l)->createDictionary(u"d", CreateLocale(255),
                                                                    DictionaryType_POSITIVE, u"");
      XComponentRef(d)->dispose();
    }
  });
  host.join();
  component.join();
  EXPECT_GE(desktop()->listenerCount(), 1);
}

TEST(ThreadsFirstUse, MutexesAreMadeOnce) {
  std::vector<std::thread> threads;
  std::vector<HqMutex*> seen(8);
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&, i] { seen[i] = &GetLinguMutex(); GetKobMutex(); GetDmMutex(); });
  for (auto& t : threads) t.join();
  for (HqMutex* m : seen) EXPECT_EQ(m, seen[0]);
}

}  // namespace
}  // namespace lingu::test
