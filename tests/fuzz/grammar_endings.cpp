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

struct Opened : grammar_fuzz::EnglishData {
  PrEndingTable* table = nullptr;
  uint16_t header[3] = {0, 0, 0};
  unsigned char* storage = nullptr;
  size_t size = 0;
  std::vector<unsigned char> saved;
  Opened() {
    if (element == nullptr || element->endings == nullptr) return;
    table = element->endings;
    storage = table->data;
    size = table->size;
    saved.assign(storage, storage + size);
    for (int k = 0; k < 3; ++k) header[k] = table->header[k];
  }
};

}  // namespace

extern "C" void LinguFuzzSeeds(std::vector<std::string>* seeds) {
  seeds->push_back(std::string("\x00\x03\xff\x04\x00\x85\x04\x10\x07", 9));
  seeds->push_back(std::string("\x04\x50\x80\x04\x51\x09\x04\x60\x00", 9));
  seeds->push_back(std::string("\x04\x90\x03\x04\x95\x0b\x04\xa0\x7f", 9));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Opened o;
  if (o.storage == nullptr || o.size == 0) return 0;
  if (size % 3 == 1) o.table->header[data[size - 1] % 3] = static_cast<uint16_t>(data[size - 1] * 257);
  for (size_t k = 0; k + 3 <= size && k < 3 * 64; k += 3)
    o.storage[(size_t{data[k]} << 8 | data[k + 1]) % o.size] = data[k + 2];
  std::string text =
      "We realise the colour of the centres; they analysed organisations and their "
      "favourite non-exercise behaviours, colourisation and theatre.\n";
  o.check_text(text);
  std::memcpy(o.storage, o.saved.data(), o.size);
  for (int k = 0; k < 3; ++k) o.table->header[k] = o.header[k];
  return 0;
}
