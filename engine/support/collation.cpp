/*
 * Turns byte strings into lists of collation elements and orders two strings by the weights their
 * tables give those elements, level by level. A string needs its table before characters are
 * appended, because each append looks up the character's elements there. Comparison walks the
 * stored elements, and the one-call comparisons first build two temporary strings for it. A
 * separate check matches four header fields with expected values.
 */
#include "engine/support/collation.h"

#include "engine/support/byte_order.h"

namespace {

using namespace lingu;

constexpr int kCharacters = 256;
constexpr int kLevels = 3;

// Appends the elements of `c` and the character itself; the string is left as
// it was when they do not fit or the table does not cover them.
int32_t append_character(ColCString* string, unsigned char c) {
  const ColTab* table = string->table;
  if (table == nullptr || c >= table->charCount) return 8;
  const int first = table->firstElement[c];
  const int count = table->elementCounts[c];
  if (first + count > table->elementCount) return 8;
  // Both limits are tested before the first write, which is what leaves a refused string
  // unchanged.
  if (string->textLength >= kColMaxCharacters || string->elementsUsed + count > kColMaxElements)
    return 8;
  int used = string->elementsUsed;
  for (int slot = first; slot < first + count; ++slot)
    string->collationElements[used++] = table->elements[slot];
  string->collationElements[used] = 0;
  // The count is kept in 8 bits, so kColMaxElements must not exceed 255.
  string->elementsUsed = static_cast<uint8_t>(used);
  string->text[string->textLength++] = c;
  string->text[string->textLength] = 0;
  return 0;
}

// Weight 0 means "ignored at this level"; a missing weight array or an id beyond weightCount gives
// the same result.
uint16_t weight(const ColTab* table, int level, uint16_t id) {
  const uint16_t* weights = table->levelWeights[level];
  return (weights != nullptr && id < table->weightCount) ? weights[id] : 0;
}

// The element at `index`; the last place of the list always ends it.
uint16_t element(const ColCString* string, int index) {
  return index < kColMaxElements ? string->collationElements[index] : 0;
}

// Moves `index` past the elements that are ignored at `level` (never past
// the terminating 0) and answers the element there.
uint16_t next_element(const ColCString* string, int level, int& index) {
  for (;;) {
    uint16_t id = element(string, index);
    if (id == 0 || weight(string->table, level, id) != 0) return id;
    ++index;
  }
}

// The zeroed string is already a valid empty one, so it can be compared even when RFColCSetString
// refuses the text.
ColCString empty_string(const ColTab* table) {
  ColCString string{};
  string.table = table;
  return string;
}

}  // namespace

// The caller must provide room behind the ColTab for all the arrays, which are laid out there back
// to back. The byte array takes an even 256 bytes, so the 16-bit arrays after it stay aligned.
void RFInitColTab(ColTab* table) {
  auto* place = reinterpret_cast<unsigned char*>(table) + sizeof(ColTab);
  auto take = [&place](size_t bytes) {
    unsigned char* at = place;
    place += bytes;
    return at;
  };
  table->tableMark = kIdentityTableMark;
  table->charCount = kCharacters;
  table->elementCount = kCharacters;
  table->weightCount = kCharacters;
  // With one level, RFCollate reads levelWeights[0] only, the one weight array filled here.
  table->levelCount = 1;
  table->firstElement = reinterpret_cast<uint16_t*>(take(kCharacters * sizeof(uint16_t)));
  table->elementCounts = take(kCharacters);
  table->elements = reinterpret_cast<uint16_t*>(take(kCharacters * sizeof(uint16_t)));
  for (uint16_t*& weights : table->levelWeights)
    weights = reinterpret_cast<uint16_t*>(take(kCharacters * sizeof(uint16_t)));
  for (int c = 0; c < kCharacters; ++c) {
    table->firstElement[c] = static_cast<uint16_t>(c);
    table->elementCounts[c] = 1;
    table->elements[c] = static_cast<uint16_t>(c);
    table->levelWeights[0][c] = static_cast<uint16_t>(c);
  }
}

// On a character that can't be appended the result is 8, but the characters before it stay in the
// string.
int32_t RFColCSetString(ColCString* string, const unsigned char* text, uint16_t length) {
  if (length > kColMaxCharacters) return 8;
  if (text == nullptr && length != 0) return 8;
  string->elementsUsed = 0;
  string->textLength = 0;
  string->text[0] = 0;
  string->collationElements[0] = 0;
  for (int i = 0; i < length && text[i] != 0; ++i)
    if (append_character(string, text[i]) != 0) return 8;
  return 0;
}

int32_t RFColCAppendCharacter(ColCString* string, unsigned char character) {
  // In the identity table NUL maps to element 0, which would end the element list early.
  if (character == 0) return 0;
  return append_character(string, character);
}

int32_t RFCollate(const ColCString* a, const ColCString* b, uint16_t limit) {
  if (a->table == nullptr || b->table == nullptr) return 0;
  // Only levels that both tables have are compared.
  int levels = a->table->levelCount < b->table->levelCount ? a->table->levelCount
                                                           : b->table->levelCount;
  if (levels > kLevels) levels = kLevels;
  if (limit != 0 && levels > limit) levels = limit;
  for (int level = 0; level < levels; ++level) {
    int i = 0;
    int j = 0;
    for (;;) {
      const uint16_t idA = next_element(a, level, i);
      const uint16_t idB = next_element(b, level, j);
      const uint16_t wA = weight(a->table, level, idA);
      const uint16_t wB = weight(b->table, level, idB);
      const bool ended = idA == 0 || idB == 0;
      if (wA != wB) {
        // A nonzero limit makes a string equal to its own prefix: with the identity table, "ab"
        // against "abc" gives 0, but -99 with limit 0.
        if (limit != 0 && ended) return 0;
        return static_cast<int16_t>(wA - wB);
      }
      if (ended) break;
      ++i;
      ++j;
    }
  }
  return 0;
}

int16_t RFstrord(const unsigned char* a, const unsigned char* b, const ColTab* table) {
  ColCString first = empty_string(table);
  ColCString second = empty_string(table);
  RFColCSetString(&first, a, kColMaxCharacters);
  RFColCSetString(&second, b, kColMaxCharacters);
  return static_cast<int16_t>(RFCollate(&first, &second, 1));
}

int16_t RFstrnord(const unsigned char* a, const unsigned char* b, const ColTab* table,
                  int16_t n) {
  uint16_t length = 0;
  if (n > 0) length = n > kColMaxCharacters ? kColMaxCharacters : static_cast<uint16_t>(n);
  ColCString first = empty_string(table);
  ColCString second = empty_string(table);
  RFColCSetString(&first, a, length);
  RFColCSetString(&second, b, length);
  const int32_t order = RFCollate(&first, &second, 1);
  if (order != 0) return static_cast<int16_t>(order);
  // RFCollate answers 0 for a prefix here, so the lengths decide: "ab" against "abc" with n = 3
  // gives 2 - 3 = -1.
  return static_cast<int16_t>(first.textLength - second.textLength);
}

// The header must have at least 392 readable bytes, as no size is passed to check.
int32_t RFhdrchk(const unsigned char* header, uint16_t kind, uint16_t language, uint16_t format,
                 uint16_t version) {
  if (header == nullptr || header[0] != 'C') return 8;
  if (read_be16(header + 384) != kind || read_be16(header + 386) != language ||
      read_be16(header + 388) != format || read_be16(header + 390) != version)
    return 8;
  return 0;
}
