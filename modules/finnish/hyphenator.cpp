// The Finnish hyphenator: a pattern trie loaded from the hyphenation file,
// context marks, and the Finnish syllable rules (a consonant before a vowel
// begins a syllable, long vowels, vowel-harmony clashes at compound seams).
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/support/files.h"
#include "modules/finnish/hyphenation_alphabet.h"
#include "modules/finnish/morfo_context.h"

namespace lingu::finnish {
namespace {

// Loads the pattern trie and turns a word into a bit mask of break points. inithyphen must succeed
// before Hyphenate can find breaks; LMargin and RMargin supply the least number of letters to keep
// on each side. Hyphenate frames the word with full stops, classes its letters, lets the trie
// raise values and set context marks, turns the marks into values, and then runs the syllable
// rules over what is left. An odd value before a letter means a break there, an even one forbids
// it. The work arrays live in HyphenationState, so one state serves one call at a time.
uint16_t letter_class(unsigned char ch) {
  switch (ch) {
    case 'a': return 1;
    case 'o': return 2;
    case 'u': return 3;
    case 'i': return 4;
    case 'e': return 5;
    case '}': return 6;
    case 'y': return 7;
    case '{': return 8;
    case '|': return 9;
    case 'n': return 10;
    case 's': return 11;
    case '.': return 30;
    default: break;
  }
  static constexpr char kPlain[] = "dghjklmprtv";
  static constexpr char kForeign[] = "bfcqwxz";
  for (int i = 0; kPlain[i] != 0; ++i)
    if (ch == static_cast<unsigned char>(kPlain[i])) return static_cast<uint16_t>(12 + i);
  for (int i = 0; kForeign[i] != 0; ++i)
    if (ch == static_cast<unsigned char>(kForeign[i])) return static_cast<uint16_t>(23 + i);
  return 0;
}

bool is_digit(unsigned char ch) { return ch >= '0' && ch <= '9'; }

// The highest value wins whatever the order of the patterns, so a strong even value can cancel a
// weaker odd one.
void raise(uint16_t* v, int p, uint16_t value) {
  if (v[p] < value) v[p] = value;
}

void free_tables(HyphenationState* h) {
  std::free(h->chars);
  std::free(h->links);
  h->chars = nullptr;
  h->links = nullptr;
  h->count = 0;
}

// Classes 1 to 3 are a, o, u and 7 to 9 are y, {, |. Classes 4 to 6 (i, e and }) clash with
// nothing.
bool harmony_clash(uint16_t a, uint16_t b) {
  const bool backA = a >= 1 && a <= 3, frontA = a >= 7 && a <= 9;
  const bool backB = b >= 1 && b <= 3, frontB = b >= 7 && b <= 9;
  return (backA && frontB) || (frontA && backB);
}

}  // namespace

void ResetHyphenWork(HyphenationState* h) {
  std::memset(h->values, 0, sizeof h->values);
  std::memset(h->plusMarks, 0, sizeof h->plusMarks);
  std::memset(h->minusMarks, 0, sizeof h->minusMarks);
}

void SetHyphenDefaults(HyphenationState* h) {
  h->secondOption = 0;
  h->defaultsApplied = 1;
}

int inithyphen(const char* dir, const char* name, HyphenationState* h) {
  if (h->defaultsApplied == 0) SetHyphenDefaults(h);
  // The old tables go first, so a failed load leaves no trie and Hyphenate then refuses each word.
  free_tables(h);
  int32_t file = -1;
  if (SLOpen(dir != nullptr ? dir : "", name, &file, 0) != 0) return 0;
  unsigned char* buffer = static_cast<unsigned char*>(std::malloc(1024));
  h->links = static_cast<uint16_t*>(std::calloc(kHyphTable, sizeof(uint16_t)));
  h->chars = static_cast<unsigned char*>(std::calloc(kHyphTable, 1));
  bool ok = buffer != nullptr && h->links != nullptr && h->chars != nullptr;
  // Part 1 holds the trie characters up to '$', part 2 the links in hexadecimal up to the next
  // '$'. The part, number and digit count live outside the read loop because a number may straddle
  // two blocks.
  int part = 1;
  int chars = 0, links = 0;
  uint32_t number = 0;
  int digits = 0;
  while (ok && part <= 2) {
    uint32_t got = 0;
    if (SLFRead(file, 1024, buffer, &got) != 0) {
      ok = false;
      break;
    }
    if (got == 0) break;
    for (uint32_t i = 0; i < got && ok && part <= 2; ++i) {
      const unsigned char b = buffer[i];
      if (part == 1) {
        if (b == '$') {
          part = 2;
        } else if (chars >= kHyphTable) {
          ok = false;
        } else {
          h->chars[chars++] = hyphenation_decode(b);
        }
        continue;
      }
      // The separator is tested on the raw byte, before any decoding. Digits still pending here
      // mean a link without its closing blank, which is refused.
      if (b == '$') {
        if (digits != 0) ok = false;
        part = 3;
      } else if (b == ' ') {
        // A link is stored only when its blank arrives: "1a " stores 26. Two blanks in a row leave
        // no digits and fail the load.
        if (digits == 0 || links >= kHyphTable) ok = false;
        else h->links[links++] = static_cast<uint16_t>(number);
        number = 0;
        digits = 0;
      } else if ((b >= '0' && b <= '9') || (b >= 'a' && b <= 'f')) {
        number = number * 16 + static_cast<uint32_t>(b <= '9' ? b - '0' : b - 'a' + 10);
        // Four hexadecimal digits are the most that a 16-bit link can hold.
        if (++digits > 4) ok = false;
      } else {
        ok = false;
      }
    }
  }
  if (digits != 0) ok = false;
  std::free(buffer);
  SLClose(file);
  // A table without a blank has no end of any sibling list: refuse it.
  const unsigned char* blank = ok ? static_cast<const unsigned char*>(std::memchr(h->chars, ' ', static_cast<size_t>(chars))) : nullptr;
  if (!ok || blank == nullptr) {
    free_tables(h);
    return 0;
  }
  h->count = static_cast<uint16_t>(chars);
  h->blankIndex = static_cast<uint16_t>(blank - h->chars);
  // Each absent, zero or too large link is sent to the first blank. Following a link therefore
  // stays inside the characters, and the end of a sibling list reads as a blank.
  for (int i = 0; i < kHyphTable; ++i) {
    if (h->links[i] == 0 || h->links[i] >= chars) h->links[i] = h->blankIndex;
  }
  return 1;
}

void EndHyphen(HyphenationState* h) { free_tables(h); }

// Entries 4 and 5 bound the word length, with 0 in entry 5 meaning no upper bound. A length
// outside them gives 0, which makes Hyphenate refuse the word. Length 0 is tested before subPart
// here, but after it in RMargin.
uint8_t LMargin(const uint8_t m[8], uint8_t subPart, int length) {
  if (length == 0) return m[1];
  if (subPart != 0) return m[2];
  if (m[4] <= length && (m[5] == 0 || length <= m[5])) return m[6];
  return 0;
}

uint8_t RMargin(const uint8_t m[8], uint8_t subPart, int length) {
  if (subPart != 0) return m[0];
  if (length == 0) return m[3];
  if (m[4] <= length && (m[5] == 0 || length <= m[5])) return m[7];
  return 0;
}

int Hyphenate(const unsigned char* text, unsigned char* out, uint32_t mask[2], int16_t offset, HyphenationState* h,
              uint8_t left, uint8_t right) {
  if (offset < 0) return 0;
  const size_t whole = std::strlen(reinterpret_cast<const char*>(text));
  if (static_cast<size_t>(offset) > whole) return 0;
  const unsigned char* part = text + offset;
  const int n = static_cast<int>(whole - static_cast<size_t>(offset));
  // Only the bits of this part are cleared, so parts of one word can share a mask. Position 35 is
  // bit 0x10000000 of mask[1]; positions from 64 on have no bit.
  for (int q = offset; q < offset + n && q < 64; ++q) mask[q / 32] &= ~(0x80000000u >> (q % 32));
  if (n >= 121 || left == 0 || right == 0 || n < left + right || h->chars == nullptr) {
    if (out != nullptr) std::memcpy(out, part, static_cast<size_t>(n) + 1);
    return 0;
  }
  ResetHyphenWork(h);
  h->letters[0] = '.';
  h->classes[0] = 30;
  for (int i = 0; i < n; ++i) {
    unsigned char ch = part[i];
    // Both cases of the three extra letters end up as {, | and }, the forms that letter_class and
    // the trie use. Any other byte from 127 up ends the call without a break.
    if (ch == '[' || ch == 196) ch = '{';
    else if (ch == '\\' || ch == 214) ch = '|';
    else if (ch == ']' || ch == 197) ch = '}';
    else if (ch >= 127) return 0;
    else if (ch >= 'A' && ch <= 'Z') ch = static_cast<unsigned char>(ch + 32);
    h->letters[i + 1] = ch;
    h->classes[i + 1] = letter_class(ch);
  }
  // Letter i of the part sits at index i + 1, and the full stops at 0 and L - 1 let patterns match
  // the word's edges.
  const int L = n + 2;
  h->letters[L - 1] = '.';
  h->classes[L - 1] = 30;
  const unsigned char* chars = h->chars;
  const uint16_t* link = h->links;
  const int count = h->count;
  const uint16_t blank = h->blankIndex;
  uint16_t* v = h->values;

  // Each start i walks the trie anew. The entry after a node is its first child and link gives its
  // next sibling. The step limit ends the walk even if the links form a loop.
  for (int i = 0; i < L; ++i) {
    int node = 0;
    int j = i;
    for (int steps = 0; steps < 4 * kHyphTable && node < count; ++steps) {
      const unsigned char nc = chars[node];
      if (nc == ' ') break;
      if (nc == '+' || nc == '-') {
        const bool plus = nc == '+';
        // A '+' mark looks left of the pattern and needs three letters there. It applies after a
        // vowel unlike the first letter, after n or s that follows a vowel, or where an earlier
        // start left minus mark 5; starts must therefore run upwards.
        const bool applies = plus ? (i >= 4 && ((h->classes[i - 1] < 10 && h->letters[i] != h->letters[i - 1]) ||
                                                (h->classes[i - 1] < 12 && i > 4 && h->classes[i - 2] < 10) ||
                                                h->minusMarks[i - 1] == 5))
                                  : (j >= 1 && j < L - 3 && h->classes[j] < 10 && h->letters[j - 1] != h->letters[j]);
        if (applies && node + 1 < count) {
          unsigned char code = chars[node + 1];
          // Code 1 may carry a list of letters, ended by a blank. If the neighbour across the seam
          // is in it, the mark is weakened to 2 for '+' or changed to 5 for '-'.
          if (code == '1') {
            const unsigned char want = plus ? h->letters[i - 1] : h->letters[j];
            for (int k = node + 2; k < count && chars[k] != ' '; ++k)
              if (chars[k] == want) {
                code = plus ? '2' : '5';
                break;
              }
          }
          if (code >= '1' && code <= '5') {
            if (plus) h->plusMarks[i] = static_cast<uint16_t>(code - '0');
            else h->minusMarks[j - 1] = static_cast<uint16_t>(code - '0');
          }
        }
        node = link[node];
        continue;
      }
      if (nc == '?') {
        int d1 = 0, d2 = 0;
        // Each pair is an offset from the start and a value: with i = 2, the pair 2, 1 raises v[4]
        // to at least 1. A non-digit keeps the digit of the pair before.
        for (int k = node + 1, pairs = 0; k != blank && k + 1 < count && pairs < kHyphTable; k = link[k], ++pairs) {
          if (is_digit(chars[k])) d1 = chars[k] - '0';
          if (is_digit(chars[k + 1])) d2 = chars[k + 1] - '0';
          if (i + d1 < L) raise(v, i + d1, static_cast<uint16_t>(d2));
        }
        node = link[node];
        continue;
      }
      if (j == L) break;
      int k = node;
      for (int s = 0; k < count && chars[k] != ' ' && chars[k] != h->letters[j] && s < kHyphTable; ++s) k = link[k];
      if (k >= count || chars[k] != h->letters[j]) break;
      node = k + 1;
      if (++j > L) break;
    }
  }

  // Both marks speak of the seam between letters p and p + 1. Mark 1 forces a break there with 7
  // and bars its neighbours with 8; mark 4 cancels the weaker marks. This must precede the
  // syllable rules, which fill in mostly where values are still 0.
  for (int p = 0; p <= L - 2; ++p) {
    const uint16_t a = h->plusMarks[p + 1];
    const uint16_t b = h->minusMarks[p];
    if (a == 1 || b == 1) {
      raise(v, p, 8);
      raise(v, p + 1, 7);
      raise(v, p + 2, 8);
    } else if (a != 4 && b != 4) {
      if (a == 2) {
        raise(v, p, 2);
        raise(v, p + 2, 2);
      } else if (a == 3 || b == 2) {
        raise(v, p, 2);
        if (a == 3 && v[p + 2] < 2 && h->secondOption != 0) v[p + 2] = 2;
      }
    }
  }

  enum { kBefore, kVowels, kConsonants } state = kBefore;
  int vowels = 0;
  uint16_t previous = 0;
  bool longVowel = false;
  int consonants = 0;
  bool foreign = false, oddConsonant = false, lastZero = false;
  for (int p = 0; p < L; ++p) {
    const uint16_t cls = h->classes[p];
    const bool vowel = cls < 10;
    const bool consonant = cls >= 10 && cls <= 29;
    if (state == kBefore) {
      if (vowel) {
        state = kVowels;
        vowels = 1;
        previous = cls;
        longVowel = false;
      }
    } else if (state == kVowels) {
      if (vowel) {
        ++vowels;
        if (h->letters[p] == h->letters[p - 1]) {
          // A long vowel after another vowel begins a syllable, so the break goes before its first
          // letter: m, a, u, u gives ma-uu.
          if (vowels >= 3 && v[p - 1] == 0) v[p - 1] = 1;
          longVowel = true;
        } else if (harmony_clash(previous, cls)) {
          // A clash marks a compound seam, so these values replace whatever the patterns set, even
          // an 8.
          v[p - 1] = 8;
          v[p] = 9;
          v[p + 1] = 8;
          longVowel = false;
        } else {
          // A different vowel after a long one begins a syllable: maailma breaks as maa-ilma at
          // this step.
          if (longVowel && v[p] == 0) v[p] = 1;
          longVowel = false;
        }
        previous = cls;
      } else {
        if (vowels == 2 && h->option != 0 && v[p - 1] == 1) v[p - 1] = 0;
        if (consonant) {
          state = kConsonants;
          consonants = 1;
          foreign = cls >= 25;
          oddConsonant = (v[p] & 1) != 0;
          lastZero = v[p] == 0;
        } else {
          state = kBefore;
        }
      }
    } else {
      if (consonant) {
        ++consonants;
        foreign = foreign || cls >= 25;
        oddConsonant = oddConsonant || (v[p] & 1) != 0;
        lastZero = v[p] == 0;
      } else if (vowel) {
        // The break goes before the last consonant, as in ta-lo or tal-vi. It is withheld if a
        // pattern already broke within the cluster, gave the last consonant a value, or broke
        // before the vowel, and for clusters holding c, q, w, x or z.
        if (!oddConsonant && (!foreign || consonants == 1) && (v[p] & 1) == 0 && lastZero) v[p - 1] = 1;
        state = kVowels;
        vowels = 1;
        previous = cls;
        longVowel = false;
      } else {
        state = kBefore;
      }
    }
  }

  int first = 0;
  const auto letter = [](unsigned char ch) { return ch >= 65 && ch <= 93; };
  for (int p = left + 1; p < L - right; ++p) {
    // Index p is the letter after the break and q the text position before it. For TALO with
    // offset 0 and margins 2 and 2, only p = 3 is tried; q = 1 sets 0x40000000, the break after
    // TA.
    const int q = offset + p - 2;
    if ((v[p] & 1) == 0 || q < 0 || q + 1 >= static_cast<int>(whole) || q >= 64) continue;
    if (!letter(text[q]) || !letter(text[q + 1])) continue;
    mask[q / 32] |= 0x80000000u >> (q % 32);
    if (first == 0) first = p;
  }
  return first;
}

}  // namespace lingu::finnish
