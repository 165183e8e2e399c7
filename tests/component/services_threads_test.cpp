// Eight threads on one spell checker and its language-number front while
// one thread edits a dictionary and one switches spell options: no race
// (./test thread runs it under ThreadSanitizer), and words the changes do
// not touch keep their single-thread answers.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "component/spell_checker.h"
#include "host/interfaces/properties.h"
#include "tests/component/services_fixture.h"

namespace lingu::test {
namespace {

constexpr int16_t kUS = 0x0409;

class ServicesThreadsTest : public ServicesFixture {};

TEST_F(ServicesThreadsTest, CheckersEditorAndOptionSwitcher) {
  XSpellChecker1Ref speller(service(SpellChecker::kServiceName));
  XSpellChecker1Ref front(service(u"com.zel.vorn.linguistic.SpellChecker1"));
  ASSERT_TRUE(speller.is() && front.is());
  speller->setDictionaryList(list());
  XDictionaryRef d = addDictionary(u"edits.dic", false);
  XPropertySetRef props(service(u"com.zel.vorn.linguistic.LinguProperties"));
  ASSERT_TRUE(props.is());

  const char16_t* words[] = {u"hello", u"helo", u"world", u"wrold", u"colour", u"sentence"};
  bool expected[6];
  for (int i = 0; i < 6; ++i) expected[i] = speller->isValid(words[i], kUS);
  EXPECT_TRUE(expected[0]);
  EXPECT_FALSE(expected[1]);

  std::atomic<bool> stop{false};
  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      XSpellChecker1Ref checker = t % 2 == 0 ? speller : front;
      for (int round = 0; round < 150; ++round)
        for (int i = 0; i < 6; ++i) {
          if (checker->isValid(words[i], kUS) != expected[i]) ++mismatches;
          if (checker->spell(words[i], kUS).is() == expected[i]) ++mismatches;
          checker->isValid(u"THSI", kUS);  // its answer follows the option
          checker->isValid(u"zzfrob", kUS);  // its answer follows the editor
        }
    });
  }
  threads.emplace_back([&] {
    for (int i = 0; !stop && i < 400; ++i) {
      if (i % 2 == 0)
        XDictionary1Ref(d)->add(u"zzfrob", false, u"", int16_t{255});
      else
        d->remove(u"zzfrob");
    }
  });
  threads.emplace_back([&] {
    for (int i = 0; !stop && i < 400; ++i) {
      props->setPropertyValue(u"IsSpellUpperCase", XobAny(i % 2 == 0));
      props->setPropertyValue(u"IsSpellWithDigits", XobAny(i % 3 == 0));
    }
  });
  for (int t = 0; t < 8; ++t) threads[static_cast<size_t>(t)].join();
  stop = true;
  threads[8].join();
  threads[9].join();
  EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
}  // namespace lingu::test
