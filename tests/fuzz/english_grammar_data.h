// The English data for the grammar harnesses that damage one of its sections
// in memory: the database opened once, and the buffer call run over a text,
// every answer one the call knows.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/grammar/buffer_call.h"
#include "engine/proof/app_table.h"
#include "engine/proof/database.h"

namespace grammar_fuzz {

inline void check(bool condition) {
  if (!condition) std::abort();
}

struct EnglishData {
  _PR_APP_IO app{};
  _PR_DB_IO db{};
  _SLFSPEC spec{};
  std::string name = "01-spell.dat";
  PrDbElem* element = nullptr;  // null when the data did not open

  EnglishData() {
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
    element = PRGetDbElem(app.appId, db.dbId);
  }

  // Function 14 over the text, sentence by sentence, until it is consumed.
  void check_text(std::string text) const {
    int16_t limits[4] = {0, 0, 0, 0};
    uint8_t layout[6] = {0, 1, 0, 0, 0, 0};
    _PR_BUF_IO io{};
    io.appId = app.appId;
    io.dbId = db.dbId;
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
  }
};

// One section's bytes kept aside, damaged by the input's (offset, byte)
// triples (at most 64, offsets taken modulo the size) and restored after.
struct DamagedBody {
  unsigned char* storage = nullptr;
  size_t size = 0;
  std::vector<unsigned char> saved;

  void keep(unsigned char* bytes, size_t count) {
    storage = bytes;
    size = count;
    saved.assign(bytes, bytes + count);
  }
  void damage(const uint8_t* data, size_t length) {
    for (size_t k = 0; k + 3 <= length && k < 3 * 64; k += 3)
      storage[(size_t{data[k]} << 8 | data[k + 1]) % size] = data[k + 2];
  }
  void restore() { std::memcpy(storage, saved.data(), size); }
};

// Seeds of three (offset, byte) triples each, for the DamagedBody harnesses.
inline void triple_seeds(std::vector<std::string>* seeds) {
  seeds->push_back(std::string("\x00\x03\xff\x04\x00\x85\x04\x10\x07", 9));
  seeds->push_back(std::string("\x04\x50\x80\x04\x51\x09\x04\x60\x00", 9));
  seeds->push_back(std::string("\x04\x90\x03\x04\x95\x0b\x04\xa0\x7f", 9));
}

}  // namespace grammar_fuzz
