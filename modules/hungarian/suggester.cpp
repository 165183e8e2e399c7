/*
 * Proposes corrections for a refused word by making edited copies and asking the caller's spell
 * callback about each one. suggest_init prepares the replacement tables, the alphabet and the
 * user's list; suggest_words then runs the passes that both the level and the enabled options
 * select. Every edit goes through Generator::step, which verifies it and tells the result
 * callback. The state in the suggester ties it together: positive means go on, 0 means the result
 * callback ended the search, and a negative value is an error. It survives between calls, so a
 * word can be worked through level by level, starting with level 1 or -1.
 */
#include "modules/hungarian/suggester.h"

#include <cstdlib>
#include <cstring>

#include "modules/hungarian/internal_text.h"

namespace lingu::hungarian {
namespace {

// Longest word, in host bytes without the terminator. The candidate buffers below are sized from
// it, so the length tests before each edit have to stay in step with it.
constexpr int kMaxWord = 64;

// The replacement tables A to I of each language: pairs "from to" separated
// by commas. Hungarian table C also pairs o and u with their umlauted and
// double-acute letters (o ö, o ő, u ü, u ű): these are the letters typed
// plain on a keyboard without the Hungarian layout, and no other pair or
// two-step chain reaches them from the plain vowel.
const char* const kHungarianTables[9] = {
    "y z, Y Z",
    "j ly, J Ly, J LY, jj lly, JJ LLY",
    "i í, o ó, ö ő, u ú, ü ű, I Í, O Ó, Ö Ő, U Ú, Ü Ű, o ö, o ő, u ü, u ű, O Ö, O Ő, U Ü, U Ű",
    "a á, e é, A Á, E É",
    "gy dj, ggy dj, ny nj, nny nj, jj lj, ts cs, tt dt, ty tj, tty tj, ggy gyj, ss szs, cc tc, m n",
    "b p, c dz, d t, f v, g k, s zs, z sz, cs dzs, gy ty",
    "i y, j y, J Y, v w, V W, c cz, cs ch, cs ts, t th, t dt, g gh, s sh, sh sch, s sch",
    ("é á, ő ú, ű ú, ö ü, ü ó, ó ű, á ű, q w, w e, e r, r t, t y, t z, y u, z u, u i, i o, o p, p ő, a s, "
     "s d, d f, f g, g h, h j, j k, k l, l é, í z, í y, z x, y x, x c, c v, v b, b n, n m, - ü, - Ü, 0 ö, 0 Ö"),
    "0 O, 0 o, 1 l"};
// A table's index ties it to the same option bit in both languages, so a pair moved to another
// table is switched on and off by another option and tried at another point in the search.
const char* const kPolishTables[9] = {
    "y z, Y Z",
    ("ż rz, ó u, Ż Rz, Ż RZ, Ó U, sz s, sz z, cz c, cz z, ch c, ch h, dz d, dz z, rz r, rz z, dż d, dż ż, "
     "dź d, dź ź, Sz S, Cz C, Ch C, Dz D, Rz R, Dż D, Dź D"),
    "ź ż, Ź Ż",
    "ą a, ć c, ę e, ł l, ń n, ś s, ó o, ź x, ź z, ż z, Ą A, Ć C, Ę E, Ł L, Ń N, Ś S, Ó O, Ź X, Ź Z, Ż Z",
    ("i j, ke kie, ge gie, ę en, ę em, ą on, ą om, ń ni, ś si, ź zi, ć ci, i y, I J, Ke Kie, Ge Gie, Ń Ni, "
     "Ś Si, Ź Zi, Ć Ci, I Y, KE KIE, GE GIE, Ń NI, Ś SI, Ź ZI, Ć CI"),
    "b p, d t, f w, g k, s z, c dz",
    "x ks, q qu, v w, Q QU, V W",
    ("q w, w e, e r, r t, t y, t z, y u, z u, u i, i o, o p, p ż, P ń, ż ś, ń ć, a s, s d, d f, f g, g h, "
     "h j, j k, k l, l ł, L ę, ł ą, ę ź, ą ó, z x, y x, x c, c v, v b, b n, n m"),
    "0 O, 0 o, 1 l"};

// The letters of each language's own alphabet, most frequent first, then
// the letters of loan words: the order in which inserted and replacing
// letters are tried, and so of the proposals they find at one position.
const char* const kHungarianAlphabet = "eatlsknrizoáégmybdvhjőfupöócüíúűxwq";
const char* const kPolishAlphabet = "aioeznrwsctykdpmujlłbgęhąóżśćfńźqvx";

// Converts an internal-code text to host bytes (false when a code has none).
bool to_host(const charset* set, const unsigned char* internal, unsigned char* out) {
  // The output has no size limit here; the caller must give room for one byte per internal code
  // and the terminator.
  int n = 0;
  for (; internal[n] != 0; ++n) {
    if (set->reverse[internal[n]] == 0) return false;
    out[n] = set->reverse[internal[n]];
  }
  out[n] = 0;
  return true;
}

int32_t make_tables(suggester* s) {
  // Sets up s->tables from the texts above. On -1001 the tables already allocated stay in s, and
  // suggest_finish releases them.
  const char* const* tables = s->set->language == kModuleHungarian ? kHungarianTables : kPolishTables;
  for (int t = 0; t < 9; ++t) {
    // One more than the number of commas is an upper bound for the pairs: "y z, Y Z" has one comma
    // and gives room for 2.
    int32_t pairs = 1;
    for (const char* p = tables[t]; *p != 0; ++p) pairs += *p == ',' ? 1 : 0;
    ReplacementTable& table = s->tables[t];
    table.pairs = static_cast<ReplacementPair*>(std::calloc(static_cast<size_t>(pairs), sizeof(ReplacementPair)));
    if (table.pairs == nullptr) return -1001;
    const char* p = tables[t];
    while (*p != 0) {
      while (*p == ' ' || *p == ',') ++p;
      // The zeroed arrays and the limit of 15 bytes keep both texts terminated.
      char from[16] = {}, to[16] = {};
      int k = 0;
      while (*p != 0 && *p != ' ' && k < 15) from[k++] = *p++;
      while (*p == ' ') ++p;
      k = 0;
      while (*p != 0 && *p != ',' && *p != ' ' && k < 15) to[k++] = *p++;
      if (from[0] == 0) break;
      unsigned char f[8], g[8];
      // The slot is claimed only when count goes up. A pair that has no form in the host code page
      // leaves count alone, and the next pair overwrites its slot.
      ReplacementPair& pair = table.pairs[table.count];
      if (utf8_to_internal(s->set->language, from, f, sizeof f) > 0 &&
          utf8_to_internal(s->set->language, to, g, sizeof g) > 0 && to_host(s->set, f, pair.from) &&
          to_host(s->set, g, pair.to))
        ++table.count;
    }
  }
  return 0;
}

void make_alphabet(suggester* s) {
  const char* letters = s->set->language == kModuleHungarian ? kHungarianAlphabet : kPolishAlphabet;
  unsigned char internal[sizeof s->alphabet];
  // Letters without a host byte are left out and the others keep their order. If the conversion
  // fails the count stays 0, and the insert and replace passes then produce nothing.
  s->alphabetCount = 0;
  if (utf8_to_internal(s->set->language, letters, internal, sizeof internal) <= 0) return;
  for (const unsigned char* p = internal; *p != 0; ++p)
    if (s->set->reverse[*p] != 0) s->alphabet[s->alphabetCount++] = s->set->reverse[*p];
}

// The attributes are indexed by host byte, so this must not be given an internal code.
bool has(const suggester* s, unsigned char c, uint32_t bits) { return (s->set->attributes[c] & bits) != 0; }
bool letter(const suggester* s, unsigned char c) { return has(s, c, kAtLetter); }
bool hyphen_char(unsigned char c) { return c == '-' || c == 17 || c == 18 || c == 196; }

// Methods that try edits share one convention: a positive result means carry on, 0 or less must be
// handed up at once. That is how a stop from the result callback leaves all the nested loops.
struct Generator {
  suggester* s;
  int32_t generate(const char* word, int32_t start);
  int32_t step(const char* candidate, int32_t position, int32_t flags, int depth);
  // step reads the callback's answer as negative for an error, 0 for not a word and positive for a
  // word.
  int32_t verify(const char* candidate, int32_t flags) {
    ++s->verifications;
    return s->spell_f(s->spell_context, candidate, flags);
  }
  int32_t table(const char* word, int32_t start, const ReplacementTable& t, int32_t flags, int depth);
  int32_t insert_letters(const char* word, int32_t flags);
  int32_t replace_letters(const char* word, int32_t flags);
};

// One letter of the alphabet inserted at every position, in capitals when
// the word has no small letter. A letter equal to one beside the position
// would only double it, which the doubling pass tries already.
int32_t Generator::insert_letters(const char* word, int32_t flags) {
  const int32_t n = static_cast<int32_t>(std::strlen(word));
  // An inserted letter would push the word past kMaxWord. Returning 1 rather than 0 lets the
  // search go on with other edits.
  if (n >= kMaxWord) return 1;
  bool small = false, capital = false;
  for (int32_t i = 0; i < n; ++i) {
    small = small || has(s, static_cast<unsigned char>(word[i]), kAtSmall);
    capital = capital || has(s, static_cast<unsigned char>(word[i]), kAtCapital);
  }
  // "HZ" gets capitals inserted and "Hz" small letters. A text without any letters, such as "12",
  // gets small letters as well, because capital stays false.
  const bool capitals = capital && !small;
  char c[kMaxWord + 2];
  for (int32_t i = 0; i <= n; ++i)
    for (int32_t k = 0; k < s->alphabetCount; ++k) {
      const unsigned char base = s->alphabet[k];
      const auto added = static_cast<char>(capitals ? s->set->upper[base] : base);
      // Between the two letters of "ab" both "a" and "b" are skipped, before the word only "a" and
      // after it only "b".
      if ((i < n && word[i] == added) || (i > 0 && word[i - 1] == added)) continue;
      std::memcpy(c, word, static_cast<size_t>(i));
      c[i] = added;
      // The count of n - i + 1 carries the terminator along.
      std::memcpy(c + i + 1, word + i, static_cast<size_t>(n - i + 1));
      const int32_t r = step(c, i + 1, flags, 1);
      if (r <= 0) return r;
    }
  return 1;
}

// Every letter of the word replaced by each other letter of the alphabet,
// in the case of the letter it replaces.
int32_t Generator::replace_letters(const char* word, int32_t flags) {
  const int32_t n = static_cast<int32_t>(std::strlen(word));
  char c[kMaxWord + 1];
  // The copy is changed in place and each position is restored after its letters have been tried,
  // so a candidate differs from the word in one place. The word must not be longer than kMaxWord.
  std::memcpy(c, word, static_cast<size_t>(n + 1));
  for (int32_t i = 0; i < n; ++i) {
    const auto ch = static_cast<unsigned char>(word[i]);
    if (!letter(s, ch)) continue;
    const bool capital = has(s, ch, kAtCapital);
    for (int32_t k = 0; k < s->alphabetCount; ++k) {
      const unsigned char base = s->alphabet[k];
      const auto other = static_cast<char>(capital ? s->set->upper[base] : base);
      // The letter's own value is passed over, since that would only test the original word again.
      if (other == word[i]) continue;
      c[i] = other;
      const int32_t r = step(c, i + 1, flags, 1);
      if (r <= 0) return r;
    }
    c[i] = word[i];
  }
  return 1;
}

// Judges one candidate; position is the first byte after the edit. Depth 1 verifies and reports
// it, 2 verifies the two halves of a split, 3 runs all selected passes on it from position on, and
// 4 tries a second table replacement behind the first.
int32_t Generator::step(const char* candidate, int32_t position, int32_t flags, int depth) {
  if (depth == 2) {
    char text[kMaxWord + 2];
    std::strncpy(text, candidate, sizeof text - 1);
    text[sizeof text - 1] = 0;
    char* blank = std::strchr(text, ' ');
    if (blank == nullptr) return 1;
    *blank = 0;
    char* firstEnd = blank;
    // One punctuation mark before the blank is hidden from the check: in "alma, fa" the first part
    // is verified as "alma", while the proposal reported keeps the comma.
    if (blank > text && std::strchr(".,:;!?", blank[-1]) != nullptr) firstEnd = blank - 1;
    // If no mark was dropped, firstEnd is the blank itself, which already holds 0, so saving and
    // restoring leaves the cut in place.
    const char saved = *firstEnd;
    *firstEnd = 0;
    const int32_t a = verify(text, flags);
    *firstEnd = saved;
    if (a < 0) return a;
    // The second part is verified only when the first one passed, which saves a call for most of
    // the useless cuts.
    const int32_t b = a > 0 ? verify(blank + 1, flags) : 0;
    if (b < 0) return b;
    if (a > 0 && b > 0) {
      s->found = 1;
      return s->result_f(s->request, candidate);
    }
    // A failed candidate is reported too, as null, so the callback has a chance to end the search
    // during long runs without a hit.
    return s->result_f(s->request, nullptr);
  }
  if (depth == 3) return generate(candidate, position);
  if (depth == 4) {
    const int32_t r = verify(candidate, flags);
    if (r < 0) return r;
    // A candidate that is already a word is neither reported nor edited further, as single
    // replacements are proposed by the table passes of generate.
    if (r > 0) return 1;
    static const int kFollowing[] = {0, 2, 3, 8};
    static const uint32_t kBits[] = {64, 0x100, 0x200, 0x4000};
    int32_t state = 1;
    // The second replacement starts behind the first, so chains run left to right. "arviz" becomes
    // "árviz" by table D, then table C turns the "i" after it into "í" and "árvíz" is verified at
    // depth 1.
    for (int k = 0; k < 4 && state > 0; ++k)
      if ((s->enabled & kBits[k]) != 0) state = table(candidate, position, s->tables[kFollowing[k]], flags, 1);
    return state;
  }
  const int32_t r = verify(candidate, flags);
  if (r < 0) return r;
  if (r > 0) s->found = 1;
  return s->result_f(s->request, r > 0 ? candidate : nullptr);
}

// Tries each pair at each position from start on, in both directions. The pair "j ly" turns "j"
// into "ly" in the first direction and "ly" into "j" in the second.
int32_t Generator::table(const char* word, int32_t start, const ReplacementTable& t, int32_t flags, int depth) {
  const int32_t n = static_cast<int32_t>(std::strlen(word));
  char candidate[2 * kMaxWord + 2];
  for (int32_t i = start; i < n; ++i)
    for (int dir = 0; dir < 2; ++dir)
      for (int32_t k = 0; k < t.count; ++k) {
        const char* from = reinterpret_cast<const char*>(dir == 0 ? t.pairs[k].from : t.pairs[k].to);
        const char* to = reinterpret_cast<const char*>(dir == 0 ? t.pairs[k].to : t.pairs[k].from);
        const int32_t lf = static_cast<int32_t>(std::strlen(from)), lt = static_cast<int32_t>(std::strlen(to));
        // The length test comes first, so a pair that would reach past the end of the word is
        // never compared.
        if (i + lf > n || std::strncmp(word + i, from, static_cast<size_t>(lf)) != 0) continue;
        if (n - lf + lt > kMaxWord) continue;  // a candidate the speller cannot take
        std::memcpy(candidate, word, static_cast<size_t>(i));
        std::memcpy(candidate + i, to, static_cast<size_t>(lt));
        std::memcpy(candidate + i + lt, word + i + lf, static_cast<size_t>(n - i - lf + 1));
        // Passing i + lt puts the position behind the replacement, so a second step cannot undo or
        // alter the first.
        const int32_t r = step(candidate, i + lt, flags, depth);
        if (r <= 0) return r;
      }
  return 1;
}

// Runs the numbered passes in order on word, touching only text from start on in most of them. The
// running state comes from the suggester and is written back at the end; a word over kMaxWord
// gives -1010.
int32_t Generator::generate(const char* word, int32_t start) {
  const int32_t n = static_cast<int32_t>(std::strlen(word));
  if (n > kMaxWord) return -1010;
  const charset* set = s->set;
  const bool hungarian = set->language == kModuleHungarian;
  char c[kMaxWord + 3];
  int32_t state = s->state;
  // A pass needs a running search, its bit in the level mask and its option. Since state is
  // captured by reference, the first pass that ends with 0 or less switches off all later ones.
  auto on = [&](uint32_t pass, uint32_t enabled) {
    return state > 0 && (s->pass_mask & pass) != 0 && (s->enabled & enabled) != 0;
  };
  // Puts ch before index i: "ab" with i = 1 and '-' gives "a-b". The word may have at most
  // kMaxWord + 1 bytes afterwards, so the callers check n first.
  auto insert_at = [&](int32_t i, char ch) {
    std::memcpy(c, word, static_cast<size_t>(i));
    c[i] = ch;
    std::memcpy(c + i + 1, word + i, static_cast<size_t>(n - i + 1));
  };
  const int32_t flags = s->spell_flags;
  // 1: split into two words.
  if (on(1, 8) && n < kMaxWord) {
    bool punct = false;
    for (int32_t i = start; i < n; ++i) punct = punct || std::strchr(".,;:!?", word[i]) != nullptr;
    // Hungarian words are split when result bit 32 is set or the word contains punctuation; for
    // other languages punctuation is required.
    if ((hungarian && ((s->word_result & 32) != 0 || punct)) || (!hungarian && punct)) {
      int32_t r = 1;
      // The first part has at least one byte and the second at least two: "abcde" is cut after 1,
      // 2 and 3 bytes but not after 4.
      for (int32_t i = 1; i <= n - 2 && r > 0; ++i) {
        insert_at(i, ' ');
        r = step(c, i + 1, 0, 2);
      }
      state = r;
    }
  }
  // 2: insert the hyphen character.
  if (on(2, 16) && hungarian && (s->word_result & 128) != 0 && n < kMaxWord) {
    int32_t r = 1;
    for (int32_t i = 1; i <= n - 2 && r > 0; ++i) {
      // The candidate is in host bytes, so the hyphen is looked up through reverse instead of
      // being written as a literal.
      insert_at(i, static_cast<char>(set->reverse[static_cast<unsigned char>('-')]));
      r = step(c, i + 1, 0, 1);
    }
    state = r;
  }
  auto case_change = [&](int32_t from, int32_t to) {
    int32_t r = 1;
    for (int32_t i = from; i < to && r > 0; ++i) {
      const auto ch = static_cast<unsigned char>(word[i]);
      unsigned char other = ch;
      if (has(s, ch, kAtSmall)) other = set->upper[ch];
      else if (has(s, ch, kAtCapital)) other = set->lower[ch];
      if (other == ch) continue;
      // The word is copied afresh for each position, so changes do not add up: "aB" gives "AB" and
      // "ab", never "Ab".
      std::memcpy(c, word, static_cast<size_t>(n + 1));
      c[i] = static_cast<char>(other);
      r = step(c, i + 1, 0, 1);
    }
    return r;
  };
  // 3: first-letter case.
  if (on(4, 32) && s->word_result != 0 && start == 0 && n > 0) state = case_change(0, 1);
  // 4: delete one letter.
  if (on(8, 1)) {
    int32_t r = 1;
    for (int32_t i = start; i < n && r > 0; ++i) {
      const auto ch = static_cast<unsigned char>(word[i]);
      if (!letter(s, ch)) continue;
      // A letter standing alone is kept, so neither letter of "a-b" is deleted. The left neighbour
      // counts only if it lies behind start.
      const bool neighbour = (i > start && letter(s, static_cast<unsigned char>(word[i - 1]))) ||
                             (i < n - 1 && letter(s, static_cast<unsigned char>(word[i + 1])));
      if (!neighbour) continue;
      std::memcpy(c, word, static_cast<size_t>(i));
      std::memcpy(c + i, word + i + 1, static_cast<size_t>(n - i));
      // The text behind the deleted letter has moved down to i, so that is where a further edit
      // would begin.
      r = step(c, i, flags, 1);
    }
    state = r;
  }
  // 5: swap neighbours.
  if (on(16, 2)) {
    int32_t r = 1;
    for (int32_t i = start; i <= n - 2 && r > 0; ++i) {
      const auto a = static_cast<unsigned char>(word[i]), b = static_cast<unsigned char>(word[i + 1]);
      // Swapping two equal letters would give back the same word.
      if (!letter(s, a) || !letter(s, b) || a == b) continue;
      std::memcpy(c, word, static_cast<size_t>(n + 1));
      c[i] = static_cast<char>(b);
      c[i + 1] = static_cast<char>(a);
      r = step(c, i + 2, flags, 1);
    }
    state = r;
  }
  // 6: double a letter.
  if (on(32, 4) && n < kMaxWord) {
    int32_t r = 1;
    for (int32_t i = start; i < n && r > 0; ++i) {
      const auto ch = static_cast<unsigned char>(word[i]);
      // At the last letter word[i + 1] is the terminator, so the comparison stays within the
      // string. A letter that already has its double beside it is not made triple.
      if (ch == static_cast<unsigned char>(word[i + 1]) || (i > 0 && ch == static_cast<unsigned char>(word[i - 1])))
        continue;
      if (letter(s, ch)) {
        insert_at(i, static_cast<char>(ch));
        r = step(c, i + 2, flags, 1);
      } else if (hyphen_char(ch) && i > 0 && has(s, static_cast<unsigned char>(word[i - 1]), kAtSymbol | kAtNumberSymbol)) {
        // After a symbol and a hyphen, the last consonant of the symbol's name is put behind the
        // hyphen. If the name of "%" ends in "k", "%-al" gives "%-kal".
        for (uint32_t k = 0; k < set->symbolCount && r > 0; ++k) {
          const CharsetSymbol& sym = set->symbols[k];
          if (sym.host != static_cast<unsigned char>(word[i - 1]) || sym.length == 0) continue;
          const auto last = static_cast<unsigned char>(sym.name[sym.length - 1]);
          if (!has(s, last, kAtConsonant)) continue;
          insert_at(i + 1, static_cast<char>(last));
          r = step(c, i + 2, flags, 1);
        }
      }
    }
    state = r;
  }
  // 7: add a period.
  if (on(32, 0x40000) && s->word_result != 0 && n < kMaxWord) {
    bool joiner = false;
    // A word containing a byte with one of these attribute bits does not get a period.
    for (int32_t i = 0; i < n; ++i) joiner = joiner || has(s, static_cast<unsigned char>(word[i]), 0x1000 | 0x8000 | 0x10000);
    if (!joiner) {
      std::memcpy(c, word, static_cast<size_t>(n));
      c[n] = '.';
      c[n + 1] = 0;
      const int32_t r = step(c, n + 1, flags, 1);
      state = r < 0 ? r : r > 0 ? 1 : r;
    }
  }
  // 8-14: tables A to G.
  static const uint32_t kTableBits[7] = {64, 128, 0x100, 0x200, 0x400, 0x800, 0x1000};
  // For these tables the level bit and the option bit have the same value, so a single number
  // serves both tests.
  for (int t = 0; t < 7; ++t)
    if (on(kTableBits[t], kTableBits[t])) state = table(word, start, s->tables[t], flags, 1);
  // 15: any-letter case.
  if (on(4, 32) && s->word_result != 0 && start == 0) state = case_change(0, n);
  // 16-17: tables H and I.
  if (on(0x2000, 0x2000)) state = table(word, start, s->tables[7], flags, 1);
  if (on(0x4000, 0x4000)) state = table(word, start, s->tables[8], flags, 1);
  // 18: the user replacement list.
  if (on(0x8000, 0x20000) && cdict_size(&s->user) > 0) {
    int32_t r = 1;
    // User pairs work both ways like the built-in tables. A record is two strings in a row, the
    // second starting right after the first one's terminator.
    for (int dir = 0; dir < 2 && r > 0; ++dir)
      for (int32_t k = 0; k < cdict_size(&s->user) && r > 0; ++k) {
        const char* rec = reinterpret_cast<const char*>(cdict_record(&s->user, k));
        const char* w1 = rec;
        const char* w2 = rec + std::strlen(rec) + 1;
        const char* from = dir == 0 ? w1 : w2;
        const char* to = dir == 0 ? w2 : w1;
        const int32_t lf = static_cast<int32_t>(std::strlen(from)), lt = static_cast<int32_t>(std::strlen(to));
        // The bound i + lf <= n also admits i = n for an empty text. An entry without a
        // replacement therefore deletes its word in the first direction and inserts it at every
        // position in the second.
        for (int32_t i = start; i + lf <= n && r > 0; ++i) {
          if (std::strncmp(word + i, from, static_cast<size_t>(lf)) != 0) continue;
          if (n - lf + lt > kMaxWord) continue;
          char cand[2 * kMaxWord + 2];
          std::memcpy(cand, word, static_cast<size_t>(i));
          std::memcpy(cand + i, to, static_cast<size_t>(lt));
          std::memcpy(cand + i + lt, word + i + lf, static_cast<size_t>(n - i - lf + 1));
          r = step(cand, i + lt, flags, 1);
        }
      }
    state = r;
  }
  // Kept for the next call, which goes on from here or finds that the search has ended.
  s->state = state;
  return state;
}

}  // namespace

// Splits a line at its first blank and stores both parts with their terminators: "teh the" becomes
// a record of 3 + 3 + 2 = 8 bytes. A part over 16 bytes gives -10, and a line with nothing before
// the blank is ignored with 0.
int32_t suggest_parse_user(cdict* d, const char* line) {
  const char* blank = std::strchr(line, ' ');
  const size_t lw = blank != nullptr ? static_cast<size_t>(blank - line) : std::strlen(line);
  const char* rep = blank != nullptr ? blank + 1 : "";
  const size_t lr = std::strlen(rep);
  if (lw > 16 || lr > 16) return -10;
  if (lw == 0) return 0;
  // Two parts of 16 bytes and two terminators take 34 bytes, so the record always fits.
  char record[40];
  std::memcpy(record, line, lw);
  record[lw] = 0;
  std::memcpy(record + lw + 1, rep, lr + 1);
  return cdict_add(d, record, static_cast<int32_t>(lw + lr + 2));
}

// Writes a record back in the form suggest_parse_user reads, leaving out the blank when there is
// no replacement. Returns 0 if there is no such record or the line buffer is under 36 bytes; the
// longest line needs 34.
int suggest_get_entry(const cdict* d, int32_t index, char* line, int32_t size) {
  const char* rec = reinterpret_cast<const char*>(cdict_record(d, index));
  if (rec == nullptr || size < 36) return 0;
  const char* rep = rec + std::strlen(rec) + 1;
  if (*rep != 0) {
    std::strcpy(line, rec);
    std::strcat(line, " ");
    std::strcat(line, rep);
  } else {
    std::strcpy(line, rec);
  }
  return 1;
}

int32_t suggest_init(suggester** out, const charset* set, const char* userPath, uint32_t enabled) {
  *out = nullptr;
  auto* s = static_cast<suggester*>(std::calloc(1, sizeof(suggester)));
  if (s == nullptr) return -1001;
  s->set = set;
  s->enabled = enabled;
  // This has to come before the first step that can fail, because suggest_finish hands the list to
  // cdict_finish on every error path.
  cdict_init(&s->user, set, 256, 32, 0);
  if (make_tables(s) != 0) {
    suggest_finish(s);
    return -1001;
  }
  make_alphabet(s);
  if (userPath != nullptr && userPath[0] != 0) {
    const size_t n = std::strlen(userPath);
    s->user_path = static_cast<char*>(std::malloc(n + 1));
    if (s->user_path == nullptr) {
      suggest_finish(s);
      return -1001;
    }
    std::memcpy(s->user_path, userPath, n + 1);
    // The path is stored even when the option is off; only the loading depends on it.
    if ((enabled & 0x20000) != 0) {
      const int32_t rc = user_list_load(&s->user, s->user_path, suggest_parse_user);
      // A result of -2 from loading is accepted and the list is used as it is. Other errors are
      // moved into a range of their own, so -3 becomes -1203.
      if (rc < 0 && rc != -2) {
        suggest_finish(s);
        return rc - 1200;
      }
    }
  }
  *out = s;
  return 0;
}

int32_t suggest_words(suggester* s, void* request, void* spellContext, SpellCallback spell, ResultCallback result,
                      const char* word, int32_t wordResult, int32_t level) {
  // Tested before any field is touched, so a word that is too long does not disturb the search in
  // progress.
  if (std::strlen(word) > kMaxWord) return -1010;
  s->pass_mask = static_cast<uint32_t>(level);
  // Level 1 begins a new word and -1 does so with all level bits set, which runs every enabled
  // pass in one call. Other levels continue with the found flag, word result and state left by the
  // calls before.
  if (level == 1 || level == -1) {
    s->word_result = wordResult;
    s->found = 0;
    s->state = 1;
  } else if (s->state == 0) {
    // The search was ended earlier, so the answer is whether it found anything, not the state that
    // the other returns give.
    return s->found;
  }
  s->request = request;
  s->spell_context = spellContext;
  s->spell_f = spell;
  s->result_f = result;
  s->spell_flags = 1024;
  Generator g{s};
  int32_t state = g.generate(word, 0);
  if (state < 0) return state;
  // The caller's level is kept apart because pass_mask is overwritten below.
  const uint32_t lv = static_cast<uint32_t>(level);
  if ((s->enabled & 0x8000) != 0 && !(s->found != 0 && (s->enabled & 0x10000) != 0)) {
    // Opens all passes for generate when it is entered again through step at depth 3; the options
    // still limit them.
    s->pass_mask = 0xFFFFFFFFu;
    struct TwoStep { uint32_t level, enabled; int table; };
    static const TwoStep kTwoStep[] = {{0x10000, 64, 0}, {0x20000, 0x100, 2}, {0x40000, 0x200, 3}, {0x80000, 0x4000, 8}};
    for (const TwoStep& t : kTwoStep)
      if (s->state > 0 && (lv & t.level) != 0 && (s->enabled & t.enabled) != 0) {
        // Depth 4 makes each replacement from this table the first half of a chain and looks for
        // the second half in step.
        s->state = g.table(word, 0, s->tables[t.table], s->spell_flags, 4);
        if (s->state < 0) return s->state;
      }
    if (s->state > 0 && (lv & 0x100000) != 0 && (s->enabled & 32) != 0 && s->found == 0) {
      const int32_t n = static_cast<int32_t>(std::strlen(word));
      const auto ch = static_cast<unsigned char>(word[0]);
      unsigned char other = ch;
      if (has(s, ch, kAtSmall)) other = s->set->upper[ch];
      else if (has(s, ch, kAtCapital)) other = s->set->lower[ch];
      if (n > 0 && other != ch) {
        char c[kMaxWord + 1];
        std::memcpy(c, word, static_cast<size_t>(n + 1));
        c[0] = static_cast<char>(other);
        // Depth 3 runs the passes on the recased word from index 1 on. "budapset" becomes
        // "Budapset", and swapping neighbours then reaches "Budapest".
        s->state = g.step(c, 1, 0, 3);
        if (s->state < 0) return s->state;
      }
    }
  }
  if (s->set->language == kModuleHungarian && s->found == 0 && (lv & 0x200000) != 0 && s->state > 0) {
    // With nothing found for a Hungarian word, all enabled passes are repeated with the spelling
    // flags cleared.
    s->spell_flags = 0;
    s->pass_mask = 0xFFFFFFFFu;
    state = g.generate(word, 0);
    if (state < 0) return state;
  }
  // The plain edits, after every pass above, whether or not something was
  // found: a letter left out or mistyped is not reached by the tables.
  struct PlainEdit { uint32_t level, enabled; bool insert; };
  static const PlainEdit kPlainEdits[] = {{0x400000, 0x80000, true}, {0x800000, 0x100000, false}};
  for (const PlainEdit& e : kPlainEdits)
    if (s->state > 0 && (lv & e.level) != 0 && (s->enabled & e.enabled) != 0) {
      // The flags are given as 1024 because s->spell_flags may have been cleared by the repeated
      // run above.
      s->state = e.insert ? g.insert_letters(word, 1024) : g.replace_letters(word, 1024);
      if (s->state < 0) return s->state;
    }
  return s->state;
}

// Saves the user list if it was changed and has a path, then releases everything even if saving
// failed; the error is still returned, lowered by 1200. It accepts null and a partly built
// suggester, whose unset pointers are null and need no check before free.
int32_t suggest_finish(suggester* s) {
  if (s == nullptr) return 0;
  int32_t rc = 0;
  if (s->user_path != nullptr && s->user.modified == 1) {
    rc = user_list_save(&s->user, s->user_path, suggest_get_entry);
    if (rc < 0) rc -= 1200;
  }
  cdict_finish(&s->user);
  for (ReplacementTable& t : s->tables) std::free(t.pairs);
  std::free(s->user_path);
  std::free(s);
  return rc;
}

}  // namespace lingu::hungarian
