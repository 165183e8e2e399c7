// Any words and options through the spell checker and hyphenation services
// on the English data: the first bytes choose the spell and hyphenation
// options and the numbers handed over, the rest are the word's 16-bit
// characters (any content: U+0000, lone surrogates, characters outside the
// 8-bit set). The answers stay within the word.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "component/helpers.h"
#include "component/hyphenator.h"
#include "component/options.h"
#include "component/spell_checker.h"
#include "host/framework/application.h"

#ifndef LINGU_FUZZ_DATA
#define LINGU_FUZZ_DATA "build/data"
#endif

namespace {

struct Services {
  Ref<SpellChecker> speller;
  Ref<HyphenatorVek> hyphenator;
};

Services& services() {
  static Services* s = [] {
    WmqApplication::GetOrCreate()->ResetIniManager(true);
    WmqIniManager::Get()->SetPath(0x54, LINGU_FUZZ_DATA "/");
    auto* made = new Services{Ref<SpellChecker>(new SpellChecker()), Ref<HyphenatorVek>(new HyphenatorVek())};
    return made;
  }();
  return *s;
}

int16_t Number(const uint8_t* data) {
  static const int16_t kNumbers[] = {-1, 0, 1, 2, 5, 8, 63, 64, 65, 32767, -32768};
  return kNumbers[data[0] % (sizeof kNumbers / sizeof kNumbers[0])];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  Services& s = services();
  LinguOptions& o = LinguOptions::GetOrCreate();
  const uint8_t flags = data[0];
  o.IsSpellUpperCase = (flags & 1) != 0;
  o.IsSpellWithDigits = (flags & 2) != 0;
  o.IsSpellCapitalization = (flags & 4) != 0;
  o.IsSpellInAllLanguages = (flags & 8) != 0;
  o.IsGermanPreReform = (flags & 16) != 0;
  o.HyphMinLeading = Number(data + 1);
  o.HyphMinTrailing = Number(data + 2);
  o.HyphMinWordLength = (flags & 32) != 0 ? Number(data + 1) : 0;
  const int16_t number = Number(data + 3);
  const int16_t language = (data[4] & 3) == 0 ? int16_t{0x0809} : (data[4] & 3) == 1 ? int16_t{0x0407} : int16_t{0x0409};
  HqString word;
  for (size_t i = 5; i + 1 < size; i += 2) word.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));
  // Long words as well: the input repeated.
  if ((flags & 64) != 0 && !word.empty())
    while (word.size() < 10000) word += word;

  s.speller->isValid(word, language);
  XSpellAlternativesRef a = s.speller->spell(word, language);
  if (a.is() && a->getAlternatives().size() > 40) std::abort();
  XHyphenatedWordRef h = s.hyphenator->hyphenate(word, language, number);
  if (h.is() && (h->getHyphenationPos() < 0 || static_cast<size_t>(h->getHyphenationPos()) >= word.size()))
    std::abort();
  s.hyphenator->queryAlternativeSpelling(word, language, number);
  XPossibleHyphensRef p = s.hyphenator->createPossibleHyphens(word, CreateLocale(static_cast<uint16_t>(language)));
  if (p.is())
    for (int16_t position : p->getOrigHyphensPositions())
      if (position < 0 || static_cast<size_t>(position) + 1 >= word.size()) std::abort();
  return 0;
}

// Words of the data, each behind header bytes of several option settings.
extern "C" void LinguFuzzSeeds(std::vector<std::string>* seeds) {
  const char* words[] = {"hyphenation", "helo", "THSI", "colour", "sentence", "don\x92t", "abc1", "a"};
  for (const char* w : words)
    for (uint8_t flags : {uint8_t{0}, uint8_t{0x0f}, uint8_t{0x44}, uint8_t{0x30}}) {
      std::string seed = {static_cast<char>(flags), 4, 4, 5, 2};
      for (const char* c = w; *c != 0; ++c) {
        seed.push_back(*c);
        seed.push_back(0);
      }
      seeds->push_back(seed);
    }
}
