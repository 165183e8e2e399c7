/*
 * Places break marks in Hungarian and Polish words. hyphen_init fills the pattern dictionaries
 * from a scrambled file and, on request, a user word list. hyphen_ate then works on one token in
 * three passes: segmentation patterns, ending patterns, and last the stored breaks and syllable
 * rules, which fill the hyphen array. That order matters, because the later passes read the
 * boundaries left by the earlier ones. A mark at index p stands before letter p. add_marked stores
 * marks as distances behind a record's letters, and write_codes and write_user_line turn them back
 * into positions.
 */
#include "modules/hungarian/hyphenator.h"

#include <cstdlib>
#include <cstring>

#include "modules/hungarian/buffered_file.h"
#include "modules/hungarian/internal_text.h"
#include "modules/hungarian/morph_format.h"
#include "modules/hungarian/polish_clusters.h"

namespace lingu::hungarian {
namespace {

// With the line feed and the NUL this leaves 128 characters of text; the buffers in add_marked are
// sized from it.
constexpr int kLineBytes = 130;

char* copy_name(const char* name) {
  if (name == nullptr || name[0] == 0) return nullptr;
  const size_t n = std::strlen(name);
  auto* out = static_cast<char*>(std::malloc(n + 1));
  if (out != nullptr) std::memcpy(out, name, n + 1);
  return out;
}

// Parses letters with marks into a record: the letters, NUL, an optional
// '*', one pair {'0' + letters since the previous mark, mark} per mark, NUL.
int32_t add_marked(cdict* d, const unsigned char* line, const char* markChars, bool keepStar,
                   bool userHyphens) {
  // For "ab-c" with '-' as a mark the record is "abc", NUL, the pair '2' '-', NUL: two letters
  // precede the mark. Distances above nine run on past the character '9', and readers subtract '0'
  // again.
  unsigned char letters[kLineBytes];
  unsigned char codes[2 * kLineBytes + 2];
  int32_t n = 0, c = 0, since = 0;
  bool star = false;
  for (const unsigned char* p = line; *p != 0; ++p) {
    // A star ends the line; what follows it is ignored.
    if (*p == '*') {
      star = keepStar;
      break;
    }
    // In user lists a hyphen that belongs to the word is written doubled. This test must precede
    // the mark test, which would take both hyphens as marks.
    if (userHyphens && *p == '-' && p[1] == '-') {
      letters[n++] = '-';
      ++since;
      ++p;
      continue;
    }
    if (std::strchr(markChars, *p) != nullptr) {
      codes[c++] = static_cast<unsigned char>('0' + since);
      codes[c++] = *p;
      since = 0;
      continue;
    }
    letters[n++] = *p;
    ++since;
  }
  // A line without letters adds nothing and counts as success.
  if (n == 0) return 0;
  unsigned char record[3 * kLineBytes + 4];
  int32_t size = 0;
  std::memcpy(record, letters, static_cast<size_t>(n));
  size = n;
  record[size++] = 0;
  if (star) record[size++] = '*';
  std::memcpy(record + size, codes, static_cast<size_t>(c));
  size += c;
  record[size++] = 0;
  return cdict_add(d, record, size);
}

// Answers -2 when the file cannot be opened, -7 for an overlong line, -4 for a read failure, or
// the error of hyphen_parse_line. Lines before the first section header are ignored, since the
// section starts at 0.
int32_t load_patterns(hyphenator* h, const char* path) {
  f_file* f = f_open(path, kFileRead);
  if (f == nullptr) return -2;
  h->section = 0;
  char line[kLineBytes];
  int32_t rc = 0;
  while (f_gets(line, kLineBytes, f) != nullptr) {
    size_t n = std::strlen(line);
    // A last line without a line feed is accepted; a full buffer without one means the line was
    // cut.
    if (n > 0 && line[n - 1] == '\n') {
      line[--n] = 0;
    } else if (n >= kLineBytes - 1) {
      rc = -7;
      break;
    }
    unsigned char converted[kLineBytes];
    bool usable = true;
    for (size_t k = 0; k < n; ++k) {
      // An unscrambled byte is an internal code. If the charset has no host byte for it, the whole
      // line is skipped rather than stored with a letter missing.
      const uint8_t code = static_cast<uint8_t>(static_cast<uint8_t>(line[k]) ^ kPatternScramble);
      const uint8_t host = h->set->reverse[code];
      if (host == 0) usable = false;
      converted[k] = host;
    }
    converted[n] = 0;
    if (!usable || n == 0) continue;
    rc = hyphen_parse_line(h, converted);
    if (rc < 0) break;
  }
  if (rc == 0 && f->failed != 0) rc = -4;
  f_close(f);
  return rc;
}

bool has(const charset* set, unsigned char c, uint32_t bits) { return (set->attributes[c] & bits) != 0; }
bool vowel(const charset* set, unsigned char c) { return has(set, c, kAtVowel); }
bool consonant(const charset* set, unsigned char c) { return has(set, c, kAtConsonant); }
bool letter(const charset* set, unsigned char c) { return has(set, c, kAtLetter); }
unsigned char fold(unsigned char c) { return static_cast<unsigned char>(ascii_tolower(c)); }

// Ignores ASCII case. Both bytes are read, so callers first check that they lie in the token.
bool hu_digraph(const unsigned char* w) {
  static const char* const kDigraphs[] = {"gy", "ly", "ny", "ty", "cs", "zs", "sz", "dz"};
  const unsigned char a = fold(w[0]), b = fold(w[1]);
  for (const char* d : kDigraphs)
    if (a == d[0] && b == d[1]) return true;
  return false;
}

// Writes a pattern's code pairs from position `at` into `marks`, except on
// letters with the hyphen attribute when `skipHyphens`.
void write_codes(const charset* set, const unsigned char* w, char* marks, int32_t at, const unsigned char* codes,
                 bool skipHyphens) {
  int32_t pos = at;
  for (const unsigned char* c = codes; c[0] != 0 && c[1] != 0; c += 2) {
    // Distances count from the previous mark: with at = 5 the pairs '2' '-' and '3' '=' set
    // marks[7] and marks[10].
    pos += c[0] - '0';
    if (pos < 0 || pos >= 64) return;
    // pos has already moved, so skipping a mark here keeps the later ones aligned.
    if (skipHyphens && has(set, w[pos], kAtHyphen)) continue;
    marks[pos] = static_cast<char>(c[1]);
  }
}

// The key ends at the first NUL, so the marks start at key_length + 1.
int32_t key_length(const unsigned char* record) {
  return static_cast<int32_t>(std::strlen(reinterpret_cast<const char*>(record)));
}

struct Polish {
  unsigned char i, I, y, Y, u, U, a, A, e, c, C, n, N, s, S, z, Z, r, R, l;
  unsigned char sAcute, SAcute, cAcute, CAcute, nAcute, NAcute, zAcute, ZAcute, zDot, ZDot, lStroke, LStroke;
};

// Accented letters are looked up by internal code, because their host bytes come from the charset.
Polish polish_letters(const charset* set) {
  auto host = [&](unsigned char code) { return set->reverse[code]; };
  Polish p{};
  p.i = 'i'; p.I = 'I'; p.y = 'y'; p.Y = 'Y'; p.u = 'u'; p.U = 'U'; p.a = 'a'; p.A = 'A'; p.e = 'e';
  p.c = 'c'; p.C = 'C'; p.n = 'n'; p.N = 'N'; p.s = 's'; p.S = 'S'; p.z = 'z'; p.Z = 'Z'; p.r = 'r';
  p.R = 'R'; p.l = 'l';
  p.sAcute = host(0x98); p.SAcute = host(0x97); p.cAcute = host(0x86); p.CAcute = host(0x8F);
  p.nAcute = host(0xE4); p.NAcute = host(0xE3); p.zAcute = host(0xAB); p.ZAcute = host(0x8D);
  p.zDot = host(0xBE); p.ZDot = host(0xBD); p.lStroke = host(0x88); p.LStroke = host(0x9D);
  return p;
}

bool pl_digraph(const charset* set, const unsigned char* w) {
  const unsigned char a = set->lower[w[0]], b = set->lower[w[1]];
  const unsigned char zAcute = set->reverse[0xAB], zDot = set->reverse[0xBE];
  if ((a == 'c' || a == 'd' || a == 'r' || a == 's') && b == 'z') return true;
  if (a == 'c' && b == 'h') return true;
  // Where the charset lacks an accented letter, reverse gives 0; the test b != 0 keeps a NUL from
  // matching it.
  return a == 'd' && b != 0 && (b == zAcute || b == zDot);
}

// Counts the blank-separated entries first, so that one allocation holds them all.
int32_t make_clusters(hyphenator* h) {
  int32_t total = 0;
  for (int g = 0; g < kPolishClusterRowGroups; ++g)
    for (const char* p = kPolishClusterRows[g].rows; *p != 0; ++p)
      if (*p != ' ' && (p[1] == ' ' || p[1] == 0)) ++total;
  h->clusters = static_cast<PolishCluster*>(std::calloc(static_cast<size_t>(total), sizeof(PolishCluster)));
  if (h->clusters == nullptr) return -901;
  for (int g = 0; g < kPolishClusterRowGroups; ++g) {
    const char* p = kPolishClusterRows[g].rows;
    while (*p != 0) {
      while (*p == ' ') ++p;
      const char* start = p;
      while (*p != 0 && *p != ' ') ++p;
      if (p == start) break;
      char row[32];
      const size_t n = static_cast<size_t>(p - start) < sizeof row - 1 ? static_cast<size_t>(p - start) : sizeof row - 1;
      std::memcpy(row, start, n);
      row[n] = 0;
      PolishCluster& c = h->clusters[h->clusterCount];
      c.length = utf8_to_internal(kModulePolish, row, c.letters, sizeof c.letters);
      c.value = kPolishClusterRows[g].value;
      // An entry that cannot be converted does not advance the count, so the next one reuses its
      // slot and the used part has no gaps.
      if (c.length > 0) ++h->clusterCount;
    }
  }
  return 0;
}

// Decides about letter p, which must not be the first of the word because w[p - 1] is read.
// Consonants get a break only once v tells that a vowel has passed. In "ablak" the letter after b
// is no vowel but the one after l is, so H[2] is set: ab-lak. p is moved to the last letter of a
// digraph or of dzs, so that the caller's loop steps over it whole.
void hungarian_rules(const hyphenator* h, const unsigned char* w, const char* B, char* H, uint32_t flags, int32_t& p,
                     int32_t e, bool& v) {
  const charset* set = h->set;
  const bool at40 = (flags & kWbNoBreakAtBoundary) != 0;
  auto boundary = [&](int32_t q) { return q >= 0 && q <= 64 && B[q] == '|'; };
  auto boundaryOrPlus = [&](int32_t q) { return q >= 0 && q <= 64 && (B[q] == '|' || B[q] == '+'); };
  // Past the token this gives 0, which has no attributes, so look-ahead fails there instead of
  // reading on.
  auto at = [&](int32_t q) -> unsigned char { return q < e ? w[q] : 0; };
  if (vowel(set, w[p]) && vowel(set, w[p - 1]) && (flags & kWbNoVowelBreak) == 0) {
    bool ok = true;
    // Under this flag two vowels are parted only if two consonants or a digraph follow with no
    // boundary before either letter.
    if ((flags & kWbVowelBreakBeforeTwo) != 0)
      ok = !boundary(p + 1) && !boundary(p + 2) && consonant(set, at(p + 1)) &&
           ((at(p + 1) != 0 && at(p + 2) != 0 && hu_digraph(w + p + 1)) || consonant(set, at(p + 2)));
    if (ok) {
      // A boundary at p - 1 or p + 1 would leave a single letter between it and the break.
      if (!(at40 && (boundary(p - 1) || boundary(p + 1)))) H[p] = '-';
      v = vowel(set, w[p]);
      return;
    }
  }
  if (v && consonant(set, w[p])) {
    if (!boundary(p + 1) && vowel(set, at(p + 1))) {
      if (!(at40 && boundary(p - 1))) H[p] = '-';
    } else if (!boundaryOrPlus(p + 1) && at(p + 1) != 0 && hu_digraph(w + p) && !boundary(p + 2) &&
               vowel(set, at(p + 2))) {
      // A doubled digraph is written short, so breaking it changes the spelling. In "asszony" p is
      // 2, w[1] and w[2] are both s, and z and o follow, so H[2] becomes '='. With a boundary or
      // plus at p the letters belong to different parts, and '-' is used.
      if (!(at40 && boundary(p - 1)))
        H[p] = fold(w[p - 1]) == fold(w[p]) && !boundaryOrPlus(p) ? '=' : '-';
      p += 1;
    } else if (!boundaryOrPlus(p + 1) && !boundaryOrPlus(p + 2) && fold(w[p]) == 'd' && fold(at(p + 1)) == 'z' &&
               fold(at(p + 2)) == 's' && !boundary(p + 3) && vowel(set, at(p + 3))) {
      // The digraph test above needs a vowel right after "dz", so "dzs" arrives here; '#' marks
      // its doubled form "ddzs".
      if (!(at40 && boundary(p - 1)))
        H[p] = fold(w[p - 1]) == fold(w[p]) && !boundaryOrPlus(p) ? '#' : '-';
      p += 2;
    }
  }
  if (vowel(set, w[p])) v = true;
}

// Acts when a vowel is reached: the letters from y up to it follow the previous vowel, and the
// break is placed among them. v tells whether there was a previous vowel.
void polish_rules(const hyphenator* h, const unsigned char* w, const char* B, char* H, uint32_t flags, int32_t p,
                  int32_t s, int32_t e, bool& v, int32_t& y) {
  const charset* set = h->set;
  if (!vowel(set, w[p])) return;
  const Polish L = polish_letters(set);
  const bool at40 = (flags & kWbNoBreakAtBoundary) != 0;
  auto boundary = [&](int32_t q) { return q >= 0 && q <= 64 && B[q] == '|'; };
  const unsigned char next = p + 1 < e ? w[p + 1] : 0;
  // An i between a consonant and a vowel forms no syllable of its own; it is dealt with when that
  // vowel is reached.
  if ((w[p] == L.i || w[p] == L.I) && consonant(set, w[p - 1]) && vowel(set, next)) return;
  bool toP3 = false;
  if (vowel(set, w[p - 1])) {
    // This is the i passed over above: it stays with the present vowel, and the cluster rules
    // below choose the break.
    if (!boundary(p - 1) && (w[p - 1] == L.i || w[p - 1] == L.I) && p - 2 >= s && consonant(set, w[p - 2])) {
      toP3 = true;
    } else {
      const bool noBreak = w[p] == L.y || w[p] == L.Y ||
                           ((w[p] == L.u || w[p] == L.U) && (w[p - 1] == L.a || w[p - 1] == L.A));
      if (!noBreak && !(at40 && (boundary(p - 1) || boundary(p + 1)))) H[p] = '-';
      v = true;
      y = p + 1;
      return;
    }
  }
  (void)toP3;
  // Consonants before the first vowel stay with it.
  if (!v) {
    v = true;
    y = p + 1;
    return;
  }
  // These two endings are kept whole, with the break before sAcute, provided a letter precedes
  // them.
  if (p == e - 1 && w[p] == L.e && p > s + 3 && w[p - 1] == L.i && w[p - 2] == L.c && w[p - 3] == L.sAcute) {
    H[p - 3] = '-';
  } else if (p == e - 1 && w[p] == L.i && p > s + 2 && w[p - 1] == L.c && w[p - 2] == L.sAcute) {
    H[p - 2] = '-';
  } else {
    const int32_t b = hyphen_cluster(h, w, p - 1, y);
    if (b > s && b < e && !(at40 && (boundary(b - 1) || boundary(b + 1)))) H[b] = '-';
  }
  v = true;
  y = p + 1;
}

}  // namespace

// Answers the index of the letter that begins the next syllable. Single consonants and doubled
// sounds are settled first, then the longest matching table entry, and last a split by the number
// of sounds.
int32_t hyphen_cluster(const hyphenator* h, const unsigned char* w, int32_t t, int32_t y) {
  const charset* set = h->set;
  const Polish L = polish_letters(set);
  auto dig = [&](int32_t j) { return j >= 0 && pl_digraph(set, w + j); };
  int32_t q = t;
  // An i before the vowel is not counted; q is the last consonant.
  if (w[t] == L.i || w[t] == L.I) q = t - 1;
  if (q < y) return q;
  int32_t n = 0;
  // Counts sounds from the right, a digraph as one. For "kasza" y is 2 and q is 3, n becomes 1,
  // and the break falls at 2: ka-sza.
  for (int32_t j = q; j >= y;) {
    ++n;
    j -= (j - 1 >= y && dig(j - 1)) ? 2 : 1;
  }
  if (n == 0) return q;
  if (n == 1) return q > y && dig(q - 1) ? q - 1 : q;
  // Doubled letters are parted in the middle: "panna" gives 3, pan-na.
  for (int32_t j = q; j >= y + 1; --j) {
    const unsigned char a = w[j], b = w[j - 1];
    if (a == b || (a == L.l && b == L.lStroke) || (a == L.lStroke && b == L.l)) return j;
  }
  // The same for a doubled digraph such as "czcz", which is parted before the second one.
  for (int32_t j = q - 1; j >= y + 2; --j)
    if (w[j] == w[j - 2] && w[j + 1] == w[j - 1] && dig(j)) return j;
  // An accented consonant followed by its plain form is parted like a doubled letter, but only at
  // the end of the run.
  if (q > y) {
    const unsigned char a = w[q], b = w[q - 1];
    if (((a == L.c || a == L.C) && (b == L.cAcute || b == L.CAcute)) ||
        ((a == L.n || a == L.N) && (b == L.nAcute || b == L.NAcute)) ||
        ((a == L.s || a == L.S) && (b == L.sAcute || b == L.SAcute)) ||
        ((a == L.z || a == L.Z) && (b == L.zAcute || b == L.ZAcute)))
      return q;
  }
  if (q > y + 1) {
    auto is = [&](int32_t j, unsigned char lo, unsigned char up) { return w[j] == lo || w[j] == up; };
    if (is(q, 'c', 'C') && is(q - 1, 'z', 'Z') && is(q - 2, 'c', 'C')) return q;
    if (is(q, 's', 'S') && is(q - 1, 'z', 'Z') && is(q - 2, 's', 'S')) return q;
    if (is(q, L.zDot, L.ZDot) && is(q - 1, 'z', 'Z') && is(q - 2, 'r', 'R')) return q;
  }
  int32_t best = -1, bestLength = 0;
  for (int32_t r = 0; r < h->clusterCount; ++r) {
    const PolishCluster& c = h->clusters[r];
    // Only a longer match replaces the best one, so the first of equal length stays. Entries
    // reaching back past y are skipped.
    if (c.length <= bestLength || q - c.length + 1 < y) continue;
    bool match = true;
    // Entries are spelled backwards from the vowel: letters[0] is compared with w[q], letters[1]
    // with w[q - 1].
    for (int32_t k = 0; k < c.length && match; ++k) match = set->code[set->lower[w[q - k]]] == c.letters[k];
    if (match) {
      best = r;
      bestLength = c.length;
    }
  }
  if (best >= 0) {
    // value is the number of letters up to q that go to the next syllable: 2 puts the break before
    // q - 1. If that would cut a digraph, the split by count decides.
    const int32_t k = h->clusters[best].value;
    if (q - k < y || !dig(q - k)) return q - k + 1;
  }
  // Two sounds are parted between them; of three or more, the last two move on. The dig tests
  // shift the break to the first letter of a digraph.
  if (n == 2) return q <= y || !dig(q - 1) ? q : q - 1;
  if (!dig(q - 1)) return q <= y + 1 || !dig(q - 2) ? q - 1 : q - 2;
  return q <= y + 2 || !dig(q - 3) ? q - 2 : q - 3;
}

// A '#' line selects the dictionary for the lines after it; lines under an unknown name are
// dropped.
int32_t hyphen_parse_line(hyphenator* h, const unsigned char* line) {
  if (line[0] == '#') {
    const char* name = reinterpret_cast<const char*>(line + 1);
    h->section = stricomp(name, "SEG") == 0 ? 1 : stricomp(name, "FIN") == 0 ? 2
               : stricomp(name, "HYP") == 0 ? 3 : stricomp(name, "AMB") == 0 ? 4 : 0;
    return 0;
  }
  switch (h->section) {
    case 1: return add_marked(&h->seg, line, "|+", false, false);
    case 2: {
      // Endings are stored reversed because hyphen_ate collects a segment from its last letter
      // backwards.
      unsigned char reversed[kLineBytes];
      const int32_t n = key_length(line);
      for (int32_t k = 0; k < n; ++k) reversed[k] = line[n - 1 - k];
      reversed[n] = 0;
      return n == 0 ? 0 : cdict_add(&h->fin, reversed, n + 1);
    }
    case 3: return add_marked(&h->hyp, line, "-=", true, false);
    case 4: return add_marked(&h->amb, line, "-=", true, false);
    default: return 0;
  }
}

int32_t hyphen_init(hyphenator** out, const charset* set, const char* patternPath, const char* userPath,
                    uint32_t flags) {
  *out = nullptr;
  // Zeroed memory lets hyphen_finish release a half-built object at any failure below. Pattern
  // errors are shifted by -1600 and user list errors by -1500, so a pattern file that cannot be
  // opened gives -1602.
  auto* h = static_cast<hyphenator*>(std::calloc(1, sizeof(hyphenator)));
  if (h == nullptr) return -901;
  h->set = set;
  h->flags = flags;
  cdict_init(&h->seg, set, 1024, 256, kCdictUnique | kCdictFold);
  cdict_init(&h->fin, set, 1024, 256, kCdictUnique | kCdictFold);
  cdict_init(&h->hyp, set, 1024, 256, kCdictUnique | kCdictFold);
  cdict_init(&h->amb, set, 1024, 256, kCdictUnique | kCdictFold);
  h->pattern_path = copy_name(patternPath);
  h->user_path = copy_name(userPath);
  if ((patternPath != nullptr && patternPath[0] != 0 && h->pattern_path == nullptr) ||
      (userPath != nullptr && userPath[0] != 0 && h->user_path == nullptr)) {
    hyphen_finish(h);
    return -901;
  }
  if (h->user_path != nullptr) {
    // Unlike the pattern dictionaries this one is made without kCdictFold; hyphen_user retries
    // with lowered letters itself.
    cdict_init(&h->user, set, 1024, 256, kCdictUnique);
    h->hasUser = true;
  }
  if (set->language == kModulePolish) {
    const int32_t rc = make_clusters(h);
    if (rc != 0) {
      hyphen_finish(h);
      return rc;
    }
  }
  if (h->pattern_path != nullptr) {
    const int32_t rc = load_patterns(h, h->pattern_path);
    if (rc < 0) {
      hyphen_finish(h);
      return rc - 1600;
    }
  }
  if ((flags & kHyphLoadUser) != 0 && h->hasUser) {
    const int32_t rc = user_list_load(&h->user, h->user_path, [](cdict* d, const char* line) {
      return add_marked(d, reinterpret_cast<const unsigned char*>(line), "-=", false, true);
    });
    if (rc < 0 && !(rc == -2 && (flags & kHyphUserOptional) != 0)) {
      hyphen_finish(h);
      return rc - 1500;
    }
  }
  *out = h;
  return 0;
}

int32_t hyphen_ate(hyphenator* h, WordBlock* b) {
  const charset* set = h->set;
  const auto* w = reinterpret_cast<const unsigned char*>(b->word);
  char localB[66], localH[66];
  char* B = b->boundary != nullptr ? b->boundary : localB;
  char* H = b->hyphens != nullptr ? b->hyphens : localH;
  if (b->boundary == nullptr) std::memset(localB, ' ', sizeof localB);
  const int32_t s = b->tokenBegin, e = b->tokenEnd;
  // B is used up to index e, so e may be 64 at most. An empty or out-of-range token only has its
  // hyphen marks cleared.
  if (s < 0 || e > 64 || e > b->length || s >= e) {
    std::memset(H, ' ', static_cast<size_t>(b->length > 0 && b->length <= 64 ? b->length : 0));
    return 0;
  }
  B[e] = '|';
  B[s] = '|';
  std::memset(H, ' ', static_cast<size_t>(b->length));
  // Segmentation patterns.
  for (int32_t p = s, g = s; p < e; ++p) {
    if (p == g) {
      const int32_t r = cdict_locate_first(&h->seg, w + g, e - g);
      if (r >= 0) {
        const unsigned char* rec = cdict_record(&h->seg, r);
        const int32_t L = key_length(rec);
        // The pattern replaces the marks inside the letters it covers; clearing starts behind g,
        // so the segment's own boundary survives.
        for (int32_t k = g + 1; k < g + L && k < 65; ++k) B[k] = ' ';
        write_codes(set, w, B, g, rec + L + 1, false);
        // Resumes on the pattern's last letter, so that a boundary right behind it still opens a
        // new segment.
        p = g + L - 1;
        if (p >= e) break;
      }
    }
    if (letter(set, w[p])) {
      if (B[p + 1] == '|') g = p + 1;
    } else {
      // A non-letter is enclosed in boundaries, and the patterns are tried afresh after it.
      B[p] = B[p + 1] = '|';
      g = p + 1;
    }
  }
  // Ending patterns.
  unsigned char run[65];
  int32_t k = 0;
  for (int32_t p = e - 1; p >= s; --p) {
    run[k++] = w[p];
    // run holds the segment reversed. With p = 0, 7 letters and an ending of 3, the new boundary
    // is at 0 + 7 - 3 = 4.
    if (B[p] == '|') {
      run[k] = 0;
      const int32_t r = cdict_locate_first(&h->fin, run, k);
      if (r >= 0) {
        const int32_t L = key_length(cdict_record(&h->fin, r));
        if (p + k - L >= 0 && p + k - L <= 64) B[p + k - L] = '|';
      }
      k = 0;
    } else if (B[p] == '+') {
      k = 0;
    }
  }
  // Syllables.
  const bool hungarian = set->language == kModuleHungarian;
  bool v = false;
  int32_t y = s;
  for (int32_t p = s, g = s; p < e; ++p) {
    if (p == g) {
      v = vowel(set, w[g]);
      y = v ? g + 1 : g;
      // A boundary becomes a break only with at least two characters of the token on either side.
      if (s + 1 < g && g < e - 1 && letter(set, w[g]) && letter(set, w[g - 1])) H[g] = '-';
      int32_t r = cdict_find_first(&h->amb, w + g, e - g);
      const cdict* from = &h->amb;
      if (r < 0) {
        r = cdict_locate_first(&h->hyp, w + g, e - g);
        from = &h->hyp;
      }
      if (r >= 0) {
        const unsigned char* rec = cdict_record(from, r);
        const int32_t L = key_length(rec);
        for (int32_t q = g + 1; q < g + L && q < e; ++q) H[q] = ' ';
        const unsigned char* codes = rec + L + 1;
        // The star precedes the pairs and would otherwise be read as a distance.
        if (*codes == '*') ++codes;
        write_codes(set, w, H, g, codes, true);
        if (!hungarian) {
          // Takes back a Polish break that would leave only consonants at the segment's end: q
          // walks back from the last letter to the nearest mark.
          int32_t q = g + L - 1;
          while (q < e - 1 && B[q + 1] != '|') ++q;
          if (consonant(set, w[q])) {
            while (q > g && B[q] != '|' && H[q] == ' ' && consonant(set, w[q - 1])) --q;
            if (H[q] != ' ' && B[q] != '|') H[q] = ' ';
          }
        }
        // The rules resume at the start of the consonant run the pattern ended in, so a break can
        // still fall within that run.
        p = g + L;
        if (p > e) p = e;
        while (p > g && B[p] != '|' && (p >= e || H[p] == ' ') && consonant(set, w[p - 1])) --p;
        if (B[p] == '|' && p < e) H[p] = '-';
        // Without a mark at p the run counts as following a vowel and may be split; otherwise a
        // new syllable begins at p.
        if (B[p] != '|' && (p >= e || H[p] == ' ')) {
          v = true;
          y = p;
        } else {
          v = false;
          y = p < e && vowel(set, w[p]) ? p + 1 : p;
        }
        if (p >= e) break;
        // The loop increment would pass over p, so its rule is applied here.
        if (p > g) {
          if (hungarian) hungarian_rules(h, w, B, H, b->flags, p, e, v);
          else polish_rules(h, w, B, H, b->flags, p, s, e, v, y);
        }
      }
    } else if (hungarian) {
      hungarian_rules(h, w, B, H, b->flags, p, e, v);
    } else {
      polish_rules(h, w, B, H, b->flags, p, s, e, v, y);
    }
    if (p >= e) break;
    if (has(set, w[p], kAtSlash | kAtHyphen) || B[p + 1] == '|') g = p + 1;
  }
  return 0;
}

int hyphen_user(hyphenator* h, WordBlock* b) {
  if (!h->hasUser) return 0;
  const int32_t n = b->tokenEnd - b->tokenBegin;
  if (n <= 0 || n > 64) return 0;
  unsigned char word[65];
  std::memcpy(word, b->word + b->tokenBegin, static_cast<size_t>(n));
  word[n] = 0;
  int32_t ic = 0, caps = 0, smalls = 0;
  letter_stat(h->set, word, &ic, &caps, &smalls);
  int32_t r = cdict_find_first(&h->user, word, n);
  // After the exact spelling, "ALMA" is tried as "Alma" and then "alma". A word with only an
  // initial capital is tried lowered; other mixed spellings must match exactly.
  if (r < 0 && caps > ic && smalls == 0) {
    for (int32_t k = 1; k < n; ++k) word[k] = h->set->lower[word[k]];
    r = cdict_find_first(&h->user, word, n);
    if (r < 0 && ic != 0) {
      word[0] = h->set->lower[word[0]];
      r = cdict_find_first(&h->user, word, n);
    }
  } else if (r < 0 && ic != 0 && caps == 1) {
    word[0] = h->set->lower[word[0]];
    r = cdict_find_first(&h->user, word, n);
  }
  if (r < 0) return 0;
  const unsigned char* rec = cdict_record(&h->user, r);
  const unsigned char* codes = rec + key_length(rec) + 1;
  if (*codes == '*') return 0;
  if (b->hyphens != nullptr)
    write_codes(h->set, reinterpret_cast<const unsigned char*>(b->word), b->hyphens, b->tokenBegin, codes, true);
  return 1;
}

int hyphen_find(hyphenator* h, const char* word) {
  if (!h->hasUser) return 0;
  const size_t n = std::strlen(word);
  if (n > 64) return 0;
  return cdict_find_first(&h->user, reinterpret_cast<const unsigned char*>(word), static_cast<int32_t>(n)) >= 0;
}

int32_t hyphen_add(hyphenator* h, const char* line) {
  if (!h->hasUser) return -1;
  return add_marked(&h->user, reinterpret_cast<const unsigned char*>(line), "-=", false, true);
}

int hyphen_delete(hyphenator* h, const char* word) {
  if (!h->hasUser) return 0;
  const size_t n = std::strlen(word);
  if (n > 64) return 0;
  const int32_t r = cdict_find_first(&h->user, reinterpret_cast<const unsigned char*>(word), static_cast<int32_t>(n));
  return r >= 0 ? cdict_delete(&h->user, r) : 0;
}

namespace {
// Reverses add_marked: "abc" with the pair '2' '-' becomes "ab-c" again.
int write_user_line(const cdict* d, int32_t index, char* line, int32_t size) {
  const unsigned char* rec = cdict_record(d, index);
  if (rec == nullptr) return 0;
  const int32_t n = key_length(rec);
  // Absolute mark positions (a mark stands before the letter it names).
  int32_t at[130];
  char mark[130];
  int32_t marks = 0, pos = 0;
  for (const unsigned char* c = rec + n + 1; c[0] != 0 && c[1] != 0 && marks < 130; c += 2) {
    pos += c[0] - '0';
    at[marks] = pos;
    mark[marks++] = static_cast<char>(c[1]);
  }
  int32_t out = 0, m = 0;
  // k reaches n so that a mark behind the last letter is written too.
  for (int32_t k = 0; k <= n; ++k) {
    while (m < marks && at[m] == k && out < size - 1) line[out++] = mark[m++];
    // Keeps room for a doubled hyphen and the NUL.
    if (k == n || out >= size - 2) break;
    line[out++] = static_cast<char>(rec[k]);
    if (rec[k] == '-') line[out++] = '-';
  }
  line[out] = 0;
  return 1;
}
}  // namespace

int hyphen_get(hyphenator* h, int32_t index, char* line, int32_t size) {
  if (!h->hasUser) return 0;
  return write_user_line(&h->user, index, line, size);
}

int32_t hyphen_dsize(const hyphenator* h) { return h->hasUser ? cdict_size(&h->user) : 0; }

// Saves before the dictionaries are released, and frees everything even if saving fails. Answers 0
// for null and 1 when there was nothing to save; save errors are shifted by -1500.
int32_t hyphen_finish(hyphenator* h) {
  if (h == nullptr) return 0;
  int32_t rc = 1;
  if (h->hasUser && (h->flags & kHyphSaveUser) != 0 && h->user.modified == 1) {
    rc = user_list_save(&h->user, h->user_path, write_user_line);
    if (rc < 0) rc -= 1500;
  }
  cdict_finish(&h->seg);
  cdict_finish(&h->fin);
  cdict_finish(&h->hyp);
  cdict_finish(&h->amb);
  if (h->hasUser) cdict_finish(&h->user);
  std::free(h->clusters);
  std::free(h->user_path);
  std::free(h->pattern_path);
  std::free(h);
  return rc;
}

}  // namespace lingu::hungarian
