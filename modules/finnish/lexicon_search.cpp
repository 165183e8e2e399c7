// The main-lexicon search: the walk of a block's bit-packed trie for a
// reversed stem, the judgement of every entry found against the candidate
// form, its rule features and the following compound part (MatchWords), the
// lexical records of the accepted entries, and the alternative spellings the
// search proposes on the way.
#include <algorithm>
#include <cstring>

#include "engine/support/text.h"
#include "modules/finnish/morfo_context.h"

namespace lingu::finnish {
namespace {

// suffix has three readings: 0 for no shared string, 1 for a terminator, and 2 or more for a
// shared string of suffix + 1 letters, so the shortest shared string has three.
struct NodeHeader {
  bool terminator;
  bool noSize;
  // Bits in the node with everything below it, counted from the node's own first bit; it stays 0
  // when noSize is set.
  uint32_t size;
  uint32_t suffix;
};

// limit and depth move together on the way down: each halving of limit takes one bit off the size
// field that read_header expects.
struct Walk {
  BitCursor k;
  const BlockDescriptor* d;
  uint64_t limit;
  int depth;
};

// UI4BGetNBits looks at bits without moving and IncrNBits steps past them, so the two must be
// paired with the same width. Read errors collect in k.failed and are tested at the end.
bool read_header(Walk* w, NodeHeader* h, MorfoContext* c) {
  h->suffix = UI4BGetNBits(w->d->width[4], &w->k, c);
  IncrNBits(w->d->width[4], &w->k);
  h->terminator = h->suffix == 1;
  h->noSize = false;
  h->size = 0;
  if (h->terminator) return !w->k.failed;
  h->noSize = UI4BGetNBits(1, &w->k, c) != 0;
  IncrNBits(1, &w->k);
  if (!h->noSize) {
    // A nested node is smaller than the one around it and gets a narrower size field: with
    // width[0] at 16 and depth 3 it has 13 bits.
    const int width = w->d->width[0] - w->depth;
    if (width <= 0) return false;
    h->size = UI4BGetNBits(width, &w->k, c);
    IncrNBits(static_cast<uint64_t>(width), &w->k);
  }
  return !w->k.failed;
}

// Reads a record index (and skips the capital map that may follow it).
bool read_record(Walk* w, uint32_t* record, uint32_t* map, MorfoContext* c) {
  *record = UI4BGetNBits(w->d->width[3], &w->k, c);
  IncrNBits(w->d->width[3], &w->k);
  if (w->k.failed || *record >= c->recordCount) return false;
  *map = 0;
  // Only the record tells whether a 32-bit map follows, so it has to be looked up even when the
  // entry is merely skipped.
  if ((c->lexRecords[*record].a[2] & 0x20) != 0) {
    *map = UI4BGetNBits(32, &w->k, c);
    IncrNBits(32, &w->k);
  }
  return !w->k.failed;
}

// Skips one entry: a terminator, a node without size by its fields, any
// other node by its subtree size.
bool skip_entry(Walk* w, MorfoContext* c) {
  const uint64_t start = w->k.consumed;
  NodeHeader h{};
  if (!read_header(w, &h, c)) return false;
  if (h.terminator) return true;
  if (!h.noSize) {
    // size includes the header, so the bits already read come off first: size 200 with 20 bits
    // read leaves 180. A size below that count is refused, because the unsigned difference would
    // wrap.
    const uint64_t read = w->k.consumed - start;
    if (h.size < read) return false;
    IncrNBits(h.size - read, &w->k);
    return !w->k.failed;
  }
  // Without a size, each field must be passed in its stored order: letter count, letters of 8
  // bits, string index if there is one, record with its map.
  const uint32_t n = UI4BGetNBits(w->d->width[1], &w->k, c);
  IncrNBits(w->d->width[1], &w->k);
  IncrNBits(8ull * n, &w->k);
  if (h.suffix >= 2) IncrNBits(w->d->width[2], &w->k);
  uint32_t record = 0, map = 0;
  return read_record(w, &record, &map, c);
}

// The order of the tests decides when several bits are set: 0x04 wins over the rest. MakeCapRecord
// reads the result as 0 for no marks, 1 for the entry's first letter, 2 for its letters and 3 for
// the stored map.
uint8_t cap_kind(uint8_t a2) {
  if ((a2 & 0x04) != 0) return 0;
  if ((a2 & 0x08) != 0) return 1;
  if ((a2 & 0x10) != 0) return 2;
  if ((a2 & 0x20) != 0) return 3;
  return 0;
}

// Position 0 is the top bit of map[0]; position 33 becomes 0x40000000 in map[1]. Two words have no
// bit for a position above 63, so it is ignored.
void mark(uint32_t map[2], int position) {
  if (position < 0 || position > 63) return;
  map[position / 32] |= 0x80000000u >> (position % 32);
}

bool marked(const uint32_t map[2], int position) {
  if (position < 0 || position > 63) return false;
  return (map[position / 32] & (0x80000000u >> (position % 32))) != 0;
}

// The letters of a modifier's form: digits that a modifier rule appends
// after a letter name the stem kind the ending asks for (the record's
// ending holds the same digits) and stand for no letter of the word.
int form_letters(const ModifierRecord* m) {
  // ABC12 gives 3, but 123 and A-1 keep their full length, because digits are dropped only when a
  // character from 'A' upwards stands right before them.
  int n = m->word.length;
  while (n >= 1 && m->word.text[n - 1] >= '0' && m->word.text[n - 1] <= '9') --n;
  return n >= 1 && n < m->word.length && m->word.text[n - 1] >= 'A' ? n : m->word.length;
}

// jaotinIndex counts from 1. An index out of range falls back to Q127, so callers need no null
// test.
const Set* divider_features(const ModifierRecord* m, MorfoContext* c) {
  if (m->jaotinIndex > 0 && m->jaotinIndex <= c->jaotinCount) return c->jaotinBase[m->jaotinIndex]->features.data();
  return Q127.data();
}

// The harmony class of the last harmony vowel of text[first..end) or 0.
int last_harmony(const unsigned char* text, int first, int end, const Set* back, const Set* front) {
  int found = 0;
  for (int i = first; i < end; ++i) {
    // 2 means back and 1 means front, the codes harmonyTarget also uses. Each later harmony vowel
    // overwrites the earlier one, and neutral letters change nothing.
    if (has_member(back, text[i])) found = 2;
    else if (has_member(front, text[i])) found = 1;
  }
  return found;
}

// The capitalisation check of a whole-stem match.
struct CapCheck {
  MorfoContext* c;
  bool made = false;
  bool ok = false;
  // Tests the input's capitals against the pattern now in capClass and capMap, then stores that
  // pattern. Success empties capOut first, so the accepted pattern stands alone; after failures
  // the tried patterns pile up there as proposals.
  void operator()() {
    made = true;
    ok = SLchk(c->word.text, c->word.length, c->capIn.capClass, c->capIn.map, c->capClass, c->capMap) != 8;
    if (ok) c->capOut.count = 0;
    MakeAlternative(0, 0, 3, c);
  }
};

// Returns 1 if the entry can stand here and 0 if not. Several refusals first propose a corrected
// spelling and set a status bit. The order matters: feature tests come first, so that an entry
// which could not fit anyway proposes nothing, and capitals come last.
int MatchWords(bool split, const ModifierRecord* m, const uint8_t a[3], const LexicalRecord* parent, int L,
               int splitPos, MatchRecord* out, MorfoContext* c) {
  const uint8_t a0 = a[0], a1 = a[1];
  const uint16_t wf = c->wordFlags;
  const Set* s2 = parent != nullptr ? parent->features.data() : NILSET.data();
  Set16 s1{};
  Setncpy(s1.data(), divider_features(m, c), 16);
  reset_sets(c);
  // The jset members are taken out only if another affix feature remains without them; a form
  // whose only affix features lie in jset keeps them.
  if (meets(Diff(s1.data(), jset.data(), c), Affixset.data())) Setncpy(s1.data(), Diff(s1.data(), jset.data(), c), 16);
  remove_member(s1.data(), 61);
  reset_sets(c);
  const Set* S1 = s1.data();
  const Set* mset = m->features.data();

  // Two ways lead through: a0 is non-zero and the form lacks member 1, or a1 has one of its two
  // low bits and the form lacks member 0.
  if (!(a0 != 0 && !has_member(mset, 1)))
    if ((a1 & 0x03) == 0 || has_member(mset, 0)) return 0;
  const uint32_t mode = m->ruleMode;
  // Bits 0x04 and 0x08 of a1 forbid modes 1 and 0, while mode 2 needs 0x10 to be present. Another
  // mode value matches nothing and is rejected.
  if (!(((a1 & 0x04) == 0 && mode == 1) || ((a1 & 0x08) == 0 && mode == 0) || ((a1 & 0x10) != 0 && mode == 2)))
    return 0;
  if ((has_member(S1, 23) || has_member(S1, 24)) && (a0 & 0x02) == 0 && !meets(S1, Q69.data())) return 0;
  // Such an entry bears no features of its own choice: once clitics and the Q64 members are
  // removed, exactly Q65 must be left.
  if ((a0 & 0x18) != 0) {
    const bool equal = Eq(Diff(Diff(S1, cliticset.data(), c), Q64.data(), c), Q65.data()) != 0;
    reset_sets(c);
    if (!equal) return 0;
  }
  if ((a0 & 0x21) != 0 && has_member(S1, 58) && !has_member(S1, 62)) return 0;
  if ((a0 & 0x01) == 0) {
    if (meets(S1, Q63.data())) return 0;
    if ((a0 & 0x20) == 0 && has_member(S1, 63)) return 0;
  }
  reset_sets(c);

  // Without a following part this holds for a whole-stem match or word flag 16; with one it needs
  // word flag 8. Other cases take the stricter branch below.
  const bool parentRoute = (parent == nullptr && (!split || (wf & 16) != 0)) || (parent != nullptr && (wf & 8) != 0);
  bool toPunctuation = false;
  if (!parentRoute) {
    const bool detour = (a0 & 0xa8) != 0 || (has_member(S1, 1) && !meets(S1, nominalset.data())) ||
                        (parent != nullptr && (has_member(s2, 12) || has_member(s2, 102)));
    if (!detour) {
      toPunctuation = true;
    } else {
      // With a following part, step 1 lets two pairings through, step 2 may propose a hyphen, and
      // step 3 rejects. Without one, only step 3 applies, and it asks for 0x80 or 0x20 in a0.
      int step = 1;
      if (parent == nullptr) step = 3;
      if (step == 1) {
        if (has_member(s2, 1) && (a0 & 0x08) != 0) toPunctuation = true;
        else if ((a0 & 0x20) != 0 && has_member(S1, 36) && has_member(s2, 3) && !has_member(s2, 12)) toPunctuation = true;
        else step = 2;
      }
      if (!toPunctuation && step == 2) {
        step = 3;
        if (parent != nullptr && !split && (has_member(S1, 32) || (a0 & 0x02) != 0)) {
          bool hyphen = false;
          if (has_member(s2, 12)) hyphen = (a0 & (0x01 | 0x02 | 0x10 | 0x20)) != 0;
          else hyphen = (a0 & 0x20) != 0 && (has_member(s2, 3) || has_member(s2, 4));
          if (hyphen) {
            // parent->split is where the following part begins, so the hyphen goes in just before
            // it. The entry itself is still refused.
            MakeAlternative(parent->split, '-', 2, c);
            c->status |= 0x200;
            return 0;
          }
        }
      }
      if (!toPunctuation && step == 3) {
        if (parent != nullptr) return 0;
        if ((a0 & 0xa0) == 0) return 0;
        toPunctuation = true;
      }
    }
  } else {
    if (parent != nullptr) {
      if (has_member(s2, 7)) return 0;
      if (has_member(s2, 1) && !meets(s2, nominalset.data())) return 0;
      if (has_member(s2, 12) && (a0 & (0x01 | 0x02 | 0x10 | 0x20 | 0x80)) == 0) return 0;
      if ((a0 & 0x20) != 0 && !(has_member(s2, 3) || has_member(s2, 4) || has_member(s2, 12) || has_member(s2, 102)))
        return 0;
    }
    // Mode 1 leaves out the character at the given position, here the first one of the word; the
    // character argument plays no part in that mode.
    if ((wf & 16) != 0 && ((a0 & 0x08) != 0 || (a1 & 0x01) != 0)) {
      MakeAlternative(0, '-', 1, c);
      c->status |= 0x80;
      return 0;
    }
  }

  reset_sets(c);
  const bool B = (a0 & 0x80) != 0;
  const int total = form_letters(m);
  // L is what the word has beyond the form's letters. For the word EUn and a form of 2 letters, L
  // is 1 and the proposal is EU:n.
  if (B && L != 0 && (wf & 4) == 0) {
    if (split || parent != nullptr) return 0;
    MakeAlternative(total, ':', 2, c);
    c->status |= 0x200000;
    return 0;
  }
  // The reverse case: talo:n with a form of 4 letters has its colon at position 4, and leaving it
  // out gives talon.
  if (!B && L != 0 && (wf & 4) != 0) {
    MakeAlternative(total, ':', 1, c);
    c->status |= 0x200000;
    return 0;
  }
  if (B && ((L != 0 && (wf & 4) != 0) || (a1 & 0x20) == 0) && (wf & 64) != 0) {
    MakeAlternative(total, '.', 1, c);
    c->status |= 0x200000;
    return 0;
  }
  if (!B && (a1 & 0x20) == 0 && (wf & 64) != 0) {
    if (parent != nullptr) return 0;
    MakeAlternative(c->word.length - 1, '.', 1, c);
    return 0;
  }
  // An abbreviation such as esim with nothing after it gets its full stop at position 4, giving
  // esim. with the stop included.
  if (B && parent == nullptr && L == 0 && (a1 & 0x20) != 0 && (wf & 64) == 0) {
    if (split) return 0;
    MakeAlternative(total, '.', 2, c);
    c->status |= 0x200000;
    return 0;
  }
  if ((a0 & 0x10) != 0 && parent == nullptr) {
    if (split) return 0;
    if ((wf & 8) == 0) {
      c->status |= 0x10;
      return 0;
    }
  }
  if ((a0 & 0x01) != 0 && ((parent == nullptr && (wf & 8) != 0) || (parent != nullptr && (wf & 8) == 0))) {
    if (Le(Q57.data(), S1)) return 0;
    if (meets(S1, Q56.data()) && ((wf & 8) != 0 || meets(s2, Q54.data()))) return 0;
  }

  // Two equal vowels may not meet at a compound boundary without a hyphen: linjaauto split at 5
  // has a on both sides, so linja-auto is proposed and the split refused.
  if (split && splitPos >= 1 && splitPos < total) {
    const unsigned char before = m->word.text[splitPos - 1];
    if (before != '-' && before == m->word.text[splitPos] && is_vowel(c, before)) {
      MakeAlternative(splitPos, '-', 2, c);
      c->status |= 0x200;
      return 0;
    }
  }

  MakeCapRecord(a, out, parent, splitPos, total, m->word.text, c);
  // A split match covers only the end of the stem, so its capitals cannot be judged yet; they
  // travel on in out.
  if (split) return 1;

  c->capClass = static_cast<uint8_t>(out->capClass);
  c->capMap[0] = out->capMap[0];
  c->capMap[1] = out->capMap[1];
  // From here patterns are tried one after another until one fits. Each trial changes capClass or
  // capMap in the context, and AddMatch later copies whatever the accepted trial left there.
  CapCheck check{c};
  if (L != 0 && c->capClass > 1) {
    if (c->capIn.capClass == 2 && c->capClass == 2) check();
    else if (c->capIn.capClass == 3) c->capClass = 3;
  }
  // Tries the same pattern with a capital first letter. The mark is taken back afterwards so that
  // the next trials start from the entry's own map.
  if (!check.ok && parent != nullptr && has_member(s2, 12) && !marked(c->capMap, 0)) {
    mark(c->capMap, 0);
    check();
    c->capMap[0] &= ~0x80000000u;
  }
  if (!check.ok && (parent == nullptr || (a0 & 0x02) == 0)) check();
  if (!check.made) check();
  // Last trial, for compounds only: every letter of the form with the attribute bit is marked, and
  // class 3 makes the map count.
  if (!check.ok && parent != nullptr && c->capClass != 2) {
    for (int i = 0; i < total; ++i)
      if ((c->attributes[m->word.text[i]] & 0x40000000u) != 0) mark(c->capMap, i);
    c->capClass = 3;
    check();
  }
  if (check.ok) return 1;
  c->status |= 0x400;
  return 0;
}

bool CheckEndingHarmony(const WordRecord* word, const ModifierRecord* m, int split, const uint8_t a[3],
                        int* firstOut, int* wantedOut, MorfoContext* c) {
  const int total = m->word.length;
  *firstOut = 0;
  *wantedOut = 1;
  // The caller comes here only when the word goes beyond the form, so an entry with this bit,
  // which admits no ending, fails at once.
  if ((a[2] & 0x01) != 0) {
    c->status |= 0x100000;
    return false;
  }
  // Every length is checked: a long stem whose last vowels are neutral
  // (argumentti) takes its harmony from the vowels before them, which only
  // the lexicon form shows.
  if ((total > 0 && m->word.text[total - 1] == '?') || ((a[0] & 0x80) != 0 && (a[2] & 0x02) != 0))
    return true;
  // first counts from 1. For an 0x80 entry it lies behind the form, so the scan for a wanted class
  // finds nothing there unless a1 states one, and wanted becomes 1.
  const int first = (a[0] & 0x80) != 0 ? total + 1 : split + 1;
  int wanted = 0;
  if ((a[1] & 0x80) != 0) wanted = 1;
  else if ((a[1] & 0x40) != 0) wanted = 2;
  else wanted = last_harmony(m->word.text, first - 1, total, Q168.data(), Q167.data());
  if (wanted == 0) wanted = 1;
  // Starting from the wanted class lets a word without harmony vowels pass. With the form TALO
  // wanted is 2; talossa gives 2 and passes, talossä gives 1 and fails.
  int found = wanted;
  // A class the entry states (a compound whose last part has only neutral
  // vowels, tarkistuspiste) is met by the ending alone: the stem's own back
  // vowels stand before it.
  const int from = (a[1] & 0xC0) != 0 ? std::max(first - 1, form_letters(m)) : first - 1;
  const int seen = last_harmony(word->text, from, word->length, Q170.data(), Q169.data());
  if (seen != 0) found = seen;
  *firstOut = first - 1;
  *wantedOut = wanted;
  return found == wanted;
}

// Turns the entry's attribute bits into set members. MatchWords tests these same members (1, 3, 4,
// 7, 12, 102) when such a record comes back as the following part.
void add_attribute_features(Set* f, const uint8_t a[3]) {
  remove_member(f, 0);
  remove_member(f, 1);
  const uint8_t a0 = a[0];
  if ((a0 & 0x01) != 0) Insmem(3, f, 7);
  if ((a0 & 0x02) != 0) Insmem(4, f, 7);
  if ((a0 & 0x04) != 0) Insmem(5, f, 7);
  if ((a0 & 0x08) != 0) {
    Insmem(2, f, 7);
    Insmem(7, f, 7);
    remove_member(f, 25);
    remove_member(f, 32);
  }
  if ((a0 & 0x10) != 0) Insmem(103, f, 7);
  if ((a0 & 0x20) != 0) {
    Insmem(3, f, 7);
    Insmem(12, f, 7);
  }
  if ((a0 & 0x80) != 0) Insmem(102, f, 7);
  if ((a[1] & 0x03) != 0) Insmem(1, f, 7);
}

}  // namespace

void InitSearch(MorfoContext* c) { c->searchNext = 0; }

// Walks down one block. A node's letters are compared with the key, and behind the node stands one
// entry for each letter position at which a key may part from it. The walk skips to the entry for
// the number of letters that agreed and goes on there.
int SearchFromLexicon(const unsigned char* key, const unsigned char* ending, int endingLength, int exact,
                      MorfoContext* c) {
  InitSearch(c);
  int hits = 0;
  const int block = c->firstLetterBlock[key[0]];
  if (block >= c->blockCount || c->blockTable == nullptr) return 0;
  Walk w{};
  StartBits(&w.k, &c->blockTable[block]);
  w.d = &c->descriptors[block];
  // Half the largest value the size field can hold: 16 bits give 65535 / 2 = 32767.
  w.limit = ((uint64_t{1} << w.d->width[0]) - 1) / 2;
  w.depth = 0;
  const int keyLength = static_cast<int>(std::strlen(reinterpret_cast<const char*>(key)));
  // The block was chosen by the first letter and does not store it, so comparison starts at the
  // second.
  int p = keyLength > 0 ? 1 : 0;
  for (;;) {
    const uint64_t nodeStart = w.k.consumed;
    NodeHeader h{};
    if (!read_header(&w, &h, c) || h.terminator) break;
    const uint32_t n = UI4BGetNBits(w.d->width[1], &w.k, c);
    IncrNBits(w.d->width[1], &w.k);
    if (w.k.failed) break;
    uint32_t j = 0;
    unsigned char stored = 0;
    while (j < n) {
      stored = static_cast<unsigned char>(UI4BGetNBits(8, &w.k, c));
      if (w.k.failed) break;
      if (p < keyLength && stored == key[p]) {
        IncrNBits(8, &w.k);
        ++p;
        ++j;
      } else {
        break;
      }
    }
    if (w.k.failed) break;
    uint32_t record = 0, map = 0;
    if (j < n) {
      const unsigned char keyLetter = p < keyLength ? key[p] : 0;
      // Branches are in ascending order, so a stored letter above the key's letter means the key
      // is absent. An ended key counts as letter 0 and stops here too.
      if (stored > keyLetter || h.noSize) break;
      IncrNBits(8ull * (n - j), &w.k);
      if (h.suffix >= 2) IncrNBits(w.d->width[2], &w.k);
      if (!read_record(&w, &record, &map, c)) break;
    } else {
      uint32_t m = 0, strLen = 0;
      bool whole = true;
      if (h.suffix >= 2) {
        strLen = h.suffix + 1;
        const uint32_t s = UI4BGetNBits(w.d->width[2], &w.k, c);
        IncrNBits(w.d->width[2], &w.k);
        if (w.k.failed || s >= c->stringCount || c->stringLengths[s] < strLen) break;
        const unsigned char* text = c->stringPointers[s];
        const int last = c->stringLengths[s] - 1;
        // The key is reversed but the shared strings are not, so the string is read from its end.
        // A longer string can thus serve a node that needs only its last strLen letters.
        while (m < strLen && p < keyLength && text[last - static_cast<int>(m)] == key[p]) {
          ++m;
          ++p;
        }
        if (m < strLen) {
          if (h.noSize) break;
          if (!read_record(&w, &record, &map, c)) break;
          j = n + m;
          whole = false;
        }
      }
      if (whole) {
        if (!read_record(&w, &record, &map, c)) break;
        TrieHit* hit = &c->searchNodes[c->searchNext];
        c->searchNext = (c->searchNext + 1) % 20;
        hit->recordIndex = static_cast<uint16_t>(record);
        hit->record = c->lexRecords[record];
        hit->capitalMap = map;
        hit->keyUsed = static_cast<uint8_t>(p);
        hit->keyEnded = 1;
        const bool used = p == keyLength;
        // A whole-stem search wants the key used up; a split search wants letters left over for an
        // earlier part. In both, the record's text must equal the ending exactly.
        if ((exact != 0 ? used : !used) && hit->record.length == endingLength &&
            std::memcmp(hit->record.text, ending, static_cast<size_t>(endingLength)) == 0) {
          hit->keyUsedWithEnding = static_cast<uint8_t>(p + endingLength);
          if (hits == 20) hits = 0;
          c->searchHits[hits++] = hit;
        }
        if (h.noSize) break;
        j = n + strLen;
      }
    }
    // Fits the size field to this node: with 16 bits and size 5000, limit goes 32767, 16383, 8191,
    // 4095, so depth is 3 and nested sizes have 13 bits, enough for 8191.
    while (w.limit > h.size) {
      w.limit /= 2;
      ++w.depth;
    }
    bool ended = false;
    // If 2 letters agreed, entries 0 and 1 are skipped and the walk enters the third. Reaching the
    // node's end first means there is no such branch.
    for (uint32_t e = 0; e < j; ++e) {
      if (!skip_entry(&w, c) || w.k.consumed - nodeStart >= h.size) {
        ended = true;
        break;
      }
    }
    if (ended || w.k.failed) break;
  }
  return hits;
}

int MakeLexRecord(MorfoContext* c) {
  // Records count from 1 above lexBase, so lexBase[lexCount] is the new one after the increment.
  // The test comes before it to keep the index within slot 39.
  if (c->lexBase + c->lexCount >= &c->lexSlots[39]) {
    MorfoError("Leksicon overflow");
    c->overflow = 1;
    c->stopSearch = 1;
    return 0;
  }
  ++c->lexCount;
  return 1;
}

void MakeCapRecord(const uint8_t a[3], MatchRecord* out, const LexicalRecord* parent, int split, int length,
                   const unsigned char* text, MorfoContext* c) {
  const uint8_t kind = cap_kind(a[2]);
  const uint32_t ownClass = out->capClass;
  if (parent != nullptr) {
    if (kind == 3) {
      // Both words are joined so that bits can cross from the first to the second. A shift of 64
      // or more is undefined in C++ and is therefore replaced by 0.
      uint64_t pm = (uint64_t{parent->capMap[0]} << 32) | parent->capMap[1];
      pm = split >= 64 ? 0 : pm >> split;
      out->capMap[0] |= static_cast<uint32_t>(pm >> 32);
      out->capMap[1] |= static_cast<uint32_t>(pm);
    } else {
      out->capClass = parent->capClass;
      out->capMap[0] = parent->capMap[0];
      out->capMap[1] = parent->capMap[1];
    }
  }
  if (kind == 1) mark(out->capMap, split);
  if (kind == 2)
    for (int i = split; i < length; ++i)
      if ((c->attributes[text[i]] & 0x40000000u) != 0) mark(out->capMap, i);
  const uint32_t cls = parent != nullptr ? out->capClass : ownClass;
  // Mixed patterns end as class 3: parent class 1 with kind 0 gives 3. Class 2 survives only if
  // both sides have it, and parent class 0 with kind 1 gives plain 1.
  if (parent != nullptr && (cls != 0 || kind >= 2)) {
    if (cls != 2) out->capClass = 3;
    else out->capClass = kind == 2 ? 2 : 3;
  } else {
    out->capClass = kind;
  }
}

// Mode 3 stores a capital pattern; the others build a spelling from the word: 1 drops a character,
// 2 inserts ch, 4 changes the vowels. A spelling that does not fit or is already listed gives 0.
int MakeAlternative(int position, unsigned char ch, int mode, MorfoContext* c) {
  if (mode == 3) {
    auto& v = c->capOut;
    if (v.count >= 3) return 1;
    for (int i = 0; i < v.count; ++i)
      if (v.capClass[i] == c->capClass && (c->capClass < 3 || (v.map1[i] == c->capMap[0] && v.map2[i] == c->capMap[1])))
        return 0;
    v.capClass[v.count] = c->capClass;
    v.map1[v.count] = c->capClass < 3 ? 0 : c->capMap[0];
    v.map2[v.count] = c->capClass < 3 ? 0 : c->capMap[1];
    ++v.count;
    return 1;
  }
  const int length = c->word.length;
  // altBytes has only 8 bits. With the sum below 240, a spelling adds at most length + 2 bytes, so
  // the count ends at 241 or less and cannot wrap.
  if (c->altNext == nullptr || c->altBytes + length >= 240) return 0;
  if (c->altEnd - c->altNext < length + 2) return 0;
  if (position < 0) position = 0;
  if (position > length) position = length;
  unsigned char* t = c->altNext;
  int n = 0;
  std::memcpy(t, c->word.text, static_cast<size_t>(position));
  n = position;
  const unsigned char* w = c->word.text;
  if (mode == 2) {
    t[n++] = ch;
    for (int i = position; i < length; ++i) t[n++] = w[i];
  } else if (mode == 1) {
    for (int i = position + 1; i < length; ++i) t[n++] = w[i];
  } else if (mode == 4) {
    // The letters from the position on take the harmony the stem asks for.
    const bool front = c->harmonyTarget == 1;
    for (int i = position; i < length; ++i) {
      unsigned char x = w[i];
      if (front) {
        if (x == 'a') x = 228; else if (x == 'o') x = 246; else if (x == 'u') x = 'y';
        else if (x == 'A') x = 196; else if (x == 'O') x = 214; else if (x == 'U') x = 'Y';
      } else {
        if (x == 228) x = 'a'; else if (x == 246) x = 'o'; else if (x == 'y') x = 'u';
        else if (x == 196) x = 'A'; else if (x == 214) x = 'O'; else if (x == 'Y') x = 'U';
      }
      t[n++] = x;
    }
  } else {
    return 0;
  }
  t[n] = 0;
  // The new text already lies at altNext but belongs to the list only once altNext moves past it,
  // so a duplicate is dropped by returning.
  for (unsigned char* a = c->altStart; a < c->altNext;) {
    if (SLstrcmp(a, t) == 0) return 0;
    a += std::strlen(reinterpret_cast<const char*>(a)) + 1;
  }
  c->altNext += n + 1;
  c->altBytes = static_cast<uint8_t>(c->altBytes + n + 1);
  ++c->altCount;
  return 1;
}

namespace {

int AddMatch(bool split, const ModifierRecord* m, TrieHit* hit, const LexicalRecord* parent, int L, int* listLength,
             MorfoContext* c) {
  // First letter of the entry within the form: a form of 10 letters with 7 used by stem and ending
  // gives 3. A whole-stem match gives 0.
  const int splitPos = m->word.length - hit->keyUsedWithEnding;
  MatchRecord out{};
  out.capClass = 0;
  out.capMap[0] = hit->capitalMap;
  out.capMap[1] = 0;
  if (MatchWords(split, m, hit->record.a, parent, L, splitPos, &out, c) == 0) return 0;
  if (!split) {
    // The first whole match discards what was listed before it and starts again at slot 0.
    if (c->matchPending != 0) {
      c->matchCount = 1;
      *listLength = 0;
    }
    MatchRecord* r = c->matchSlots[c->matchCount - 1];
    r->kind = 0;
    r->split = 0;
    r->hit = hit;
    r->capClass = c->capClass;
    r->capMap[0] = c->capMap[0];
    r->capMap[1] = c->capMap[1];
    if (*listLength < c->matchCount) *listLength = c->matchCount;
    // matchCount is the slot to fill next, counted from 1. It stays at 20 when the list is full,
    // so later matches replace the last one.
    if (c->matchCount != 20) ++c->matchCount;
    c->matchPending = 0;
    c->matchFirst = 1;
    c->stopSearch = 1;
    return 1;
  }
  if (c->matchFirst != 0) return 1;
  MatchRecord* r = c->matchSlots[c->matchCount - 1];
  r->kind = 1;
  r->split = static_cast<uint8_t>(splitPos < 0 ? 0 : splitPos);
  r->hit = hit;
  r->capClass = out.capClass;
  r->capMap[0] = out.capMap[0];
  r->capMap[1] = out.capMap[1];
  c->matchPending = 1;
  if (*listLength < c->matchCount) *listLength = c->matchCount;
  if (c->matchCount != 20) ++c->matchCount;
  return 1;
}

// Cuts the form into a stem, looked up in reverse, and an ending that is compared as text with the
// entries found. It returns 1 even without a match; the caller must look at listLength.
int SearchStem(int modifier, const LexicalRecord* parent, int* listLength, int mode, int L, MorfoContext* c) {
  const ModifierRecord* m = c->muokkainBase[modifier];
  unsigned char stem[kMaxWord + 2];
  unsigned char ending[kMaxWord + 2];
  const int total = m->word.length;
  int stemLength = m->stemLength;
  if (stemLength > total) stemLength = total;
  std::memcpy(stem, m->word.text, static_cast<size_t>(stemLength));
  stem[stemLength] = 0;
  const int endingLength = total - stemLength;
  std::memcpy(ending, m->word.text + stemLength, static_cast<size_t>(endingLength));
  ending[endingLength] = 0;
  const bool split = mode != 1;
  *listLength = 0;
  c->matchCount = 1;
  c->matchFirst = 0;
  c->matchPending = 1;
  ReverseWord(stem);
  if (total < 4 && (split || total == 0)) return 1;
  if (endingLength > 4) return 1;
  const int hits = SearchFromLexicon(stem, ending, endingLength, split ? 0 : 1, c);
  // Hits are collected on the way down, so going backwards tries the longest match first. A
  // whole-stem search is content with the first accepted one.
  for (int i = hits - 1; i >= 0; --i) {
    const int accepted = AddMatch(split, m, c->searchHits[i], parent, L, listLength, c);
    if (accepted != 0 && mode == 1) break;
  }
  return 1;
}

}  // namespace

// Earlier records above lexBase are dropped at the start. The result is 1 as soon as one match has
// passed the harmony test and become a lexical record.
int MakeWordSearch(const WordRecord* word, int mode, LexicalRecord* parent, int modifier, MorfoContext* c) {
  c->lexCount = 0;
  if (modifier < 1 || modifier > c->muokkainCount) return 0;
  const ModifierRecord* m = c->muokkainBase[modifier];
  const int L = static_cast<int8_t>(word->length - form_letters(m));
  int listLength = 0;
  if (SearchStem(modifier, parent, &listLength, mode, L, c) == 0 || listLength == 0) return 0;
  int result = 0;
  for (int i = 0; i < listLength; ++i) {
    const MatchRecord* r = c->matchSlots[i];
    const uint8_t* a = r->hit->record.a;
    int first = 0, wanted = 1;
    if (L != 0 && !CheckEndingHarmony(word, m, r->split, a, &first, &wanted, c)) {
      c->harmonyTarget = static_cast<uint8_t>(wanted);
      MakeAlternative(first, 0, 4, c);
      // AddMatch had stopped the search for this match; since its ending fails, the search is
      // opened again for the remaining rules.
      c->stopSearch = 0;
      c->status |= 0x100000;
      continue;
    }
    if (MakeLexRecord(c) == 0) {
      c->stopSearch = 1;
      break;
    }
    LexicalRecord* x = c->lexBase[c->lexCount];
    x->kind = 1;
    // The record starts from the divider's features, and the entry's attributes are laid over
    // them, replacing members 0 and 1.
    Setncpy(x->features.data(), divider_features(m, c), 16);
    add_attribute_features(x->features.data(), a);
    x->split = r->split;
    x->modifierIndex = static_cast<uint16_t>(modifier);
    x->capClass = r->capClass;
    x->capMap[0] = r->capMap[0];
    x->capMap[1] = r->capMap[1];
    x->entryRef = 0;
    result = 1;
    if (mode == 1) break;
  }
  return result;
}

}  // namespace lingu::finnish
