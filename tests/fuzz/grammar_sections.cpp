// The grammar sections of the English data file (the character class section
// with its special words, the contraction table and the language tables with
// the rule names and descriptions) on damaged copies of the file: the input
// gives (offset, byte) pairs written into the file's rule part. Whatever they
// hold, the open fails cleanly or the buffer call and the rule listings run
// within their bounds.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/grammar/buffer_call.h"
#include "engine/grammar/rule_control.h"
#include "engine/proof/app_table.h"
#include "engine/proof/database.h"
#include "engine/support/byte_order.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

// Reads the data file once and owns a temporary directory for the damaged copies. Failure is not
// reported by the constructor: it leaves rulePart at 0 or dir empty, and the target returns early
// on either.
struct Original {
  std::vector<unsigned char> bytes;
  size_t rulePart = 0;
  std::string dir;
  Original() {
    std::ifstream in(std::string(LINGU_FUZZ_DATA) + "/01-spell.dat", std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (bytes.size() < 1024) return;
    // The big-endian field at 1000 counts blocks of 512 bytes, so a value of 3 puts the rule part
    // at byte 1536. The size test above keeps this read inside the file.
    rulePart = size_t{lingu::read_be16(bytes.data() + 1000)} * 512;
    // An offset at or past the end becomes 0, the mark for unusable. This also keeps span above
    // zero, which the modulo in the target depends on.
    if (rulePart >= bytes.size()) rulePart = 0;
    // mkdtemp overwrites the X characters in place, so the pattern must be a writable array.
    char pattern[] = "/tmp/lingu-fuzz-grammar-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (made != nullptr) dir = std::string(made) + "/";
  }
  ~Original() {
    if (!dir.empty()) {
      // rmdir removes only an empty directory, so the file has to go first.
      std::remove((dir + "01-spell.dat").c_str());
      rmdir(dir.c_str());
    }
  }
};

}  // namespace

extern "C" void LinguFuzzSeeds(std::vector<std::string>* seeds) {
  // The length is given because the triples contain zero bytes, which would otherwise end the
  // string early.
  seeds->push_back(std::string("\x00\x10\xff\x00\x20\x00\x01\x00\x7f", 9));
  seeds->push_back(std::string("\x02\x00\x00\x03\x00\x00\x04\x00\x00", 9));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Original original;
  if (original.rulePart == 0 || original.dir.empty()) return 0;
  // Each input damages a fresh copy, so changes never add up across inputs.
  std::vector<unsigned char> file = original.bytes;
  const size_t span = file.size() - original.rulePart;
  for (size_t k = 0; k + 3 <= size && k < 3 * 64; k += 3) {
    // Two bytes reach only 65535, so the factor spreads the offsets over a larger rule part. The
    // first seed's 00 10 gives 16 * 7919 = 126704, reduced modulo span, and ff is written there.
    const size_t at = original.rulePart + ((size_t{data[k]} << 8 | data[k + 1]) * 7919u) % span;
    file[at] = data[k + 2];
  }
  const std::string path = original.dir + "01-spell.dat";
  {
    // The inner block closes the stream, so the file is fully written before PRdb opens it.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  }
  _PR_APP_IO app{};
  if (PRapp(&app, 1, 0) != 0) return 0;
  std::string name = "01-spell.dat";
  _SLFSPEC spec{};
  spec.name = name.data();
  std::strncpy(spec.path, original.dir.c_str(), sizeof spec.path - 1);
  _PR_DB_IO db{};
  db.appId = app.appId;
  db.special[3] = 255;
  db.extraByte = 1;
  db.extraWord = 30;
  db.language = 16;
  db.optionsAsked = 128;
  db.dialectAsked = 128;
  db.cacheBytes = 8192;
  db.numberFormat = 6;
  db.lexicon = &spec;
  // Masking out 4 lets a status of 4 count as open, as 0 does. Any other status skips to closing
  // the application.
  if ((PRdb(&db, 1, 0) & ~4) == 0) {
    std::string text = "Dr. Smith don't know. It's e.g. a apple, etc. Then  more text here.\n";
    int16_t limits[4] = {0, 0, 0, 5};
    uint8_t layout[6] = {0, 1, 0, 0, 0, 0};
    _PR_BUF_IO io{};
    io.appId = app.appId;
    io.dbId = db.dbId;
    io.text = reinterpret_cast<unsigned char*>(text.data());
    io.length = static_cast<uint16_t>(text.size());
    io.limits = limits;
    io.layout = layout;
    io.options = kPrBufEndIsSentence;
    for (int calls = 0; calls < 100; ++calls) {
      const int32_t rc = PRbuf(&io, 14, 0);
      check(rc == 0 || rc == 200 || rc == 220 || rc == 230);
      // Unlike a run over undamaged data, an answer that consumes nothing is accepted here and
      // just ends the loop; the cap of 100 calls bounds the rest.
      if (rc != 0 || io.consumed == 0) break;
      io.pos = static_cast<uint16_t>(io.pos + io.consumed);
    }
    PRbuf(&io, 17, 0);
    _PR_RULE_IO r{};
    r.appId = app.appId;
    r.dbId = db.dbId;
    r.textLanguage = 16;
    r.maxRecords = 255;
    const int32_t listed = PRrule(&r, 1024, 1);
    check(listed == 0 || listed == 4 || listed == 220 || listed == 230);
    PRrule(&r, 17, 0);
    // The record is reused, so the first class is described with subtype 0 and maxRecords 255, the
    // later ones with the 1 and 200 set at the end of the first pass.
    for (uint8_t c : {1, 3, 52, 175}) {
      r.ruleClass = c;
      const int32_t described = PRrule(&r, 768, 0);
      check(described == 0 || described == 4 || described == 220 || described == 230);
      PRrule(&r, 17, 0);
      r.subtype = 1;
      r.maxRecords = 200;
      PRrule(&r, 1024, 2);
      PRrule(&r, 17, 0);
    }
    PRdb(&db, 2, 0);
  }
  PRapp(&app, 2, 0);
  return 0;
}
