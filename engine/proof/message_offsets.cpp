// Where a rule's message texts lie: the rule's number (the class's first rule
// number plus the subtype minus 1) indexes the rule offset table, whose entry
// locates the rule's offset records. The first record carries four offsets
// (the first for the first variant only), each further variant a record of the
// last three. And the variant position of a (language, variant) pair.
#include <cstring>

#include "engine/proof/call_blocks.h"
#include "engine/proof/language_tables.h"
#include "engine/proof/message_texts.h"
#include "engine/proof/rule_lookup.h"
#include "engine/support/byte_order.h"

using namespace lingu;

namespace {

// A table entry with this value marks a rule that has no texts.
constexpr uint32_t kNoTexts = 0xFFFFFFFF;

// A record's header byte gives the byte count of each offset in two bits, the first offset in the
// highest pair. Header 0x6C means 1, 2, 3 and 0 bytes.
uint32_t counts_of(unsigned char header, int k) { return (header >> (6 - 2 * k)) & 3u; }

}  // namespace

int32_t PRmsgOffsets(const PrLangTables* tables, uint32_t* out, uint8_t ruleClass,
                     uint8_t subtype, uint8_t position, uint8_t count) {
  if (out == nullptr) return kPrErrTextMissing;
  // Clearing comes before the other checks, so out needs room for count values even when the call
  // is refused.
  for (uint8_t k = 0; k < count; ++k) out[k] = 0;
  if (tables == nullptr || count > 4) return kPrErrTextMissing;
  uint16_t index = 0;
  if (BinarySearch(tables->classes.data, tables->classCount, 1, ruleClass, 1, &index) != 1 ||
      tables->firstRules.size < 2u * (index + 1u))
    return kPrErrTextMissing;
  // A first rule of 120 and subtype 3 give rule 122, whose entry starts at byte 488; the table
  // must then hold at least 492 bytes.
  const int32_t rule = int32_t{read_be16(tables->firstRules.data + 2 * index)} + subtype - 1;
  if (rule < 0 || uint64_t{tables->ruleOffsets.size} < 4u * (uint64_t(rule) + 1))
    return kPrErrTextMissing;
  const uint32_t at = read_be32(tables->ruleOffsets.data + 4 * rule);
  if (at == kNoTexts) return kPrErrTextMissing;

  const unsigned char* block = tables->offsetRecords.data;
  const uint64_t size = tables->offsetRecords.size;
  uint64_t record = at;
  if (record >= size) return kPrErrTextMissing;
  bool first = true;
  // A request for one offset wants the one that only the first record carries, so the position is
  // ignored.
  if (count > 1) {
    for (uint8_t p = 0; p < position; ++p) {
      const unsigned char header = block[record];
      uint64_t skip = 1;
      // Records have no stored size, so each must be measured to reach the next. Header 0x6C spans
      // 7 bytes in the first record but 6 in a later one, where the top pair is not counted.
      for (int k = first ? 0 : 1; k < 4; ++k) skip += counts_of(header, k);
      record += skip;
      first = false;
      if (record >= size) return kPrErrTextMissing;
    }
  }
  const unsigned char header = block[record];
  uint64_t bytes = record + 1;
  // For a later record k starts at 1, and out[0] keeps its 0.
  for (int k = first ? 0 : 1; k < 4; ++k) {
    const uint32_t n = counts_of(header, k);
    if (bytes + n > size) return kPrErrTextMissing;
    uint32_t value = 0;
    for (uint32_t b = 0; b < n; ++b) value = (value << 8) | block[bytes + b];
    // Offsets are stored in units of four: the bytes 01 02 make 258, which gives 1032. Values
    // beyond count are still checked against the block's size.
    if (k < count) out[k] = value * 4;
    bytes += n;
  }
  return 0;
}

// The position is the number of variants listed before the wanted one. If one language lists two
// codes and the next lists 3 and 4, code 4 of the second is at 2 + 1 = 3. A pair that is not found
// gets the total of the whole list.
void PRLangDialPos(const PrLangTables* tables, uint8_t* position, int8_t countBare,
                   uint8_t language, uint8_t variant) {
  if (position == nullptr) return;
  *position = 0;
  if (tables == nullptr || tables->variants.data == nullptr) return;
  const unsigned char* data = tables->variants.data;
  const uint32_t size = tables->variants.size;
  uint32_t total = 0;
  uint32_t at = 0;
  for (uint8_t e = 0; e < tables->variantCount && at + 2 <= size; ++e) {
    const uint8_t entryLanguage = data[at];
    const uint32_t n = data[at + 1];
    if (at + 2 + n > size) break;
    const unsigned char* codes = data + at + 2;
    if (entryLanguage == language) {
      if (n == 0) {
        *position = static_cast<uint8_t>(total);
        return;
      }
      for (uint32_t k = 0; k < n; ++k) {
        if (codes[k] == variant) {
          *position = static_cast<uint8_t>(total + k);
          return;
        }
      }
      total += n;
    } else if (n > 0) {
      total += n;
    } else if (countBare) {
      // A language without codes takes up a position only if the caller asks for that.
      total += 1;
    }
    // The search for the entry's closing zero starts behind the codes, so a code of 0 does not end
    // the entry early.
    const void* end = std::memchr(codes + n, 0, size - (at + 2 + n));
    if (end == nullptr) break;
    at = static_cast<uint32_t>(static_cast<const unsigned char*>(end) - data) + 1;
  }
  *position = static_cast<uint8_t>(total);
}
