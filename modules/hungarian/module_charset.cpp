/*
 * Builds the tables that translate between code page 4250 and a language's internal letter codes,
 * together with case pairs, character attributes and named symbols. Two descriptions meet in
 * charset_reinit: the page table gives each high byte a base letter and accent, and the language's
 * composed letters give internal codes for such pairs. Joining them on the pair yields code and
 * reverse. The request's punctuation settings are applied afterwards, because they change entries
 * already filled in.
 */
#include "modules/hungarian/module_charset.h"

#include <cstdlib>
#include <cstring>

namespace lingu::hungarian {
namespace {

// base is 0 for a byte that is not a letter; its attributes still count.
struct PageRecord {
  uint8_t base;
  uint8_t accent;
  uint32_t attributes;
};

// The four values are built from shared bits: 1 in all, 2 for capitals, 4 for small letters, 8 for
// vowels and 16 for consonants.
constexpr uint32_t kCapVowel = 0xB, kCapConsonant = 0x13, kSmallVowel = 0xD, kSmallConsonant = 0x15;

// Setting bit 0x20 folds ASCII case. Here y is a vowel; charset_reinit changes that for Hungarian.
bool base_is_vowel(uint8_t b) {
  switch (b | 0x20) {
    case 'a': case 'e': case 'i': case 'o': case 'u': case 'y': return true;
    default: return false;
  }
}

uint32_t letter_attributes(uint8_t base) {
  const bool capital = base >= 'A' && base <= 'Z';
  if (base_is_vowel(base)) return capital ? kCapVowel : kSmallVowel;
  return capital ? kCapConsonant : kSmallConsonant;
}

// The code-page table of code page 4250, bytes 128 to 255.
struct PageTable {
  PageRecord records[128];
};

PageTable make_page_table() {
  PageTable t{};
  struct Letter { uint8_t byte, base, accent; };
  static const Letter kLetters[] = {
      {0x91, 'A', 15}, {0x93, 'L', 12}, {0x95, 'L', 7}, {0x96, 'S', 1}, {0x99, 'S', 7},
      {0x9A, 'S', 14}, {0x9B, 'T', 7}, {0x9C, 'Z', 1}, {0x9E, 'Z', 7}, {0x9F, 'Z', 10},
      {0xB1, 'a', 15}, {0xB3, 'l', 12}, {0xB5, 'l', 7}, {0xB6, 's', 1}, {0xB9, 's', 7},
      {0xBA, 's', 14}, {0xBB, 't', 7}, {0xBC, 'z', 1}, {0xBE, 'z', 7}, {0xBF, 'z', 10},
      {0xC0, 'R', 1}, {0xC1, 'A', 1}, {0xC2, 'A', 6}, {0xC3, 'A', 8}, {0xC4, 'A', 2},
      {0xC5, 'L', 1}, {0xC6, 'C', 1}, {0xC7, 'C', 14}, {0xC8, 'C', 7}, {0xC9, 'E', 1},
      {0xCA, 'E', 15}, {0xCB, 'E', 2}, {0xCC, 'E', 7}, {0xCD, 'I', 1}, {0xCE, 'I', 6},
      {0xCF, 'D', 7}, {0xD0, 'D', 13}, {0xD1, 'N', 1}, {0xD2, 'N', 7}, {0xD3, 'O', 1},
      {0xD4, 'O', 6}, {0xD5, 'O', 3}, {0xD6, 'O', 2}, {0xD8, 'R', 7}, {0xD9, 'U', 9},
      {0xDA, 'U', 1}, {0xDB, 'U', 3}, {0xDC, 'U', 2}, {0xDD, 'Y', 1}, {0xDE, 'T', 14},
  };
  for (const Letter& l : kLetters) {
    t.records[l.byte - 128] = {l.base, l.accent, letter_attributes(l.base)};
    // From 0xC0 up, a capital's small form lies 32 bytes higher, so one row fills both: 0xC1 ('A',
    // 1) also gives 0xE1 ('a', 1). Below 0xC0 the table lists both cases itself.
    if (l.byte >= 0xC0) {
      const uint8_t small = static_cast<uint8_t>(l.base + 32);
      t.records[l.byte + 32 - 128] = {small, l.accent, letter_attributes(small)};
    }
  }
  // Set separately because it has no capital; charset_reinit finds no partner and leaves its case
  // mapping on itself.
  t.records[0xDF - 128] = {'s', 17, kSmallConsonant};
  struct Other { uint8_t byte; uint32_t attributes; };
  static const Other kOthers[] = {
      {0x82, 0x240000}, {0x84, 0x240000}, {0x85, 0x2000000}, {0x86, 0x40000}, {0x87, 0x40000},
      {0x8A, 0x4000},   {0x8B, 0x140000}, {0x8C, 0x8000},    {0x8D, 0x10000}, {0x8E, 0x80000},
      {0x8F, 0x180000}, {0x90, 0x20000},  {0x9D, 0x1000},    {0xA1, 0x240000}, {0xA2, 0x280000},
      {0xA3, 0x240000}, {0xA4, 0x280000}, {0xA9, 0x40000},   {0xAB, 0x140000}, {0xAC, 0x40000},
      {0xAE, 0x80000},  {0xAF, 0x180000},
  };
  for (const Other& o : kOthers) t.records[o.byte - 128] = {0, 0, o.attributes};
  return t;
}

const PageTable& page_table() {
  // Built on first use and shared by all charsets.
  static const PageTable table = make_page_table();
  return table;
}

uint32_t ascii_attributes(int c) {
  if (c >= 'A' && c <= 'Z') return base_is_vowel(static_cast<uint8_t>(c)) ? kCapVowel : kCapConsonant;
  if (c >= 'a' && c <= 'z') return base_is_vowel(static_cast<uint8_t>(c)) ? kSmallVowel : kSmallConsonant;
  if (c >= '0' && c <= '9') return 0x20;
  switch (c) {
    case '!': case '?': return 0xC0;
    case '"': return 0x2C0000;
    case '\'': return 0x4C0000;
    case '(': case '<': case '[': case '{': return 0x140000;
    case ')': case '>': case ']': case '}': return 0x180000;
    case '+': return 0x4000;
    case ',': case ':': case ';': return 0x40;
    case '-': return 0x3000;
    case '.': return 0x1C0;
    case '/': return 0x800;
    case '`': return 0x440000;
    default: return 0;
  }
}

const ComposedLetter kHungarianLetters[] = {
    {0xA0, 'a', 1}, {0x84, 'a', 2}, {0x82, 'e', 1}, {0xA1, 'i', 1}, {0xA2, 'o', 1},
    {0x94, 'o', 2}, {0x93, 'o', 3}, {0xA3, 'u', 1}, {0x81, 'u', 2}, {0x96, 'u', 3},
    {0x8F, 'A', 1}, {0x8E, 'A', 2}, {0x90, 'E', 1}, {0x8D, 'I', 1}, {0x95, 'O', 1},
    {0x99, 'O', 2}, {0xA7, 'O', 3}, {0x97, 'U', 1}, {0x9A, 'U', 2}, {0x98, 'U', 3},
    {0, 0, 0}};
const ComposedLetter kPolishLetters[] = {
    {0xA5, 'a', 15}, {0xA4, 'A', 15}, {0xA0, 'a', 1}, {0xB5, 'A', 1}, {0x86, 'c', 1},
    {0x8F, 'C', 1},  {0xA9, 'e', 15}, {0xA8, 'E', 15}, {0x82, 'e', 1}, {0x90, 'E', 1},
    {0x88, 'l', 12}, {0x9D, 'L', 12}, {0xE4, 'n', 1}, {0xE3, 'N', 1}, {0xA2, 'o', 1},
    {0xE0, 'O', 1},  {0x94, 'o', 2},  {0x99, 'O', 2}, {0x98, 's', 1}, {0x97, 'S', 1},
    {0x81, 'u', 2},  {0x9A, 'U', 2},  {0xAB, 'z', 1}, {0x8D, 'Z', 1}, {0xBE, 'z', 10},
    {0xBD, 'Z', 10}, {0, 0, 0}};

// id selects the host byte in kSymbolHost, and several rows may share an id to give one symbol
// several names. A row with id -1 ends a table.
struct SymbolRow {
  int32_t id;
  int32_t afterNumber;
  const char* name;  // internal letter codes
};
const SymbolRow kHungarianSymbols[] = {
    {0, 1, "sz\xA0zal\x82k"}, {1, 0, "csillag"}, {2, 1, "doll\xA0r"}, {3, 1, "ezrel\x82k"},
    {4, 1, "fok"}, {5, 0, "paragrafus"}, {6, 1, "cent"}, {7, 1, "font"}, {8, 1, "yen"},
    {9, 1, "negyed"}, {10, 1, "ketted"}, {10, 1, "f\x82l"}, {11, 1, "negyed"}, {-1, 0, nullptr}};
const SymbolRow kPolishSymbols[] = {{0, 1, "procent"}, {0, 1, "procen"}, {-1, 0, nullptr}};
// The host byte of each symbol id in code page 4250 (0: none).
const uint8_t kSymbolHost[12] = {'%', '*', '$', 0x89, 0xB0, 0x97, 0, 0, 0, 0, 0, 0};

}  // namespace

const ComposedLetter* composed_letters(uint32_t module) {
  if (module == kModuleHungarian) return kHungarianLetters;
  if (module == kModulePolish) return kPolishLetters;
  return nullptr;
}

// The memory is zeroed, and in these tables 0 means that there is no counterpart.
int32_t charset_alloc(charset** out) {
  *out = static_cast<charset*>(std::calloc(1, sizeof(charset)));
  return *out == nullptr ? -3 : 0;
}

// The caller gets a charset only on full success; otherwise *out stays null and the half-made one
// is freed.
int32_t charset_init(charset** out, const CharsetRequest* request) {
  *out = nullptr;
  charset* set = nullptr;
  if (charset_alloc(&set) != 0) return -1901;
  const int32_t rc = charset_reinit(set, request);
  if (rc != 0) {
    charset_finish(set);
    return rc;
  }
  *out = set;
  return 0;
}

// All checks and allocations come before the memset, so a failed call leaves an existing charset
// as it was. Only the low nine bits of the module select the language.
int32_t charset_reinit(charset* set, const CharsetRequest* request) {
  const ComposedLetter* letters = composed_letters(request->module & 0x1FF);
  const SymbolRow* symbols = (request->module & 0x1FF) == kModuleHungarian ? kHungarianSymbols
                             : (request->module & 0x1FF) == kModulePolish  ? kPolishSymbols
                                                                           : nullptr;
  if (letters == nullptr) return -1914;
  if (request->codePage != kCodePage4250) return -1915;
  // Work tables indexed by base letter x 20 + accent.
  auto* composed = static_cast<uint8_t*>(std::calloc(128 * 20, 1));
  auto* host = static_cast<uint8_t*>(std::calloc(128 * 20, 1));
  if (composed == nullptr || host == nullptr) {
    std::free(composed);
    std::free(host);
    return -1901;
  }
  // A pair maps to one cell: 'a' with accent 1 is 97 * 20 + 1 = 1941. For Hungarian composed[1941]
  // is 0xA0 and host[1941] is 0xE1, so code[0xE1] becomes 0xA0 and reverse[0xA0] becomes 0xE1.
  // Accents must stay below 20, or cells of neighbouring letters would collide.
  for (const ComposedLetter* l = letters; l->code != 0; ++l) composed[l->base * 20 + l->accent] = l->code;
  const PageTable& page = page_table();
  for (int b = 128; b < 256; ++b) {
    const PageRecord& r = page.records[b - 128];
    if (r.base != 0) host[r.base * 20 + r.accent] = static_cast<uint8_t>(b);
  }
  std::memset(set, 0, sizeof *set);
  for (int b = 0; b < 128; ++b) {
    set->upper[b] = static_cast<uint8_t>(b >= 'a' && b <= 'z' ? b - 32 : b);
    set->lower[b] = static_cast<uint8_t>(b >= 'A' && b <= 'Z' ? b + 32 : b);
    set->code[b] = static_cast<uint8_t>(b);
    set->reverse[b] = static_cast<uint8_t>(b);
    set->attributes[b] = ascii_attributes(b);
  }
  for (int b = 128; b < 256; ++b) {
    const PageRecord& r = page.records[b - 128];
    // Each byte is its own case partner until the page proves to have the other form with the same
    // accent.
    set->lower[b] = set->upper[b] = static_cast<uint8_t>(b);
    if (r.base >= 'A' && r.base <= 'Z' && host[(r.base + 32) * 20 + r.accent] != 0)
      set->lower[b] = host[(r.base + 32) * 20 + r.accent];
    if (r.base >= 'a' && r.base <= 'z' && host[(r.base - 32) * 20 + r.accent] != 0)
      set->upper[b] = host[(r.base - 32) * 20 + r.accent];
    // Letters the language has no code for keep code 0, though their case and attributes are still
    // set.
    if (r.base != 0 && r.base < 128 && composed[r.base * 20 + r.accent] != 0) {
      const uint8_t code = composed[r.base * 20 + r.accent];
      set->code[b] = code;
      set->reverse[code] = static_cast<uint8_t>(b);
    }
    set->attributes[b] = r.attributes;
  }
  std::free(composed);
  std::free(host);
  for (const SymbolRow* s = symbols; s != nullptr && s->id != -1 && set->symbolCount < 16; ++s) {
    // Symbols without a host byte on this page are skipped, which drops the ids from 6 up.
    const uint8_t h = s->id >= 0 && s->id < 12 ? kSymbolHost[s->id] : 0;
    if (h == 0) continue;
    CharsetSymbol& rec = set->symbols[set->symbolCount++];
    rec.host = h;
    uint32_t n = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s->name); *p != 0 && n < 15; ++p) {
      const uint8_t c = set->reverse[*p];
      // The name is cut at the first letter that has no host byte.
      if (c == 0) break;
      rec.name[n++] = static_cast<char>(c);
    }
    rec.name[n] = 0;
    rec.length = n;
    set->attributes[h] |= s->afterNumber != 0 ? kAtNumberSymbol : kAtSymbol;
  }
  const uint8_t P = request->abbreviationPeriod, D = request->decimalSeparator;
  const uint8_t M = request->mainHyphen, H = request->alternativeHyphen, X = request->extraHyphen;
  if (P != 0) set->attributes[P] |= kAtAbbrevPeriod;
  // Comma and period both count as decimal separators unless the request names one, which then
  // replaces both.
  set->attributes[static_cast<uint8_t>(',')] |= kAtDecimal;
  set->attributes[static_cast<uint8_t>('.')] |= kAtDecimal;
  if (D != 0) {
    set->attributes[static_cast<uint8_t>(',')] &= ~kAtDecimal;
    set->attributes[static_cast<uint8_t>('.')] &= ~kAtDecimal;
    set->attributes[D] |= kAtDecimal;
  }
  // A main hyphen other than '-' gets internal code 16 and takes the main hyphen attribute away
  // from '-'. This must precede the alternative hyphen, which redirects reverse['-'] and would
  // make the lookup here hit another byte.
  if (M != '-' && M != 0) {
    set->attributes[set->reverse[static_cast<uint8_t>('-')]] &= ~kAtMainHyphen;
    set->attributes[M] |= kAtMainHyphen;
    set->code[M] = 16;
    set->reverse[16] = M;
  }
  // The extra hyphen adds a character with code 18; '-' keeps its attributes.
  if (X != '-' && X != 0) {
    set->attributes[X] |= kAtHyphen;
    set->code[X] = 18;
    set->reverse[18] = X;
  }
  // The alternative hyphen shares internal code '-' with the plain one, but the way back now
  // yields H.
  if (H != '-' && H != 0) {
    set->attributes[set->reverse[static_cast<uint8_t>('-')]] &= ~kAtHyphen;
    set->attributes[H] |= kAtHyphen;
    set->code[H] = '-';
    set->reverse[static_cast<uint8_t>('-')] = H;
  }
  set->language = request->module & 0x1FF;
  // In Hungarian plain y is a consonant, found in digraphs such as gy and ny, and the syllable
  // rules rely on this. It must follow the loop that fills the ASCII attributes, which made it a
  // vowel.
  if (set->language == kModuleHungarian) {
    set->attributes[static_cast<uint8_t>('Y')] = kCapConsonant;
    set->attributes[static_cast<uint8_t>('y')] = kSmallConsonant;
  }
  set->codePage = request->codePage;
  return 0;
}

void charset_finish(charset* set) { std::free(set); }
uint32_t get_he_language(const charset* set) { return set->language; }
uint32_t get_he_codepage(const charset* set) { return set->codePage; }
int has_lang_nont(uint32_t module) { return module == kModuleHungarian ? 1 : 0; }

// Stops at the NUL, at a full buffer or at the first code without a host byte, and ends the output
// with a NUL in each case; size must be at least 1.
void internal_to_host(const charset* set, const unsigned char* text, unsigned char* out, int size) {
  int n = 0;
  for (; text[n] != 0 && n < size - 1; ++n) {
    const uint8_t h = set->reverse[text[n]];
    if (h == 0) break;
    out[n] = h;
  }
  out[n] = 0;
}

}  // namespace lingu::hungarian
