// The Finnish module's entry: opening and closing the module, and for every
// word the analysis of the word, its compound splits, its alternative
// spellings (each re-analysed, the ones that analyse kept) and its
// hyphenation points.
#include <algorithm>
#include <cstring>

#include "engine/support/text.h"
#include "modules/finnish/morfo_context.h"

// The context's bytes are reserved elsewhere, as a block of kMorfoContextBytes, so a field added
// to MorfoContext may need that constant raised too.
static_assert(sizeof(lingu::finnish::MorfoContext) <= kMorfoContextBytes,
              "the word layer allocates the Finnish module's context with kMorfoContextBytes");

namespace lingu::finnish {
namespace {

// Size of the buffer in which Morfo gathers kept spellings, terminators included; altBytes is also
// set to it before each repeated analysis. The value must fit altBytes, which is one byte wide.
constexpr int kAlternativeBytes = 240;
// Index 0 of the request's capitalisation entries belongs to the word itself, so 19 kept spellings
// use indexes 1 to 19, just inside the limit of 20 in copy_capitalisation.
constexpr int kMaxKept = 19;

// Records are counted from 1: a level's records stand at base[1] to base[count]. This lets
// AnalyseWord open a nested level by adding the count to the base; with 3 records in use, the
// nested base[1] is slot 4.
void reset_levels(MorfoContext* c) {
  c->jaotinBase = c->jaotinSlots;
  c->muokkainBase = c->muokkainSlots;
  c->lexBase = c->lexSlots;
  c->jaotinCount = c->muokkainCount = c->lexCount = 0;
  reset_sets(c);
}

// Joins both halves into 64 bits so that the lowest bit of mask[0] carries into the top of
// mask[1]: {1, 0} becomes {0, 0x80000000}.
void shift_mask_right(uint32_t mask[2]) {
  const uint64_t m = ((uint64_t{mask[0]} << 32) | mask[1]) >> 1;
  mask[0] = static_cast<uint32_t>(m >> 32);
  mask[1] = static_cast<uint32_t>(m);
}

// The length serves only to pick the margins; the text passed on is the whole plain word, with the
// offset telling where the part begins. No output text is asked for, so the result is the marks in
// hyphenMask.
void hyphenate_part(const WordRecord* plain, int offset, int subPart, int length, MorfoContext* c) {
  const uint8_t left = LMargin(c->hyph.margins, static_cast<uint8_t>(subPart), length);
  const uint8_t right = RMargin(c->hyph.margins, static_cast<uint8_t>(subPart), length);
  Hyphenate(plain->text, nullptr, c->hyphenMask, static_cast<int16_t>(offset), &c->hyph, left, right);
}

// Also runs after a load that stopped halfway, so each of the four closers must cope with a
// section that was not loaded.
void release_all(MorfoContext* c) {
  CloseIntermLex(c);
  CloseJaotin(c);
  CloseMuokkain(c);
  CloseLex(c);
}

// Index 0 is the word as given and index k the k-th kept spelling. Only slot 0 of capOut reaches
// the request, so MorfoBestAlternative, an argument of every call, has run before the copy.
void copy_capitalisation(MorfoRequest* q, int index, uint8_t chosen, MorfoContext* c) {
  if (index < 20) q->variantChosen[index] = chosen;
  q->anCase[index] = c->capOut.capClass[0];
  q->anMapHi[index] = c->capOut.map1[0];
  q->anMapLo[index] = c->capOut.map2[0];
}

// Seeds slot 0 with the capitalisation of the input, so there is something to report even if the
// analysis adds no variant. The maps are carried over only for classes from 3 up and are otherwise
// zero. capIn must be set before the call.
void clear_variants(MorfoContext* c) {
  c->capOut = {};
  c->capOut.capClass[0] = c->capIn.capClass;
  if (c->capIn.capClass >= 3) {
    c->capOut.map1[0] = c->capIn.map[0];
    c->capOut.map2[0] = c->capIn.map[1];
  }
  c->capOut.count = 0;
}

}  // namespace

int MorfoInit(int op, const char* name, const char* dir, MorfoContext* c) {
  if (op != 1) return 0;
  c->searchMode = 1;
  reset_levels(c);
  ConversionInit();
  // Only the pointer is kept, so the directory string must outlive the context's use of it; Morfo
  // passes the request's own buffer.
  c->morphDir = dir;
  // Both handles get -1 before the first load step, because in a zero-filled context they would
  // read 0, and release_all may run as soon as that step fails.
  c->lexFile = -1;
  c->windowFile = -1;
  uint16_t entries = 0, keys = 0, rules = 0;
  uint8_t nodes = 0, actions = 0;
  if (GetLexicon(name, c) == 0 || GetIntermLex(&entries, c) == 0 || GetJaotin(&nodes, &actions, c) == 0 ||
      GetMuokkain(&keys, &rules, c) == 0) {
    // A failed load releases what the earlier steps loaded.
    release_all(c);
    return 0;
  }
  c->initialised = 1;
  return 1;
}

// Returns 0 whether or not anything was released. Clearing the flag makes a second call do
// nothing.
int MorfoEnd(MorfoContext* c) {
  if (c->initialised == 0) return 0;
  release_all(c);
  c->initialised = 0;
  return 0;
}

int Morfo_Interpretation(MorfoContext* c, const unsigned char* text, int length, int* count) {
  c->overflow = 0;
  *count = 0;
  // Lengths 0 to 63 are analysed, which leaves room for the terminator; other lengths count as not
  // found.
  if (length >= kMaxWord || length < 0) return 0;
  c->word.length = static_cast<uint8_t>(length);
  c->word.reserved = 0;
  std::memcpy(c->word.text, text, static_cast<size_t>(length));
  c->word.text[length] = 0;
  c->analysisCount = 0;
  c->status = 0;
  c->apostrophePos = 0;
  c->stopSearch = 0;
  reset_levels(c);
  InitSearch(c);
  // AnalyseWord takes a writable record, so it works on a copy and c->word keeps the letters as
  // given.
  WordRecord copy = c->word;
  const int found = AnalyseWord(&copy, nullptr, c);
  *count = c->analysisCount;
  // An overflow during the analysis cancels a success, though the number of analyses is still
  // reported.
  return c->overflow != 0 ? 0 : found;
}

// Analyses one word, or with a parent the first part of a split, and calls SplitCompound when the
// direct way fails; SplitCompound calls back here for the remaining front part. Each level places
// its records behind those of the level above and drops them on return. Status, analysisCount,
// stopSearch and the hyphen mask are not restored, so they carry results outwards.
int AnalyseWord(WordRecord* word, LexicalRecord* parent, MorfoContext* c) {
  const int subPart = parent != nullptr ? 1 : 0;
  JaotinState** jb = c->jaotinBase;
  ModifierRecord** mb = c->muokkainBase;
  LexicalRecord** lb = c->lexBase;
  const uint16_t jc = c->jaotinCount, mc = c->muokkainCount, lc = c->lexCount;
  const uint16_t flags = c->wordFlags;
  c->jaotinBase += jc;
  c->muokkainBase += mc;
  c->lexBase += lc;
  c->jaotinCount = c->muokkainCount = c->lexCount = 0;
  c->stopSearch = 0;

  SetCharflags(word, &c->apostrophePos, c);
  WordRecord converted{}, plain{};
  uint32_t codes[kMaxWord + 2] = {};
  uint32_t harmony = 1;
  CnvInput(word, &converted, codes, &plain, &harmony, &c->tripleVowelPos, c);

  int found = 0;
  bool done = false;
  // Whole words with these flags are accepted unanalysed if the options say so: they count as
  // found with analysisCount still 0, and get no hyphenation points.
  if (parent == nullptr && (((c->options & 1) != 0 && (c->wordFlags & 0x200) != 0) ||
                            ((c->options & 2) != 0 && (c->wordFlags & 0x102) != 0))) {
    found = 1;
    done = true;
  }
  if (!done) {
    if (converted.length != 0) {
      const uint16_t before = c->analysisCount;
      Interpret(&converted, codes, &plain, parent, harmony, subPart, c);
      // Interpret returns nothing; growth of the analysis count is the sign that it succeeded.
      if (c->analysisCount > before) {
        found = 1;
        // The word analyses, but lacks an apostrophe at the noted place (0 means no such place).
        // It is turned into a failure that offers the spelling with the apostrophe, and status bit
        // 0x2000 records this.
        if (c->tripleVowelPos != 0 && c->tripleVowelPos != c->apostrophePos) {
          found = 0;
          MakeAlternative(c->tripleVowelPos - 1, '\'', 2, c);
          c->status |= 0x2000;
        } else if (c->hyphenate != 0 && (c->wordFlags & 0x1107) == 0) {
          hyphenate_part(&plain, 0, subPart, plain.length, c);
        }
      }
    }
    // The split works from the modifier and divider records that Interpret left on this level, so
    // it needs at least one of each and must run before the bases are restored.
    if (found == 0 && word->length > 4 && c->muokkainCount != 0 && c->jaotinCount != 0 && c->stopSearch == 0 &&
        (c->wordFlags & 0x300) == 0)
      found = SplitCompound(word, &plain, parent, subPart, c);
    // An unanalysed whole word is still hyphenated, as one piece. A failed part is not, since its
    // split is then rejected and its marks would stay in the shared mask.
    if (found == 0 && c->hyphenate != 0 && parent == nullptr && (c->wordFlags & 0x1107) == 0)
      hyphenate_part(&plain, 0, 0, plain.length, c);
    // The highest bit stands for the first letter, so a right shift moves every point one letter
    // on. Only the outermost level does it, once, after all parts have set their marks.
    if (c->hyphenate != 0 && (c->wordFlags & 16) != 0 && parent == nullptr) shift_mask_right(c->hyphenMask);
  }
  c->jaotinBase = jb;
  c->muokkainBase = mb;
  c->lexBase = lb;
  c->jaotinCount = jc;
  c->muokkainCount = mc;
  c->lexCount = lc;
  c->wordFlags = flags;
  return found;
}

// Works in two rounds. The first searches with every eligible modifier record and notes the
// smallest split it gives; the second repeats the searches in order of that split and analyses the
// letters before it as a word of their own. The first front part that analyses ends the search.
// The first round keeps only positions, which is why the search is repeated.
int SplitCompound(WordRecord* word, WordRecord* plain, LexicalRecord* parent, int subPart, MorfoContext* c) {
  const uint16_t flags = c->wordFlags;
  struct Candidate {
    int position;
    int modifier;
  };
  // Modifier records are counted from 1 in 64 slots, so at most 63 can become candidates.
  Candidate list[63];
  int count = 0;
  const auto eligible = [&](int i) {
    const ModifierRecord* m = c->muokkainBase[i];
    if (m->word.length <= 3) return false;
    // A record without a valid divider index is judged by the constant set Q127 instead.
    const Set* f = m->jaotinIndex > 0 && m->jaotinIndex <= c->jaotinCount
                       ? c->jaotinBase[m->jaotinIndex]->features.data()
                       : Q127.data();
    // The set area is reset on both sides of the test, so the result of Inter must not be used
    // after the second reset.
    reset_sets(c);
    const bool plainNoun = Eq(Inter(f, Q4.data(), c), Q3.data()) != 0;
    reset_sets(c);
    return !plainNoun;
  };
  const int modifiers = c->muokkainCount;
  for (int i = 1; i <= modifiers && count < 63; ++i) {
    c->lexCount = 0;
    if (!eligible(i)) continue;
    if (MakeWordSearch(plain, 4, parent, i, c) == 0 || c->lexCount == 0 || c->stopSearch != 0) continue;
    int position = 255;
    for (int k = 1; k <= c->lexCount && c->stopSearch == 0; ++k) position = std::min<int>(position, c->lexBase[k]->split);
    // Insertion sort by position; equal positions keep their order. Modifiers 1, 2 and 4 with
    // positions 5, 3 and 5 end up as 2, 1, 4.
    int at = count;
    while (at > 0 && list[at - 1].position > position) --at;
    std::memmove(list + at + 1, list + at, sizeof(Candidate) * static_cast<size_t>(count - at));
    list[at] = {position, i};
    ++count;
  }
  int result = 0;
  if (count == 0 || c->stopSearch != 0) {
    c->wordFlags = flags;
    return 0;
  }
  for (int n = 0; n < count && c->stopSearch == 0; ++n) {
    const int i = list[n].modifier;
    if (eligible(i) && MakeWordSearch(plain, 4, parent, i, c) != 0) {
      const int records = c->lexCount;
      for (int k = 1; k <= records && c->stopSearch == 0; ++k) {
        LexicalRecord* last = c->lexBase[k];
        const int split = last->split;
        // A split at either end would leave one of the two parts empty.
        if (split < 1 || split >= word->length) continue;
        // Only the length is cut; the text still holds the whole word, so the front part must be
        // read by its length and not up to the terminator.
        WordRecord first = *word;
        first.length = static_cast<uint8_t>(split);
        // The front part starts without the whole word's flags; the saved ones return at the end.
        c->wordFlags = 0;
        // AnalyseWord moves lexBase by this count, so it must cover all records still being
        // walked, or the nested level would overwrite them.
        c->lexCount = static_cast<uint16_t>(records);
        if (AnalyseWord(&first, last, c) != 0) {
          c->stopSearch = 1;
          result = 1;
          if (c->hyphenate != 0) {
            // The nested call has already marked the front part; this marks the part from the
            // split on.
            hyphenate_part(plain, split, subPart, 0, c);
            // Marks the boundary on the last letter of the front part: split 5 sets bit 4,
            // 0x08000000 in the first half; split 40 sets bit 39, 0x01000000 in the second. No
            // mark is added where the word already has a hyphen.
            if (plain->text[split - 1] != '-' && split - 1 < 64)
              c->hyphenMask[(split - 1) / 32] |= 0x80000000u >> ((split - 1) % 32);
          }
        }
      }
    }
    reset_sets(c);
  }
  c->wordFlags = flags;
  return result;
}

}  // namespace lingu::finnish



// Operation 1 opens the module, 2 closes it and 3 analyses a word. The return value is 1 for
// success or a found word; q->result gives the detail, such as 8 for a module that is not ready,
// 10 for found and 2 for not found but with spellings to offer.
int32_t Morfo(::MorfoRequest* q) {
  if (q == nullptr || q->context == nullptr) return 0;
  auto* c = reinterpret_cast<lingu::finnish::MorfoContext*>(q->context);
  namespace fi = lingu::finnish;
  switch (q->op) {
    case 1: {
      q->analysed = 0;
      if (q->budget == 0) q->budget = 128;
      c->cacheBudget = q->budget;
      if (c->initialised == 0) {
        // The names are passed on as C strings, so the last byte of each array is forced to zero.
        q->morphDir[sizeof q->morphDir - 1] = 0;
        q->morphName[sizeof q->morphName - 1] = 0;
        if (fi::MorfoInit(1, q->morphName, q->morphDir, c) == 0) {
          c->initialised = 0;
          q->result = 8;
          return 0;
        }
      }
      if (q->hyphenate != 0) {
        c->hyph.option = q->hyphOption;
        q->hyphDir[sizeof q->hyphDir - 1] = 0;
        q->hyphName[sizeof q->hyphName - 1] = 0;
        // On failure the morph sections stay loaded and initialised stays set, so a later opening
        // with hyphenate set again retries only this step.
        if (fi::inithyphen(q->hyphDir, q->hyphName, &c->hyph) == 0) {
          q->result = 8;
          q->hyphenate = 0;
          return 0;
        }
        static constexpr uint8_t kMargins[8] = {2, 2, 2, 2, 0, 0, 2, 2};
        std::memcpy(c->hyph.margins, kMargins, sizeof kMargins);
      }
      c->initialised = 1;
      q->result = 0;
      return 1;
    }
    case 2:
      q->analysed = 0;
      if (c->initialised == 0) {
        q->result = 8;
        q->morfoFlags |= 0x800;
        return 0;
      }
      c->initialised = 1;
      fi::MorfoEnd(c);
      // The hyphenator's tables are released only if the closing request has hyphenate set.
      if (q->hyphenate != 0) fi::EndHyphen(&c->hyph);
      c->initialised = 0;
      q->result = 0;
      return 1;
    case 3:
      break;
    default:
      return 0;
  }

  q->analysed = 1;
  c->hyphenate = q->hyphenate != 0 ? 1 : 0;
  if (c->hyphenate != 0) {
    q->hyphMask[0] = q->hyphMask[1] = 0;
    c->hyphenMask[0] = c->hyphenMask[1] = 0;
  }
  c->attributes = q->attrTable;
  c->status = 0;
  q->morfoFlags = 0;
  q->altCount = 0;
  if (c->initialised == 0 || c->attributes == nullptr) {
    q->result = 8;
    q->morfoFlags |= 0x800;
    return 0;
  }
  c->altStart = c->altNext = q->alts;
  c->altEnd = q->alts + sizeof q->alts;
  c->altCount = c->altBytes = 0;
  c->capIn.map[0] = q->capMap[0];
  c->capIn.map[1] = q->capMap[1];
  c->capIn.capClass = q->caseCode;
  c->options = q->optionByte;
  fi::clear_variants(c);
  c->searchMode = 1;
  c->wordFlags = q->abbreviationMode != 0 ? 64 : 0;
  q->anCount = 1;

  const int length = q->wordLen & 0xff;
  // A nonzero second byte is refused rather than cut off: 0x0105 does not pass as length 5.
  if ((q->wordLen & 0xff00) != 0 || length > fi::kMaxWord) {
    q->result = 11;
    return 0;
  }
  int count = 0;
  int found = fi::Morfo_Interpretation(c, q->word, length, &count);
  if (c->hyphenate != 0) {
    q->hyphMask[0] = c->hyphenMask[0];
    q->hyphMask[1] = c->hyphenMask[1];
  }
  fi::copy_capitalisation(q, 0, static_cast<uint8_t>(fi::MorfoBestAlternative(c)), c);
  // One more attempt with word flag 64, the flag of abbreviation mode. The capitalisation copied
  // above stays that of the first attempt.
  if (found == 0 && q->retryAllowed != 0 && (c->status & 0x200000) != 0) {
    q->morfoFlags = c->status;
    c->status = 0;
    c->capOut.count = 0;
    c->altBytes = fi::kAlternativeBytes;
    c->wordFlags = 64;
    found = fi::Morfo_Interpretation(c, q->word, length, &count);
  }
  if (found != 0) {
    q->result = 10;
    q->altCount = 0;
    return 1;
  }

  // Kept spellings are gathered here and copied back after the loop, because q->alts is still
  // being read.
  unsigned char kept[fi::kAlternativeBytes];
  int keptBytes = 0;
  int keptCount = 0;
  q->morfoFlags = c->status;
  c->status = 0;
  const unsigned char* alt = q->alts;
  const unsigned char* end = q->alts + sizeof q->alts;
  for (int k = 0; k < c->altCount && alt < end; ++k) {
    const int n = static_cast<int>(strnlen(reinterpret_cast<const char*>(alt), static_cast<size_t>(end - alt)));
    const unsigned char* next = alt + n + 1;
    // No terminator before the end of the array means a cut-off last entry, which is dropped.
    if (alt + n >= end) break;
    if (keptCount >= fi::kMaxKept || keptBytes + n + 1 > fi::kAlternativeBytes || n == 0 || n > fi::kMaxWord) {
      alt = next;
      continue;
    }
    // The copy is provisional: keptBytes moves on only if the spelling is kept, otherwise the next
    // one overwrites it.
    unsigned char* copy = kept + keptBytes;
    std::memcpy(copy, alt, static_cast<size_t>(n) + 1);
    // Each spelling gets its own capitalisation, which clear_variants then takes over, so the
    // order matters.
    c->capIn.capClass = static_cast<uint8_t>(SLcap(copy, 0, static_cast<int16_t>(n - 1), c->capIn.map, c->attributes));
    fi::clear_variants(c);
    c->altBytes = fi::kAlternativeBytes;
    c->wordFlags = 0;
    const int ok = fi::Morfo_Interpretation(c, copy, n, &count);
    // A spelling that fails is still kept if 0x400 is the only status bit, hence the equality and
    // not a mask test.
    if (ok != 0 || c->status == 0x400) {
      ++keptCount;
      fi::copy_capitalisation(q, keptCount, static_cast<uint8_t>(fi::MorfoBestAlternative(c)), c);
      keptBytes += n + 1;
    }
    alt = next;
  }
  q->anCount = static_cast<uint8_t>(1 + keptCount);
  // Here bit 0x400 comes from the word itself: it counts as found, yet the spellings are returned
  // with it.
  if ((q->morfoFlags & 0x400) != 0) {
    q->result = 10;
    q->altCount = static_cast<int16_t>(keptCount);
    std::memcpy(q->alts, kept, static_cast<size_t>(keptBytes));
    return 1;
  }
  // After the loop c->status is that of the last spelling tried, or 0 if none was; its bits also
  // help choose between results 3 and 11.
  q->morfoFlags |= c->status;
  if (keptCount > 0) {
    q->result = 2;
    q->altCount = static_cast<int16_t>(keptCount);
    std::memcpy(q->alts, kept, static_cast<size_t>(keptBytes));
  } else {
    q->result = (q->morfoFlags & 0xd0) != 0 ? 3 : 11;
  }
  return 0;
}
