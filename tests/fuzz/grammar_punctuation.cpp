// The punctuation section of the English data (pair table, triple rows, rule
// records, templates, mark list, nest table), damaged in memory: the input
// gives (offset, byte) triples written anywhere into the section's arrays.
// The database opens once; every input runs the buffer call over sentences
// full of marks, brackets and quotes, then the arrays are restored. Whatever
// they hold, the call ends with a known status and every read stays inside
// the section.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/fuzz/english_grammar_data.h"

namespace {

struct Opened : grammar_fuzz::EnglishData, grammar_fuzz::DamagedBody {
  Opened() {
    if (element == nullptr || element->punctuation == nullptr) return;
    const PrPunctuation* p = element->punctuation;
    // One allocation holds every array, from the pair table to the nest rows.
    keep(p->matrix, static_cast<size_t>(p->rows20 + 20u * p->counts[5] - p->matrix));
  }
};

}  // namespace

extern "C" void LinguFuzzSeeds(std::vector<std::string>* seeds) { grammar_fuzz::triple_seeds(seeds); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Opened o;
  if (o.storage == nullptr || o.size == 0) return 0;
  o.damage(data, size);
  std::string text =
      "Wait,, go,. now;; see?!? this (a [b) c] and \"quoted\" 'single' text. "
      "Five!!!!! marks ((((( deep))))) here. (a (b (c (d (e) d) c) b) a) done. "
      "He said \x93" "a \x93 b\x94 and the dogs' bowls; `show w' (left open.\n";
  o.check_text(text);
  o.restore();
  return 0;
}
