// The buffer call on the English data: any bytes as text, checked at the
// three levels or by the spell-only pass, with and without the end option,
// the check order and markup characters, walked to the end; rechecks with
// the input's decision bytes. Every call answers one of its classes, every
// answer 0 consumes characters, and the errors lie within the text.
//
// Input: byte 0 chooses function, options and markup; byte 1 the token
// limit's growth; the rest is the text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/grammar/buffer_call.h"
#include "engine/proof/app_table.h"
#include "engine/proof/database.h"
#include "engine/proof/error_record.h"

namespace {

void check_at(bool condition, int line) {
  if (condition) return;
  std::fprintf(stderr, "grammar_buffer: check failed at line %d\n", line);
  std::abort();
}
#define check(condition) check_at((condition), __LINE__)

struct Session {
  _PR_APP_IO app{};
  _PR_DB_IO db{};
  _SLFSPEC spec{};
  std::string name = "01-spell.dat";
  bool open = false;

  explicit Session(bool markup) {
    const std::string dir = std::string(LINGU_FUZZ_DATA) + "/";
    app.flags = 0;
    if (PRapp(&app, 1, 0) != 0) return;
    spec.name = name.data();
    std::strncpy(spec.path, dir.c_str(), sizeof spec.path - 1);
    db.appId = app.appId;
    if (markup) {
      db.special[1] = '{';
      db.special[2] = '}';
      db.special[3] = '|';
      db.special[4] = '=';
    } else {
      db.special[3] = 255;
    }
    db.extraByte = 1;
    db.extraWord = 30;
    db.language = 16;
    db.optionsAsked = 128;
    db.dialectAsked = 128;
    db.cacheBytes = 8192;
    db.numberFormat = 6;
    db.lexicon = &spec;
    if ((PRdb(&db, 1, 0) & ~4) != 0) return;
    open = true;
  }
  ~Session() {
    if (open) PRdb(&db, 2, 0);
    PRapp(&app, 2, 0);
  }
};

}  // namespace

extern "C" void LinguFuzzSeeds(std::vector<std::string>* seeds) {
  for (const char* s : {"\x02\x01this sentense has  a apple and the the cat.\n",
                        "\x05\x00Dr. Smith came. He left! e.g. this, (or that)...",
                        "\x0a\x03{skip} wrld | hy=\n  phen. \"quoted\" 'tis",
                        "\x13\x01- one\n- two\n- three\n", "\x21\x02J. R. R. Tolkien wrote 3.50 books. No. 5."})
    seeds->push_back(std::string(s, std::strlen(s + 2) + 2));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t mode = data[0];
  static Session plain(false);
  static Session marked(true);
  Session& s = (mode & 0x80) ? marked : plain;
  if (!s.open) return 0;
  const int16_t functions[] = {12, 13, 14, 12};
  const int16_t function = functions[mode & 3];
  const uint16_t callMode = (mode & 3) == 3 ? 8 : 0;
  uint16_t options = 0;
  if (mode & 4) options |= kPrBufEndIsSentence;
  if (mode & 8) options |= kPrBufCheckOrder;
  std::vector<unsigned char> text(data + 2, data + size);
  if (text.size() > 0xFFFF) text.resize(0xFFFF);
  const uint16_t length = static_cast<uint16_t>(text.size());
  text.push_back(0);
  int16_t limits[4] = {0, 0, 0, static_cast<int16_t>(data[1] % 40)};
  uint8_t layout[6] = {static_cast<uint8_t>(data[1] & 3), 1, static_cast<uint8_t>(data[1] >> 6), 0, 0, 0};
  _PR_BUF_IO io{};
  io.appId = s.app.appId;
  io.dbId = s.db.dbId;
  io.text = text.data();
  io.length = length;
  io.limits = limits;
  io.layout = layout;
  io.hostLanguage = 16;
  io.options = options;
  for (int calls = 0; calls <= length + 2; ++calls) {
    const int32_t rc = PRbuf(&io, function, callMode);
    check(rc == 0 || rc == 200 || rc == 220 || rc == 230);
    if (rc != 0) break;
    for (const _PR_ERROR* e = io.errors; e != nullptr; e = e->next)
      check(uint32_t{io.pos} + e->offset + e->length <= uint32_t{length} + 1);
    // A recheck of the same sentence with decisions taken from the text.
    if ((mode & 0x40) && io.errors != nullptr && callMode == 0) {
      int k = 0;
      for (_PR_ERROR* e = io.errors; e != nullptr; e = e->next) e->decision = text[k++ % length];
      io.options = static_cast<uint16_t>(options | kPrBufRecheck);
      const int32_t again = PRbuf(&io, function, callMode);
      check(again == 0 || again == 220 || again == 230);
      io.options = options;
      if (again != 0) break;
    }
    if (io.consumed == 0)
      std::fprintf(stderr, "no progress: mode %02x function %d pos %u of %u\n", mode, function, io.pos, length);
    check(io.consumed > 0);
    io.pos = static_cast<uint16_t>(io.pos + io.consumed);
    if (io.pos >= length) break;
  }
  PRbuf(&io, 17, 0);
  return 0;
}
