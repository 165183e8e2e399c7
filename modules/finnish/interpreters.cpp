// The rule interpreters: the whole word part in the intermediate lexicon,
// else the divider walk from the end of the word (each cut marks a boundary,
// checks the vowel harmony, looks the stem up and lets the modifier rules
// make lexicon forms), else the fallback for numerals and words with digits,
// colons or apostrophes.
#include <cstring>

#include "modules/finnish/morfo_context.h"

namespace lingu::finnish {
namespace {

constexpr auto Q95 = set_of<4>({{1, 3}, {8, 9}, {11, 11}, {18, 18}, {20, 21}, {24, 24}, {26, 26}, {28, 28},
                                {30, 30}, {34, 34}, {39, 39}, {42, 42}});
constexpr auto Q96 = set_of<1>({{0, 0}});
constexpr auto Q101 = set_of<5>({{1, 1}, {16, 19}, {22, 22}, {50, 57}, {66, 71}});
constexpr auto Q102 = set_of<2>({{26, 27}});
constexpr auto Q108 = set_of<2>({{25, 25}, {32, 32}});
constexpr auto Q112 = set_of<2>({{16, 24}});
constexpr auto Q114 = set_of<2>({{25, 25}});
constexpr auto Q115 = set_of<3>({{32, 32}});
constexpr auto Q118 = set_of<1>({{1, 1}});
constexpr auto Q119 = set_of<5>({{0, 0}, {15, 15}, {25, 27}, {73, 74}});
constexpr auto Q120 = set_of<7>({{11, 11}, {23, 24}, {58, 100}});
constexpr auto Q122 = set_of<6>({{65, 65}, {69, 69}, {73, 73}, {79, 79}, {85, 85}, {89, 89}, {91, 93}});
constexpr auto Q124 = set_of<5>({{0, 0}, {5, 5}, {15, 15}, {25, 25}, {32, 32}, {73, 74}});
constexpr auto Q125 = set_of<1>({{5, 5}});
constexpr auto Q126 = set_of<1>({{0, 0}});
// Indexed by digit, in the codes of harmony_of: 2 for back, 1 for front. So 6 takes a back ending,
// as in 6:ssa, and 4 a front one, as in 4:ssä.
constexpr int kDigitHarmony[10] = {2, 1, 2, 2, 1, 1, 2, 1, 2, 1};
// Calls of the divider walk one analysis may make; a rule set whose
// continuations loop ends there instead of recursing without end.
constexpr int kWalkBudget = 20000;

// One instance is shared by a whole walk, so budget, found and modify carry over between branches,
// while the state and the allowed continuations are passed by value.
struct WalkArgs {
  const WordRecord* converted;
  const WordRecord* plain;
  const uint32_t* codes;
  uint32_t harmony;
  LexicalRecord* parent;
  int subPart;
  uint8_t found;
  uint8_t modify;
  int budget;
};

using Set4 = std::array<uint16_t, 5>;

// F := (F - category) ∪ (A ∩ category) when A has members of the category.
void replace_category(Set16* f, const Set* a, const Set* category, MorfoContext* c) {
  if (!meets(a, category)) return;
  reset_sets(c);
  Setncpy(f->data(), Union(Diff(f->data(), category, c), Inter(a, category, c), c), 16);
  reset_sets(c);
}

// Folds one divider action into the state at boundary q. Members of a that fall in a category
// replace those an earlier cut put there, while the Q120 members accumulate. The walk cuts from
// the end of the word, so an inner ending overrides an outer one.
void JaotinMark(int q, const Set* a, uint32_t kind, JaotinState* s, MorfoContext* c) {
  Set16& f = s->features;
  reset_sets(c);
  Setncpy(f.data(), Union(f.data(), Inter(a, Q120.data(), c), c), 16);
  reset_sets(c);
  if (has_member(a, 1)) Setncpy(f.data(), Union(Diff(f.data(), Q119.data(), c), Q118.data(), c), 16);
  reset_sets(c);
  replace_category(&f, a, mainset.data(), c);
  replace_category(&f, a, nominalset.data(), c);
  // An action whose only form member is 32 leaves the form already found in place; the number
  // below treats 25 the same way.
  if (!Le(Inter(a, formset.data(), c), Q115.data())) replace_category(&f, a, formset.data(), c);
  reset_sets(c);
  if (!Le(Inter(a, numberset.data(), c), Q114.data())) replace_category(&f, a, numberset.data(), c);
  reset_sets(c);
  replace_category(&f, a, suffixset.data(), c);
  if (meets(a, Q112.data())) remove_member(f.data(), 74);
  replace_category(&f, a, timeset.data(), c);
  // 73 survives only while 25 and 32 are both present; the start state holds all three, so a cut
  // that displaces either also drops 73.
  if (!Le(Q108.data(), f.data())) remove_member(f.data(), 73);
  reset_sets(c);
  Insmem(q, s->positions.data(), 8);
  if (kind <= 9) {
    // Slot 4 keeps the first boundary stored, the one nearest the end of the word; the other slots
    // take the latest.
    if (!(kind == 4 && s->slots[4] != 0)) s->slots[kind] = static_cast<uint8_t>(q);
  }
}

int harmony_of(unsigned char ch) {
  if (has_member(backvowel.data(), ch)) return 2;
  if (has_member(frontvowel.data(), ch)) return 1;
  return 0;
}

// Compares the harmony before the boundary (st) with that of the ending (e); 0 on either side
// agrees with any unmixed partner. TALO gives 2, so an ending with Ä, which gives 1, is refused.
// Returns 1 to accept; words with flag 4 but neither 1 nor 2 pass untested and leave stemClass
// unchanged.
int StemHarmonyCheck(const WordRecord* plain, uint32_t harmony, JaotinState* s, MorfoContext* c) {
  const uint16_t wf = c->wordFlags;
  if ((wf & 4) != 0 && (wf & 3) == 0) return 1;
  const int n = plain->length;
  const int b = FindStemBoundary(s->positions.data(), n);
  // The ending's harmony is that of its last harmony vowel; an ending that
  // mixes back and front vowels (annettäva) fits no stem, and no Finnish
  // ending has an å.
  int e = 0;
  bool back = false, front = false;
  for (int i = b; i < n; ++i) {
    if (plain->text[i] == ']') return 0;
    const int h = harmony_of(plain->text[i]);
    if (h == 2) back = true;
    if (h == 1) front = true;
    if (h != 0) e = h;
  }
  int st = 0;
  if (b >= 1) {
    const unsigned char ch = plain->text[b - 1];
    if (ch >= '1' && ch <= '9') {
      st = kDigitHarmony[ch - '0'];
    } else if (ch == '0') {
      // A zero after 1 to 9 is read as a ten, front like kymmenen, so 20 gives 1; the last zero of
      // 100 follows another zero and gives 2.
      st = (b >= 2 && plain->text[b - 2] >= '1' && plain->text[b - 2] <= '9') ? 1 : kDigitHarmony[0];
    } else if (ch == 'Y') {
      st = 0;
    } else {
      // The nearest vowel decides even when harmony_of gives 0 for it; the search does not go on
      // to an earlier one.
      for (int i = b - 1; i >= 0; --i) {
        if (!has_member(Q122.data(), plain->text[i])) continue;
        st = harmony_of(plain->text[i]);
        break;
      }
    }
  }
  int answer = 1;
  if (!(back && front) && (st == e || st == 0 || e == 0)) {
    s->stemClass = static_cast<uint32_t>(st != 0 ? st : e);
  } else {
    // A clash is reported as well as refused. The target is the stem's harmony, or the ending's
    // last one when the stem is neutral and the ending itself is mixed.
    c->status |= 0x100000;
    c->harmonyTarget = static_cast<uint8_t>(st != 0 ? st : e);
    MakeAlternative(b, 0, 4, c);
    answer = 0;
  }
  if (harmony == 0 || harmony == 1) s->stemClass = 1;
  return answer;
}

// Walks the divider trie leftwards from boundary p, a 1-based position with text[p - 2] as the
// letter before it. Each node goes deeper first, so longer endings are tried before shorter ones,
// and then runs its own actions. An accepted action may try the stem here, and may also restart at
// the root with the same p to find a further ending.
void JaotinWalk(int node, int p, JaotinState s, Set4 e, WalkArgs* w, MorfoContext* c) {
  if (--w->budget < 0) {
    c->stopSearch = 1;
    return;
  }
  const DividerNode& nd = c->dividerNodes[node];
  // In a node, byte 0 heads the action list, bytes 1 to 28 are the children for codes 63 to 90
  // with 0 for none, byte 29 selects the set that gates the actions and byte 30 the one that gates
  // the whole subtree.
  if (!meets(e.data(), c->dividerNodeSets[nd.bytes[30]].data()) || p < 2) return;
  const unsigned char ch = w->converted->text[p - 2];
  const bool attached = ch == ':' || (ch == '\'' && !(p >= 3 && is_vowel(c, w->converted->text[p - 3])));
  if (!is_empty(e.data()) && !attached && ch >= 63 && ch - 63 <= 27 && nd.bytes[1 + ch - 63] != 0)
    JaotinWalk(nd.bytes[1 + ch - 63], p - 1, s, e, w, c);
  if (!meets(e.data(), c->dividerNodeSets[nd.bytes[29]].data()) || c->stopSearch != 0) return;
  const uint16_t wf = c->wordFlags;
  // Index 0 ends the list; the step limit ends one that links back into itself.
  for (int ai = nd.bytes[0], steps = 0; ai != 0 && c->stopSearch == 0 && steps <= c->dividerCounts[1];
       ai = c->dividerActions[ai].next, ++steps) {
    const DividerAction& a = c->dividerActions[ai];
    const Set* af = c->dividerFeatures[a.features].data();
    if (!meets(e.data(), c->dividerContinuations[a.condition].data())) continue;
    if (!has_member(c->dividerLetterSets[a.letters1].data(), static_cast<int>(w->codes[p - 1]))) continue;
    if ((wf & 4) == 0 && p != 2 && !has_member(c->dividerLetterSets[a.letters2].data(), static_cast<int>(w->codes[p - 2])))
      continue;
    reset_sets(c);
    // Members 26 and 27 exclude each other over all the cuts made so far, not only within this
    // action.
    const bool refused = Le(Q102.data(), Union(s.features.data(), af, c)) != 0 ||
                         (w->subPart != 0 && (wf & 8) == 0 && meets(af, Q101.data()));
    reset_sets(c);
    if (refused) continue;
    const JaotinState saved = s;
    // After a colon the boundary goes before the colon itself: in EU:N the cut before N has p = 4
    // but is marked as 3.
    JaotinMark(attached ? p - 1 : p, af, a.kind, &s, c);
    const Set* cont = c->dividerContinuations[a.continuation].data();
    // Member 0 in the continuation set means no stem may be tried at this cut; only the further
    // walk below can use it.
    if (!has_member(cont, 0) && !((wf & 4) != 0 && !attached)) {
      reset_sets(c);
      if (has_member(s.features.data(), 14) && !meets(s.features.data(), Union(nominalset.data(), suffixset.data(), c)))
        Insmem(57, s.features.data(), 7);
      reset_sets(c);
      if (StemHarmonyCheck(w->plain, w->harmony, &s, c) != 0) {
        uint8_t found = 0;
        if ((wf & 0x807) == 0) {
          WordRecord copy = *w->plain;
          IntermLexSearch(0, &s, &copy, w->harmony, w->parent, w->subPart, &found, c);
        }
        if (found != 0) s.hit = 1;
        w->found = found;
        // The division is recorded whether or not the stem was found, because InterpretFallback
        // goes through these records later.
        if (MakeJaotinRecord(c) != 0) *c->jaotinBase[c->jaotinCount] = s;
        else c->stopSearch = 1;
        c->stopSearch = static_cast<uint8_t>(c->stopSearch != 0 && found != 0);
        if (found != 0) ++c->analysisCount;
        // modify is not turned on again within a walk: a stem found without feature74, or an
        // attached cut, ends the modifier rules for all later branches.
        w->modify = static_cast<uint8_t>(w->modify != 0 && !attached && (found == 0 || c->feature74 != 0));
        c->lexCount = 0;
        if (c->stopSearch == 0 && w->modify != 0) Muokkain(w->plain, w->parent, c);
      }
    }
    if (c->stopSearch == 0 && !is_empty(cont) && !attached) {
      Set4 next{};
      reset_sets(c);
      Setncpy(next.data(), Diff(cont, Q96.data(), c), 10);
      reset_sets(c);
      JaotinWalk(c->rootNode, p, s, next, w, c);
    }
    s = saved;
  }
}

// Takes two routes over the recorded divisions: first each stem through MakeWordSearch, then, if
// that found nothing and flag 1 is set, a lexical record built without a lookup. With no divisions
// each loop has the single index 0, which stands for the undivided word.
void InterpretFallback(const WordRecord* plain, LexicalRecord* parent, int subPart, MorfoContext* c) {
  uint16_t& wf = c->wordFlags;
  const int records = c->jaotinCount;
  bool foundA = false;
  if ((wf & 0x306) != 0 || ((wf & 0x800) != 0 && (wf & 1) == 0 && records > 0)) {
    const int first = records > 0 ? 1 : 0;
    const int last = records > 0 ? records : 0;
    for (int i = first; i <= last; ++i) {
      if (i > 0 && has_member(c->jaotinBase[i]->features.data(), 11)) continue;
      if (MakeMuokkainRecord(c) == 0) {
        c->stopSearch = 1;
        continue;
      }
      ModifierRecord* m = c->muokkainBase[c->muokkainCount];
      int stem = plain->length;
      if (i > 0) {
        stem = FindStemBoundary(c->jaotinBase[i]->positions.data(), plain->length);
        if (stem < 2 && (wf & 1) == 0) wf = static_cast<uint16_t>(wf | 2);
      }
      m->word = *plain;
      m->word.length = static_cast<uint8_t>(stem);
      m->word.text[stem] = 0;
      SetCharflags(&m->word, &c->apostrophePos, c);
      Setncpy(m->features.data(), Q126.data(), 16);
      m->stemLength = m->word.length;
      m->ruleCode = 1;
      m->ruleMode = 2;
      m->jaotinIndex = static_cast<uint16_t>(i);
      if (MakeWordSearch(plain, 1, parent, c->muokkainCount, c) != 0) {
        c->stopSearch = 1;
        ++c->analysisCount;
        if (i == 0) wf = 0x100;
        foundA = true;
      } else if (i == 0) {
        break;
      }
    }
    if (foundA) return;
  }
  if ((wf & 1) == 0 || ((wf & 0x806) != 0 && records == 0)) return;
  const int first = records > 0 ? 1 : 0;
  const int last = records > 0 ? records : 0;
  for (int i = first; i <= last; ++i) {
    if (subPart != 0 && parent != nullptr) {
      const Set* pf = parent->features.data();
      if (!(has_member(pf, 3) || has_member(pf, 4) || has_member(pf, 5) || has_member(pf, 103)) || has_member(pf, 12))
        return;
      if ((wf & 8) == 0) {
        if ((wf & 1) != 0) {
          MakeAlternative(plain->length, '-', 2, c);
          c->status |= 0x200;
        }
        return;
      }
      remove_member(parent->features.data(), 101);
    }
    if ((wf & 4) != 0 && (wf & 1) != 0 && i > 0) {
      // With flags 4 and 1 both set, only a division whose ending starts with the colon counts, as
      // in 5:N.
      const int b = FindStemBoundary(c->jaotinBase[i]->positions.data(), plain->length);
      if (b >= plain->length || plain->text[b] != ':') continue;
    }
    if ((wf & 2) != 0 && records > 0 && i > 0 && has_member(c->jaotinBase[i]->features.data(), 11)) return;
    c->capClass = 0;
    c->capMap[0] = c->capMap[1] = 0;
    MakeAlternative(0, 0, 3, c);
    if (MakeLexRecord(c) == 0) {
      c->stopSearch = 1;
      return;
    }
    LexicalRecord* r = c->lexBase[c->lexCount];
    r->kind = 2;
    r->modifierIndex = static_cast<uint16_t>(i);
    r->split = 0;
    r->entryRef = (wf & 0x300) != 0 ? 2 : 1;
    r->capClass = 0;
    r->capMap[0] = r->capMap[1] = 0;
    reset_sets(c);
    if ((wf & 1) != 0) {
      // A division keeps its own features and gains 5; the undivided word gets Q124, which is the
      // start state's set plus 5.
      if (i > 0) Setncpy(r->features.data(), Union(c->jaotinBase[i]->features.data(), Q125.data(), c), 16);
      else Setncpy(r->features.data(), Q124.data(), 16);
    } else if ((wf & 4) != 0 && i > 0) {
      Setncpy(r->features.data(), Diff(c->jaotinBase[i]->features.data(), classet.data(), c), 16);
    } else {
      Setncpy(r->features.data(), empty_set.data(), 16);
    }
    reset_sets(c);
    // There is no return here, so the loop can add a record for each remaining division.
    c->stopSearch = 1;
    ++c->analysisCount;
  }
}

// The interpreter state every analysis begins with.
constexpr JaotinState kTemplate = [] {
  JaotinState s{};
  s.positions[0] = 1;
  const auto f = set_of<7>({{0, 0}, {15, 15}, {25, 25}, {32, 32}, {73, 74}});
  for (size_t i = 0; i < f.size(); ++i) s.features[i] = f[i];
  return s;
}();

}  // namespace

// Boundaries are found in converted but applied to plain, so positions must agree between the two.
// codes must reach index converted->length, which the first step of the walk can read. jaotinCount
// is not reset here, and the fallback takes the records up to it as divisions of this word.
void Interpret(const WordRecord* converted, const uint32_t* codes, const WordRecord* plain, LexicalRecord* parent,
               uint32_t harmony, int subPart, MorfoContext* c) {
  c->state = kTemplate;
  c->feature74 = 0;
  WalkArgs w{converted, plain, codes, harmony, parent, subPart, 0, 0, kWalkBudget};
  const uint16_t wf = c->wordFlags;
  if ((wf & (32 | 2 | 4)) != 0 || ((wf & 64) != 0 && (wf & 0x303) == 0)) {
    // With none of the 0x347 bits set, flag 32 must have led here, since 2, 4 and 64 are among
    // those bits. Only then is the whole word looked up first, and a hit skips both the walk and
    // the fallback.
    if ((wf & 0x347) == 0) {
      uint8_t found = 0;
      WordRecord copy = *plain;
      IntermLexSearch(1, &c->state, &copy, harmony, parent, subPart, &found, c);
      c->stopSearch = found;
      if (found != 0) ++c->analysisCount;
      c->lexCount = 0;
    } else {
      c->stopSearch = 0;
    }
    if (c->stopSearch == 0 && c->dividerNodes != nullptr) {
      Set4 e{};
      Setncpy(e.data(), Q95.data(), 10);
      w.modify = (wf & 1) != 0 ? 0 : 1;
      JaotinWalk(c->rootNode, converted->length + 1, c->state, e, &w, c);
    }
  }
  // When the outer flag test fails, stopSearch still has its value from before the call, so it
  // must be 0 on entry for the fallback to run.
  if (c->stopSearch == 0) InterpretFallback(plain, parent, subPart, c);
}

}  // namespace lingu::finnish
