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

#include "engine/grammar/buffer_call.h"
#include "engine/proof/app_table.h"
#include "engine/proof/database.h"
#include "engine/proof/language_tables.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

struct Opened {
  _PR_APP_IO app{};
  _PR_DB_IO db{};
  _SLFSPEC spec{};
  std::string name = "01-spell.dat";
  PrLangTables* tables = nullptr;
  std::vector<PrTable*> targets;
  std::vector<std::vector<unsigned char>> saved;
  Opened() {
    if (PRapp(&app, 1, 0) != 0) return;
    spec.name = name.data();
    std::strncpy(spec.path, LINGU_FUZZ_DATA "/", sizeof spec.path - 1);
    db.appId = app.appId;
    db.language = 16;
    db.optionsAsked = 128;
    db.dialectAsked = 128;
    db.cacheBytes = 8192;
    db.extraWord = 2000;
    db.lexicon = &spec;
    if ((PRdb(&db, 1, 0) & ~4) != 0) return;
    PrDbElem* element = PRGetDbElem(app.appId, db.dbId);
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
  int16_t limits[4] = {0, 0, 0, 0};
  uint8_t layout[6] = {0, 1, 0, 0, 0, 0};
  _PR_BUF_IO io{};
  io.appId = o.app.appId;
  io.dbId = o.db.dbId;
  io.text = reinterpret_cast<unsigned char*>(text.data());
  io.length = static_cast<uint16_t>(text.size());
  io.limits = limits;
  io.layout = layout;
  io.options = kPrBufEndIsSentence;
  for (int calls = 0; calls < 50; ++calls) {
    const int32_t rc = PRbuf(&io, 14, 0);
    check(rc == 0 || rc == 200 || rc == 220 || rc == 230);
    if (rc != 0 || io.consumed == 0) break;
    io.pos = static_cast<uint16_t>(io.pos + io.consumed);
  }
  PRbuf(&io, 17, 0);
  for (size_t i = 0; i < o.targets.size(); ++i)
    if (!o.saved[i].empty()) std::memcpy(o.targets[i]->data, o.saved[i].data(), o.saved[i].size());
  return 0;
}
