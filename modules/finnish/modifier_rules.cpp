// The modifier rules: the last letters of a stem select, through a hashed
// key table, rules that undo consonant gradation and stem-vowel changes and
// hand each candidate form to the main-lexicon search.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/support/byte_order.h"
#include "engine/support/files.h"
#include "modules/finnish/morfo_context.h"

namespace lingu::finnish {
namespace {

constexpr auto Q84 = set_of<2>({{16, 22}});
constexpr auto Q86 = set_of<7>({{0, 0}});
// The two marks a candidate form can carry. In MatchWords a form with {0} needs an entry with a0
// non-zero, and one with {1} needs an entry with a low bit in a1.
constexpr auto Q87 = set_of<7>({{1, 1}});
constexpr auto Q89 = set_of<2>({{1, 1}, {16, 22}});
constexpr auto Q92 = set_of<2>({{14, 14}, {17, 17}});
constexpr auto Q90 = set_of<5>({{58, 65}});
constexpr auto kShared = set_of<5>({{23, 24}, {58, 65}});

// Every pointer is cleared after its release, so a second call does no harm. The slots point into
// muokkainPool and must be cleared with it.
void free_modifier(MorfoContext* c) {
  std::free(c->modifierKeys);
  std::free(c->modifierRules);
  std::free(c->changes);
  std::free(c->modifierFeatures);
  std::free(c->replacements);
  std::free(c->modifierBuckets);
  std::free(c->muokkainPool);
  c->modifierKeys = nullptr;
  c->modifierRules = nullptr;
  c->changes = nullptr;
  c->modifierFeatures = nullptr;
  c->replacements = nullptr;
  c->modifierBuckets = nullptr;
  c->muokkainPool = nullptr;
  for (auto& s : c->muokkainSlots) s = nullptr;
}

// A rule fits at once if its condition covers all features of the form. Otherwise three things are
// needed: a common member from kShared, a common 15 or both 14 and 17, and no member from 58 to 65
// that the condition lacks.
bool rule_fits(const Set* f, const Set* cond, MorfoContext* c) {
  bool within = true;
  for (int i = 0; i < 7; ++i) {
    // Sets may differ in length; words beyond the stored count read as empty.
    const uint16_t fw = i < f[0] ? f[1 + i] : 0;
    const uint16_t cw = i < cond[0] ? cond[1 + i] : 0;
    if ((fw & ~cw) != 0) within = false;
  }
  if (within) return true;
  reset_sets(c);
  const Set* common = Inter(f, cond, c);
  const bool shared = meets(common, kShared.data());
  const bool kind = has_member(common, 15) || Le(Q92.data(), common);
  const bool affixes = Le(Inter(f, Q90.data(), c), Inter(cond, Q90.data(), c)) != 0;
  reset_sets(c);
  return shared && kind && affixes;
}

// Builds one candidate and searches for it. With b 4, drop 2 and replacement KKA, the word KUKAN
// keeps KU and becomes KUKKA; stemOffset 0 makes KU the stem and KKA the ending that the entry
// must hold.
void MuokkainMake(const WordRecord* word, LexicalRecord* parent, bool front, const ChangeRecord& t, const Set* v,
                  uint32_t mode, int b, MorfoContext* c) {
  if (MakeMuokkainRecord(c) == 0) {
    c->stopSearch = 1;
    return;
  }
  ModifierRecord* m = c->muokkainBase[c->muokkainCount];
  const int keep = std::clamp(b - t.drop, 0, std::min<int>(word->length, kMaxWord));
  std::memcpy(m->word.text, word->text, static_cast<size_t>(keep));
  int length = keep;
  const int size = c->modifierCounts[4];
  for (int i = 0; i < 4 && t.replacement + i < size && length < kMaxWord; ++i) {
    unsigned char x = c->replacements[t.replacement + i];
    // A replacement has at most four letters, and a space ends a shorter one.
    if (x == ' ') break;
    if (front) {
      if (x == 'A') x = '[';
      else if (x == 'O') x = '\\';
      else if (x == 'U') x = 'Y';
    }
    m->word.text[length++] = x;
  }
  m->word.text[length] = 0;
  m->word.length = static_cast<uint8_t>(length);
  m->word.reserved = 0;
  m->stemLength = static_cast<uint8_t>(std::clamp(keep - t.stemOffset, 0, length));
  m->ruleCode = t.ruleCode;
  m->ruleMode = mode;
  Setncpy(m->features.data(), v, 16);
  m->jaotinIndex = c->jaotinCount;
  // Mode 1 asks for a whole-stem match. A hit ends all further rules through stopSearch, which the
  // loops of the callers test.
  if (MakeWordSearch(word, 1, parent, c->muokkainCount, c) != 0) {
    c->stopSearch = 1;
    ++c->analysisCount;
    c->lexCount = 0;
  }
}

void MuokkainApply(const WordRecord* word, LexicalRecord* parent, int chain, int b, const Set* f,
                   const JaotinState* j, MorfoContext* c) {
  // Rule 0 marks the end of a chain. The step count stops the loop even if the chain in the file
  // runs in a circle.
  for (int steps = 0; chain != 0 && c->stopSearch == 0 && steps <= c->modifierCounts[1]; ++steps) {
    const ModifierRule& rule = c->modifierRules[chain];
    const ChangeRecord& t = c->changes[rule.change];
    chain = rule.next;
    if (!rule_fits(f, c->modifierFeatures[t.condition].data(), c)) continue;
    // The sign chooses the direction: 3 asks for a boundary of at least 4, and -5 for one of at
    // most 4.
    if (t.lengthCondition >= 0 ? !(b > t.lengthCondition) : !(b < -t.lengthCondition)) continue;
    reset_sets(c);
    const Set* v = meets(f, Q89.data()) ? Q87.data() : Q86.data();
    uint32_t mode = t.ruleMode;
    // Mode 3 is settled here from the features, because MatchWords knows only modes 0 to 2.
    if (mode == 3) mode = meets(f, c->modifierFeatures[t.modeSet].data()) ? 1 : 0;
    bool front = j->stemClass == 1;
    // With the stem's harmony open and a back vowel in the replacement, the front form is tried
    // first and the plain one only if that finds nothing.
    if (j->stemClass == 0) {
      bool back = false;
      for (int i = 0; i < 5 && t.replacement + i < c->modifierCounts[4]; ++i)
        if (has_member(backvowel.data(), c->replacements[t.replacement + i])) back = true;
      if (back) MuokkainMake(word, parent, true, t, v, mode, b, c);
    }
    if (c->stopSearch == 0) MuokkainMake(word, parent, front, t, v, mode, b, c);
  }
}

}  // namespace

// Returns 0 on a short or inconsistent section. Arrays allocated by then stay in the context and
// are released by the next load or by CloseMuokkain.
int GetMuokkain(uint16_t* keys, uint16_t* rules, MorfoContext* c) {
  free_modifier(c);
  if (Skipheader(c->lexFile) == 0) return 0;
  unsigned char head[10];
  uint32_t got = 0;
  if (SLFRead(c->lexFile, 10, head, &got) != 0 || got != 10) return 0;
  uint16_t m[5];
  for (int i = 0; i < 5; ++i) m[i] = read_le16(head + 2 * i);
  std::memcpy(c->modifierCounts, m, sizeof m);
  *keys = m[0];
  *rules = m[1];
  // The last 3072 bytes are 1024 buckets of 2 bytes and the 1024 unused ones.
  const uint32_t length = 8u * m[0] + 4u * m[1] + 8u * m[2] + 16u * m[3] + m[4] + 3072u;
  // The section length is a 16-bit sum in this format.
  if (length > 65535 || m[0] == 0 || m[1] == 0 || m[2] == 0 || m[3] == 0) return 0;
  c->modifierKeys = static_cast<ModifierKey*>(std::calloc(m[0], sizeof(ModifierKey)));
  c->modifierRules = static_cast<ModifierRule*>(std::calloc(m[1], sizeof(ModifierRule)));
  c->changes = static_cast<ChangeRecord*>(std::calloc(m[2], sizeof(ChangeRecord)));
  c->modifierFeatures = static_cast<Set16*>(std::calloc(m[3], sizeof(Set16)));
  c->replacements = static_cast<unsigned char*>(std::calloc(m[4] + 1u, 1));
  c->modifierBuckets = static_cast<uint16_t*>(std::calloc(1024, sizeof(uint16_t)));
  c->muokkainPool = static_cast<ModifierRecord*>(std::calloc(63, sizeof(ModifierRecord)));
  if (c->modifierKeys == nullptr || c->modifierRules == nullptr || c->changes == nullptr ||
      c->modifierFeatures == nullptr || c->replacements == nullptr || c->modifierBuckets == nullptr ||
      c->muokkainPool == nullptr)
    return 0;
  SectionReader r{};
  if (!section_begin(&r, c->lexFile, length)) return 0;
  for (int i = 0; i < m[0]; ++i) {
    const unsigned char* p = section_take(&r, 8);
    if (p == nullptr) return 0;
    c->modifierKeys[i] = {read_le32(p), read_le16(p + 4), read_le16(p + 6)};
    // Links are checked against the counts while loading, since the search follows them without a
    // test of its own.
    if (c->modifierKeys[i].next >= m[0] || c->modifierKeys[i].firstRule >= m[1]) return 0;
  }
  for (int i = 0; i < m[1]; ++i) {
    const unsigned char* p = section_take(&r, 4);
    if (p == nullptr) return 0;
    c->modifierRules[i] = {read_le16(p), read_le16(p + 2)};
    if (c->modifierRules[i].next >= m[1] || c->modifierRules[i].change >= m[2]) return 0;
  }
  for (int i = 0; i < m[2]; ++i) {
    const unsigned char* p = section_take(&r, 8);
    if (p == nullptr) return 0;
    ChangeRecord& t = c->changes[i];
    t.drop = static_cast<int8_t>(p[0]);
    t.lengthCondition = static_cast<int8_t>(p[1]);
    t.stemOffset = static_cast<int8_t>(p[2]);
    t.ruleCode = p[3];
    t.ruleMode = p[4];
    t.replacement = p[5];
    t.condition = p[6];
    t.modeSet = p[7];
    if (t.condition >= m[3] || t.modeSet >= m[3] || (m[4] != 0 && t.replacement >= m[4])) return 0;
  }
  for (int i = 0; i < m[3]; ++i) {
    const unsigned char* p = section_take(&r, 16);
    if (p == nullptr) return 0;
    for (int k = 0; k < 8; ++k) c->modifierFeatures[i][k] = read_le16(p + 2 * k);
    // The first word of a set is its word count, and a Set16 has room for seven more.
    if (c->modifierFeatures[i][0] > 7) return 0;
  }
  for (uint32_t done = 0; done < m[4];) {
    const uint32_t piece = std::min<uint32_t>(m[4] - done, 1024);
    const unsigned char* p = section_take(&r, piece);
    if (p == nullptr) return 0;
    std::memcpy(c->replacements + done, p, piece);
    done += piece;
  }
  for (int i = 0; i < 1024; ++i) {
    const unsigned char* p = section_take(&r, 2);
    if (p == nullptr) return 0;
    c->modifierBuckets[i] = read_le16(p);
    if (c->modifierBuckets[i] >= m[0]) return 0;
  }
  // The section ends with 1024 bytes that nothing uses; a file cut there is
  // as short as any other.
  if (section_take(&r, 1024) == nullptr) return 0;
  c->muokkainSlots[0] = nullptr;
  // Slot 0 stays empty because modifier records are numbered from 1.
  for (int i = 1; i <= 63; ++i) c->muokkainSlots[i] = &c->muokkainPool[i - 1];
  return 1;
}

void CloseMuokkain(MorfoContext* c) { free_modifier(c); }

int MakeMuokkainRecord(MorfoContext* c) {
  // The highest usable slot is 63, so the test is made before counting up. The record is zeroed
  // because pool entries are used again.
  if (c->muokkainBase + c->muokkainCount >= &c->muokkainSlots[63]) {
    MorfoError("Muokkaimen overflow");
    c->overflow = 1;
    return 0;
  }
  ++c->muokkainCount;
  ModifierRecord* m = c->muokkainBase[c->muokkainCount];
  std::memset(m, 0, sizeof *m);
  return 1;
}

// Needs a current divider record and loaded tables, otherwise it does nothing. Ever longer endings
// of the stem are looked up, shortest first, until a search succeeds.
void Muokkain(const WordRecord* word, LexicalRecord* parent, MorfoContext* c) {
  if (c->jaotinCount == 0 || c->modifierKeys == nullptr) return;
  JaotinState* j = c->jaotinBase[c->jaotinCount];
  const int b = FindStemBoundary(j->positions.data(), word->length);
  // Works on a copy: the trimmed set serves only to choose rules, while the divider keeps its
  // features for MatchWords.
  Set16 f = j->features;
  reset_sets(c);
  if (meets(f.data(), Affixset.data())) {
    Setncpy(f.data(), Diff(f.data(), mcomparatset.data(), c), 16);
    if (meets(f.data(), nominalset.data())) remove_member(f.data(), 61);
    if (meets(Diff(f.data(), jset.data(), c), Affixset.data())) Setncpy(f.data(), Diff(f.data(), jset.data(), c), 16);
  }
  reset_sets(c);
  const int k = std::min(b, 6);
  uint32_t key = 0;
  for (int i = 1; i <= k && c->stopSearch == 0; ++i) {
    const unsigned char letter = word->text[b - i];
    if (letter < 63) continue;
    // Letters are packed from the end with 5 bits each, so six take 30 bits. For KUKKA, A gives 2,
    // K makes it 2 * 32 + 12 = 76, and the next K 2444, which falls into bucket 396.
    key = key * 32 + static_cast<uint32_t>(letter - 63);
    int record = c->modifierBuckets[key % 1024];
    for (int steps = 0; record != 0 && c->stopSearch == 0 && steps <= c->modifierCounts[0]; ++steps) {
      // Different keys can share a bucket, so the full key decides. It occurs once as far as the
      // search is concerned: the first match ends the chain.
      if (c->modifierKeys[record].key == key) {
        MuokkainApply(word, parent, c->modifierKeys[record].firstRule, b, f.data(), j, c);
        break;
      }
      record = c->modifierKeys[record].next;
    }
  }
  // Done after the rules, so that their searches still see the old features; from then on the
  // divider carries member 1 instead of 0.
  if (meets(j->features.data(), Q84.data())) {
    Set16 g = j->features;
    remove_member(g.data(), 0);
    Insmem(1, g.data(), 7);
    j->features = g;
  }
}

}  // namespace lingu::finnish
