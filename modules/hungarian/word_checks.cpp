// The speller's word checks: trailing hyphens, the Hungarian question
// particle, Polish clitics, hyphenated compounds, numbers and symbols with
// suffixes, the boundary marks for the hyphenator, and Roman numerals.
#include <cstring>

#include "modules/hungarian/internal_text.h"
#include "modules/hungarian/speller.h"

namespace lingu::hungarian {
namespace {

bool hyphen_char(unsigned char c) { return c == '-' || c == 17 || c == 18 || c == 196; }
// A slash joins parts of a compound like a hyphen, but it stays out of hyphen_char, so spell_word
// does not strip a trailing slash as it strips a trailing hyphen.
bool split_char(unsigned char c) { return hyphen_char(c) || c == '/'; }

bool hungarian(const charset* set) { return set->language == kModuleHungarian; }
bool polish(const charset* set) { return set->language == kModulePolish; }

bool ends_with(const unsigned char* t, int32_t n, const unsigned char* s, int32_t k) {
  return n >= k && std::memcmp(t + n - k, s, static_cast<size_t>(k)) == 0;
}

// Attributes are indexed by host byte while words hold internal codes, so the code goes through
// the reverse table first. A reverse entry of 0 counts as no vowel, whatever attributes[0] holds.
bool vowel_code(const charset* set, unsigned char code) {
  return (set->attributes[set->reverse[code]] & kAtVowel) != 0 && set->reverse[code] != 0;
}

// Internal-code texts of the built-in word tables, made on first use.
struct Text {
  unsigned char bytes[24];
  int32_t length;
};
Text internal(uint32_t module, const char* utf8) {
  Text t{};
  t.length = utf8_to_internal(module, utf8, t.bytes, sizeof t.bytes);
  // A failed conversion becomes an empty text, which matches nothing later: try_word refuses
  // length 0, and the Polish list is compared with a remainder of at least one letter.
  if (t.length < 0) t.length = 0, t.bytes[0] = 0;
  return t;
}

// Second halves accepted after a Roman numeral, as in XX-lecie. They are UTF-8 and must pass
// through internal() before they are compared with a token; the null pointer ends the list.
const char* const kPolishAfterRoman[] = {
    "lecie", "lecia", "leciu", "leciem", "wieczny", "wiecznego", "wiecznemu", "wiecznym", "wieczne",
    "wieczna", "wiecznej", "wieczną", "wieczni", "wiecznych", nullptr};

// Callers read the answer in three ways: negative is an error to pass on at once, 0 means no
// reading, and positive is the number of readings.
int32_t analyse(speller* sp, const unsigned char* text, int32_t length, uint32_t flags, AnalysisRecord* out,
                int32_t max) {
  return an_analyze(sp->an, text, length, flags, out, max);
}

}  // namespace

// The answer is a column of the table in roman2int, so the two must change together. The end of
// the text has its own column, 7; small letters and everything else fall into 8, which every row
// rejects.
int roman_class(int c) {
  switch (c) {
    case 'M': return 0;
    case 'D': return 1;
    case 'C': return 2;
    case 'L': return 3;
    case 'X': return 4;
    case 'V': return 5;
    case 'I': return 6;
    case 0: return 7;
    default: return 8;
  }
}

// A state machine: columns 0 to 8 of a row give the next state, column 9 the value added on
// entering it. XIV goes through states 12, 19 and 18, adding 10, 1 and 3 to give 14. A subtractive
// pair works because the second letter's state adds the difference. Malformed text such as IIII
// gives -1, and an empty text gives 0.
int32_t roman2int(const char* s) {
  static const int32_t kTable[23][10] = {
      {1, 3, 5, 10, 12, 17, 19, 0, -1, 0},       {1, 3, 5, 10, 12, 17, 19, 0, -1, 1000},
      {-1, -1, -1, 10, 12, 17, 19, 0, -1, 800},  {-1, -1, 6, 10, 12, 17, 19, 0, -1, 500},
      {-1, -1, -1, 10, 12, 17, 19, 0, -1, 300},  {2, 4, 7, 10, 12, 17, 19, 0, -1, 100},
      {-1, -1, 7, 10, 12, 17, 19, 0, -1, 100},   {-1, -1, 8, 10, 12, 17, 19, 0, -1, 100},
      {-1, -1, -1, 10, 12, 17, 19, 0, -1, 100},  {-1, -1, -1, -1, -1, 17, 19, 0, -1, 80},
      {-1, -1, -1, -1, 13, 17, 19, 0, -1, 50},   {-1, -1, -1, -1, -1, 17, 19, 0, -1, 30},
      {-1, -1, 9, 11, 14, 17, 19, 0, -1, 10},    {-1, -1, -1, -1, 14, 17, 19, 0, -1, 10},
      {-1, -1, -1, -1, 15, 17, 19, 0, -1, 10},   {-1, -1, -1, -1, -1, 17, 19, 0, -1, 10},
      {-1, -1, -1, -1, -1, -1, -1, 0, -1, 8},    {-1, -1, -1, -1, -1, -1, 20, 0, -1, 5},
      {-1, -1, -1, -1, -1, -1, -1, 0, -1, 3},    {-1, -1, -1, -1, 16, 18, 21, 0, -1, 1},
      {-1, -1, -1, -1, -1, -1, 21, 0, -1, 1},    {-1, -1, -1, -1, -1, -1, 22, 0, -1, 1},
      {-1, -1, -1, -1, -1, -1, -1, 0, -1, 1}};
  int state = 0;
  int32_t value = 0;
  const char* p = s;
  for (;;) {
    value += kTable[state][9];
    // State 1 leads back to itself on M, so this limit is what bounds the thousands: ten are
    // accepted, the eleventh is refused, and the largest result is 10999.
    if (value >= 11000) return -1;
    // One period is skipped if it is the last character, so "XIV." reads as 14; a period elsewhere
    // is rejected by its class.
    if (*p == '.' && p[1] == 0) ++p;
    const int next = kTable[state][roman_class(static_cast<unsigned char>(*p))];
    if (*p != 0) ++p;
    // No transition leads back to state 0, which leaves 0 free to mean "end of text, accept".
    if (next > 0) {
      state = next;
      continue;
    }
    return next == -1 ? -1 : value;
  }
}

// An accented capital is lowered by finding its base letter and accent, then the entry with the
// small base and the same accent. A code that has no such partner, or is not a capital, comes back
// unchanged.
unsigned char spell_small_letter(unsigned char code, uint32_t module) {
  if (code >= 'A' && code <= 'Z') return static_cast<unsigned char>(code + 32);
  const ComposedLetter* letters = composed_letters(module);
  if (letters == nullptr) return code;
  for (const ComposedLetter* l = letters; l->code != 0; ++l) {
    if (l->code != code || l->base < 'A' || l->base > 'Z') continue;
    for (const ComposedLetter* s = letters; s->code != 0; ++s)
      if (s->base == l->base + 32 && s->accent == l->accent) return s->code;
  }
  return code;
}

// Tells whether the number word ends in the same digraph that the suffix begins with. Hungarian
// writes the doubled digraph short, so try_word then drops one letter: "négy" and "gyel" become
// "néggyel".
int spell_digraph_overlap(const unsigned char* w, int32_t n, const unsigned char* s, int32_t k) {
  if (n < 2 || k < 2) return 0;
  if (w[n - 2] != s[0] || w[n - 1] != s[1]) return 0;
  static const char* const kDigraphs[] = {"gy", "ly", "ny", "ty", "cs", "zs", "sz", "dz"};
  for (const char* d : kDigraphs)
    if (s[0] == d[0] && s[1] == d[1]) return 1;
  return 0;
}

// Decides from the first letters whether a suffix after plain digits may belong to an ordinal. The
// text must be NUL-terminated. A leading j is passed over, so "jei" is judged by "ei" and
// accepted, while "ban" is refused.
int spell_ordinal_suffix(const unsigned char* suffix) {
  const unsigned char* p = suffix;
  if (*p == 'j') ++p;
  const unsigned char c = p[0];
  if (c == 0) return 0;
  const unsigned char d = p[1];
  unsigned char vowels[32];
  const int n = utf8_to_internal(kModuleHungarian, "aeiouáéíóöőúüű", vowels, sizeof vowels);
  const bool dVowel = d != 0 && n > 0 && std::memchr(vowels, d, static_cast<size_t>(n)) != nullptr;
  // Before a consonant the accepted first letters differ from those before a vowel or the end: "e"
  // alone passes, but "es" does not.
  if (d != 0 && !dVowel) return c == 0xA0 || c == 0x82 || c == 'i' ? 1 : 0;
  return c == 'a' || c == 'e' || c == 'i' ? 1 : 0;
}

// Turns the part lengths of an analysis into marks: '|' where a second or third stem starts, '+'
// before certain suffixes. Stems with certain category bits are analysed again and marked inside
// by recursion. Positions below `first` are not written, which lets spell_numeral ignore the word
// it put in front. Answers 0 or a negative error.
int32_t spell_marks(speller* sp, const charset* set, const unsigned char* word, char* marks,
                    const AnalysisRecord* r, int nested, int32_t first) {
  // Running ends of the parts. With stems of 3 and 4 letters, no middle and an ending of 2, p1 is
  // 3, p2 to p4 are 7 and p5 is 9.
  const int32_t p1 = r->stem[0][0];
  const int32_t p2 = p1 + r->stem[1][0];
  const int32_t p3 = p2 + r->stem[2][0];
  const int32_t p4 = p3 + r->middle[0];
  const int32_t p5 = p4 + r->ending[0];
  auto mark = [&](int32_t at, char m) {
    if (at >= first && at < kAnMaxWord) marks[at] = m;
  };
  if (r->stem[1][0] != 0) mark(p1, '|');
  if (r->stem[2][0] != 0) mark(p2, '|');
  if (polish(set)) return 0;
  static const char* const kMiddleBoundary[] = {"szor", "szer", "sz\x94r", "s\xA0g", "s\x82g"};
  // The listed suffix must fit wholly inside the middle part; letters that run on into the ending
  // do not count.
  if (r->middle[0] != 0)
    for (const char* s : kMiddleBoundary)
      if (std::strncmp(reinterpret_cast<const char*>(word + p3), s, std::strlen(s)) == 0 &&
          p3 + static_cast<int32_t>(std::strlen(s)) <= p4) {
        mark(p3, '+');
        break;
      }
  // Just the first three suffixes, which are four bytes long, are looked for in the ending, hence
  // the fixed length 4.
  if (r->ending[0] != 0)
    for (int k = 0; k < 3; ++k)
      if (std::strncmp(reinterpret_cast<const char*>(word + p4), kMiddleBoundary[k], 4) == 0 && p4 + 4 <= p5) {
        mark(p4, '+');
        break;
      }
  struct Extent { int32_t from, to; };
  // A stem reaches to the next stem, but the last one takes the middle and ending with it, so that
  // it is analysed again in its inflected form.
  const Extent extents[3] = {{0, r->stem[1][0] != 0 ? p1 : p5},
                             {p1, r->stem[2][0] != 0 ? p2 : p5},
                             {p2, p5}};
  for (int k = 0; k < 3; ++k) {
    // All three bits must be set, not just one of them, for a stem to be looked at again.
    if (r->stem[k][0] == 0 || (r->stemCategory[k] & 0x8003) != 0x8003) continue;
    const Extent e = extents[k];
    const int32_t n = e.to - e.from;
    if (n <= 0) continue;
    AnalysisRecord inner;
    const int32_t found = analyse(sp, word + e.from, n, 0x300, &inner, 1);
    if (found < 0) return found;
    if (found > 0) {
      // Word, marks and `first` are shifted by the same amount, so the limit still names the same
      // place in the whole word. It may turn negative, which lifts the limit.
      const int32_t rc = spell_marks(sp, set, word + e.from, marks + e.from, &inner, 1, first - e.from);
      if (rc < 0) return rc;
      continue;
    }
    // Splitting at hyphens is the fallback for the outermost call; a nested call stops here.
    if (nested != 0) continue;
    int32_t start = e.from;
    // The loop runs one past the last letter so that the final piece is closed too. Empty pieces
    // are passed over, and a piece without a reading just stays unmarked.
    for (int32_t i = e.from; i <= e.to; ++i) {
      if (i < e.to && !split_char(word[i])) continue;
      if (i > start) {
        const int32_t got = analyse(sp, word + start, i - start, 0x100, &inner, 1);
        if (got < 0) return got;
        if (got > 0) {
          const int32_t rc = spell_marks(sp, set, word + start, marks + start, &inner, 1, first - start);
          if (rc < 0) return rc;
        }
      }
      start = i + 1;
    }
  }
  return 0;
}

// Tries the whole token first, then two halves around each hyphen or slash, then, for Polish, a
// Roman numeral with a listed word, and last a Hungarian chain of numerals. Answers a negative
// error, 0 for not accepted, or a positive number. The token is changed for a moment but restored
// before return.
int32_t spell_compound(speller* sp, const charset* set, unsigned char* token, char* marks, int32_t length,
                       uint32_t flags) {
  AnalysisRecord first[8], second[8];
  int32_t count = analyse(sp, token, length, flags, first, 1);
  if (count < 0) return count;
  if (count > 0) {
    if ((flags & kWbMarks) != 0) {
      const int32_t rc = spell_marks(sp, set, token, marks, &first[0], 0, 0);
      if (rc < 0) return rc;
    }
    return count;
  }
  const uint32_t module = set->language;
  int hyphens = 0;
  // The bounds leave at least one letter on both sides of the split.
  for (int32_t k = 1; k <= length - 2; ++k) {
    if (!split_char(token[k])) continue;
    ++hyphens;
    // The bits are added, not or-ed, so the caller's flags must not contain them already.
    const int32_t n1 = analyse(sp, token, k, flags + 0x2100, first, 8);
    if (n1 < 0) return n1;
    if (n1 > 0) {
      int32_t n2 = analyse(sp, token + k + 1, length - k - 1, flags + 0x100, second, 8);
      if (n2 < 0) return n2;
      // A Polish second half may be capitalised, so it gets another try with a small first letter.
      if (polish(set) && n2 == 0) {
        const unsigned char saved = token[k + 1];
        const unsigned char small = spell_small_letter(saved, module);
        if (small != saved) {
          token[k + 1] = small;
          n2 = analyse(sp, token + k + 1, length - k - 1, flags + 0x100, second, 8);
          // Restored ahead of the error test, so that the error return also leaves the token as it
          // was.
          token[k + 1] = saved;
          if (n2 < 0) return n2;
        }
      }
      for (int32_t j = 0; j < n2; ++j)
        for (int32_t i = 0; i < n1; ++i) {
          // Outside Polish the halves must agree: both nominal or both not. Up to eight readings
          // of each half are compared, because the first pair may disagree where a later one fits.
          if (!polish(set) && is_nominal_result(&second[j], module) != is_nominal_result(&first[i], module))
            continue;
          if ((flags & kWbMarks) != 0) {
            int32_t rc = spell_marks(sp, set, token, marks, &first[i], 0, 0);
            if (rc >= 0) rc = spell_marks(sp, set, token + k + 1, marks + k + 1, &second[j], 0, 0);
            if (rc < 0) return rc;
          }
          return 1;
        }
    }
    if (polish(set)) {
      char roman[kAnMaxWord + 1];
      std::memcpy(roman, token, static_cast<size_t>(k));
      roman[k] = 0;
      const int32_t value = roman2int(roman);
      // The lower bound also drops the -1 of a malformed numeral and the 0 of an empty one. XX
      // gives 20 and passes; XL gives 40 and does not.
      if (value >= 1 && value <= 39) {
        for (const char* const* w = kPolishAfterRoman; *w != nullptr; ++w) {
          const Text t = internal(module, *w);
          if (t.length == length - k - 1 && std::memcmp(token + k + 1, t.bytes, static_cast<size_t>(t.length)) == 0)
            return 1;
        }
      }
    }
  }
  if (!hungarian(set) || hyphens < 2) return 0;
  // A chain of numerals joined by hyphens (két-három-négy).
  int32_t start = 0, last = 0, parts = 0;
  for (int32_t i = 0; i <= length; ++i) {
    if (i < length && !split_char(token[i])) continue;
    // Counts separators, so at most four numerals can stand in a chain.
    if (i < length && ++parts > 3) return 0;
    const int32_t n = i - start;
    if (n == 0) {
      // An empty piece between separators or at the start refuses the chain; one after a final
      // separator is allowed.
      if (i < length) return 0;
    } else {
      AnalysisRecord r;
      const int32_t got = analyse(sp, token + start, n, 0x800, &r, 1);
      if (got < 0) return got;
      if (got == 0) return 0;
      if ((flags & kWbMarks) != 0) {
        const int32_t rc = spell_marks(sp, set, token + start, marks + start, &r, 0, 0);
        if (rc < 0) return rc;
      }
      last = got;
    }
    start = i + 1;
  }
  return last;
}

// Entry point for a word of letters. It peels off endings that the analyser would not know as part
// of the word and passes the rest to spell_compound; where that finds nothing, the longer form is
// still tried. `marks` must have room for `length` characters even without kWbMarks, since some
// marks are written regardless.
int32_t spell_word(speller* sp, const charset* set, unsigned char* token, char* marks, int32_t length,
                   uint32_t flags) {
  if (hungarian(set) && length > 1 && hyphen_char(token[length - 1])) {
    const int32_t r = spell_compound(sp, set, token, marks, length - 1, flags);
    if (r != 0) {
      if (r > 0) marks[length - 1] = ' ';
      return r;
    }
  }
  // The question particle: "tudod-e" is checked as "tudod", and the two characters cut off get
  // blank marks.
  if (hungarian(set) && length > 2 && hyphen_char(token[length - 2]) && token[length - 1] == 'e') {
    const int32_t r = spell_compound(sp, set, token, marks, length - 2, flags);
    if (r != 0) {
      if (r > 0) marks[length - 2] = marks[length - 1] = ' ';
      return r;
    }
  }
  const int32_t r = spell_compound(sp, set, token, marks, length, flags);
  // From here on the token is Polish, unaccepted as a whole, and the caller has not forbidden the
  // second pass.
  if (!polish(set) || r != 0 || (flags & kAnNoSecondPass) != 0) return r;
  const uint32_t module = set->language;
  const bool afterVowel1 = length > 1 && vowel_code(set, token[length - 2]);
  // The five endings tried below close in different letters, so at most one of them fits a token
  // and no success overwrites another.
  int32_t best = 0;
  bool li = false;
  auto attempt = [&](int32_t n, uint32_t extra) -> int32_t {
    const int32_t got = spell_compound(sp, set, token, marks, n, flags + extra);
    return got;
  };
  if (length > 2 && token[length - 2] == 'l' && token[length - 1] == 'i') {
    const int32_t got = attempt(length - 2, kAnParticleLi);
    if (got < 0) return got;
    if (got > 0) best = got, li = true;
  }
  const unsigned char sAcute = 0x98;  // ś
  if (length > 1 && token[length - 1] == sAcute && afterVowel1) {
    const int32_t got = attempt(length - 1, kAnPersonClitic);
    if (got < 0) return got;
    if (got > 0) best = got, li = false;
  }
  if (length > 1 && token[length - 1] == 'm' && afterVowel1) {
    const int32_t got = attempt(length - 1, kAnPersonClitic);
    if (got < 0) return got;
    if (got > 0) best = got, li = false;
  }
  const Text smy = internal(module, "śmy");
  // The length test guarantees a letter before the ending, and that letter must be a vowel:
  // "byliśmy" is checked as "byli".
  if (length > 3 && ends_with(token, length, smy.bytes, 3) && vowel_code(set, token[length - 4])) {
    const int32_t got = attempt(length - 3, kAnPersonClitic);
    if (got < 0) return got;
    if (got > 0) best = got, li = false;
  }
  const Text scie = internal(module, "ście");
  if (length > 4 && ends_with(token, length, scie.bytes, 4) && vowel_code(set, token[length - 5])) {
    const int32_t got = attempt(length - 4, kAnPersonClitic);
    if (got < 0) return got;
    if (got > 0) best = got, li = false;
  }
  // Of the endings, only "li" gets a boundary mark; the personal ones stay joined to the word.
  if (best > 0 && li) marks[length - 2] = '|';
  return best > 0 ? best : r;
}

// Checks the letters after a number or symbol by writing the spoken form in front and analysing
// the result, as "5-én" is tried as "ötödikén". The buffer must have kNumberWordRoom writable
// bytes before `letters`, because try_word overwrites them. Answers 1, 0 or a negative error.
int32_t spell_numeral(speller* sp, const charset* set, unsigned char* letters, char* marks, int32_t length,
                      const unsigned char* prefix, int32_t prefixLength, uint32_t flags) {
  if (prefixLength < 2) return 0;
  // The last character of the prefix is the joint before the letters and is not examined; the one
  // before it decides the case.
  const unsigned char c = prefix[prefixLength - 2];
  AnalysisRecord r;
  char work[kNumberWordRoom + kAnMaxWord + 1];
  // Tries `word` (internal codes) written in front of the letter part.
  auto try_word = [&](const unsigned char* w, int32_t n, uint32_t analysisFlags) -> int32_t {
    if (n <= 0 || n > kNumberWordRoom) return 0;
    if (spell_digraph_overlap(w, n, letters, length) != 0) --n;
    if (n + length > kAnMaxWord) return 0;
    unsigned char* at = letters - n;
    std::memcpy(at, w, static_cast<size_t>(n));
    const int32_t got = analyse(sp, at, n + length, analysisFlags, &r, 1);
    if (got > 0 && (flags & kWbMarks) != 0) {
      std::memset(work, ' ', sizeof work);
      // Marks are made for the joined text in `work`, with everything before position n
      // suppressed, and just the letters' share is copied out.
      const int32_t rc = spell_marks(sp, set, at, work, &r, 0, n);
      if (rc < 0) return rc;
      std::memcpy(marks, work + n, static_cast<size_t>(length));
    }
    return got;
  };
  if ((set->attributes[c] & (kAtSymbol | kAtNumberSymbol)) != 0) {
    // A symbol can be listed under several names, so a name that fails does not end the search.
    for (uint32_t k = 0; k < set->symbolCount; ++k) {
      const CharsetSymbol& s = set->symbols[k];
      if (s.host != c) continue;
      unsigned char name[20];
      int32_t n = 0;
      for (; n < static_cast<int32_t>(s.length) && n < 19; ++n)
        name[n] = set->code[static_cast<unsigned char>(s.name[n])];
      // The extra bits are cleared for the analysis alone; try_word still looks at the caller's
      // flags to decide on marks.
      const int32_t got = try_word(name, n, flags & ~static_cast<uint32_t>(kWbMarks | kWbFrequent | kWbRoman));
      if (got < 0) return got;
      if (got > 0) return 1;
    }
    return 0;
  }
  if (polish(set)) {
    if (c == '.') return 0;
    // For Polish no number word is put in front: the letters must have a reading by themselves.
    const int32_t got = analyse(sp, letters, length, 0, &r, 1);
    return got < 0 ? got : got > 0 ? 1 : 0;
  }
  if (!hungarian(set)) return 0;
  enum Kind { kCardinal, kOrdinal, kFraction, kDecimal } kind = kCardinal;
  int32_t digitsEnd = prefixLength - 1;  // position after the last digit
  bool ordinal = false;
  if (c == '.') {
    ordinal = true;
    kind = kOrdinal;
    --digitsEnd;
  }
  int32_t digitsBegin = digitsEnd;
  bool nonZero = false;
  int decimals = 0;
  // Walks back over the last run of digits; the character before it sets the kind. In "3,25-" the
  // run is "25", and with a comma as decimal mark `decimals` becomes 2.
  while (digitsBegin > 0) {
    const unsigned char d = prefix[digitsBegin - 1];
    if (d >= '0' && d <= '9') {
      if (d != '0') nonZero = true;
      --digitsBegin;
      continue;
    }
    if (d == '/') {
      kind = kFraction;
    } else if ((set->attributes[d] & kAtDecimal) != 0 && !ordinal) {
      kind = kDecimal;
      decimals = digitsEnd - digitsBegin;
    }
    break;
  }
  const int32_t digits = digitsEnd - digitsBegin;
  if (digits <= 0) return 0;
  const unsigned char* num = prefix + digitsBegin;
  struct Words { const char* cardinal[3]; const char* ordinal; const char* fraction; };
  // Several cardinal forms are listed because some suffixes take a shortened stem: "3-an" needs
  // "hárm" to give "hárman". Row 0 is empty, as a final zero is handled by the tens and powers.
  static const Words kUnits[10] = {
      {{nullptr}, nullptr, nullptr},
      {{"egy"}, "else", nullptr},
      {{"kettő", "kett", "két"}, "második", "ketted"},
      {{"három", "hárm"}, "harmadik", "harmad"},
      {{"négy"}, "negyedik", "negyed"},
      {{"öt"}, "ötödik", "ötöd"},
      {{"hat"}, "hatodik", "hatod"},
      {{"hét", "het"}, "hetedik", "heted"},
      {{"nyolc"}, "nyolcadik", "nyolcad"},
      {{"kilenc"}, "kilencedik", "kilenced"}};
  static const Words kTens[10] = {
      {{nullptr}, nullptr, nullptr},
      {{"tíz", "tiz"}, "tizedik", "tized"},
      {{"húsz", "husz", "hús"}, "huszadik", "huszad"},
      {{"harminc"}, "harmincadik", "harmincad"},
      {{"negyven"}, "negyvenedik", "negyvened"},
      {{"ötven"}, "ötvenedik", "ötvened"},
      {{"hatvan"}, "hatvanadik", "hatvanad"},
      {{"hetven"}, "hetvenedik", "hetvened"},
      {{"nyolcvan"}, "nyolcvanadik", "nyolcvanad"},
      {{"kilencven"}, "kilencvenedik", "kilencvened"}};
  static const Words kHundred = {{"száz"}, "századik", "század"};
  static const Words kThousand = {{"ezer", "ezr"}, "ezredik", "ezred"};
  static const Words kMillion = {{"millió"}, "milliomodik", "milliomod"};
  static const Words kBillion = {{"milliárd"}, "milliárdadik", nullptr};
  static const Words kZero = {{"nulla", "nullá"}, "nulladik", nullptr};
  Words w{};
  const int last = num[digits - 1] - '0';
  if (!nonZero) {
    w = kZero;
  } else if (last != 0) {
    w = kUnits[last];
    if (last == 1) {
      if (digits == 1) {
        // "1-je" needs "else" to become "elseje", while a written period calls for the full
        // "első".
        w.ordinal = ordinal ? "első" : "else";
      } else {
        // Suffixes depend on the last spoken word, so the form for 11 serves longer numbers ending
        // in 1, such as 21.
        w.ordinal = "tizenegyedik";
        w.fraction = "tizenegyed";
      }
    } else if (last == 2 && digits > 1) {
      w.ordinal = "tizenkettedik";
    }
  } else if (digits >= 2 && num[digits - 2] != '0') {
    w = kTens[num[digits - 2] - '0'];
  } else {
    // Finds the lowest non-zero digit, which names the last spoken word: 1500 stops at power 2 and
    // takes "száz", 1000 stops at 3 and takes "ezer".
    int power = 2;
    while (power < digits && num[digits - 1 - power] == '0') ++power;
    // `power` is the position of the lowest non-zero digit (10^power).
    if (power >= digits) power = digits;  // cannot happen: a non-zero digit exists
    if (power == 2) w = kHundred;
    else if (power >= 3 && power <= 5) w = kThousand;
    else if (power >= 6 && power <= 8) w = kMillion;
    else w = kBillion;
  }
  auto try_text = [&](const char* utf8) -> int32_t {
    if (utf8 == nullptr) return 0;
    const Text t = internal(kModuleHungarian, utf8);
    return try_word(t.bytes, t.length, kAnNumeralsOnly);
  };
  if (kind == kCardinal || kind == kOrdinal) {
    if (kind == kCardinal)
      for (const char* form : w.cardinal) {
        const int32_t got = try_text(form);
        if (got != 0) return got < 0 ? got : 1;
      }
    unsigned char suffix[kAnMaxWord + 1];
    // The copy supplies the closing NUL that spell_ordinal_suffix relies on; `length` must not
    // exceed kAnMaxWord.
    std::memcpy(suffix, letters, static_cast<size_t>(length));
    suffix[length] = 0;
    if (ordinal || spell_ordinal_suffix(suffix) != 0) {
      const int32_t got = try_text(w.ordinal);
      if (got != 0) return got < 0 ? got : 1;
    }
  } else if (kind == kFraction) {
    const int32_t got = try_text(w.fraction);
    if (got != 0) return got < 0 ? got : 1;
  } else {
    // A decimal is named by its number of places: 3,25 has two and takes "század". Nine or more
    // have no word here, and try_text answers 0 for null.
    const char* word = decimals == 1 ? "tized" : decimals == 2 ? "század"
                       : decimals >= 3 && decimals <= 5 ? "ezred"
                       : decimals >= 6 && decimals <= 8 ? "milliomod" : nullptr;
    const int32_t got = try_text(word);
    if (got != 0) return got < 0 ? got : 1;
  }
  return 0;
}

}  // namespace lingu::hungarian
