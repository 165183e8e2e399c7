// The intermediate lexicon: hashed spellings with a feature set each. Only
// the entry, class and bucket tables are held; the spellings are compared
// through a 64-byte window on the morph file. Also the choice of the
// capitalisation variant that best suits the word as typed.
#include <cstdlib>
#include <cstring>

#include "engine/support/byte_order.h"
#include "engine/support/files.h"
#include "engine/support/text.h"
#include "modules/finnish/morfo_context.h"

namespace lingu::finnish {
namespace {

// Finds the spelling of a stem in a hashed table and turns each matching entry into a lexical
// record. GetIntermLex loads the tables and notes where the spellings lie; IntermLexSearch cuts
// the stem out of the word, follows its hash chain and hands each entry of that spelling to
// AcceptIntermLexEntry, which merges the features and checks the capitals. Spellings are read on
// demand, so the file in the context must stay open and its position is shared with the other
// lexicon code. MorfoBestAlternative later reduces the collected capital variants to one in slot
// 0.
constexpr uint32_t kFixedBytes = 5776 + 3 * 29;
constexpr auto Q166 = set_of<5>({{0, 0}, {15, 15}, {25, 25}, {32, 32}, {73, 73}, {75, 75}});
constexpr auto Q165 = set_of<5>({{0, 0}, {15, 15}, {25, 25}, {32, 32}, {66, 71}, {73, 75}});
constexpr auto Q164 = set_of<5>({{0, 0}, {15, 15}, {25, 25}, {32, 32}, {38, 38}, {50, 56}, {66, 71}, {73, 75}});
constexpr auto Q163 = set_of<7>({{0, 0}, {15, 15}, {25, 27}, {32, 47}, {66, 71}, {73, 100}});
constexpr auto Q156 = set_of<1>({{1, 1}, {9, 10}});
constexpr auto Q154 = set_of<7>({{66, 100}});
constexpr auto Q153 = set_of<1>({{2, 2}});
constexpr auto Q148 = set_of<1>({{15, 15}});

// An entry packs three fields into 32 bits: the offset in bits 0 to 15, the length in 16 to 20 and
// the next entry in 21 to 31. GetIntermLex packs them the same way.
uint16_t entry_length(const IntermEntry& e) { return static_cast<uint16_t>((e.packed >> 16) & 0x1f); }
uint16_t entry_offset(const IntermEntry& e) { return static_cast<uint16_t>(e.packed & 0xffff); }
uint16_t entry_next(const IntermEntry& e) { return static_cast<uint16_t>(e.packed >> 21); }

// Returns 0 for a match, and -1 when the file cannot be read, which callers take as a mismatch. A
// window at 100 covers offset 120 with length 20, since 140 is within 164, but offset 150 needs a
// new read.
int IntermLexCompare(uint16_t offset, const WordRecord* word, MorfoContext* c) {
  const uint32_t n = word->length;
  const bool inside = c->intermWindowValid != 0 && c->intermWindowOffset <= offset &&
                      uint32_t{offset} + n <= uint32_t{c->intermWindowOffset} + 64;
  if (!inside) {
    // Cleared before the read, so that a failure cannot leave a half-filled window in use.
    c->intermWindowValid = 0;
    c->filePositionKnown = 0;  // the main lexicon's window must seek again
    ++c->seeks;
    ++c->reads;
    if (SLSeek(c->lexFile, c->intermBodyPosition + offset, 0) != 0) return -1;
    uint32_t got = 0;
    std::memset(c->intermWindow, 0, sizeof c->intermWindow);
    if (SLFRead(c->lexFile, 64, c->intermWindow, &got) != 0 || got < n) return -1;
    c->intermWindowOffset = offset;
    c->intermWindowValid = 1;
  }
  return SLstrncmp(c->intermWindow + (offset - c->intermWindowOffset), word->text, n);
}

// The key is the first, a middle and the last letter, with a final N skipped: TALON and TALO both
// use T, A and O and share a bucket. An empty word or a letter outside A to ] gives 0, the
// end-of-chain value.
int IntermLexHash(const WordRecord* w, MorfoContext* c) {
  const int n = w->length;
  if (n < 1) return 0;
  const int first = w->text[0];
  const int middle = n == 1 ? 'A' : w->text[n / 2 - 1];
  const int last = (w->text[n - 1] == 'N' && n >= 2) ? w->text[n - 2] : w->text[n - 1];
  for (int k : {first, middle, last})
    if (k - 'A' < 0 || k - 'A' > 28) return 0;
  const int a = c->firstTable[first - 'A'], b = c->middleTable[middle - 'A'], d = c->lastTable[last - 'A'];
  // The tables hold values below 19, 19 and 8, so the largest index is (18 * 19 + 18) * 8 + 7 =
  // 2887, the last bucket.
  return c->buckets[(a * 19 + b) * 8 + d];
}

bool same_spelling(int entry, const WordRecord* w, MorfoContext* c) {
  const IntermEntry& e = c->intermEntries[entry];
  // The length is compared first, which spares a file read and bounds the comparison by the 5-bit
  // length.
  return entry_length(e) == w->length && IntermLexCompare(entry_offset(e), w, c) == 0;
}

int IntermLexFind(const WordRecord* w, MorfoContext* c) {
  int entry = IntermLexHash(w, c);
  // Entry 0 ends a chain; the step limit ends the walk if the links form a loop.
  for (int steps = 0; entry != 0 && steps < c->intermEntryCount; ++steps) {
    if (same_spelling(entry, w, c)) return entry;
    entry = entry_next(c->intermEntries[entry]);
  }
  return 0;
}

// The order of the tests matters. The first three sets lie one inside the next, so the smallest
// that holds all the features gives the class. The fourth lacks 50 to 56 and is no superset of the
// third.
int IntermLexClass(const Set* f) {
  if (Le(f, Q166.data())) return 1;
  if (Le(f, Q165.data())) return 2;
  if (Le(f, Q164.data())) return 3;
  if (Le(f, Q163.data())) return 4;
  return 0;
}

// Higher classes bar more features: class 2 bars 9, class 3 also 7, and class 4 also 8. A
// vowelClass of 2 then requires feature 73, 1 forbids it, and 0 accepts either.
bool IntermLexCompatible(int cls, const Set* set, uint32_t vowelClass) {
  switch (cls) {
    case 0: case 1: break;
    case 2: if (has_member(set, 9)) return false; break;
    case 3: if (has_member(set, 9) || has_member(set, 7)) return false; break;
    case 4: if (has_member(set, 7) || has_member(set, 8) || has_member(set, 9)) return false; break;
    default: return false;
  }
  if (vowelClass == 0) return true;
  if (vowelClass == 2) return has_member(set, 73);
  if (vowelClass == 1) return !has_member(set, 73);
  return false;
}

bool parent_has(const LexicalRecord* parent, int m) { return parent != nullptr && has_member(parent->features.data(), m); }

// With n = 3 the first word becomes 0xE0000000; the map holds 64 letters at most.
void set_first_bits(uint32_t map[2], int n) {
  for (int i = 0; i < n && i < 64; ++i) map[i / 32] |= 0x80000000u >> (i % 32);
}

// classSet and state are copies, so removing a feature here does not change the loaded tables or
// the caller's state.
void AcceptIntermLexEntry(int mode, int cls, JaotinState state, int entry, std::array<uint16_t, 6> classSet,
                          uint32_t vowelClass, LexicalRecord* parent, int subPart, uint8_t* found, MorfoContext* c) {
  const uint16_t wf = c->wordFlags;
  Set* cs = classSet.data();
  if (mode == 0 && !IntermLexCompatible(cls, cs, vowelClass)) return;
  bool accept = false;
  // SetCharflags sets 16 for a leading hyphen, 64 for a trailing full stop and 8 for a trailing
  // hyphen. The first two rule the entry out, a word that is no sub-part is taken at once, and a
  // sub-part depends on the features of its parent.
  if ((wf & (16 | 64)) != 0) {
    accept = false;
  } else if (subPart == 0) {
    accept = true;
  } else if ((wf & 8) == 0) {
    accept = !meets(cs, Q156.data()) && !parent_has(parent, 102) && !(has_member(cs, 6) && !parent_has(parent, 4)) &&
             !parent_has(parent, 12);
  } else {
    accept = parent_has(parent, 3) || parent_has(parent, 4) || parent_has(parent, 1) ||
             (has_member(cs, 4) && parent_has(parent, 12));
  }
  if (!accept) {
    if ((wf & 16) != 0) {
      MakeAlternative(0, '-', 1, c);
      c->status |= 0x80;
    } else if ((wf & 64) != 0 && subPart == 0) {
      MakeAlternative(c->word.length - 1, '.', 1, c);
    }
    return;
  }
  Set16 f = state.features;
  // The set functions work through the context, so each result is copied into f or used up before
  // the next reset_sets.
  reset_sets(c);
  bool make = false;
  if (mode == 1 || cls == 2) {
    if (has_member(cs, 72)) return;
    // Keeps only features 66 to 100 of the ending, adds 2 and drops the number features. Where the
    // entry brings its own class or comparison features, the next steps drop those of the ending
    // first, so the two never mix.
    Setncpy(f.data(), Diff(Union(Inter(f.data(), Q154.data(), c), Q153.data(), c), numberset.data(), c), 16);
    reset_sets(c);
    if (meets(cs, classet.data())) Setncpy(f.data(), Diff(f.data(), classet.data(), c), 16);
    if (meets(cs, mcomparatset.data())) Setncpy(f.data(), Diff(f.data(), mcomparatset.data(), c), 16);
    // Feature 74 is moved to a flag in the context and so is not merged from the entry.
    if (has_member(cs, 74)) {
      c->feature74 = 1;
      remove_member(cs, 74);
    }
    Setncpy(f.data(), Union(f.data(), cs, c), 16);
    make = true;
  } else if (mode == 0 && (cls == 0 || cls == 3 || cls == 4) && has_member(cs, 72)) {
    if (cls == 3 && has_member(cs, 8))
      Setncpy(f.data(), Diff(Diff(Diff(f.data(), formset.data(), c), timeset.data(), c), numberset.data(), c), 16);
    reset_sets(c);
    const Set* allowed = Union(Union(Union(cs, Q148.data(), c), classet.data(), c), numset.data(), c);
    // The features of the ending must all be ones the entry allows, apart from feature 15 and the
    // class and number sets, which are accepted for any entry.
    if (Le(f.data(), allowed)) {
      reset_sets(c);
      if (meets(cs, classet.data())) Setncpy(f.data(), Diff(f.data(), classet.data(), c), 16);
      if (has_member(cs, 74)) {
        c->feature74 = 1;
        remove_member(cs, 74);
      }
      Setncpy(f.data(), Union(f.data(), Inter(cs, Union(classet.data(), subset_.data(), c), c), c), 16);
      make = true;
    }
  }
  reset_sets(c);
  if (!make) return;
  if (MakeLexRecord(c) == 0) {
    // No room for a record is reported through stopSearch and not through found.
    c->stopSearch = 1;
    return;
  }
  LexicalRecord* r = c->lexBase[c->lexCount];
  r->kind = 2;
  r->features = f;
  r->split = 0;
  r->modifierIndex = 0;
  r->entryRef = static_cast<uint32_t>(entry);
  *found = 1;
  // Capitalisation of the accepted entry.
  if (subPart != 0 && parent != nullptr) {
    c->capClass = static_cast<uint8_t>(parent->capClass != 0 ? 3 : 0);
    c->capMap[0] = parent->capMap[0];
    c->capMap[1] = parent->capMap[1];
  } else {
    c->capClass = 0;
    c->capMap[0] = c->capMap[1] = 0;
  }
  uint32_t typedMap[2] = {c->capIn.map[0], c->capIn.map[1]};
  // The typed map is used only from class 3 on; below that it is cleared so that stale bits cannot
  // affect the comparison.
  if (c->capIn.capClass < 3) typedMap[0] = typedMap[1] = 0;
  if (parent_has(parent, 12)) {
    // The bit for the first letter is set just for this alternative and cleared before the
    // capitals are compared.
    c->capMap[0] |= 0x80000000u;
    MakeAlternative(0, 0, 3, c);
    c->capMap[0] &= ~0x80000000u;
  }
  if (SLchk(c->word.text, c->word.length, c->capIn.capClass, typedMap, c->capClass, c->capMap) != 8) {
    r->capClass = c->capClass;
    r->capMap[0] = c->capMap[0];
    r->capMap[1] = c->capMap[1];
    return;
  }
  // Result 8 means that the capitals do not agree. A class below 3 gets a second try with the
  // whole stem in capitals; if that agrees, the alternatives gathered so far are dropped for this
  // one.
  if (c->capClass < 3) {
    set_first_bits(c->capMap, entry_length(c->intermEntries[entry]));
    c->capClass = 3;
    if (SLchk(c->word.text, c->word.length, c->capIn.capClass, typedMap, c->capClass, c->capMap) != 8) {
      c->capOut.count = 0;
      MakeAlternative(0, 0, 3, c);
      r->capClass = c->capClass;
      r->capMap[0] = c->capMap[0];
      r->capMap[1] = c->capMap[1];
      return;
    }
  }
  *found = 0;
  c->status |= 0x400;
}

void free_interm(MorfoContext* c) {
  std::free(c->intermEntries);
  std::free(c->intermClasses);
  c->intermEntries = nullptr;
  c->intermClasses = nullptr;
  c->intermEntryCount = c->intermClassCount = 0;
}

}  // namespace

int GetIntermLex(uint16_t* count, MorfoContext* c) {
  free_interm(c);
  if (Skipheader(c->lexFile) == 0) return 0;
  unsigned char head[6];
  uint32_t got = 0;
  if (SLFRead(c->lexFile, 6, head, &got) != 0 || got != 6) return 0;
  const uint16_t bodySize = read_le16(head);
  const uint16_t n1 = read_le16(head + 2);
  const uint16_t n2 = read_le16(head + 4);
  *count = n1;
  // Chain links keep 11 bits and the section length is a 16-bit sum: a
  // section beyond either cannot be read as written.
  const uint32_t length = 9u * n1 + 12u * n2 + kFixedBytes;
  if (n1 > 2048 || length > 65535) return 0;
  uint32_t position = 0;
  // The position is noted before the spellings are skipped, since entry offsets count from here.
  if (SLSeek(c->lexFile, 0, 1) != 0 || SLFpos(c->lexFile, &position) != 0) return 0;
  c->intermBodyPosition = position;
  c->intermBodySize = bodySize;
  c->intermWindowValid = 0;
  if (SLSeek(c->lexFile, bodySize, 1) != 0) return 0;
  // One more than needed, so that a count of zero does not ask calloc for zero bytes.
  c->intermEntries = static_cast<IntermEntry*>(std::calloc(n1 + 1u, sizeof(IntermEntry)));
  c->intermClasses = static_cast<std::array<uint16_t, 6>*>(std::calloc(n2 + 1u, sizeof(std::array<uint16_t, 6>)));
  if (c->intermEntries == nullptr || c->intermClasses == nullptr) return 0;
  c->intermEntryCount = n1;
  c->intermClassCount = n2;
  SectionReader r{};
  if (!section_begin(&r, c->lexFile, length)) return 0;
  for (uint32_t i = 0; i < n1; ++i) {
    const unsigned char* p = section_take(&r, 9);
    if (p == nullptr) return 0;
    const uint32_t offset = read_le16(p);
    const uint32_t len = p[2] & 0x1f;
    const uint32_t next = read_le16(p + 7) & 0x7ff;
    // Keeps each spelling inside the body, each class index in its table and each link in the
    // entries, so the search can use them unchecked.
    if (offset + len > bodySize || p[6] >= n2 || next >= n1) return 0;
    c->intermEntries[i].packed = (next << 21) | (len << 16) | offset;
    c->intermEntries[i].classIndex = p[6];
  }
  for (uint32_t i = 0; i < n2; ++i) {
    const unsigned char* p = section_take(&r, 12);
    if (p == nullptr) return 0;
    for (int k = 0; k < 6; ++k) c->intermClasses[i][k] = read_le16(p + 2 * k);
    // The first word is the length of the set, and five words follow it.
    if (c->intermClasses[i][0] > 5) return 0;
  }
  // 2888 is 19 * 19 * 8, one bucket for each key that IntermLexHash can form. Value 0 marks an
  // empty bucket and passes even without entries.
  for (uint32_t i = 0; i < 2888; ++i) {
    const unsigned char* p = section_take(&r, 2);
    if (p == nullptr) return 0;
    c->buckets[i] = read_le16(p);
    if (c->buckets[i] >= n1 && c->buckets[i] != 0) return 0;
  }
  uint8_t* tables[3] = {c->firstTable, c->middleTable, c->lastTable};
  // These limits must match the factors in IntermLexHash, or its index could pass the last bucket.
  const uint8_t limits[3] = {19, 19, 8};
  for (int t = 0; t < 3; ++t) {
    const unsigned char* p = section_take(&r, 29);
    if (p == nullptr) return 0;
    for (int k = 0; k < 29; ++k) {
      if (p[k] >= limits[t]) return 0;
      tables[t][k] = p[k];
    }
  }
  return 1;
}

void CloseIntermLex(MorfoContext* c) { free_interm(c); }

int IntermLexSearch(int mode, JaotinState* state, const WordRecord* word, uint32_t harmony, LexicalRecord* parent,
                    int subPart, uint8_t* found, MorfoContext* c) {
  *found = 0;
  if (c->intermEntries == nullptr) return 0;
  const int n = word->length;
  // A boundary marked just behind the last letter rules the search out.
  if (has_member(state->positions.data(), n + 1)) return 0;
  WordRecord w = *word;
  // The stem ends before the first marked position; the copy is cut there, so the caller's word
  // stays whole.
  w.length = FindStemBoundary(state->positions.data(), n);
  if (w.length < 1 || w.length > 20) return 0;
  w.text[w.length] = 0;
  const int hit = IntermLexFind(&w, c);
  if (hit == 0) return 0;
  const int cls = mode == 1 ? 1 : IntermLexClass(state->features.data());
  int entry = hit;
  // Several entries may share a spelling with different features. Each is offered in turn, and the
  // walk stops at the first other spelling, so equal spellings must be neighbours in the chain.
  for (int steps = 0; entry != 0 && steps < c->intermEntryCount; ++steps) {
    AcceptIntermLexEntry(mode, cls, *state, entry, c->intermClasses[c->intermEntries[entry].classIndex], harmony,
                         parent, subPart, found, c);
    const int next = entry_next(c->intermEntries[entry]);
    if (next == 0 || !same_spelling(next, &w, c)) break;
    entry = next;
  }
  return *found;
}

// Leaves the chosen variant in slot 0 of capOut and does not change the count; with no variants
// nothing is touched.
int MorfoBestAlternative(MorfoContext* c) {
  auto& v = c->capOut;
  const uint8_t cls = c->capIn.capClass;
  const auto initial = [](uint8_t k, uint32_t map0) { return k == 1 || k == 2 || (k == 3 && (map0 & 0x80000000u) != 0); };
  const bool U = initial(cls, c->capIn.map[0]);
  if (v.count == 0) return 1;
  for (int i = 0; i < v.count; ++i) {
    // A variant equal to the typed form wins at once; the maps matter only from class 3 on.
    if (v.capClass[i] == cls && (cls < 3 || (v.map1[i] == c->capIn.map[0] && v.map2[i] == c->capIn.map[1]))) {
      v.capClass[0] = v.capClass[i];
      v.map1[0] = v.map1[i];
      v.map2[0] = v.map2[i];
      return 1;
    }
  }
  int best = 0;
  for (int i = 1; i < v.count; ++i) {
    const bool ui = initial(v.capClass[i], v.map1[i]);
    const bool ub = initial(v.capClass[best], v.map1[best]);
    // A variant may replace the best one only if its initial agrees with the typed word or the
    // best one's does not. Typed class 1 with variants 3 (first bit set) and 0 therefore keeps 3,
    // although 0 is the lower class.
    if ((ui == U || ub != U) &&
        (v.capClass[i] < v.capClass[best] || (v.capClass[i] == 3 && v.capClass[best] == 3 && v.map1[i] < v.map1[best])))
      best = i;
  }
  uint8_t chosen = v.capClass[best];
  // A typed initial capital is kept on a word that needs none: typed class 1 with the single
  // variant 0 gives 1.
  if (chosen == 0 && U) chosen = 1;
  const uint32_t m1 = v.map1[best], m2 = v.map2[best];
  v.capClass[0] = chosen;
  if (chosen > 2) {
    v.map1[0] = m1;
    v.map2[0] = m2;
  } else {
    v.map1[0] = v.map2[0] = 0;
  }
  return 1;
}

}  // namespace lingu::finnish
