// lingu-build's word-list reader over arbitrary bytes, then the lexicon built
// from whatever words it kept: never a crash, and every kept word is a word
// the lexicon can hold.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/lingu-build/lexicon_entries.h"
#include "tools/lingu-build/lexicon_file.h"
#include "tools/lingu-build/word_list.h"

extern "C" void LinguFuzzSeeds(std::vector<std::string>* seeds) {
  seeds->push_back("apple\napples\nBanana\nMcDonald's\ncaf\xC3\xA9\n");
  seeds->push_back("\xEF\xBB\xBFpolish\r\nPolish\r\nPOLISH\r\n\r\nx2\n-\n");
  seeds->push_back("don\xE2\x80\x99t\n\xC5\x92uvre\nna\xC3\xAFve\n\xC4\x81\n");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lingu::build;
  const std::string text(reinterpret_cast<const char*>(data), size);
  WordList list;
  std::string error;
  if (!parse_word_list(text, "fuzz", kEnglish, list, error)) return 0;
  for (const WordListLine& w : list.words)
    if (w.engine.empty() || w.engine.size() > kMaxWordLength) __builtin_trap();
  if (list.words.empty() || list.words.size() > 400) return 0;
  const EntrySet set = make_entries(list, nullptr, kDialectFirst, kEnglish);
  LexiconOptions options;
  options.blockSize = 256;
  options.codeWidth = 9;
  const BuiltLexicon built = build_lexicon(set.entries, set.records, options);
  if (built.bytes.size() < kHeaderSize + 256 || built.bytes[0] != 'C') __builtin_trap();
  return 0;
}
