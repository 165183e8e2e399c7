/*
 * Cleans typed query terms, cuts running text into words and compares strings without regard to
 * case. Bytes are classed by the caller's attribute table, and nothing is kept between calls: the
 * tokeniser's only position is the caller's cursor. It leaves that on the separator that ended the
 * word, so the caller must step over separators before the next call. Both word functions report
 * the marks around a word as edge flags and share flags_after for the trailing side.
 */
#include "engine/support/query_text.h"

#include "engine/support/charset.h"

namespace {

using namespace lingu;

// The NUL ends every text, whatever the table says about it.
bool is_separator(const uint32_t* attributes, unsigned char b) {
  return b == 0 || (attributes[b] & kAttrSeparator) != 0;
}

bool is_word_byte(const uint32_t* attributes, unsigned char b) {
  return !is_separator(attributes, b);
}

// The mask keeps the sum within a byte: a capital 0xC1 becomes 0xE1, and 0xE0 would wrap to 0.
int fold(const uint32_t* attributes, unsigned char b) {
  return (attributes[b] & kAttrCapital) != 0 ? (b + 32) & 0xFF : b;
}

// Flags for the separator `s` right after a word or term and the byte `next`
// after it.
uint16_t flags_after(unsigned char s, unsigned char next) {
  // A doubled mark sets no flag: "etc." followed by a blank gives the dot flag, "etc.." gives
  // none.
  if (s == '.' && next != '.') return kEdgeDotAfter;
  if (s == '-' && next != '-') return kEdgeHyphenAfter;
  if (s == '\'') return kEdgeApostropheAfter;
  return 0;
}

bool is_blank_or_line_feed(unsigned char b) { return b == ' ' || b == '\n'; }

// The word of RLtokenz being collected; bytes beyond the buffer's room are
// dropped.
struct WordBuffer {
  unsigned char* bytes;
  int length = 0;
  void put(unsigned char b) {
    if (length < kTokenWordSize - 1) bytes[length++] = b;
  }
};

// Digits from `p` on that end at a separator (at least one digit).
bool digit_group_follows(const uint32_t* attributes, const unsigned char* p) {
  if ((attributes[*p] & kAttrDigit) == 0) return false;
  while ((attributes[*p] & kAttrDigit) != 0) ++p;
  return is_separator(attributes, *p);
}

}  // namespace

int16_t RLparcmp(const unsigned char* source, unsigned char* target, uint16_t* flags,
                 uint8_t mode, const uint32_t* attributes) {
  *flags = 0;
  target[0] = 0;

  const unsigned char* p = source;
  while (is_separator(attributes, *p)) {
    if (*p == 0) return 0;
    if (mode == 0 && *p == '?') break;
    ++p;
  }
  if (p > source) {
    unsigned char before = p[-1];
    bool hasTwoBefore = p - 1 > source;
    if (before == '-' && (!hasTwoBefore || p[-2] != '-')) {
      *flags |= kEdgeHyphenBefore;
    } else if (before == '\'') {
      if (hasTwoBefore && p[-2] == '-') {
        *flags |= kEdgeHyphenBefore;
        --p;  // the term begins with the apostrophe
      } else {
        *flags |= kEdgeApostropheBefore;
      }
    }
  }

  int length = 0;
  // Each turn reads at least as many bytes as it writes, so target never needs more room than
  // source.
  while (*p != 0) {
    if (is_blank_or_line_feed(*p)) {
      target[length++] = ' ';
      while (is_blank_or_line_feed(*p)) ++p;
    } else if (*p == '-' && p[1] == '\n') {
      target[length++] = '-';
      p += 2;
    } else {
      target[length++] = *p++;
    }
  }
  target[length] = 0;

  int kept = length;
  while (kept > 0 && is_separator(attributes, target[kept - 1])) {
    if (mode == 0 && target[kept - 1] == '?') break;
    --kept;
  }
  // The cut bytes are still in target here, so this must run before the NUL overwrites the first
  // of them. For "well." kept is 4, target[4] is '.' and target[5] the NUL, which gives
  // kEdgeDotAfter.
  if (kept < length) *flags |= flags_after(target[kept], target[kept + 1]);
  target[kept] = 0;
  return static_cast<int16_t>(kept);
}

int32_t RLstricmp(const unsigned char* a, const unsigned char* b, const uint32_t* attributes) {
  while (*a != 0 && *b != 0 && fold(attributes, *a) == fold(attributes, *b)) {
    ++a;
    ++b;
  }
  // When one string begins the other, its NUL takes part in the difference: "ab" against "abc"
  // gives 0 - 99 = -99.
  return fold(attributes, *a) - fold(attributes, *b);
}

int32_t RLstrincmp(const unsigned char* a, const unsigned char* b, uint16_t n,
                   const uint32_t* attributes) {
  for (uint16_t i = 0; i < n; ++i) {
    int fa = fold(attributes, a[i]);
    int fb = fold(attributes, b[i]);
    // The NUL tests end the loop even where a folded byte equals the NUL, so neither string is
    // read past its end.
    if (fa != fb || a[i] == 0 || b[i] == 0) return fa - fb;
  }
  return 0;
}

int16_t RLtokenz(const unsigned char** cursor, const unsigned char* textStart,
                 unsigned char* word, uint16_t* flags, int32_t language,
                 const uint32_t* attributes) {
  word[0] = 0;
  const unsigned char* p = *cursor;
  if (is_separator(attributes, *p)) return 0;

  uint16_t found = 0;
  if (p > textStart && p[-1] == '-' && !(p - 1 > textStart && p[-2] == '-'))
    found |= kEdgeHyphenBefore;
  else if (p > textStart && p[-1] == '\'')
    found |= kEdgeApostropheBefore;

  WordBuffer out{word};
  bool letter = false;
  uint16_t hyphens = 0;
  for (;;) {
    for (; is_word_byte(attributes, *p); ++p) {
      if ((attributes[*p] & kAttrLetter) != 0) letter = true;
      out.put(*p);
    }
    const unsigned char s = *p;
    // Past this test p[1] lies within the text; p[2] is read below only once p[1] is known not to
    // be the NUL.
    if (s == 0) break;
    const unsigned char next = p[1];
    if (s == '-' && next == '\n' && is_word_byte(attributes, p[2])) {
      // A hyphen at a line break: keep the hyphen, drop the line feed.
      ++hyphens;
      // Joined hyphens earlier in the word count too: in "a-b-\nc" the one at the break is the
      // second, so 2 goes into the flags.
      found |= hyphens;
      out.put('-');
      p += 2;
      continue;
    }
    if (is_word_byte(attributes, next) &&
        (s == '.' || s == '-' || s == '\'' || (s == ':' && language == 7))) {
      if (s == '-') {
        found |= kTokenHyphenInside;
        ++hyphens;
      }
      out.put(s);
      ++p;
      continue;
    }
    // Keeps "St.-Denis" as one word. Its hyphen counts for the ordinals but, standing after a dot,
    // does not set kTokenHyphenInside.
    if (s == '.' && (next == '-' || next == '\'') && is_word_byte(attributes, p[2])) {
      if (next == '-') ++hyphens;
      out.put(s);
      out.put(next);
      p += 2;
      continue;
    }
    if (s == '/' && is_word_byte(attributes, next)) {
      found |= kTokenSlashInside;
      out.put(s);
      ++p;
      continue;
    }
    // "1,000" stays whole and answers -5; "1,5a" ends at the comma because its digits run into a
    // letter.
    if (s == ',' && !letter && digit_group_follows(attributes, p + 1)) {
      out.put(s);
      ++p;
      continue;
    }
    break;
  }
  if (*p != 0) found |= flags_after(*p, p[1]);

  word[out.length] = 0;
  *flags = found;
  *cursor = p;
  return static_cast<int16_t>(letter ? out.length : -out.length);
}
