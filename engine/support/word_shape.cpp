/*
 * Judges a token by its bytes alone: trims the marks around a word, maps the hyphens, slashes,
 * dashes and runs of periods inside it, checks English ordinals and recognises list markers. SLpar
 * and SLord take the properties of a byte from the caller's attribute table, SLmap and SLlisten
 * compare bytes directly. Only SLlisten builds on another function: it turns each byte into a
 * column with SLlistClass and walks the state table with it. Nothing is kept between calls, so
 * their order does not matter.
 */
#include "engine/support/word_shape.h"

#include <cstring>

#include "engine/support/byte_order.h"
#include "engine/support/charset.h"

namespace {

using namespace lingu;

constexpr size_t kMaxToken = 32767;  // positions are 16-bit

bool is_mark(const uint32_t* attributes, unsigned char b) {
  return (attributes[b] & (kAttrSeparator | kAttrPunctuation)) != 0;
}

// Cells of the list-marker automaton: the next state, 0 no marker, 255 an
// enumerator, 254 a marker of the second kind. Columns: letter, digit, (, ),
// capital roman, small roman, ., [, ], {, }, NUL.
constexpr unsigned char kNoMarker = 0;
constexpr unsigned char kEnumerator = 255;
constexpr unsigned char kSecondKind = 254;
constexpr int kListClasses = 12;
// Rows are states, columns the classes of SLlistClass. "1a" goes 0, 17, 19 and ends on 255; "iv."
// goes 0, 26, 26, 30 and ends on 254; "12" goes 0, 17, 18 and finds 0 under NUL, so a bare number
// is no marker. State 6 is entered on a closing bracket and accepts only NUL. The value 0 can mean
// refusal although it is also the start state, because no walk returns to the start.
constexpr unsigned char kListAutomaton[32][kListClasses] = {
    {24, 17, 1, 0, 25, 26, 0, 7, 0, 12, 0, 0},   // 0
    {4, 2, 0, 0, 27, 28, 0, 0, 0, 0, 0, 0},      // 1
    {4, 3, 0, 6, 4, 4, 5, 0, 0, 0, 0, 0},        // 2
    {4, 29, 0, 6, 4, 4, 5, 0, 0, 0, 0, 0},       // 3
    {0, 0, 0, 6, 0, 0, 5, 0, 0, 0, 0, 0},        // 4
    {0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0, 0},        // 5
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255},      // 6
    {0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},        // 7
    {10, 9, 0, 0, 10, 10, 0, 0, 0, 0, 0, 0},     // 8
    {10, 0, 0, 0, 10, 10, 0, 0, 0, 0, 0, 0},     // 9
    {0, 0, 0, 0, 0, 0, 11, 0, 6, 0, 0, 0},       // 10
    {0, 0, 0, 0, 0, 0, 0, 0, 6, 0, 0, 0},        // 11
    {0, 13, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},       // 12
    {15, 14, 0, 0, 15, 15, 0, 0, 0, 0, 0, 0},    // 13
    {15, 0, 0, 0, 15, 15, 0, 0, 0, 0, 0, 0},     // 14
    {0, 0, 0, 0, 0, 0, 16, 0, 0, 0, 6, 0},       // 15
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 6, 0},        // 16
    {19, 18, 0, 6, 19, 19, 22, 0, 0, 0, 0, 0},   // 17
    {19, 21, 0, 6, 19, 19, 22, 0, 0, 0, 0, 0},   // 18
    {0, 0, 0, 6, 0, 0, 20, 0, 0, 0, 0, 255},     // 19
    {0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0, 255},      // 20
    {0, 21, 0, 6, 0, 0, 22, 0, 0, 0, 0, 0},      // 21
    {0, 23, 0, 6, 0, 0, 0, 0, 0, 0, 0, 254},     // 22
    {0, 23, 0, 6, 0, 0, 31, 0, 0, 0, 0, 255},    // 23
    {0, 0, 0, 6, 0, 0, 30, 0, 0, 0, 0, 0},       // 24
    {0, 0, 0, 6, 25, 0, 30, 0, 0, 0, 0, 0},      // 25
    {0, 0, 0, 6, 0, 26, 30, 0, 0, 0, 0, 0},      // 26
    {0, 0, 0, 6, 27, 0, 5, 0, 0, 0, 0, 0},       // 27
    {0, 0, 0, 6, 0, 28, 5, 0, 0, 0, 0, 0},       // 28
    {0, 0, 0, 6, 0, 0, 5, 0, 0, 0, 0, 0},        // 29
    {0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0, 254},      // 30
    {0, 23, 0, 6, 0, 0, 0, 0, 0, 0, 0, 255},     // 31
};

// One past the last column, so SLlisten has to refuse it before indexing the table.
constexpr int kOtherByte = 12;

}  // namespace

int32_t SLpar(const unsigned char* token, uint16_t* first, uint16_t* last, uint16_t* flags,
              const uint32_t* attributes) {
  const auto* text = reinterpret_cast<const char*>(token);
  // Becomes -1 for an empty token; both stripping loops are then skipped and the answer is 8.
  int end = static_cast<int>(strnlen(text, kMaxToken)) - 1;
  int begin = 0;
  uint16_t found = 0;

  // Marks at the end; position 0 stays.
  bool stripped = false;
  while (end >= 1 && is_mark(attributes, token[end])) {
    if ((attributes[token[end]] & (kAttrAfterWord | kAttrSentenceEnd)) == 0)
      found |= kEdgeMisplacedMark;
    --end;
    stripped = true;
  }
  if (stripped) {
    // The mark nearest the word is the last one the loop took off. With '-' as a mark, "word-"
    // sets kEdgeHyphenAfter, while "word--" does not, because the byte behind the first hyphen is
    // another one.
    unsigned char after = token[end + 1];
    if (after == '.')
      found |= kEdgeDotAfter;
    else if (after == '\'')
      found |= kEdgeApostropheAfter;
    else if (after == '-' && token[end + 2] != '-')
      found |= kEdgeHyphenAfter;
  }

  // With `end` at 0 or below, at most one byte is left and it stays the word part even if it is a
  // mark. Otherwise token[end] is known not to be a mark, which stops the front loop at `end` at
  // the latest.
  if (end > 0) {
    // Marks at the front.
    stripped = false;
    while (begin <= end && is_mark(attributes, token[begin])) {
      unsigned char b = token[begin];
      // In ".25" the period is stripped like other marks, leaving 25, but is not reported as
      // misplaced.
      bool periodBeforeDigit =
          b == '.' && begin < end && (attributes[token[begin + 1]] & kAttrDigit) != 0;
      if ((attributes[b] & kAttrBeforeWord) == 0 && !periodBeforeDigit)
        found |= kEdgeMisplacedMark;
      ++begin;
      stripped = true;
    }
    if (stripped) {
      unsigned char before = token[begin - 1];
      if (before == '\'')
        found |= kEdgeApostropheBefore;
      else if (before == '-' && (begin < 2 || token[begin - 2] != '-'))
        found |= kEdgeHyphenBefore;
    }
  }

  *first = static_cast<uint16_t>(begin);
  *last = static_cast<uint16_t>(static_cast<int16_t>(end));
  *flags |= found;
  return end > begin ? 0 : 8;
}

int32_t SLmap(const unsigned char* token, int16_t first, int16_t limit, uint32_t hyphens[2],
              uint32_t slashes[2], uint32_t dashes[2], uint32_t ellipses[2]) {
  hyphens[0] = hyphens[1] = 0;
  slashes[0] = slashes[1] = 0;
  dashes[0] = dashes[1] = 0;
  ellipses[0] = ellipses[1] = 0;
  if (first < 0) return 0;
  int p = first;
  while (p < limit && token[p] != 0) {
    unsigned char b = token[p];
    // Two hyphens must lie below `limit` to start a run: "a--" with `first` 0 and `limit` 2
    // records position 1 as a single hyphen, with `limit` 3 it records 1 and 2 as dashes.
    if (b == '-' && p < limit - 1 && token[p + 1] == '-') {
      // Consumes the whole run, past `limit` if need be, so that its last byte is not met again as
      // a single hyphen.
      for (; token[p] == '-'; ++p) map_set(dashes, p - first);
      continue;
    }
    // Exactly two periods fail this test and are recorded in no map.
    if (b == '.' && p < limit - 2 && token[p + 1] == '.' && token[p + 2] == '.') {
      for (; token[p] == '.'; ++p) map_set(ellipses, p - first);
      continue;
    }
    if (b == '-')
      map_set(hyphens, p - first);
    else if (b == 0x97)
      map_set(dashes, p - first);
    else if (b == '/')
      map_set(slashes, p - first);
    ++p;
  }
  return 0;
}

int32_t SLord(const unsigned char* word, unsigned char* suffix, int16_t first, int16_t last,
              const uint32_t* attributes) {
  suffix[0] = 0;
  if (first < 0 || last < first || last - first + 1 > kOrdinalMaxToken) return 0;
  // The range must lie inside the word.
  if (strnlen(reinterpret_cast<const char*>(word), static_cast<size_t>(last) + 1) <=
      static_cast<size_t>(last))
    return 0;

  unsigned char copy[kOrdinalMaxToken + 1];
  int length = last - first + 1;
  for (int i = 0; i < length; ++i) {
    unsigned char b = word[first + i];
    // Adding 32 is the ASCII step to the small letter, so 21ST is compared as 21st and a corrected
    // suffix comes out in small letters.
    if ((attributes[b] & kAttrCapital) != 0) b = static_cast<unsigned char>(b + 32);
    copy[i] = b;
  }
  copy[length] = 0;

  int digits = 0;
  while (digits < length && (attributes[copy[digits]] & kAttrDigit) != 0) ++digits;
  // Exactly two bytes must follow the digits: "21s", "21sts" and a word without leading digits end
  // here.
  if (digits == 0 || length != digits + 2) return 0;
  const unsigned char* letters = copy + digits;
  static const char* const kSuffixes[] = {"th", "st", "nd", "rd"};
  bool known = false;
  for (const char* s : kSuffixes)
    if (letters[0] == s[0] && letters[1] == s[1]) known = true;
  if (!known) return 0;

  unsigned char units = copy[digits - 1];
  const char* right = "th";
  // Numbers ending in 11, 12 or 13 must be caught before the units digit decides: 112 takes th, 22
  // takes nd. Units other than 1, 2 and 3 keep the th set above.
  if (digits >= 2 && copy[digits - 2] == '1' && (units == '1' || units == '2' || units == '3'))
    right = "th";
  else if (units == '1')
    right = "st";
  else if (units == '2')
    right = "nd";
  else if (units == '3')
    right = "rd";
  if (letters[0] == right[0] && letters[1] == right[1]) return 1;

  // For "21th" the buffer receives "21st". At most 62 digits, two letters and the NUL are written,
  // which is kOrdinalMaxToken + 1 bytes.
  std::memcpy(suffix, copy, static_cast<size_t>(digits));
  suffix[digits] = static_cast<unsigned char>(right[0]);
  suffix[digits + 1] = static_cast<unsigned char>(right[1]);
  suffix[digits + 2] = 0;
  return 1;
}

int32_t SLlistClass(unsigned char byte) {
  switch (byte) {
    case 0: return 11;
    case '(': return 2;
    case ')': return 3;
    case '.': return 6;
    case '[': return 7;
    case ']': return 8;
    case '{': return 9;
    case '}': return 10;
    // Roman letters are picked out ahead of the general letter test below, which would give them
    // class 0.
    case 'C': case 'D': case 'I': case 'L': case 'M': case 'V': case 'X': return 4;
    case 'c': case 'd': case 'i': case 'l': case 'm': case 'v': case 'x': return 5;
    default: break;
  }
  // Letters and digits as the C locale knows them: the host process may have
  // set another locale, which must not change what a list marker is.
  if (byte >= '0' && byte <= '9') return 1;
  if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z')) return 0;
  return kOtherByte;
}

int32_t SLlisten(const unsigned char* token) {
  // Capped at 2 because only empty, one byte and longer are told apart. One-byte tokens are
  // settled here and do not reach the table, so a lone "1" or "a" is no marker.
  size_t length = strnlen(reinterpret_cast<const char*>(token), 2);
  if (length < 2) {
    switch (token[0]) {
      case '*': case '+': case '-': case '.': case '=': case 'o': case '~': case 0x97: case 0xB7:
        return 2;
      default:
        return 0;
    }
  }
  // Two bytes other than NUL are known to come first, so token[2] is at worst the terminating NUL.
  if (token[2] == 0) {
    if (token[0] == '-' && token[1] == '-') return 2;
    // The table would answer 2 for "A.", so this test has to come before the walk. It covers roman
    // letters too: "I." gives 0, while "II." is longer, goes through the table and gives 2.
    if (token[0] >= 'A' && token[0] <= 'Z' && token[1] == '.') return 0;  // an initial
  }
  int state = 0;
  // "1.2.3" passes states 17, 22, 23, 31, 23 and ends on 255; "1." stops in 22, where NUL gives
  // 254.
  for (const unsigned char* p = token;; ++p) {
    int cls = SLlistClass(*p);
    if (cls == kOtherByte) return 0;
    unsigned char cell = kListAutomaton[state][cls];
    if (cell == kNoMarker) return 0;
    if (cell == kEnumerator) return 1;
    if (cell == kSecondKind) return 2;
    state = cell;
    // Every cell of the NUL column ends the walk, so it never passes the NUL.
  }
}
