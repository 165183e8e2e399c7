// Token types: what kind of word or mark a token's text is. Marks carry the
// top bit; 0x40000000 marks a member of a pair, 0x20000000 its closing one.
#include <cstring>

#include "engine/grammar/grammar_api.h"
#include "engine/proof/token_node.h"
#include "engine/support/charset.h"

using namespace lingu;

namespace {

// Turns a token's text into a type number, choosing the test by length: lone characters, pairs,
// ellipses and longer runs of marks each have their own check. Whatever those checks leave at 0
// goes to general_type, which judges the characters by the language's attribute table. Only a lone
// hyphen looks beyond its own text, at the next character and the previous token, so that previous
// token must already be filled in.
constexpr uint8_t kDanish = 10;

struct PunctuationType {
  uint32_t ch;
  uint32_t type;
};

// Sorted by character (Western 8-bit layout); "-" stands twice, and the
// filler entries of character 0x100 match no byte.
constexpr PunctuationType kPunctuation[41] = {
    {'!', 0xE0000010}, {'"', 0xC0010000}, {'\'', 0xC0000800}, {'(', 0xC0000001},
    {')', 0xE0000001}, {',', 0x80000002}, {'-', 0x80000004}, {'-', 0x80000004},
    {'.', 0x80000010}, {'/', 0x80000020}, {':', 0x80000040}, {';', 0x80000080},
    {'<', 0xC0000002}, {'>', 0xE0000002}, {'?', 0xE0000020}, {'[', 0xC0000004},
    {']', 0xE0000004}, {'`', 0xC0000400}, {'{', 0xC0000008}, {'}', 0xE0000008},
    {0x82, 0xC0008000}, {0x84, 0xC0100000}, {0x85, 0x80000200}, {0x8B, 0xC0000002},
    {0x91, 0xC0001000}, {0x92, 0xC0002000}, {0x93, 0xC0020000}, {0x94, 0xC0040000},
    {0x97, 0x80000100}, {0x9B, 0xE0000002}, {0xA1, 0xC0000010}, {0xAB, 0xC0000040},
    {0xAD, 0x80000400}, {0xBB, 0xE0000040}, {0xBF, 0xC0000020}, {0x100, 0},
    {0x100, 0}, {0x100, 0}, {0x100, 0}, {0x100, 0}, {0x100, 0},
};

// Binary search, so the table must stay sorted. For ',' it probes indexes 20, 9, 4, 6 and 5.
// Either '-' entry may be hit, as both hold the same type.
uint32_t table_type(unsigned char c) {
  int low = 0;
  int high = 40;
  while (low <= high) {
    const int mid = (low + high) / 2;
    if (kPunctuation[mid].ch == c) return kPunctuation[mid].type;
    if (kPunctuation[mid].ch < c) low = mid + 1;
    else high = mid - 1;
  }
  return 0;
}

uint32_t punct_type(const TokenNode* token, const unsigned char* text, const uint32_t* a,
                    uint8_t nextChar) {
  const unsigned char c = text[0];
  if (a[c] & kAttrSmall) return 16384;
  if (a[c] & kAttrCapital) return 4096;
  // A hyphen touching a letter on either side gets 0x80000008, a free-standing one 0x80000004.
  // Without a token the table gives the latter.
  if (c == '-' && token != nullptr) {
    if (a[nextChar] & kAttrLetter) return 0x80000008;
    const TokenNode* prev = token->prev;
    // Trailing blanks on the previous token separate it from the hyphen, so its last letter
    // doesn't count.
    if (prev == nullptr || prev->trail != nullptr) return 0x80000004;
    const unsigned char* n = prev->normText;
    if (n != nullptr && n[0] != 0 && (a[n[std::strlen(reinterpret_cast<const char*>(n)) - 1]] & kAttrLetter))
      return 0x80000008;
    return 0x80000004;
  }
  const uint32_t type = table_type(c);
  if (type != 0) return type;
  return (a[c] & kAttrSymbol) ? 512 : 0;
}

uint32_t pair_type(uint8_t language, const unsigned char* t) {
  if (t[0] == '-' && t[1] == '-') return 0x80000100;
  // Other languages get 0 here, and general_type then decides.
  if (t[0] == '.' && t[1] == '.' && language == kDanish) return 0x80000200;
  if (t[0] == '<' && t[1] == '<') return 0xC0000040;
  if (t[0] == '>' && t[1] == '>') return 0xE0000040;
  return 0;
}

// A run of '-' or '.', possibly with single blanks between the marks.
bool mark_run(const unsigned char* t, size_t n) {
  const unsigned char c = t[0];
  if (c != '-' && c != '.') return false;
  bool all = true;
  for (size_t k = 0; k < n; ++k) all = all && t[k] == c;
  if (all) return true;
  // Marks with single blanks between them have an odd length: "- - - -" is 7 characters, with
  // marks at the even indexes.
  if (n % 2 == 0) return false;
  for (size_t k = 0; k < n; ++k)
    if (t[k] != (k % 2 == 0 ? c : ' ')) return false;
  return true;
}

// Needs at least one character, since all four flags start true and an empty text would count as
// digits.
uint32_t general_type(const unsigned char* t, size_t n, const uint32_t* a, uint8_t hyphenChar) {
  bool digits = true, capitals = true, symbols = true, alike = true;
  for (size_t k = 0; k < n; ++k) {
    digits = digits && (a[t[k]] & kAttrDigit);
    capitals = capitals && (a[t[k]] & kAttrCapital);
    symbols = symbols && (a[t[k]] & kAttrSymbol);
    alike = alike && t[k] == t[0];
  }
  if (digits) return 32;
  if (capitals) return 8192;
  if (symbols) return alike ? 2048 : 1024;
  bool mixed = false;
  for (size_t k = 0; k < n; ++k) {
    const uint32_t w = a[t[k]];
    // The hyphen is passed over before the digit test, so it never makes a word mixed. "mp3" gives
    // 64 through its digit.
    if (t[k] == hyphenChar || (w & (kAttrLetter | kAttrSmall))) continue;
    if (w & kAttrDigit) {
      mixed = true;
      continue;
    }
    if (w & kAttrPunctuation) continue;
    return 0;
  }
  return mixed ? 64 : 128;
}

}  // namespace

uint32_t PRtoktyp(uint8_t language, const TokenNode* token, const unsigned char* text,
                  uint8_t hyphenChar, uint8_t nextChar) {
  // A token's own text takes precedence over the text argument.
  const unsigned char* t = token != nullptr ? token->text : text;
  if (t == nullptr || t[0] == 0) return 0;
  const uint32_t* a = SLLngToA(language);
  if (a == nullptr) a = SLLngToA(16);
  const size_t n = std::strlen(reinterpret_cast<const char*>(t));
  uint32_t type = 0;
  // Three characters are compared with "..." only and never reach mark_run, so "---" falls through
  // to general_type.
  if (n == 1) type = punct_type(token, t, a, nextChar);
  else if (n == 2) type = pair_type(language, t);
  else if (n == 3) type = std::memcmp(t, "...", 3) == 0 ? 0x80000200 : 0;
  else if (n == 5 && std::memcmp(t, ". . .", 5) == 0) type = 0x80000200;
  else if (mark_run(t, n)) type = 0x80000800;
  if (type != 0) return type;
  return general_type(t, n, a, hyphenChar);
}
