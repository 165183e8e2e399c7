// The expression section of the English data (classes, automata, item trees
// and action records), damaged in memory: the input gives (offset, byte)
// triples written anywhere into the body. The database opens once; every
// input runs the buffer call over sentences that fire every expression rule,
// then the body is restored. Whatever it holds, the call ends with a known
// status, every read stays inside the body and no match runs without end.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/fuzz/english_grammar_data.h"

namespace {

struct Opened : grammar_fuzz::EnglishData, grammar_fuzz::DamagedBody {
  Opened() {
    if (element == nullptr || element->expressions == nullptr) return;
    keep(element->expressions->body, element->expressions->bodySize);
  }
};

}  // namespace

extern "C" void LinguFuzzSeeds(std::vector<std::string>* seeds) { grammar_fuzz::triple_seeds(seeds); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Opened o;
  if (o.storage == nullptr || o.size == 0) return 0;
  o.damage(data, size);
  std::string text =
      "Alright, we need to loose weight; it is time to loose the dogs. At this point in time "
      "we stop. Each and every one of us, in spite of the fact that it rains, goes.\n";
  o.check_text(text);
  o.restore();
  return 0;
}
