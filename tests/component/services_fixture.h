// The component host with the English data on the data path, the word
// caches emptied and the spell and hyphenation options at their defaults.
#pragma once

#include "component/options.h"
#include "tests/component/component_fixture.h"

namespace lingu::test {

class ServicesFixture : public ComponentHostFixture {
 protected:
  void SetUp() override;
  void TearDown() override;
  LinguOptions& options() { return LinguOptions::GetOrCreate(); }
  // A new active dictionary of the list: positive or negative, language 255.
  XDictionaryRef addDictionary(const char16_t* name, bool negative, bool active = true);
  static void AddWord(const XDictionaryRef& dictionary, const char16_t* word, const char16_t* replacement = u"");
};

}  // namespace lingu::test
