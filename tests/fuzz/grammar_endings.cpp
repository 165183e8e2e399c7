// The ending table of the US English data (slots and records), damaged in
// memory: the input gives (offset, byte) triples written anywhere into the
// table, and one byte that replaces a header value. The database opens once;
// every input runs the buffer call over rejected words with British endings,
// then the table is restored. Whatever it holds, the call ends with a known
// status and every read stays inside the table.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/fuzz/english_grammar_data.h"

namespace {

struct Opened : grammar_fuzz::EnglishData, grammar_fuzz::DamagedBody {
  PrEndingTable* table = nullptr;
  uint16_t header[3] = {0, 0, 0};
  Opened() {
    if (element == nullptr || element->endings == nullptr) return;
    table = element->endings;
    keep(table->data, table->size);
    for (int k = 0; k < 3; ++k) header[k] = table->header[k];
  }
};

}  // namespace

extern "C" void LinguFuzzSeeds(std::vector<std::string>* seeds) { grammar_fuzz::triple_seeds(seeds); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Opened o;
  if (o.storage == nullptr || o.size == 0) return 0;
  if (size % 3 == 1) o.table->header[data[size - 1] % 3] = static_cast<uint16_t>(data[size - 1] * 257);
  o.damage(data, size);
  std::string text =
      "We realise the colour of the centres; they analysed organisations and their "
      "favourite non-exercise behaviours, colourisation and theatre.\n";
  o.check_text(text);
  o.restore();
  for (int k = 0; k < 3; ++k) o.table->header[k] = o.header[k];
  return 0;
}
