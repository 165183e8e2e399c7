// Reading one explanation entry: u8 k, then k variants {u8 engine language
// with bit 7 set when a dialect byte follows, the dialect byte, u8 length L,
// L bytes scrambled with the explanation key}. The variant of the wanted
// language and dialect is taken.
#include <cstdlib>
#include <cstring>

#include "engine/proof/call_blocks.h"
#include "engine/proof/data_file.h"
#include "engine/proof/language_tables.h"
#include "engine/proof/message_texts.h"
#include "engine/proof/text_keys.h"
#include "engine/support/hash.h"

using namespace lingu;
using namespace lingu::LINGU_INSTANCE_NS;

namespace {

// The largest entry: the count and 255 variants of 3 + 255 bytes.
constexpr uint32_t kMaxEntry = 1 + 255 * (3 + 255);

}  // namespace

int32_t PRgetExpl(unsigned char** out, uint32_t offset, const PrLangTables* tables,
                  uint8_t language, uint8_t dialect, const uint32_t* /*attributes*/,
                  PrAppElem* app, PrDbElem* db) {
  if (out == nullptr || tables == nullptr) return kPrErrTextMissing;
  *out = nullptr;
  auto* entry = static_cast<unsigned char*>(std::malloc(kMaxEntry));
  if (entry == nullptr) return kPrErrMemory;
  uint32_t got = 0;
  int32_t rc = data_read_some(tables->file, uint64_t{tables->base} + offset, kMaxEntry, entry, &got);
  if (rc == 0 && got == 0) rc = kPrErrRead;
  if (rc != 0) {
    std::free(entry);
    return rc;
  }
  // Every step of the walk stays inside the bytes the file really holds.
  const uint32_t variants = entry[0];
  uint32_t at = 1;
  const unsigned char* text = nullptr;
  uint32_t length = 0;
  for (uint32_t v = 0; v < variants; ++v) {
    if (at + 2 > got) break;
    const uint8_t head = entry[at++];
    const bool hasDialect = (head & 0x80) != 0;
    uint8_t entryDialect = 0;
    if (hasDialect) entryDialect = entry[at++];
    if (at >= got) break;
    const uint32_t n = entry[at++];
    if (at + n > got) {
      std::free(entry);
      return kPrErrRead;
    }
    if ((head & 0x7F) == language && (!hasDialect || entryDialect == dialect)) {
      text = entry + at;
      length = n;
      break;
    }
    at += n;
  }
  if (text == nullptr) {
    std::free(entry);
    return kPrWarning;
  }
  auto* result = static_cast<unsigned char*>(std::malloc(length + 1));
  if (result == nullptr) {
    std::free(entry);
    return kPrErrMemory;
  }
  std::memcpy(result, text, length);
  result[length] = 0;
  std::free(entry);
  SLcrypt(result, static_cast<uint16_t>(length), kPrExplanationKey, kPrKeyLength);
  if (apply_letter_rules(&result, app, db) != kPrDone) {
    std::free(result);
    return kPrErrMemory;
  }
  text_to_host(result, app, language);
  *out = result;
  return 0;
}
