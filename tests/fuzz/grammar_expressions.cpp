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

struct Opened : grammar_fuzz::EnglishData {
  unsigned char* storage = nullptr;
  size_t size = 0;
  std::vector<unsigned char> saved;
  Opened() {
    if (element == nullptr || element->expressions == nullptr) return;
    storage = element->expressions->body;
    size = element->expressions->bodySize;
    saved.assign(storage, storage + size);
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
  for (size_t k = 0; k + 3 <= size && k < 3 * 64; k += 3)
    o.storage[(size_t{data[k]} << 8 | data[k + 1]) % o.size] = data[k + 2];
  std::string text =
      "Alright, we need to loose weight; it is time to loose the dogs. At this point in time "
      "we stop. Each and every one of us, in spite of the fact that it rains, goes.\n";
  o.check_text(text);
  std::memcpy(o.storage, o.saved.data(), o.size);
  return 0;
}
