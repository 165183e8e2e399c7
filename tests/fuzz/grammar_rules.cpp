// The triggered-rule sections of the English data (trigger table, macro
// triggers, rule chains, class rule offsets, rule data and the offset records
// that name the templates), damaged in memory: the input gives (table,
// offset, byte) triples. The database opens once; every input runs the
// buffer call over a text that fires every English rule, then the tables are
// restored. Whatever they hold, the call ends with a known status.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/fuzz/english_grammar_data.h"
#include "engine/proof/language_tables.h"

namespace {

struct Opened : grammar_fuzz::EnglishData {
  PrLangTables* tables = nullptr;
  std::vector<PrTable*> targets;
  std::vector<std::vector<unsigned char>> saved;
  Opened() {
    if (element == nullptr || element->tables == nullptr) return;
    tables = element->tables;
    targets = {&tables->records7, &tables->records4, &tables->table98, &tables->table104,
               &tables->table108, &tables->offsetRecords};
    for (PrTable* t : targets) saved.emplace_back(t->data, t->data + t->size);
  }
};

}  // namespace

extern "C" void LinguFuzzSeeds(std::vector<std::string>* seeds) {
  seeds->push_back(std::string("\x04\x00\x01\x2a\x04\x00\x02\x00\x00\x00\x03\xff", 12));
  seeds->push_back(std::string("\x02\x00\x06\x00\x01\x00\x02\x00\x02\x00\x05\x7f", 12));
  seeds->push_back(std::string("\x00\x00\x10\x00\x03\x00\x00\x00\x05\x00\x00\x07", 12));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Opened o;
  if (o.tables == nullptr) return 0;
  for (size_t k = 0; k + 4 <= size && k < 4 * 64; k += 4) {
    PrTable* t = o.targets[data[k] % o.targets.size()];
    if (t->size == 0) continue;
    t->data[(size_t{data[k + 1]} << 8 | data[k + 2]) % t->size] = data[k + 3];
  }
  std::string text =
      "Their is a problem,it could of been worse (see below. Your welcome. Wait,, go) now. "
      "We met in order to talk; it is very unique.\n";
  o.check_text(text);
  for (size_t i = 0; i < o.targets.size(); ++i)
    if (!o.saved[i].empty()) std::memcpy(o.targets[i]->data, o.saved[i].data(), o.saved[i].size());
  return 0;
}
