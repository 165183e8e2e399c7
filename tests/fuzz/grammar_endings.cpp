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

#include "engine/grammar/buffer_call.h"
#include "engine/proof/app_table.h"
#include "engine/proof/database.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

struct Opened {
  _PR_APP_IO app{};
  _PR_DB_IO db{};
  _SLFSPEC spec{};
  std::string name = "01-spell.dat";
  PrEndingTable* table = nullptr;
  uint16_t header[3] = {0, 0, 0};
  unsigned char* storage = nullptr;
  size_t size = 0;
  std::vector<unsigned char> saved;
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
  std::memcpy(o.storage, o.saved.data(), o.size);
  for (int k = 0; k < 3; ++k) o.table->header[k] = o.header[k];
  return 0;
}
