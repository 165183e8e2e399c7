/*
 * Splits a word into one to three stems, an optional middle morpheme and an optional ending, and
 * writes each accepted split to the caller's records. an_analyze runs first_pass and, for
 * Hungarian, second_pass; both extend a chain of stems from database searches and hand it to
 * check_ending, which tries what may follow. Matrices and category masks decide whether neighbours
 * fit, then an accept function chosen by the number of stems and the pass decides on the whole.
 * The running state, with its marks on forbidden boundaries, lives in the analyser, so one
 * analyser serves one call at a time.
 */
#include "modules/hungarian/analyser.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "modules/hungarian/buffered_file.h"
#include "modules/hungarian/module_charset.h"
#include "modules/hungarian/morph_format.h"

namespace lingu::hungarian {

namespace {
using Accept = bool (*)(const analyser*, int shape);
}  // namespace

// The record points into a search buffer of the analyser and holds until that buffer is searched
// into again. A middle morpheme faces two ways: endClass, endCategory and endMask are matched
// against the stem before it, cls and category against the ending after it.
struct Morpheme {
  const unsigned char* record;  // u8 length + information bytes, or null
  uint8_t cls;
  uint16_t category;
  uint8_t endClass;             // ending side of a middle morpheme
  uint16_t endCategory;
  uint16_t endMask;
};

// The first half is set up by an_init and lasts until an_finish; the running analysis is reset by
// every an_analyze. The results array belongs to the caller.
struct analyser {
  uint32_t module;
  int second;
  Accept acceptOne;
  Accept acceptTwo;
  hdr_dir* dir;
  ByteMatrix rows1;
  ByteMatrix rows2;
  int32_t fd;
  uint32_t status;
  db_base* stems;
  db_base* middles;
  db_base* endings;
  // Index 1 serves a nominal left neighbour and index 0 any other; see matrix_for.
  unsigned char* compat[2];
  // One buffer per stem position, so a search for the next stem leaves the records of the earlier
  // stems intact.
  unsigned char* stemBuf[3];
  unsigned char* midBuf;
  unsigned char* endBuf;
  // The running analysis.
  unsigned char word[kAnMaxWord + 1];
  int32_t length;
  uint32_t flags;
  AnalysisRecord* out;
  int32_t max;
  int32_t found;
  Morpheme stem[3];
  int stemCount;
  Morpheme mid;
  bool hasMid;
  Morpheme end;
  bool hasEnd;
  // The word backwards: endings are looked up from the word's end.
  unsigned char reversed[kAnMaxWord + 1];
  int32_t endCount;
  bool endSearched;
  // The position whose middle morphemes midBuf now holds, or -1 for none.
  int32_t midAt;
  int32_t midCount;
  // marks[p] forbids a morpheme boundary before letter p, and marks[length] the end of the word.
  // Bit 1 is a ban that lenient mode lifts, bit 2 one that it does not lift by itself.
  uint8_t marks[kAnMaxWord + 2];
  int32_t error;
};

namespace {

// Tells a stem that cannot close the chain: the passes look for another stem after it and do not
// send it to check_ending. The Polish mask leaves bits 0x40 and 0x80 open, which gives the four
// variants that pl_accept_two tells apart.
bool is_compound_stem(const analyser* an, uint16_t c) {
  return an->module == kModuleHungarian ? (c & 0x800F) == 0x8001 : (c & 0x803F) == 0x8025;
}
// An entry that forbids a split instead of offering one. For Hungarian bit 0 stays open, so 0x800E
// and 0x800F both match, and load_stem uses that bit to choose the mark.
bool is_negative_entry(const analyser* an, uint16_t c) {
  return an->module == kModuleHungarian ? (c & 0x800E) == 0x800E : (c & 0x80FF) == 0x80F5;
}
// These tests overlap: plain, numeral and whole_compound all require bit 0x8000 and so imply
// nominal, and 0x8007 is both a numeral and a whole compound. This is why some rules exclude
// numerals explicitly.
bool plain(uint16_t c) { return (c & 0x800F) == 0x8000; }
bool nominal(uint16_t c) { return (c & 0x8000) != 0; }
bool numeral(uint16_t c) { return (c & 0x800E) == 0x8006; }
bool whole_compound(uint16_t c) { return (c & 0x8003) == 0x8003; }

// In lenient mode a mark with bit 1 lets the boundary through even if bit 2 is set too: 1 and 3
// pass, 2 blocks. Otherwise any nonzero mark blocks.
bool blocks(const analyser* an, uint8_t mark) {
  return mark != 0 && ((an->flags & kAnLenient) == 0 || (mark & 1) == 0);
}

uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// A row holds the class in byte 0 and the category in bytes 1 and 2, low byte first. A row number
// beyond the table returns false, and callers then drop the candidate.
bool stem_row(const analyser* an, uint16_t row, uint8_t* cls, uint16_t* cat) {
  if (row >= an->rows1.rows) return false;
  const unsigned char* r = an->rows1.data + static_cast<size_t>(row) * an->rows1.width;
  *cls = r[0];
  *cat = le16(r + 1);
  return true;
}
// As stem_row, with a mask in bytes 3 and 4 that names the category bits in which the left
// neighbour must agree. read_rows guarantees the five bytes.
bool ending_row(const analyser* an, uint16_t row, uint8_t* cls, uint16_t* cat, uint16_t* mask) {
  if (row >= an->rows2.rows) return false;
  const unsigned char* r = an->rows2.data + static_cast<size_t>(row) * an->rows2.width;
  *cls = r[0];
  *cat = le16(r + 1);
  *mask = le16(r + 3);
  return true;
}

const unsigned char* matrix_for(const analyser* an, uint16_t leftCategory) {
  return an->compat[nominal(leftCategory) ? 1 : 0];
}

// Tells whether a morpheme may end the word, by matching its class against a fixed ending class:
// 'd' for Hungarian forms that are not nominal, 'a' for the rest.
bool final_ok(const analyser* an, uint8_t cls, uint16_t cat) {
  if (an->module == kModuleHungarian && !nominal(cat)) return mt_match(an->compat[0], cls, 'd') != 0;
  return mt_match(matrix_for(an, cat), cls, 'a') != 0;
}

const Morpheme& last_stem(const analyser* an) { return an->stem[an->stemCount - 1]; }

// The exclusive or leaves the bits in which the two categories differ, and the ending's mask picks
// those that matter. 0x8010 against 0x8000 fails with mask 0x0010 and passes with mask 0x8000.
bool stem_ending_ok(const analyser* an) {
  const Morpheme& s = last_stem(an);
  return mt_match(matrix_for(an, s.category), s.cls, an->end.cls) != 0 &&
         ((s.category ^ an->end.category) & an->end.endMask) == 0;
}
bool stem_middle_ok(const analyser* an) {
  const Morpheme& s = last_stem(an);
  return mt_match(matrix_for(an, s.category), s.cls, an->mid.endClass) != 0 &&
         ((s.category ^ an->mid.endCategory) & an->mid.endMask) == 0;
}
bool middle_ending_ok(const analyser* an) {
  return mt_match(matrix_for(an, an->mid.category), an->mid.cls, an->end.cls) != 0 &&
         ((an->mid.category ^ an->end.category) & an->end.endMask) == 0;
}
// An ending of class 'n' must begin with the letter that stands before it; q is where the ending
// starts. After a stem of 3 letters, word[2] and word[3] must be equal.
bool assimilates(const analyser* an, int32_t q) {
  if (an->end.cls != 'n') return true;
  return q >= 1 && an->word[q - 1] == an->word[q];
}

// Gives 0 for a stem position the current chain does not use.
int32_t stem_length(const analyser* an, int k) { return k < an->stemCount ? an->stem[k].record[0] : 0; }
int32_t chain_length(const analyser* an) {
  int32_t n = 0;
  for (int k = 0; k < an->stemCount; ++k) n += an->stem[k].record[0];
  return n;
}

bool starts_with(const unsigned char* text, int32_t length, const char* prefix) {
  const int32_t n = static_cast<int32_t>(std::strlen(prefix));
  return n <= length && std::memcmp(text, prefix, static_cast<size_t>(n)) == 0;
}

// A zero byte is excluded first, since strchr would find the terminator of the set.
bool hu_is_vowel(unsigned char c) {
  static const char kVowels[] =
      "a\xA0" "e\x82" "i\xA1" "o\xA2\x94\x93" "u\xA3\x81\x96" "A\x8F" "E\x90" "I\x8D" "O\x95\x99\xA7"
      "U\x97\x9A\x98";
  return c != 0 && std::strchr(kVowels, c) != nullptr;
}
int count_vowels(const unsigned char* text, int32_t from, int32_t to) {
  int n = 0;
  for (int32_t i = from; i < to; ++i) n += hu_is_vowel(text[i]) ? 1 : 0;
  return n;
}

// Text after the stems (the middle morpheme and the ending).
int32_t after_stems(const analyser* an) { return chain_length(an); }

// Looks only behind the stems; a pair whose first b is the last letter of a stem does not count.
bool contains_bb(const analyser* an) {
  for (int32_t i = after_stems(an); i + 1 < an->length; ++i)
    if (an->word[i] == 'b' && an->word[i + 1] == 'b') return true;
  return false;
}

// The shape comes from check_ending: 0 bare stem, 1 stem and ending, 2 stem and middle, 3 all
// three. The middle's category is meaningful only in shapes 2 and 3, so the first two cases leave
// it alone. The pattern 0x1000 under mask 0x9000 means bit 0x1000 without the nominal bit.
bool hu_accept_one(const analyser* an, int shape) {
  const uint16_t c = last_stem(an).category;
  const uint16_t cm = an->mid.category;
  switch (shape) {
    case 0: return (c & 0x9000) != 0x1000;
    case 1: return !plain(c);
    case 2: return !(plain(c) || (cm & 0x9000) == 0x1000);
    default: return !(plain(c) || plain(cm));
  }
}

// Judges only the second stem and what follows it; the first is a compound stem, which first_pass
// has established.
bool hu_accept_two(const analyser* an, int shape) {
  const uint16_t c = an->stem[1].category;
  const uint16_t cm = an->mid.category;
  switch (shape) {
    case 0: return (c & 0x9000) == 0;
    case 1: return !nominal(c);
    case 2:
      if (!nominal(c)) return true;
      if ((cm & 0x9000) != 0) return false;
      return !plain(c);
    default:
      if (!nominal(c) && !plain(cm)) return true;
      if (nominal(cm)) return false;
      return !plain(c);
  }
}

// Rule for chains begun by "leg" or "legesleg": a middle morpheme is required and "bb" must occur
// behind the stems, as in "legnagyobb" split into leg, nagy and obb.
bool hu_accept_leg(const analyser* an, int shape) {
  const uint16_t c = last_stem(an).category;
  if (!(shape == 2 || (shape == 3 && !plain(an->mid.category)))) return false;
  return !plain(c) && contains_bb(an);
}

// Refuses a join that puts three equal letters in a row, two from the end of the first stem and
// one from the start of the second, as "sakk" before "k" would.
bool three_equal_at_join(const analyser* an) {
  const int32_t L = stem_length(an, 0);
  const unsigned char* w = an->word;
  return L >= 2 && w[L] == w[L - 1] && w[L - 1] == w[L - 2];
}

// Compares the letters of two stems of the chain, which need not be neighbours; the starts are
// found by adding up the lengths before them.
bool same_text(const analyser* an, int a, int b) {
  int32_t pa = 0, pb = 0;
  for (int k = 0; k < a; ++k) pa += stem_length(an, k);
  for (int k = 0; k < b; ++k) pb += stem_length(an, k);
  const int32_t la = stem_length(an, a), lb = stem_length(an, b);
  return la == lb && std::memcmp(an->word + pa, an->word + pb, static_cast<size_t>(la)) == 0;
}

bool begins_after(const analyser* an, int32_t at, const char* text) {
  return starts_with(an->word + at, an->length - at, text);
}

// Decides whether two numerals may stand together. Bit 0x10 set only in the second is enough. If
// neither has it, the second must not begin with one of the four listed texts. All other pairs
// pass only if the whole word begins with "ezer" or "egyezer".
bool numeral_rule(const analyser* an) {
  const uint16_t c1 = an->stem[0].category, c2 = an->stem[1].category;
  if ((c1 & 0x801E) == 0x8006 && (c2 & 0x801E) == 0x8016) return true;
  if ((c1 & 0x801E) == 0x8006 && (c2 & 0x801E) == 0x8006) {
    const int32_t s2 = stem_length(an, 0);
    if (!(begins_after(an, s2, "ezer") || begins_after(an, s2, "egyezer") || begins_after(an, s2, "ezr") ||
          begins_after(an, s2, "egyezr")))
      return true;
  }
  return starts_with(an->word, an->length, "ezer") || starts_with(an->word, an->length, "egyezer");
}

// Rule for two stems that are both free words. Refusals come first, then the category pairs that
// are allowed, and last the numerals. It takes a writable analyser because the vowel limit sets a
// status bit.
bool hu_accept_two_open(analyser* an, int shape) {
  const uint16_t c1 = an->stem[0].category, c2 = an->stem[1].category, cm = an->mid.category;
  const int32_t L = stem_length(an, 0);
  const unsigned char* w = an->word;
  if ((an->flags & kAnLenient) == 0 && ((whole_compound(c1) && !numeral(c1)) || (whole_compound(c2) && !numeral(c2)))) {
    int32_t to = L + stem_length(an, 1) + (an->hasMid ? an->mid.record[0] : 0);
    // Vowels are counted up to the end of the middle morpheme, without the ending: six pass, seven
    // do not. Status bit 4 makes done() true, so this ends the analysis of the word and not just
    // of this split.
    if (count_vowels(w, 0, to) >= 7) {
      an->status |= 4;
      return false;
    }
  }
  if (three_equal_at_join(an)) return false;
  // The same ban for letters written as two characters, where the doubled form repeats only the
  // first: "meggy" before "gy" has L 5, with g at 2, 3 and 5 and y at 4 and 6. The pairs covered
  // are gy, ly, ny, ty, dz, sz, cs and zs.
  if (L >= 3 && stem_length(an, 1) >= 2 && w[L + 1] == w[L - 1] && w[L] == w[L - 2] && w[L] == w[L - 3]) {
    const unsigned char a = static_cast<unsigned char>(ascii_tolower(w[L]));
    const unsigned char b = static_cast<unsigned char>(ascii_tolower(w[L + 1]));
    if ((std::strchr("glnt", a) != nullptr && b == 'y') || (std::strchr("ds", a) != nullptr && b == 'z') ||
        (std::strchr("cz", a) != nullptr && b == 's'))
      return false;
  }
  if (same_text(an, 0, 1)) return false;
  // Without a middle morpheme the choice ends here; an->mid may be left from an earlier split and
  // must not be read.
  if (shape <= 1) {
    if (shape == 1 && plain(c2)) return false;
    if ((c1 & 0x8006) == 0x8002 && (c2 & 0x800E) == 0x8002) return true;
    if (!(numeral(c1) && numeral(c2))) return false;
    return numeral_rule(an);
  }
  if (shape == 3 && plain(cm)) return false;
  if (plain(c2)) return false;
  if ((cm & 0x8010) == 0x8010 && (cm & 0xE) != 6) return false;
  if ((c1 & 0x8006) == 0x8002 && ((c2 & 0x800E) == 0x8002 || (cm & 0x8006) == 0x8002)) return true;
  if ((c1 & 0x800E) == 0x800A && ((c2 & 0x800E) == 0x8002 || (cm & 0x800E) == 0x8002)) return true;
  // A numeral before such a noun is accepted only with certain continuations. They are compared as
  // prefixes of everything behind the second stem, across middle and ending.
  if ((c1 & 0x800F) == 0x8006 && (c2 & 0x800F) == 0x8002) {
    const int32_t at = L + stem_length(an, 1);
    static const char* const kAfter[] = {"\xA3", "\x96", "j\xA3", "j\x96", "nyi", "s", "os", "es", "as",
                                         "\x94s", "nk\x82nt", "onk\x82nt", "enk\x82nt", "ank\x82nt",
                                         "\x94nk\x82nt"};
    for (const char* t : kAfter)
      if (begins_after(an, at, t)) return true;
    // A continuation in "i" is allowed only after four short stems, as in "hatnapi" from hat, nap
    // and i.
    if (begins_after(an, at, "i")) {
      const unsigned char* s2 = w + L;
      const int32_t n2 = stem_length(an, 1);
      if ((n2 == 3 && (std::memcmp(s2, "nap", 3) == 0 || std::memcmp(s2, "het", 3) == 0 ||
                       std::memcmp(s2, "hav", 3) == 0)) ||
          (n2 == 2 && s2[0] == 0x82 && s2[1] == 'v'))
        return true;
    }
  }
  if (!(numeral(c1) && numeral(c2))) return false;
  return numeral_rule(an);
}

// Requires a middle morpheme, so bare chains and chains with only an ending fail. The vowel limit
// applies if the second stem has two or more vowels or an outer stem is a whole compound. Repeated
// letters are checked at the first join only, and repeated text between the first and third stems.
bool hu_accept_three_open(analyser* an, int shape) {
  const uint16_t c1 = an->stem[0].category, c3 = an->stem[2].category, cm = an->mid.category;
  const int32_t L1 = stem_length(an, 0), L2 = stem_length(an, 1);
  if ((an->flags & kAnLenient) == 0) {
    if (count_vowels(an->word, L1, L1 + L2) >= 2 || whole_compound(c1) || whole_compound(c3)) {
      const int32_t to = chain_length(an) + (an->hasMid ? an->mid.record[0] : 0);
      if (count_vowels(an->word, 0, to) > 6) {
        an->status |= 4;
        return false;
      }
    }
  }
  if (three_equal_at_join(an)) return false;
  if (same_text(an, 0, 2)) return false;
  if (!(shape == 2 || (shape == 3 && !plain(cm)))) return false;
  if (plain(c3)) return false;
  if ((cm & 0x8010) == 0x8010 && (cm & 0xE) != 6) return false;
  return (c1 & 0x8006) == 0x8002 && !nominal(c3) && (cm & 0x8006) == 0x8002;
}

bool in(uint8_t c, const char* set) { return c != 0 && std::strchr(set, c) != nullptr; }

// Polish has no middle morphemes here, so only shapes 0 and 1 occur. The particle flag demands an
// ending of class h to k on a stem that is not nominal, while the person flag demands r to u
// there, so with both set nothing passes.
bool pl_accept_one(const analyser* an, int shape) {
  const Morpheme& s = last_stem(an);
  const uint16_t c = s.category;
  const uint8_t e = an->end.cls;
  if (shape == 0) {
    if ((an->flags & kAnParticleLi) != 0) return false;
    if ((an->flags & kAnPersonClitic) != 0) return nominal(c) && s.cls != '6';
    return true;
  }
  if (shape != 1) return false;
  if ((an->flags & kAnParticleLi) != 0) {
    if (nominal(c)) return false;
    if (!in(e, "hijk")) return false;
  }
  if ((c & 0x8003) == 0x8000 && e == 'f' && (an->flags & kAnFirstOfCompound) == 0) return false;
  if ((an->flags & kAnPersonClitic) != 0 && !nominal(c) && !in(e, "rstu")) return false;
  return (c & 0x800F) != 0x8005;
}

bool pl_is_small(unsigned char c) {
  return (c >= 'a' && c <= 'z') || in(c, "\xA5\x86\xA9\x88\xE4\xA2\x98\xAB\xBE\xA0\x82\x94\x81");
}

// Always needs an ending. A nominal second stem passes only through the block below, where the
// variant of the first stem sets the condition on the ending and, for 0x8065, on a small first
// letter. Otherwise neither the second stem nor the ending may be nominal.
bool pl_accept_two(const analyser* an, int shape) {
  if (shape != 1) return false;
  if ((an->flags & kAnParticleLi) != 0) return false;
  const uint16_t c1 = an->stem[0].category, c2 = an->stem[1].category, ce = an->end.category;
  const uint8_t e = an->end.cls;
  if ((an->flags & kAnPersonClitic) != 0 && !nominal(c2) && !in(e, "rstu")) return false;
  if ((c2 & 0x8003) == 0x8000) {
    if (e == 'f' && (an->flags & kAnFirstOfCompound) == 0) return false;
    const unsigned char first2 = an->word[stem_length(an, 0)];
    if (((c1 & 0x80FF) == 0x8065 && (ce & 0x9303) == 0x8000 && pl_is_small(first2)) ||
        (c1 & 0x80FF) == 0x80E5 ||
        ((c1 & 0x80FF) == 0x8025 && (ce & 0x8003) == 0x8000 && (ce & 0x1300) != 0) ||
        ((c1 & 0x80FF) == 0x80A5 && (ce & 0x9303) == 0x8000))
      return true;
  }
  if (nominal(c2) || nominal(ce)) return false;
  return in(e, "rstu");
}

// Copies the length byte and at most 4, 6 and 4 information bytes, so databases with wider records
// cannot overrun the result's fields; narrower ones leave zeros. hasMid and hasEnd must describe
// the current split when this is called.
void add_result(analyser* an) {
  if (an->found >= an->max) return;
  AnalysisRecord& r = an->out[an->found++];
  std::memset(&r, 0, sizeof r);
  for (int k = 0; k < an->stemCount; ++k) {
    const int n = db_get_infosize(an->stems) < 4 ? db_get_infosize(an->stems) : 4;
    std::memcpy(r.stem[k], an->stem[k].record, static_cast<size_t>(1 + n));
    r.stemCategory[k] = an->stem[k].category;
  }
  if (an->hasMid) {
    const int n = db_get_infosize(an->middles) < 6 ? db_get_infosize(an->middles) : 6;
    std::memcpy(r.middle, an->mid.record, static_cast<size_t>(1 + n));
  }
  if (an->hasEnd) {
    const int n = db_get_infosize(an->endings) < 4 ? db_get_infosize(an->endings) : 4;
    std::memcpy(r.ending, an->end.record, static_cast<size_t>(1 + n));
    if (an->module == kModulePolish) r.endingClass = an->end.cls;
  }
  r.lastCategory = last_stem(an).category;
  // The word takes its category from the middle morpheme if there is one, otherwise from the last
  // stem; the ending does not change it.
  r.wordCategory = an->hasMid ? an->mid.category : r.lastCategory;
}

// Polled by every candidate loop: the results are full, a database search failed, or the vowel
// limit was hit.
bool done(const analyser* an) { return an->found >= an->max || an->error < 0 || (an->status & 4) != 0; }

// The record's information bytes begin with a row number, low byte first, which is looked up in
// the ending table.
bool load_ending(analyser* an, const unsigned char* rec) {
  an->end.record = rec;
  return ending_row(an, le16(rec + 1), &an->end.cls, &an->end.category, &an->end.endMask);
}

// The ending walk after the current chain of stems.
void check_ending(analyser* an, bool (*accept)(analyser*, int)) {
  const int32_t c = chain_length(an);
  an->hasMid = an->hasEnd = false;
  if (blocks(an, an->marks[an->length])) {
    an->status |= an->marks[an->length];
    return;
  }
  const Morpheme& s = last_stem(an);
  // The stems fill the word, so only the bare form is possible.
  if (c == an->length) {
    if (final_ok(an, s.cls, s.category) && accept(an, 0)) add_result(an);
    return;
  }
  if (an->module == kModulePolish && s.cls == 'A') return;
  // Endings hang on the word's end and not on the stems, so one search of the reversed word serves
  // every chain of both passes.
  if (!an->endSearched) {
    an->endSearched = true;
    for (int32_t i = 0; i < an->length; ++i) an->reversed[i] = an->word[an->length - 1 - i];
    an->reversed[an->length] = 0;
    const int32_t n = db_search(an->endings, an->reversed, an->endBuf);
    if (n < 0) {
      an->error = n;
      return;
    }
    an->endCount = n;
  }
  const size_t endSize = 1 + static_cast<size_t>(db_get_infosize(an->endings));
  for (int32_t k = 0; k < an->endCount && !done(an); ++k) {
    const unsigned char* rec = an->endBuf + static_cast<size_t>(k) * endSize;
    const int32_t le = rec[0];
    // Stopping here instead of skipping relies on candidates that come in order of growing length.
    if (c + le > an->length) break;
    if (!load_ending(an, rec)) continue;
    const uint8_t mark = an->marks[an->length - le];
    // A forbidden boundary ends the walk for longer endings as well, even if this ending would not
    // have reached back to the stems.
    if (blocks(an, mark)) {
      an->status |= mark;
      break;
    }
    // Only an ending that exactly fills the rest counts: with 5 letters of stems in a word of 8,
    // it must have 3.
    if (c + le == an->length) {
      an->hasEnd = true;
      if (stem_ending_ok(an) && accept(an, 1) &&
          !(an->module == kModuleHungarian && nominal(s.category) && !assimilates(an, c)))
        add_result(an);
      an->hasEnd = false;
    }
  }
  if (an->module != kModuleHungarian || an->middles == nullptr || done(an)) return;
  // Different chains can end at the same letter, so the last search is reused while the position
  // stays the same.
  if (an->midAt != c) {
    const int32_t n = db_search(an->middles, an->word + c, an->midBuf);
    if (n < 0) {
      an->error = n;
      return;
    }
    an->midAt = c;
    an->midCount = n;
  }
  const size_t midSize = 1 + static_cast<size_t>(db_get_infosize(an->middles));
  for (int32_t m = 0; m < an->midCount && !done(an); ++m) {
    const unsigned char* rec = an->midBuf + static_cast<size_t>(m) * midSize;
    const int32_t lm = rec[0];
    an->mid.record = rec;
    // A middle record carries two row numbers: the first for its side towards the ending, the
    // second for its side towards the stem.
    if (!stem_row(an, le16(rec + 1), &an->mid.cls, &an->mid.category) ||
        !ending_row(an, le16(rec + 3), &an->mid.endClass, &an->mid.endCategory, &an->mid.endMask))
      continue;
    if (c + lm > an->length) break;
    const uint8_t mark = an->marks[c + lm];
    if (blocks(an, mark)) {
      an->status |= mark;
      return;
    }
    an->hasMid = true;
    if (c + lm == an->length) {
      if (stem_middle_ok(an) && final_ok(an, an->mid.cls, an->mid.category) && accept(an, 2)) add_result(an);
    } else if (stem_middle_ok(an) && an->endCount > 0) {
      for (int32_t k = 0; k < an->endCount && !done(an); ++k) {
        const unsigned char* erec = an->endBuf + static_cast<size_t>(k) * endSize;
        const int32_t le = erec[0];
        if (c + lm + le > an->length) break;
        if (!load_ending(an, erec)) continue;
        const uint8_t emark = an->marks[an->length - le];
        if (blocks(an, emark)) {
          an->status |= emark;
          break;
        }
        if (c + lm + le == an->length) {
          an->hasEnd = true;
          if (middle_ending_ok(an) && accept(an, 3) &&
              !(nominal(an->mid.category) && !assimilates(an, c + lm)))
            add_result(an);
          an->hasEnd = false;
        }
      }
    }
    an->hasMid = false;
  }
}

// Loads stem candidate `rec` at level k ending at position p; false when it
// is refused (the refusal's marks are recorded).
bool load_stem(analyser* an, int k, const unsigned char* rec, int32_t p) {
  Morpheme& s = an->stem[k];
  s.record = rec;
  if (!stem_row(an, le16(rec + 1), &s.cls, &s.category)) return false;
  // Such an entry yields no stem but forbids the boundary at p for the rest of the word, the
  // second pass included. Results already added stay.
  if (is_negative_entry(an, s.category)) {
    an->marks[p] |= static_cast<uint8_t>(an->module == kModuleHungarian && (s.category & 1) != 0 ? 1 : 2);
    return false;
  }
  // The reason is added to the status, so an_get_status can tell that a split was refused by a
  // mark.
  if (blocks(an, an->marks[p])) {
    an->status |= an->marks[p];
    return false;
  }
  if (an->module == kModuleHungarian) {
    if (s.cls == 'C' && s.category == 0x8010) return false;
    if ((an->flags & kAnNumeralsOnly) != 0 && !numeral(s.category)) return false;
  }
  return true;
}

// A failed search is reported as no candidates, with the code kept in an->error, so that the
// calling loop runs empty and done() stops the outer ones.
int32_t search_stems(analyser* an, int level, int32_t at) {
  const int32_t n = db_search(an->stems, an->word + at, an->stemBuf[level]);
  if (n < 0) an->error = n;
  return n < 0 ? 0 : n;
}

const unsigned char* stem_candidate(const analyser* an, int level, int32_t k) {
  return an->stemBuf[level] + static_cast<size_t>(k) * (1 + static_cast<size_t>(db_get_infosize(an->stems)));
}

bool accept_one(analyser* an, int shape) { return an->acceptOne(an, shape); }
bool accept_two(analyser* an, int shape) { return an->acceptTwo(an, shape); }
bool accept_leg(analyser* an, int shape) { return hu_accept_leg(an, shape); }

// Nominal stems with bit 0x10 take no part in free compounds, except numerals or in lenient mode.
bool skipped_in_open_pass(const analyser* an, uint16_t c) {
  return nominal(c) && (c & 0x10) != 0 && !numeral(c) && (an->flags & kAnLenient) == 0;
}

// Tries single stems and the chains that the lexicon itself marks: a compound stem with its second
// part, and "leg" or "legesleg" before one stem or a compound of two. Candidates are walked from
// the last to the first.
void first_pass(analyser* an, int32_t n1) {
  for (int32_t i = n1 - 1; i >= 0 && !done(an); --i) {
    const unsigned char* r1 = stem_candidate(an, 0, i);
    const int32_t e1 = r1[0];
    an->stemCount = 1;
    if (!load_stem(an, 0, r1, e1)) continue;
    const uint16_t c1 = an->stem[0].category;
    if (!is_compound_stem(an, c1)) {
      if (an->module == kModuleHungarian && c1 == 0x8000 &&
          ((e1 == 3 && starts_with(an->word, an->length, "leg")) ||
           (e1 == 8 && starts_with(an->word, an->length, "legesleg")))) {
        const int32_t n2 = e1 < an->length ? search_stems(an, 1, e1) : 0;
        for (int32_t j = n2 - 1; j >= 0 && !done(an); --j) {
          const unsigned char* r2 = stem_candidate(an, 1, j);
          an->stemCount = 2;
          if (!load_stem(an, 1, r2, e1 + r2[0])) continue;
          if (!is_compound_stem(an, an->stem[1].category)) {
            check_ending(an, accept_leg);
            continue;
          }
          const int32_t e2 = e1 + r2[0];
          const int32_t n3 = e2 < an->length ? search_stems(an, 2, e2) : 0;
          for (int32_t l = n3 - 1; l >= 0 && !done(an); --l) {
            const unsigned char* r3 = stem_candidate(an, 2, l);
            an->stemCount = 3;
            if (!load_stem(an, 2, r3, e2 + r3[0])) continue;
            if (!is_compound_stem(an, an->stem[2].category)) check_ending(an, accept_leg);
          }
        }
        // The ordinary one-stem check is left out for these prefixes, so "leg" alone gives no
        // result.
        continue;
      }
      if ((an->flags & kAnNeedSecondStem) == 0) check_ending(an, accept_one);
      continue;
    }
    // A compound stem that fills the word is a result for Hungarian without asking an accept
    // function, and none for Polish.
    if (e1 == an->length && (an->flags & kAnNeedSecondStem) == 0) {
      if (an->module == kModuleHungarian) {
        an->hasMid = an->hasEnd = false;
        add_result(an);
      }
      continue;
    }
    const int32_t n2 = e1 < an->length ? search_stems(an, 1, e1) : 0;
    for (int32_t j = n2 - 1; j >= 0 && !done(an); --j) {
      const unsigned char* r2 = stem_candidate(an, 1, j);
      an->stemCount = 2;
      if (!load_stem(an, 1, r2, e1 + r2[0])) continue;
      if (!is_compound_stem(an, an->stem[1].category)) check_ending(an, accept_two);
    }
  }
}

// Combines free stems that no compound mark links. The first must be able to end a word by itself,
// and compound stems in first place are left to first_pass. A compound stem in second place needs
// a third one after it.
void second_pass(analyser* an, int32_t n1) {
  for (int32_t i = n1 - 1; i >= 0 && !done(an); --i) {
    const unsigned char* r1 = stem_candidate(an, 0, i);
    const int32_t e1 = r1[0];
    an->stemCount = 1;
    if (!load_stem(an, 0, r1, e1)) continue;
    const Morpheme& s1 = an->stem[0];
    if (is_compound_stem(an, s1.category) || !final_ok(an, s1.cls, s1.category)) continue;
    if (skipped_in_open_pass(an, s1.category)) continue;
    const int32_t n2 = e1 < an->length ? search_stems(an, 1, e1) : 0;
    for (int32_t j = n2 - 1; j >= 0 && !done(an); --j) {
      const unsigned char* r2 = stem_candidate(an, 1, j);
      const int32_t e2 = e1 + r2[0];
      an->stemCount = 2;
      if (!load_stem(an, 1, r2, e2)) continue;
      if (skipped_in_open_pass(an, an->stem[1].category)) continue;
      if (!is_compound_stem(an, an->stem[1].category)) {
        check_ending(an, hu_accept_two_open);
        continue;
      }
      const int32_t n3 = e2 < an->length ? search_stems(an, 2, e2) : 0;
      for (int32_t l = n3 - 1; l >= 0 && !done(an); --l) {
        const unsigned char* r3 = stem_candidate(an, 2, l);
        an->stemCount = 3;
        if (!load_stem(an, 2, r3, e2 + r3[0])) continue;
        if (skipped_in_open_pass(an, an->stem[2].category)) continue;
        if (!is_compound_stem(an, an->stem[2].category)) check_ending(an, hu_accept_three_open);
      }
    }
  }
}

// Reads a table headed by three 32-bit numbers, low byte first, of which the second is the row
// width and the third the row count. On a failure after the allocation the block stays in `m`,
// where an_finish frees it.
int32_t read_rows(f_file* f, int64_t offset, uint32_t minWidth, uint64_t fileSize, ByteMatrix* m) {
  if (offset < 0 || offset > 0x7FFFFFFF || f_seek(f, static_cast<int32_t>(offset), 0) != offset) return -204;
  uint32_t unused = 0;
  if (fgetl_lsb1st(f, &unused) != 0 || fgetl_lsb1st(f, &m->width) != 0 || fgetl_lsb1st(f, &m->rows) != 0)
    return -204;
  // The product is taken in 64 bits and held against the file's size, so a damaged header cannot
  // ask for a huge block.
  const uint64_t bytes = uint64_t{m->width} * m->rows;
  if (m->width < minWidth || bytes > fileSize) return -204;
  m->data = static_cast<unsigned char*>(std::malloc(bytes == 0 ? 1 : bytes));
  if (m->data == nullptr) return -401;
  if (f_read(m->data, 1, bytes, f) != bytes) return -204;
  return 0;
}

// Room for db_get_embmax records of one length byte plus the information bytes, the same stride by
// which the candidate walks step.
int32_t make_buffer(unsigned char** out, const db_base* db) {
  *out = static_cast<unsigned char*>(
      std::calloc(static_cast<size_t>(db_get_embmax(db)), 1 + static_cast<size_t>(db_get_infosize(db))));
  return *out == nullptr ? -401 : 0;
}

}  // namespace

// Every failure goes through an_finish, and `out` stays null until all parts are loaded. The cache
// figures go in pairs: 0 and 3 for stems, 1 and 4 for middles, 2 and 5 for endings.
int32_t an_init(analyser** out, const char* path, const int32_t cache[6], uint32_t module) {
  *out = nullptr;
  auto* an = static_cast<analyser*>(std::calloc(1, sizeof(analyser)));
  if (an == nullptr) return -401;
  // Must precede the first possible failure: 0 is a valid descriptor, and an_finish closes
  // anything but -1.
  an->fd = -1;
  an->module = module;
  an->second = has_lang_nont(module);
  an->acceptOne = module == kModuleHungarian ? hu_accept_one : pl_accept_one;
  an->acceptTwo = module == kModuleHungarian ? hu_accept_two : pl_accept_two;
  auto fail = [&](int32_t rc) {
    an_finish(an);
    return rc;
  };
  int32_t rc = hdr_init(&an->dir, path);
  if (rc != 0) return fail(rc);
  rc = mt_init(&an->compat[0], &an->compat[1], path, hdr_find(an->dir, kSectionMatrices));
  if (rc != 0) return fail(rc);
  rc = db_init(&an->endings, path, hdr_find(an->dir, kSectionEndingBlocks), hdr_find(an->dir, kSectionEndingIndex),
               cache[2], cache[5]);
  if (rc != 0) return fail(rc);
  // Two bytes hold one row number; middle records need four for their two.
  if (db_get_infosize(an->endings) < 2) return fail(-204);
  if ((rc = make_buffer(&an->endBuf, an->endings)) != 0) return fail(rc);
  if (an->second != 0) {
    rc = db_init(&an->middles, path, hdr_find(an->dir, kSectionSecondBlocks),
                 hdr_find(an->dir, kSectionSecondIndex), cache[1], cache[4]);
    if (rc != 0) return fail(rc);
    if (db_get_infosize(an->middles) < 4) return fail(-204);
    if ((rc = make_buffer(&an->midBuf, an->middles)) != 0) return fail(rc);
  }
  rc = db_init(&an->stems, path, hdr_find(an->dir, kSectionStemBlocks), hdr_find(an->dir, kSectionStemIndex),
               cache[0], cache[3]);
  if (rc != 0) return fail(rc);
  if (db_get_infosize(an->stems) < 2) return fail(-204);
  for (unsigned char*& b : an->stemBuf)
    if ((rc = make_buffer(&b, an->stems)) != 0) return fail(rc);
  f_file* f = f_open(path, kFileRead);
  if (f == nullptr) return fail(-202);
  const int64_t end = f_seek(f, 0, 2);
  const uint64_t size = end < 0 ? 0 : static_cast<uint64_t>(end);
  rc = read_rows(f, hdr_find(an->dir, kSectionStemRows), 3, size, &an->rows1);
  if (rc == 0) rc = read_rows(f, hdr_find(an->dir, kSectionEndingRows), 5, size, &an->rows2);
  f_close(f);
  if (rc != 0) return fail(rc);
  an->fd = open(path, O_RDONLY | O_CLOEXEC);
  if (an->fd == -1) return fail(-202);
  // The databases share this one descriptor, which the analyser owns and closes.
  db_set_file(an->endings, an->fd);
  if (an->middles != nullptr) db_set_file(an->middles, an->fd);
  db_set_file(an->stems, an->fd);
  *out = an;
  return 0;
}

// Accepts null and a partly built analyser, where members not yet reached are null. The databases
// are finished before the descriptor they share is closed.
void an_finish(analyser* an) {
  if (an == nullptr) return;
  db_finish(an->stems);
  db_finish(an->middles);
  db_finish(an->endings);
  mt_finish(an->compat[0], an->compat[1]);
  hdr_finish(an->dir);
  for (unsigned char* b : an->stemBuf) std::free(b);
  std::free(an->midBuf);
  std::free(an->endBuf);
  std::free(an->rows1.data);
  std::free(an->rows2.data);
  if (an->fd != -1) close(an->fd);
  std::free(an);
}

// Returns the number of results, at most max, or a negative code: -410 for a length out of range,
// otherwise the error of a failed search. First-pass results come first in the array.
int32_t an_analyze(analyser* an, const unsigned char* word, int32_t length, uint32_t flags,
                   AnalysisRecord* results, int32_t max) {
  if (length <= 0 || length > kAnMaxWord) return -410;
  std::memcpy(an->word, word, static_cast<size_t>(length));
  an->word[length] = 0;
  // A NUL inside the word would end every database search early.
  if (std::strlen(reinterpret_cast<const char*>(an->word)) != static_cast<size_t>(length)) return 0;
  std::memset(an->marks, 0, sizeof an->marks);
  an->status = 0;
  an->endSearched = false;
  an->endCount = 0;
  an->midAt = -1;
  an->midCount = 0;
  an->length = length;
  an->flags = flags;
  an->out = results;
  an->max = max;
  an->found = 0;
  an->error = 0;
  an->hasMid = an->hasEnd = false;
  if (max <= 0) return 0;
  const int32_t n1 = search_stems(an, 0, 0);
  if (an->error < 0) return an->error;
  first_pass(an, n1);
  if (an->error < 0) return an->error;
  // The free combinations are tried only while there is still room for results and no stop was
  // raised.
  if (an->module == kModuleHungarian && (flags & kAnNoSecondPass) == 0 && n1 > 0 && !done(an)) {
    // The stem buffer of level 0 still holds the first search's candidates.
    second_pass(an, n1);
    if (an->error < 0) return an->error;
  }
  return an->found;
}

// Holds the marks that refused a split and bit 4 for the vowel limit, until the next analysis
// clears it.
uint32_t an_get_status(const analyser* an) { return an->status; }

// For Polish certain ending classes make a word nominal even if its category does not; ending[0]
// is the ending's length, so 0 means there was none.
int is_nominal_result(const AnalysisRecord* r, uint32_t module) {
  if ((r->wordCategory & 0x8000) != 0) return 1;
  return module == kModulePolish && r->ending[0] != 0 && in(r->endingClass, "defrstu") ? 1 : 0;
}

int is_special_result_hun(const AnalysisRecord* r) { return r->lastCategory == 0x8000 ? 1 : 0; }

// The middle database exists only for modules that have a second section, hence the null test.
uint64_t an_block_reads(const analyser* an) {
  return an->stems->reads + an->endings->reads + (an->middles != nullptr ? an->middles->reads : 0);
}

}  // namespace lingu::hungarian
