// The rule sections of a language data file through a database open: the
// input is the whole rule part (the rule section directory with every
// section's header values, sizes and offsets, the language tables and the
// section bodies: contractions, character and affix tables, endings, the
// punctuation and expression variants, the hashed table) behind a
// well-formed main lexicon. The open fails cleanly, or the loaded sections
// serve contraction look-ups, reloads and word calls within their bounds.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/proof/app_table.h"
#include "engine/proof/database.h"
#include "engine/proof/rule_sections.h"
#include "engine/proof/string_list.h"
#include "engine/proof/word_call.h"
#include "engine/support/byte_order.h"
#include "tests/engine/proof/rule_data_fixture.h"

namespace {

using lingu::test::Bytes;

struct Fixture {
  lingu::test::Engine engine;
  Bytes prefix;
  Bytes plain;   // the rule part as the builder writes it
  Bytes filled;  // with a section of every kind
  Fixture() {
    const Bytes file = lingu::test::data_file(lingu::test::english_rules());
    Bytes full = file;
    lingu::test::add_contractions(full, {{"dont", {1, 2}, "do not"}, {"cant", {3}, "cannot$can not"}},
                                  7, 3, 7, 600);
    uint32_t classes[256] = {};
    for (int c = 0; c < 256; ++c) classes[c] = static_cast<uint32_t>(c * 2654435761u);
    lingu::test::add_char_table(full, classes);
    // One punctuation and one expression variant for the main variant, and
    // a small hashed table, each of bytes that make some sense to it.
    Bytes variant(6 + 64, 0);
    lingu::write_be16(variant.data(), 128);
    lingu::write_be32(variant.data() + 2, 64);
    for (size_t k = 6; k < variant.size(); ++k) variant[k] = static_cast<unsigned char>(k * 13);
    variant[6 + 7] = 3;
    const uint32_t punctuation = lingu::test::append(full, variant);
    const uint32_t expressions = lingu::test::append(full, variant);
    Bytes hashed(512 + 64, 0);
    for (size_t k = 0; k < hashed.size(); ++k) hashed[k] = static_cast<unsigned char>(k * 7 + 1);
    const uint32_t hashedAt = lingu::test::append(full, hashed);
    unsigned char* dir = full.data() + lingu::test::directory_offset(full);
    lingu::write_be16(dir + lingu::kDirPunctuationCount, 1);
    lingu::write_be32(dir + lingu::kDirPunctuationAt, punctuation);
    lingu::write_be16(dir + lingu::kDirExpressionCount, 1);
    lingu::write_be32(dir + lingu::kDirExpressionAt, expressions);
    lingu::write_be16(dir + lingu::kDirHashedHeader, 7);
    lingu::write_be16(dir + lingu::kDirHashedHeader + 2, 3);
    lingu::write_be16(dir + lingu::kDirHashedHeader + 4, 7);
    lingu::write_be16(dir + lingu::kDirHashedIndexSize, 32);
    lingu::write_be32(dir + lingu::kDirHashedIndexAt, hashedAt);
    lingu::write_be16(dir + lingu::kDirHashedDataSize, 512);
    lingu::write_be32(dir + lingu::kDirHashedDataAt, hashedAt + 64);
    const uint32_t at = lingu::test::directory_offset(file);
    prefix.assign(file.begin(), file.begin() + at);
    plain.assign(file.begin() + at, file.end());
    filled.assign(full.begin() + at, full.end());
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void check_words(uint8_t appId, uint8_t dbId) {
  static unsigned char work[kPrWorkBlockSize];
  _PR_WORD_IO io{};
  io.appId = appId;
  io.dbId = dbId;
  io.splitPunctuation = 1;
  io.workBlock = work;
  for (const char* text : {"hello", "dont", "cant,", "3.5", "hello.", "(world)", "colour's"}) {
    std::string word = text;
    io.word = reinterpret_cast<unsigned char*>(word.data());
    PRword(&io, 3, 0);
  }
  PRword(&io, 17, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Fixture& f = fixture();
  Bytes file = f.prefix;
  file.insert(file.end(), data, data + size);
  _PR_DB_IO io{};
  const int32_t rc = f.engine.open(io, file);
  if (rc != 0 && rc != 4) return 0;
  PrAppElem* app = f.engine.element();
  PrDbElem* db = PRGetDbElem(f.engine.app(), io.dbId);
  app->status = &io.status;
  for (const char* word : {"dont", "cant", "hello", "", "x"}) {
    PrStringList* out = nullptr;
    if (PRmkList(app, &out, 4) != 0) break;
    unsigned char codes[lingu::kPrContractionCodes] = {};
    int16_t count = 0;
    for (int16_t mode : {1, 2})
      PRCtGet(reinterpret_cast<const unsigned char*>(word), mode, app, db, out, codes, &count);
    PRfreeList(out);
  }
  check_words(f.engine.app(), io.dbId);
  io.optionsAsked = 64;
  PRdb(&io, 4, 128);
  PRdb(&io, 4, 1024);
  f.engine.close(io);
  return 0;
}

extern "C" void LinguFuzzSeeds(std::vector<std::string>* seeds) {
  const Fixture& f = fixture();
  seeds->emplace_back(f.plain.begin(), f.plain.end());
  seeds->emplace_back(f.filled.begin(), f.filled.end());
}
