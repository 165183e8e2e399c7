// The character class section of the language data file as the splitter
// reads it: 256 class words, class A and class B, and the special-word table
// (abbreviations, words that keep an apostrophe ...). The section's data
// block holds u32 class A, u32 class B and the table's 3-byte slots; its three
// header values are the slot count, the probe limit and the step mask. A data
// file without the section gets classes derived from the attribute table.
#include <cstring>

#include "engine/grammar/sentence_scan.h"
#include "engine/proof/database.h"
#include "engine/support/byte_order.h"
#include "engine/support/charset.h"
#include "engine/support/hash.h"
#include "engine/support/text.h"

namespace lingu::LINGU_INSTANCE_NS {
namespace {

constexpr uint32_t kClassHeader = 8;  // class A and class B

struct DerivedClasses {
  uint32_t words[256] = {};
};

void add(DerivedClasses& d, const char* chars, uint32_t bits) {
  for (const char* p = chars; *p != 0; ++p) d.words[static_cast<unsigned char>(*p)] |= bits;
}

// Classes from the attribute table alone, for data files without a class
// section: letters, digits, blanks and the usual marks of Western text.
DerivedClasses derive(const uint32_t* attributes) {
  DerivedClasses d;
  for (int c = 0; c < 256; ++c) {
    const uint32_t a = attributes != nullptr ? attributes[c] : 0;
    uint32_t k = 0;
    if (a & kAttrCapital) k |= kCcCapital | kCcWord;
    if (a & kAttrSmall) k |= kCcSmall | kCcWord;
    if (a & kAttrCaseless) k |= kCcWord;
    if (a & kAttrDigit) k |= kCcDigit | kCcWord;
    if ((a & kAttrWhiteSpace) || c == 0 || c == '\t' || c == '\n' || c == '\r' || c == ' ')
      k |= kCcBlank;
    if (k == 0 && c > ' ') k |= kCcPunct;
    d.words[c] = k;
  }
  add(d, ".!?:\x85", kCcEnd);
  add(d, "'\x92\x91", kCcApostrophe);
  add(d, "-", kCcHyphen | kCcRun);
  add(d, ".<>", kCcRun);
  add(d, "([{<", kCcOpening | kCcBracket);
  add(d, ")]}>", kCcClosing | kCcBracket);
  add(d, "\"\x93\x91\xAB\x84\x82", kCcOpening);
  add(d, "\"\x94\x92'\xBB", kCcClosing);
  return d;
}

const uint32_t* derived_for(const PrDbElem* db) {
  static const DerivedClasses western = derive(SLLngToA(16));
  const uint32_t* own = db != nullptr ? db->attributes : nullptr;
  if (own == nullptr || own == SLLngToA(16)) return western.words;
  static thread_local DerivedClasses other;
  static thread_local const uint32_t* otherFor = nullptr;
  if (otherFor != own) {
    other = derive(own);
    otherFor = own;
  }
  return other.words;
}

bool has_section(const PrDbElem* db) {
  return db != nullptr && db->chars != nullptr && db->chars->data != nullptr;
}

}  // namespace

const uint32_t* char_classes(const PrDbElem* db) {
  return has_section(db) ? db->chars->classes : derived_for(db);
}

uint32_t class_a(const PrDbElem* db) {
  return has_section(db) && db->chars->size >= kClassHeader ? read_be32(db->chars->data) : 0;
}

uint32_t class_b(const PrDbElem* db) {
  return has_section(db) && db->chars->size >= kClassHeader ? read_be32(db->chars->data + 4) : 0;
}

uint8_t special_flags(const PrDbElem* db, const unsigned char* text, uint16_t length) {
  if (!has_section(db) || length == 0 || length >= 16) return 0;
  const PrCharTable* t = db->chars;
  const uint16_t slots = t->header[0];
  const uint16_t probes = t->header[1];
  const uint16_t mask = t->header[2];
  if (slots == 0 || t->size < kClassHeader + 3u * slots) return 0;
  const uint32_t* attributes = db->attributes != nullptr ? db->attributes : SLLngToA(db->language);
  unsigned char lower[16];
  std::memcpy(lower, text, length);
  lower[length] = 0;
  uint32_t map[2] = {0, 0};
  const int32_t caseClass =
      attributes != nullptr ? SLcap(lower, 0, static_cast<int16_t>(length - 1), map, attributes) : 0;
  if (attributes != nullptr)
    for (uint16_t k = 0; k < length; ++k)
      if (attributes[lower[k]] & kAttrCapital) lower[k] = static_cast<unsigned char>(lower[k] + 32);
  uint16_t key = 0;
  uint16_t fold = 0;
  SLfun(lower, 0, static_cast<int16_t>(length - 1), &key, &fold);
  if (key == 0) key = 1;  // 0 marks an empty slot
  const unsigned char* slotData = t->data + kClassHeader;
  int64_t slot = fold % slots;
  const int64_t k = key & mask;
  int64_t d = (mask >> 1) - k;
  for (uint32_t probe = 0; probe <= uint32_t{probes} + 1u; ++probe) {
    const unsigned char* s = slotData + 3 * slot;
    const uint16_t stored = read_be16(s);
    if (stored == 0) return 0;
    if (stored == key) {
      const uint8_t value = s[2];
      const bool applies = caseClass == 3 ? (value & 4) != 0 : (value & 3) <= caseClass;
      return applies ? static_cast<uint8_t>(value & ~7u) : 0;
    }
    d += 2 * k;
    slot = ((slot + d) % slots + slots) % slots;
  }
  return 0;
}

}  // namespace lingu::LINGU_INSTANCE_NS
