// REsearch 470 and 430 on databases whose full-text section is damaged: a
// database the builder writes, with the input's bytes written over its
// full-text section (sub-type 3), searched with a few queries.
#define LINGU_REFERENCE 1

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/support/byte_order.h"
#include "reference/core/calls.h"
#include "reference/core/registries.h"
#include "reference/services/search/search_call.h"
#include "tests/fuzz/thesaurus_input_database.h"
#include "tools/lingu-build/thesaurus_data.h"

namespace {

const std::vector<unsigned char>& clean() {
  static std::vector<unsigned char> bytes = [] {
    lingu::build::ThesaurusData d;
    d.language = 16;
    d.layout2 = true;
    d.fullText = true;
    d.stopWords = {"the", "a"};
    for (int i = 0; i < 40; ++i) {
      d.entries.push_back("<DS>noun: the cat number " + std::to_string(i) + " near a dog\n<SY>cat<D1>dog" +
                          std::to_string(i) + "</SY>\n");
      lingu::build::ThesaurusIndexEntry e;
      e.word = "cat";
      e.entry = static_cast<uint32_t>(i + 1);
      d.index.push_back(e);
    }
    return lingu::build::write_thesaurus(d, nullptr);
  }();
  return bytes;
}

// The full-text section's place (the third row of the section table).
void section(const std::vector<unsigned char>& b, uint32_t* offset, uint32_t* size) {
  *offset = lingu::read_be32(&b[800 + 24 + 4]);
  *size = lingu::read_be32(&b[800 + 24 + 8]);
}

}  // namespace

extern "C" void LinguFuzzSeeds(std::vector<std::string>* seeds) {
  uint32_t offset = 0, size = 0;
  section(clean(), &offset, &size);
  // A few pieces of the real section as starting points.
  seeds->push_back(std::string(reinterpret_cast<const char*>(clean().data()) + offset, 600));
  seeds->push_back(std::string(reinterpret_cast<const char*>(clean().data()) + offset + 512, 300));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<unsigned char> bytes = clean();
  uint32_t offset = 0, length = 0;
  section(bytes, &offset, &length);
  if (size < 4) return 0;
  // The first two bytes place the input inside the section.
  uint32_t at = offset + (uint32_t{data[0]} << 8 | data[1]) % length;
  for (size_t i = 2; i < size && at < offset + length; ++i, ++at) bytes[at] = data[i];
  lingu::fuzz::with_input_database(bytes, "search", "s.dat", [&](RE_db_blk* db) {
    RE_search_blk* q = nullptr;
    if (REmemory(reinterpret_cast<void**>(&q), db, kReSearchBlock, 470, 7) != 0) std::abort();
    for (const char* query : {"cat", "cat NEAR dog", "number AND dog5", "the"}) {
      std::strcpy(reinterpret_cast<char*>(q->query), query);
      q->caseMode = 1;
      q->handleId = db->handleId;
      int32_t answer = REsearch(q, data[2] & 1 ? 145 : 220, 470);
      for (int page = 0; answer == 0 && page < 100; ++page) {
        if (q->count > q->capacity) std::abort();
        answer = REsearch(q, data[2] & 1 ? 145 : 220, 430);
      }
      if (answer == 0) REsearch(q, 145, 480);
    }
    REmemory(reinterpret_cast<void**>(&q), nullptr, kReSearchBlock, 480, 0);
  });
  return 0;
}
