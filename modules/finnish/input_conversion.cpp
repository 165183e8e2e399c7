// Word preparation before interpretation: the trailing and leading marks and
// the apostrophe between two equal vowels (SetCharflags), then the internal
// spellings, letter codes and word facts (CnvInput).
#include <cstring>

#include "modules/finnish/morfo_context.h"

namespace lingu::finnish {
namespace {

// Letter codes of the characters 39..90 (apostrophe and colon 2, A..X 13..36,
// Z 37, everything else 0). Constant data: every context reads the same table.
constexpr auto kConversions = [] {
  std::array<uint32_t, 52> t{};
  t['\'' - 39] = 2;
  t[':' - 39] = 2;
  for (int ch = 'A'; ch <= 'X'; ++ch) t[ch - 39] = static_cast<uint32_t>(13 + ch - 'A');
  t['Z' - 39] = 37;
  return t;
}();

bool is_back(unsigned char ch) { return has_member(backvowel.data(), ch); }
bool is_front(unsigned char ch) { return has_member(frontvowel.data(), ch); }
bool is_plain_vowel(unsigned char ch) { return has_member(asciivowels.data(), ch); }

unsigned char neutralised(unsigned char ch) {
  switch (ch) {
    case 'Y': return 'U';
    case '[': return 'A';
    case '\\':
    case ']': return 'O';
    default: return ch;
  }
}

}  // namespace

void ConversionInit() {}

uint32_t letter_code(unsigned char ch) {
  if (ch < 39 || ch > 90) return 0;
  return kConversions[ch - 39];
}

// The five codes are A, E, I, O and U. Mode 2 moves them to 3..7 and mode 1 to 8..12, so O (27)
// becomes 6 or 11. A moved code no longer matches the list, so a second call leaves it alone.
void VowelCodeVariant(int mode, uint32_t* code) {
  static constexpr uint32_t kVowels[5] = {13, 17, 21, 27, 33};
  for (int i = 0; i < 5; ++i) {
    if (*code != kVowels[i]) continue;
    if (mode == 2) *code = static_cast<uint32_t>(3 + i);
    if (mode == 1) *code = static_cast<uint32_t>(8 + i);
    return;
  }
}

// Works in place and finds the length by the closing zero, which stays where it is.
void ReverseWord(unsigned char* text) {
  const size_t n = std::strlen(reinterpret_cast<const char*>(text));
  for (size_t i = 0; i < n / 2; ++i) {
    const unsigned char t = text[i];
    text[i] = text[n - 1 - i];
    text[n - 1 - i] = t;
  }
}

// Must run before CnvInput, which reads the flags set here. Flags are only added, so the caller
// has to clear them for a new word. The text needs room for kMaxWord characters and a closing
// zero.
void SetCharflags(WordRecord* w, uint8_t* apostrophe, MorfoContext* c) {
  if (w->length > kMaxWord) w->length = kMaxWord;
  w->text[w->length] = 0;
  if (w->length > 0 && w->text[0] == '-') {
    // Moving length bytes from the second character takes the closing zero along.
    std::memmove(w->text, w->text + 1, w->length);
    --w->length;
    c->wordFlags = static_cast<uint16_t>(c->wordFlags | 16);
  }
  // Tested after the leading hyphen is gone, so a lone "-" gets flag 16 and no trailing flag. Only
  // one trailing mark is removed.
  if (w->length > 0) {
    const unsigned char last = w->text[w->length - 1];
    uint16_t bit = 0;
    if (last == '-') bit = 8;
    else if (last == '.') bit = 64;
    else if (last == '/') bit = 0x400;
    if (bit != 0) {
      c->wordFlags = static_cast<uint16_t>(c->wordFlags | bit);
      w->text[--w->length] = 0;
    }
  }
  // A nonzero value on entry means an apostrophe is already dealt with, and the text is left
  // alone.
  if (*apostrophe != 0) return;
  w->text[w->length] = 0;
  for (int i = 0; i < w->length; ++i) {
    if (w->text[i] != '\'') continue;
    // VAA'AN becomes VAAAN and the position reported is 4, counted from 1, where the apostrophe
    // stood.
    if (i > 0 && i + 1 < w->length && w->text[i - 1] == w->text[i + 1] && is_vowel(c, w->text[i + 1])) {
      std::memmove(w->text + i, w->text + i + 1, static_cast<size_t>(w->length - i));
      --w->length;
      *apostrophe = static_cast<uint8_t>(i + 1);
    }
    // Only the first apostrophe is considered, whether or not it was removed.
    break;
  }
}

void CnvInput(const WordRecord* word, WordRecord* converted, uint32_t* codes, WordRecord* plain,
              uint32_t* harmony, uint8_t* triple, MorfoContext* c) {
  const int n = word->length > kMaxWord ? kMaxWord : word->length;
  *triple = 0;
  *harmony = 1;
  converted->length = plain->length = static_cast<uint8_t>(n);
  converted->reserved = plain->reserved = 0;
  // Code 0 of the array is a start mark, so the code of character p, counted from 1, is codes[p].
  codes[0] = 1;
  unsigned char previous = '?';
  bool firstGroupOpen = true;
  bool vowelSeen = false;
  int vowelRun = 0;
  bool rejected = false;
  uint16_t& flags = c->wordFlags;
  for (int p = 1; p <= n; ++p) {
    unsigned char ch = word->text[p - 1];
    if ((c->attributes[ch] & 0x20000000u) != 0) ch = static_cast<unsigned char>(ch - 32);
    if (ch == 196) ch = '[';
    else if (ch == 214) ch = '\\';
    else if (ch == 197) ch = ']';
    const bool last = p == n;
    if (has_member(Q41.data(), ch)) {
      if (is_back(ch)) {
        *harmony = 2;
        ++vowelRun;
      } else if (is_front(ch)) {
        *harmony = 1;
        ++vowelRun;
      } else if (ch == 'E' || ch == 'I') {
        ++vowelRun;
      } else {
        vowelRun = 0;
      }
      if (vowelRun == 3 && ch == previous && p >= 3 && ch == plain->text[p - 3]) *triple = static_cast<uint8_t>(p);
      plain->text[p - 1] = ch;
      ch = neutralised(ch);
      // Flag 1 means digits so far and flag 2 letters after them: "3D" ends with 2. After a colon
      // flag 1 is kept, so "12:N" ends with 1 and 4.
      if ((flags & 1) != 0 && (flags & 4) == 0) flags = static_cast<uint16_t>((flags | 2) & ~1);
    } else if (ch == ':' || ch == '\'') {
      plain->text[p - 1] = ch;
      // Only one colon is accepted, and no apostrophe after it. Either mark at the end of the word
      // rejects it.
      if ((flags & 4) == 0 && !last) flags = static_cast<uint16_t>(flags | (ch == ':' ? 4 : 0x800));
      else rejected = true;
      firstGroupOpen = false;
      vowelRun = 0;
    } else if (ch >= '0' && ch <= '9') {
      // Leading digits set flag 1. A digit after letters, as in "A3", sets 0x100, and one after a
      // colon rejects the word.
      if ((flags & 4) == 0 && (p == 1 || (flags & 1) != 0)) flags = static_cast<uint16_t>(flags | ((flags & 2) != 0 ? 0x100 : 1));
      else if ((flags & 4) != 0) rejected = true;
      else flags = static_cast<uint16_t>(flags | 0x100);
      plain->text[p - 1] = ch;
      vowelRun = 0;
    } else if (ch == '-') {
      // SetCharflags has already taken one trailing hyphen, so another one here rejects the word.
      if (last) rejected = true;
      plain->text[p - 1] = ch;
      vowelRun = 0;
    } else {
      if (ch == '.') flags = static_cast<uint16_t>(flags | 0x1000);
      plain->text[p - 1] = ch;
    }
    uint32_t code = 0;
    if (ch < 39 || ch > 90) {
      code = 0;
    } else {
      code = kConversions[ch - 39];
      // The first vowel of an equal pair takes the long variant, and the end of the first vowel
      // group takes the other. TAALA gives 1, 32, 3, 8, 24, 13: the second A is changed when L
      // closes the group.
      if (is_plain_vowel(ch) && ch == previous) VowelCodeVariant(2, &codes[p - 1]);
      if (firstGroupOpen) {
        if (is_plain_vowel(ch)) {
          vowelSeen = true;
          if (last) {
            VowelCodeVariant(1, &code);
            firstGroupOpen = false;
          }
        } else if (vowelSeen) {
          VowelCodeVariant(1, &codes[p - 1]);
          firstGroupOpen = false;
        }
      }
    }
    previous = ch;
    codes[p] = code;
    converted->text[p - 1] = ch;
  }
  plain->text[n] = 0;
  converted->text[n] = 0;
  // Length 0 in the converted word is the sign of rejection; the loop runs to its end first, so
  // the texts are still filled.
  if (rejected) {
    converted->length = 0;
    flags = 0;
    return;
  }
  if ((flags & 1) == 0 && n == 1) flags = static_cast<uint16_t>(flags | 0x200);
  else if ((flags & 0x100) != 0) flags = static_cast<uint16_t>(flags & ~3);
  else if ((flags & 0xe767) == 0) flags = static_cast<uint16_t>(flags | 32);
}

}  // namespace lingu::finnish
