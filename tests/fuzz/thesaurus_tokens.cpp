// REtoken over arbitrary automaton, grammar and entry bytes: the input's
// first byte chooses whether the display tables are the compiled WordNet
// description or bytes of the input, then the entry text follows. Batches of
// any capacity, repositioned backwards and forwards, must stay inside the
// token block and end.
#define LINGU_REFERENCE 1

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "reference/core/calls.h"
#include "reference/core/registries.h"
#include "reference/core/token_stream.h"
#include "tests/fuzz/thesaurus_input_database.h"
#include "tools/lingu-build/thesaurus_data.h"
#include "tools/lingu-build/thesaurus_display.h"

namespace {

using namespace lingu::reference;

void check_batch(const RE_token_blk* b) {
  if (b->delivered < 0 || b->delivered > b->capacity) std::abort();
  const unsigned char* area = b->textArea;
  const unsigned char* end = area + size_t{b->capacity} * 8;
  for (int i = 0; i < b->delivered; ++i) {
    const RE_token& t = b->tokens[i];
    if (t.length == 0) continue;
    if (t.text < area || t.text + t.length > end) std::abort();
  }
}

void exercise(RE_db_blk* db, uint16_t capacity, uint8_t mode) {
  RE_token_blk* b = nullptr;
  if (REmemory(reinterpret_cast<void**>(&b), db, kReTokenBlock, 470, capacity) != 0) std::abort();
  b->entry = 1;
  b->handleId = db->handleId;
  static unsigned char t1[] = "a", t2[] = "house home", t3[] = "-";
  static unsigned char* terms[3] = {t1, t2, t3};
  if (mode & 1) {
    b->terms = terms;
    b->termCount = 3;
    b->matchFunction = mode & 2 ? 220 : 145;
    b->nearWindow = static_cast<int16_t>(mode >> 4);
    b->nearPartners[1] = 2;
    b->nearPartners[2] = static_cast<uint8_t>(mode);
  }
  uint32_t total = 0;
  int32_t answer = REtoken(b, 495, 470);
  check_batch(b);
  for (int guard = 0; answer != 8 && b->err->warningCode != -352 && guard < 70000; ++guard) {
    total += static_cast<uint32_t>(b->delivered);
    if (guard > 60000) std::abort();   // the stream must end
    answer = REtoken(b, 495, guard % 3 == 0 ? 490 : 430);
    check_batch(b);
  }
  // Back to earlier places of the entry.
  for (uint16_t at : {uint16_t{0}, static_cast<uint16_t>(total / 2), uint16_t{3}}) {
    b->position = at;
    REtoken(b, 495, 490);
    check_batch(b);
  }
  REtoken(b, 160, 470);
  REtoken(b, 495, 480);
  REmemory(reinterpret_cast<void**>(&b), nullptr, kReTokenBlock, 480, 0);
}

}  // namespace

extern "C" void LinguFuzzSeeds(std::vector<std::string>* seeds) {
  seeds->push_back(std::string("\x00\x05", 2) + "<DS>noun: a dwelling\n<SY>house<D1>home<UG>antonym</SY>\n");
  seeds->push_back(std::string("\x01\x33", 2) + "<DS>x <y> {z}\n<ID UNIQID=abc><SY>a-b<D1>house home<ID IDREF=q></SY>");
  seeds->push_back(std::string("\x02\x10\x08\x00\x04\x00\x00\x00\x00\x00\x00\x00\x00\x20\x01\x00", 16) +
                   "<DS>x\n<SY>y</SY>\n");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 8000) return 0;
  lingu::build::ThesaurusData source;
  source.language = 16;
  source.layout2 = true;
  const uint8_t kind = data[0];
  const uint8_t mode = data[1];
  size_t at = 2;
  if (kind % 3 == 0) {
    source.automaton = lingu::fuzz::wordnet_display_tables().automaton;
    source.grammar = lingu::fuzz::wordnet_display_tables().grammar;
  } else {
    // Tables from the input: a length byte and the bytes of each, or the
    // compiled one of the pair.
    for (auto* table : {&source.automaton, &source.grammar}) {
      if (at >= size) return 0;
      size_t n = data[at++] * 2u;
      if (n == 0) {
        *table = table == &source.automaton ? lingu::fuzz::wordnet_display_tables().automaton : lingu::fuzz::wordnet_display_tables().grammar;
        continue;
      }
      if (at + n > size) n = size - at;
      table->assign(data + at, data + at + n);
      at += n;
    }
  }
  std::string text(reinterpret_cast<const char*>(data) + at, size - at);
  if (text.find('\0') != std::string::npos) return 0;
  const std::vector<unsigned char> bytes = lingu::fuzz::input_entry_database(source, text);
  if (bytes.empty()) return 0;
  lingu::fuzz::with_input_database(bytes, "tokens", "t.dat", [&](RE_db_blk* db) {
    exercise(db, static_cast<uint16_t>(2 + (kind >> 2) % 40), mode);
  });
  return 0;
}
