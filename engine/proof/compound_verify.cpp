// Compound verification: a word the lexicon does not hold whole is tried as
// a first part (a prefix the lexicon's first-part filter admits and whose
// entry may begin a compound), its linking element, and a last part (an entry
// that may end one). Wrongly written joins get the right spelling proposed: a
// missing or superfluous linking element, an alternative ending of the first
// part, letters dropped or doubled at the seam. The compound's case class and
// capital map are left in the first result slot.
#include "engine/proof/compound_verify.h"

#include <cstddef>
#include <cstring>

#include "engine/proof/compound_case.h"
#include "engine/proof/compound_hyphenation.h"
#include "engine/proof/compound_special.h"
#include "engine/support/byte_order.h"
#include "engine/support/charset.h"
#include "engine/support/suggestions.h"
#include "engine/support/text.h"

using namespace lingu;

namespace lingu::LINGU_INSTANCE_NS {
namespace {

// Bounds the probe walk in filter_admits. Without the bound, a filter with no empty cell on the
// walk could keep the loop running, because otherwise only a matching or a zero byte ends it. A
// prefix not settled after 50 cells counts as not admitted.
constexpr int kFilterProbes = 50;

// The per-word clearing from firstLen to the memo reaches every fact but
// the candidates.
static_assert(offsetof(CmpState, split) == 0 && offsetof(CmpState, firstLen) >= sizeof(CmpState::split));

// Bytes per entry in the table of linking elements, so entry 3 begins at byte 12, or at byte 15 in
// Afrikaans. link_text uses it both to find an entry and to stop reading.
int link_width(const IcRequest* r) { return r->language == kLangAfrikaans ? 5 : 4; }

// The answer depends on entryFlags as the last look-up left them. ICcmp therefore asks before it
// looks up a prefix, and ICcmpver keeps a copy of the flags for the same test.
bool walk_mode(const IcRequest* r) {
  return r->context->lastMode == kIcModeBuffer && (r->context->sfState->entryFlags & 0x100) != 0;
}

// Whether the first-part filter may hold the prefix of hash h and fold x.
bool filter_admits(const SfContext* lex, uint16_t h, uint16_t x) {
  const uint32_t size = lex->compoundHashSize;
  const unsigned char* filter = lex->compoundHash;
  // An absent or empty filter admits nothing, so no compound is found then. The test also keeps
  // the modulo below from dividing by zero.
  if (size == 0 || filter == nullptr) return false;
  uint32_t cell = x < size ? x : x % size;
  // A cell holds just the low byte of the hash, so 0x1234 and 0x5634 look alike here. A hit means
  // "perhaps", and ICcmplmc still has to look the prefix up.
  const auto want = static_cast<unsigned char>(h & 0xFF);
  for (int k = 1; k <= kFilterProbes; ++k) {
    const unsigned char byte = filter[cell];
    // The match is tested before the empty cell. A hash whose low byte is 0 is therefore admitted
    // at an empty cell, and swapping the two tests would lose such prefixes.
    if (byte == want) return true;
    if (byte == 0) return false;
    // The next cell, a 16-bit value taken modulo the size: one subtraction
    // in a filter of more than half the cells a 16-bit value reaches.
    uint32_t next = static_cast<uint16_t>(cell + (2 * k - 1) * h + 3);
    // With 40000 cells, 65535 becomes 25535 by one subtraction. With 20000 cells one subtraction
    // leaves 45535, still out of range, so the modulo is taken and gives 5535.
    if (next >= size) next = next - size < size ? next - size : next % size;
    cell = next;
  }
  return false;
}

// Verifies a part with the word's case class taken as `caseClass` for the
// look-up (restored afterwards).
int32_t verify_as(unsigned char* text, int16_t length, uint8_t caseClass, IcRequest* r) {
  SfState* s = r->context->sfState;
  const uint8_t kept = s->wordCaseClass;
  // The class is passed through the shared state, not as an argument. Only the class is put back
  // afterwards; the slots and flags filled by the look-up stay for the caller to read.
  s->wordCaseClass = caseClass;
  const int32_t answer = ICverify(text, length, r);
  s->wordCaseClass = kept;
  return answer;
}

// The spelling of the word or compound at a hyphenation point, or back from
// it, and with hyphenation the compound's HyphenMask. A proposal stays a
// proposal; a word accepted with a flag (3) keeps that answer.
int32_t spelling_at_break(IcRequest* r, int32_t result) {
  IcContext* c = r->context;
  SfState* s = c->sfState;
  CmpState* cmp = c->cmpBlock;
  if (result == 11) return result;
  // 11 stands for "no other spelling", so the result is left alone below unless one of the two
  // calls answers something else.
  int32_t changed = 11;
  // The parts' masks are still there for the changed spelling's mask.
  compound_changed_mask(r);
  if ((c->wordState & kWsCompound) != 0 || (r->wordFlags & 0x200) != 0) {
    // Without hyphenation the compound's spelling matters only when one of its parts carries flag
    // 0x40. ICcmplmc removes that bit from the slot flags it copies for a first part, so it
    // normally comes from the last part.
    if (r->hyphenate != 0 || ((cmp->firstFlags | cmp->lastFlags) & 0x40) != 0) changed = ICcmpfnd(r);
  } else if (r->hyphenate == 0 && (s->entryFlags & 0x240) != 0 &&
             (r->language != kLangGerman || (r->optAsked & 32) != 0)) {
    changed = ICcmpmnd(r);
  }
  // A result of 10 with a change of 2 becomes 2, while a result of 2 with a change of 10 stays 2.
  // Dropping the last condition would turn a wrong spelling with a proposal into a valid word.
  if (changed != 11 && result != 3 && !(changed == 10 && result == 2)) result = changed;
  if (r->hyphenate != 0 && (c->wordState & kWsCompound) != 0) {
    // The mask has to fit the text that is shown. If the word was replaced, the first suggestion
    // is measured, otherwise the word as written; the count is checked because the replaced mark
    // alone does not prove that a suggestion exists.
    const unsigned char* text =
        (c->wordState & kWsReplaced) != 0 && r->sugCount > 0 ? r->sugBuf + r->sugIndex[0] : r->word;
    ICcmphyp(text, r);
  }
  return result;
}

// After a Dutch vowel proposal: the proposal may itself want an
// alternative ending of the first part.
int32_t dutch_exception(IcRequest* r, int16_t k, int16_t linkLength) {
  CmpState* cmp = r->context->cmpBlock;
  const int16_t length = r->wordLen;
  unsigned char kept[kIcWorkSize];
  // The copy takes length + 1 bytes so that the closing zero comes back too when the word is
  // restored at the end.
  std::memcpy(kept, r->word, static_cast<size_t>(length) + 1);
  unsigned char proposal[kIcWorkSize];
  text_copy(proposal, cmp->altWord, sizeof proposal);
  const int16_t n = text_length(proposal, kIcMaxWord);
  // The vowel proposal stands in as the request's word while the exception check runs, since that
  // check is handed the request and not a text. The length must change with it, and both are put
  // back before returning on either branch.
  std::memcpy(r->word, proposal, static_cast<size_t>(n) + 1);
  r->wordLen = n;
  int16_t L = linkLength, alt = 0;
  int32_t answer = 2;
  if (ICcmpexc(r, k, 1, &L, &alt, 0) == 10) {
    cmp->outcome = static_cast<int16_t>(cmp->outcome | kCmpAltEnding);
    unsigned char ending[8] = {};
    const unsigned char* table = r->context->lexicon.section[kSectionAlternativeEndings];
    const uint32_t size = r->context->lexicon.sectionSize[kSectionAlternativeEndings];
    // Endings are 4 bytes each, so entry 2 needs 12 bytes of table. An index past the table leaves
    // the ending empty, and the 8-byte buffer keeps a closing zero even after an ending that fills
    // its 4 bytes.
    if (table != nullptr && static_cast<uint32_t>(alt + 1) * 4 <= size) std::memcpy(ending, table + 4 * alt, 4);
    answer = ICcmpalt(cmp->firstLen, ending, linkLength, false, r);
  } else {
    // Puts the vowel proposal back, so that the answer 2 goes out with it whatever the failed
    // exception check left in altWord.
    text_copy(cmp->altWord, proposal, sizeof cmp->altWord);
  }
  std::memcpy(r->word, kept, static_cast<size_t>(length) + 1);
  r->wordLen = length;
  return answer;
}

// Dutch: a compound written with acute or grave accents it does not take
// (huísdeur) is proposed without them.
int32_t dutch_accents(IcRequest* r) {
  IcContext* c = r->context;
  SfState* s = c->sfState;
  CmpState* cmp = c->cmpBlock;
  const int16_t length = r->wordLen;
  unsigned char kept[kIcWorkSize];
  std::memcpy(kept, r->word, static_cast<size_t>(length) + 1);
  ICremacc(r->word, 3, r);
  // Nothing was removed, so the word had no such accents and a second analysis would only repeat
  // the first. Bit 16 of the word flags is cleared here and on the other failing path.
  if (std::memcmp(kept, r->word, static_cast<size_t>(length)) == 0) {
    s->wordFlags = static_cast<int16_t>(s->wordFlags & ~16);
    return 11;
  }
  unsigned char plain[kIcWorkSize];
  // The plain form needs its own copy, because the request's word is overwritten with the accented
  // form before the suggestion is made.
  std::memcpy(plain, r->word, static_cast<size_t>(length) + 1);
  // The whole analysis runs again on the plain letters. Both 10 and 2 lead to a proposal here,
  // since the word as written still has accents that must go.
  const int32_t rr = ICcmp(r);
  std::memcpy(r->word, kept, static_cast<size_t>(length) + 1);
  r->wordLen = length;
  if (rr == 11) {
    s->wordFlags = static_cast<int16_t>(s->wordFlags & ~16);
    return 11;
  }
  c->wordState = static_cast<int16_t>(c->wordState | kWsReplaced | kWsCompound);
  s->wordFlags = static_cast<int16_t>(s->wordFlags | 2);
  // If the analysis of the plain form made a correction of its own, that text is proposed, as it
  // holds both changes. Otherwise the plain form itself is the proposal.
  if (cmp->altWord[0] != 0)
    suggestion_add(r, cmp->altWord, text_length(cmp->altWord, kIcMaxWord));
  else
    suggestion_add(r, plain, length);
  // This flag tells the end of ICcmpver that the proposal is already in the list. Without it
  // altWord could be added a second time, and the final answer might not be 2.
  r->wordFlags |= 0x200;
  return 2;
}

// The cases beside the plain split, tried in turn when it found nothing:
// a compound written with a hyphen, digits joined to a word, German sharp s
// in capitals.
int32_t special_compounds(IcRequest* r) {
  IcContext* c = r->context;
  // A hyphen counts whether it is still in the letters or only recorded in the hyphen map, so both
  // places are checked.
  if (r->hyphenMap[0] != 0 || r->hyphenMap[1] != 0 ||
      std::memchr(r->word, '-', static_cast<size_t>(r->wordLen)) != nullptr) {
    const int32_t hyphenated = ICcmphhy(r);
    if (hyphenated != 11) {
      // The compound mark sends spelling_at_break down its compound branch and makes it compute
      // the compound's hyphen mask.
      if (r->trailHyphen != 0) c->wordState = static_cast<int16_t>(c->wordState | kWsCompound);
      return hyphenated;
    }
  }
  const int32_t number = ICcmpnum(r->word, r->wordLen, r);
  if (number != 11) return number;
  // Digits are tried first for each language. The last step then depends on the language: German
  // and Dutch have one of their own, and others end with 11.
  if (r->language == kLangGerman) return ICcmpspc(r->word, r->wordLen, r);
  if (r->language == kLangDutch) return dutch_accents(r);
  return 11;
}

}  // namespace

// Returns the length of the linking element and writes it with a closing zero. The caller's buffer
// must hold one byte more than an entry, so 6 bytes in Afrikaans; ICcmp passes 8 because it may
// also append a hyphen.
int16_t link_text(const IcRequest* r, int index, unsigned char* text) {
  const IcContext* c = r->context;
  const unsigned char* table = c->lexicon.section[kSectionLinkingElements];
  const uint32_t size = c->lexicon.sectionSize[kSectionLinkingElements];
  const int width = link_width(r);
  text[0] = 0;
  // An index past the table is no linking element.
  if (table == nullptr || index < 0 || static_cast<uint32_t>(index + 1) * width > size) return 0;
  const unsigned char* entry = table + index * width;
  int16_t n = 0;
  // An element that fills its entry has no zero after it, so the width must be tested before the
  // byte is read.
  while (n < width && entry[n] != 0) {
    text[n] = entry[n];
    ++n;
  }
  text[n] = 0;
  return n;
}

// The table has one byte for each linking index. An index outside it answers false, so ICcmplmc
// then treats the part as one that must have its link.
bool link_joins_bare(const IcRequest* r, int index) {
  const IcContext* c = r->context;
  const unsigned char* table = c->lexicon.section[kSectionLinkingJoins];
  const uint32_t size = c->lexicon.sectionSize[kSectionLinkingJoins];
  if (table == nullptr || index < 0 || static_cast<uint32_t>(index) >= size) return false;
  return table[index] != 0;
}

// Collects the first-part candidates and returns their count. The prefix grows letter by letter,
// the filter drops most hopeless ones cheaply, and each fitting slot of a found entry becomes a
// candidate. They come out shortest first, an order on which ICcmp relies. After 16 candidates the
// search stops, so longer prefixes are then not seen.
int16_t ICcmplmc(IcRequest* r) {
  IcContext* c = r->context;
  SfState* s = c->sfState;
  CmpState* cmp = c->cmpBlock;
  const SfContext* lex = c->sfCtx;
  std::memset(&cmp->split[0], 0, sizeof cmp->split[0]);
  const int low = c->minFirstLen == 0 ? 1 : c->minFirstLen;
  // The whole word is itself tried as a prefix if the limit allows. ICcmp needs that candidate for
  // a first part that stands alone before a hyphen.
  const int high = c->maxFirstLen < r->wordLen ? c->maxFirstLen : r->wordLen;
  int16_t count = 0;
  uint16_t h = 0, x = 0;
  for (int n = 1; n <= high && count < kCmpCandidates; ++n) {
    const unsigned char letter = r->word[n - 1];
    // The hash rolls on from the previous prefix. For the bytes 97 and 98, h goes from 97 to 97 *
    // 256 + 98 = 24930, and x from 97 to 24835. The formula must agree with the one that filled
    // the table, or prefixes would be missed.
    h = static_cast<uint16_t>((h >> 7) * 19 + letter + ((h & 127) << 8));
    // One subtraction is enough: h stays below 32749, so the next sum is at most 255 * 19 + 255 +
    // 127 * 256 = 37612.
    if (h >= 32749) h = static_cast<uint16_t>(h - 32749);
    x = static_cast<uint16_t>((x ^ h) & 0x7FFF);
    // The length test comes after the hash step on purpose. Prefixes that are too short still have
    // to feed the hash of the longer ones.
    if (n < low || !filter_admits(lex, h, x)) continue;
    unsigned char prefix[kIcWorkSize];
    std::memcpy(prefix, r->word, static_cast<size_t>(n));
    prefix[n] = 0;
    // The look-up may leave a changed spelling here. Emptying it first keeps the spelling of an
    // earlier prefix from being credited to this one.
    cmp->pendingChanged[0] = 0;
    const int32_t found = r->language == kLangGerman
                              ? verify_as(prefix, static_cast<int16_t>(n), 1, r)
                              : ICverify(prefix, static_cast<int16_t>(n), r);
    if (found != 10) continue;
    // A German answer that came from the cache with a single slot lacking 0x0004 is fetched again,
    // and the slots are read only after that. The flag test in the loop would otherwise judge the
    // entry by the cached slot alone.
    if (r->language == kLangGerman && (c->wordState & kWsFromCache) != 0 && s->slotCount == 1 &&
        (s->slotFlags[0] & 0x0004) == 0)
      ICget(prefix, static_cast<int16_t>(n), r);
    const int slots = s->slotCount < kSfSlots ? s->slotCount : kSfSlots;
    for (int i = 0; i < slots && count < kCmpCandidates; ++i) {
      // Either flag lets the entry open a compound. ICcmprmc later looks at 0x1000 again, as it
      // widens the choice of last parts.
      if ((s->slotFlags[i] & (0x0004 | 0x1000)) == 0) continue;
      CmpSplit& split = cmp->split[count++];
      std::memset(&split, 0, sizeof split);
      split.partExtra = s->slotMarks[i];
      split.partLen = static_cast<int16_t>(n);
      split.linkIdx = s->slotClasses[i];
      // One byte packs three facts. For 0x96 the top bit is set, so joinFlag is 0; the middle five
      // bits give group 5, and the low two bits give double-letter kind 2.
      split.joinFlag = (s->slotExtras[i] & 0x80) == 0 ? 1 : 0;
      split.altGroup = static_cast<int16_t>((s->slotExtras[i] >> 2) & 31);
      split.dblKind = static_cast<int16_t>(s->slotExtras[i] & 3);
      split.partCase = s->slotCaseCodes[i];
      split.partCapMap[0] = s->slotCapitalMaps[i][0];
      split.partCapMap[1] = s->slotCapitalMaps[i][1];
      split.partFlags = static_cast<uint16_t>(s->slotFlags[i] & ~0x40);
      split.partHyphMask = s->hyphenMask.bits[0];
      if (r->hyphenate != 0 && cmp->pendingChanged[0] != 0) {
        text_copy(split.partChanged, cmp->pendingChanged, sizeof split.partChanged);
        split.partChgMask = cmp->pendingMask;
      }
      // The entry would allow a bare join, but its linking element does not. The refusal is
      // remembered in noLink, because ICcmp lifts it again in walk mode.
      if (split.joinFlag == 1 && !link_joins_bare(r, split.linkIdx)) {
        split.joinFlag = 0;
        split.noLink = 1;
      }
    }
  }
  // The last prefix looked up may have failed and left no slot although an earlier one gave a
  // candidate. Slot 0 has to count, since the compound's case facts are written there.
  if (count > 0 && s->slotCount == 0) s->slotCount = 1;
  return count;
}

// Checks the letters from first to last, both included, as a last part. It answers 10 if they may
// stand there, 2 if the entry has to stand behind a hyphen, and 11 otherwise. On success it
// records the part's facts in the work block and leaves the compound's case in slot 0, so
// firstCase, firstCapMap and firstFlags must already be set for the split under test.
int32_t ICcmprmc(IcRequest* r, int16_t first, int16_t last) {
  IcContext* c = r->context;
  SfState* s = c->sfState;
  CmpState* cmp = c->cmpBlock;
  const uint32_t* attributes = attributes_of(r);
  // An empty or outlying range is refused before the copy below, whose size is computed from these
  // two values.
  if (first < 0 || last < first || last >= r->wordLen) return 11;
  const uint8_t keptClass = s->wordCaseClass;
  const uint32_t keptMap[2] = {s->wordCapitalMap[0], s->wordCapitalMap[1]};
  // The look-up reads the word's class and capital map from the shared state, where the part's own
  // values stand for a while. Each way out after this point must call this first.
  auto restore = [&] {
    s->wordCaseClass = keptClass;
    s->wordCapitalMap[0] = keptMap[0];
    s->wordCapitalMap[1] = keptMap[1];
  };
  unsigned char part[kIcWorkSize];
  const int16_t n = static_cast<int16_t>(last - first + 1);
  std::memcpy(part, r->word + first, static_cast<size_t>(n));
  part[n] = 0;
  // The part's own class in the word as written (a word without capitals
  // is written as it is held).
  {
    unsigned char raised[kIcWorkSize];
    const unsigned char* written = r->word;
    if (keptClass != 0) {
      std::memcpy(raised, r->word, static_cast<size_t>(r->wordLen));
      raised[r->wordLen] = 0;
      // The capitals are put back into a copy, because the part's class has to be measured on the
      // word as written. The request's own letters stay as they are.
      SLrecap(raised, r->wordLen, keptClass, keptMap, 0, attributes);
      written = raised;
    }
    uint32_t map[2] = {0, 0};
    s->wordCaseClass = static_cast<uint8_t>(SLcap(written, first, last, map, attributes));
    s->wordCapitalMap[0] = map[0];
    s->wordCapitalMap[1] = map[1];
  }
  cmp->pendingChanged[0] = 0;
  int32_t found = verify_part(part, n, r);
  // A part that is right only after a correction does not make a compound. Its slots, its replaced
  // mark and the suggestions are removed, so that they do not surface as a proposal for the whole
  // word.
  if (found == 2) {
    s->slotCount = 0;
    c->wordState = static_cast<int16_t>(c->wordState & ~kWsReplaced);
    suggestions_clear(r);
    found = 11;
  }
  if (found != 10) {
    restore();
    return 11;
  }
  int chosen = -1;
  bool wantsHyphen = false;
  const bool hyphenBefore = first > 0 && r->word[first - 1] == '-';
  const int slots = s->slotCount < kSfSlots ? s->slotCount : kSfSlots;
  // The slot that suits the written form ends the search. With slots 0x0002 and 0x0400, a word
  // without a hyphen stops at the first and answers 10; behind a hyphen the search goes on to the
  // second. If no slot suits, the last usable one is kept.
  for (int i = 0; i < slots; ++i) {
    const uint16_t flags = s->slotFlags[i];
    if ((flags & 0x0400) != 0) {
      chosen = i;
      wantsHyphen = true;
      if (hyphenBefore) break;
    } else if ((flags & (0x0002 | 0x0008)) != 0 ||
               ((flags & 0x0010) != 0 && (cmp->firstFlags & 0x1000) != 0)) {
      chosen = i;
      wantsHyphen = false;
      if (first > 0 && !hyphenBefore) break;
    }
  }
  // The whole word's class and map must be back before the case is composed, since the
  // sentence-start test below reads the map of the whole word.
  restore();
  if (chosen < 0) return 11;
  cmp->lastCase = s->slotCaseCodes[chosen];
  if (r->language == kLangGerman && (s->slotFlags[chosen] & 0x0008) != 0) {
    // Such a German entry makes the compound capitalized: class 1 for both parts, with the top bit
    // of the map standing for the first letter.
    cmp->lastCase = 1;
    cmp->firstCase = 1;
    cmp->firstCapMap[0] |= 0x80000000u;
  }
  // The part's mask moves to the work block and is taken out of the shared one, where it would
  // otherwise be read as counting from the start of the whole word.
  cmp->lastHyphMask[0] = s->hyphenMask.bits[0];
  s->hyphenMask.bits[0] = 0;
  cmp->lastBegin = first;
  cmp->lastExtra = s->slotMarks[chosen];
  cmp->lastFlags = static_cast<int16_t>(s->slotFlags[chosen]);
  cmp->lastChanged[0] = 0;
  if (r->hyphenate != 0 && cmp->pendingChanged[0] != 0) {
    text_copy(cmp->lastChanged, cmp->pendingChanged, sizeof cmp->lastChanged);
    cmp->lastHyphMask[1] = cmp->pendingMask;
  }
  // A copy is needed because ICcomcap writes into the slot maps, and the chosen slot may be slot 0
  // itself.
  const uint32_t chosenMap[2] = {s->slotCapitalMaps[chosen][0], s->slotCapitalMaps[chosen][1]};
  const int32_t result = wantsHyphen ? 2 : 10;
  // In the plain case the last part decides the compound's class. A first part of class 2 or 3, a
  // wanted hyphen, or a capitalized part behind a hyphen needs the maps of both parts joined
  // instead, which is done below.
  if (result == 10 && cmp->firstCase != 2 && cmp->firstCase != 3 &&
      !(hyphenBefore && cmp->lastCase >= 1 && cmp->lastCase <= 3)) {
    s->slotCaseCodes[0] = cmp->lastCase;
    s->slotCapitalMaps[0][0] = s->slotCapitalMaps[0][1] = 0;
    if (cmp->lastCase == 1) s->slotCapitalMaps[0][0] = 0x80000000u;
    s->slotCount = 1;
    return 10;
  }
  // At the start of a sentence the first letter is expected to be a capital although the entry has
  // none. If the word was written without it, the result is marked so.
  if ((cmp->firstCase == 0 || cmp->firstCase == 4) && ICEndToken(r) == 1) {
    cmp->firstCase = 1;
    cmp->firstCapMap[0] |= 0x80000000u;
    if ((s->wordCapitalMap[0] & 0x80000000u) == 0)
      r->wordResult = static_cast<int16_t>(r->wordResult | kWrSentenceStart);
  }
  s->slotCaseCodes[0] = ICcomcap(cmp->firstCase, cmp->firstCapMap, first, cmp->lastCase,
                                 chosenMap, s->slotCapitalMaps, 0);
  s->slotCount = 1;
  return result;
}

// Tests the split after firstLength + linkLength letters and settles what a hyphen at the seam
// means. ICcmprmc judges the last part; this method then accepts a hyphen, refuses it, or proposes
// one. A proposal is already added to the suggestions when 2 is returned.
int32_t ICcmpprm(IcRequest* r, int16_t firstLength, int16_t linkLength, int16_t join) {
  IcContext* c = r->context;
  SfState* s = c->sfState;
  CmpState* cmp = c->cmpBlock;
  const uint32_t* attributes = attributes_of(r);
  const int f = firstLength, L = linkLength;
  if (f + L >= r->wordLen) return 11;
  const bool hyphenAfter = r->word[f + L] == '-';
  const bool hyphenBefore = f + L > 0 && r->word[f + L - 1] == '-';
  // A hyphen right at the seam belongs to neither part. With f = 4, L = 1 and a hyphen at index 5,
  // the last part begins at 6.
  const int begin = hyphenAfter ? f + L + 1 : f + L;
  if (begin >= r->wordLen) return 11;
  const int32_t rest = ICcmprmc(r, static_cast<int16_t>(begin), static_cast<int16_t>(r->wordLen - 1));
  if (rest == 11) return 11;
  if (rest == 10) {
    if (!hyphenAfter) return 10;
    const uint8_t language = r->language;
    const bool nordic = language == kLangSwedish || language == kLangDanish ||
                        language == kLangNorwegian;
    // The hyphen was not needed, but in these three languages it may stand between two vowels.
    if (nordic && (attributes[r->word[f + L - 1]] & kAttrVowel) != 0 &&
        (attributes[r->word[f + L + 1]] & kAttrVowel) != 0)
      return 10;
    // A first part ending in sharp s before a last part with s may keep its hyphen in a class 2
    // word, if the option asks for it. Other hyphens that are not needed make the split fail.
    if (language == kLangGerman && s->wordCaseClass == 2 && r->word[f - 1] == 0xDF &&
        r->word[f + 1] == 's' && (r->optAsked & 128) != 0)
      return 10;
    return 11;
  }
  // The last part must stand behind a hyphen.
  if (r->language == kLangDutch) cmp->lastFlags = static_cast<int16_t>(cmp->lastFlags & ~0x40);
  if (hyphenAfter || hyphenBefore) return 10;
  if (map_test(r->hyphenMap, f + L)) return 11;
  // Without a linking element the bare join must be allowed, or a hyphen would be proposed at a
  // seam that is no seam.
  if (L == 0 && join == 0) return 11;
  // Propose the hyphenated form.
  if (r->wordLen + 1 > kIcMaxWord) return 11;
  cmp->lastBegin = static_cast<int16_t>(f + L);
  unsigned char proposal[kIcWorkSize];
  std::memcpy(proposal, r->word, static_cast<size_t>(f + L));
  // For 10 letters with f = 4 and L = 1, five letters are copied, the hyphen goes to index 5, the
  // other five follow from index 6, and the new length is 11.
  proposal[f + L] = '-';
  std::memcpy(proposal + f + L + 1, r->word + f + L, static_cast<size_t>(r->wordLen - f - L));
  const int16_t n = static_cast<int16_t>(r->wordLen + 1);
  proposal[n] = 0;
  {
    unsigned char written[kIcWorkSize];
    std::memcpy(written, r->word, static_cast<size_t>(r->wordLen) + 1);
    SLrecap(written, r->wordLen, s->wordCaseClass, s->wordCapitalMap, 0, attributes);
    uint32_t map[2] = {0, 0};
    const int32_t restClass =
        SLcap(written, cmp->lastBegin, static_cast<int16_t>(r->wordLen - 1), map, attributes);
    // The hyphen is proposed only when the last part was written with capitals of class 2 or
    // higher, and in German not for class 3. In lower case the split is simply refused.
    if (restClass < 2 || (restClass == 3 && r->language == kLangGerman)) return 11;
  }
  r->wordFlags |= 0x200;
  text_copy(cmp->altWord, proposal, sizeof cmp->altWord);
  // The index moves past the inserted hyphen, so it refers to the proposal and no longer to the
  // word as written.
  ++cmp->lastBegin;
  suggestion_add(r, proposal, n);
  c->wordState = static_cast<int16_t>(c->wordState | kWsReplaced);
  return 2;
}

// Tries the candidates from the longest to the shortest. Each takes one of three paths: its
// linking element is written, it has none, or the word lacks it. A split that holds still has to
// pass the exception and seam checks, which may turn it into a proposal. The outcome bits are
// added to and not reset here, so the caller must clear them for a new word.
int32_t ICcmp(IcRequest* r) {
  IcContext* c = r->context;
  SfState* s = c->sfState;
  CmpState* cmp = c->cmpBlock;
  const PartsPending pending(cmp);
  const PartMemoScope memo(&cmp->partMemo);
  const uint8_t language = r->language;
  const bool german = language == kLangGerman;
  const int8_t walk = walk_mode(r) ? 1 : 0;
  cmp->firstLen = cmp->lastBegin = cmp->altPrefixEnd = cmp->altPartBegin = 0;
  cmp->firstFlags = cmp->lastFlags = 0;
  cmp->firstChanged[0] = cmp->lastChanged[0] = cmp->altWord[0] = 0;

  // Behind a leading hyphen the whole word may be a last part on its own, so that is tried before
  // a search for first parts.
  if (r->leadHyphen != 0 && ICcmprmc(r, 0, static_cast<int16_t>(r->wordLen - 1)) == 10) return 10;
  const int16_t candidates = ICcmplmc(r);
  if (candidates == 0) return 11;
  uint32_t rememberedHyph = 0;

  for (int16_t k = static_cast<int16_t>(candidates - 1); k >= 0; --k) {
    CmpSplit& split = cmp->split[k];
    // In walk mode a part may join without its link even where the linking table refused it.
    if (walk != 0) split.joinFlag = static_cast<int16_t>(split.joinFlag | split.noLink);
    int16_t join = split.joinFlag;
    cmp->firstLen = split.partLen;
    cmp->firstCase = split.partCase;
    cmp->firstCapMap[0] = split.partCapMap[0];
    cmp->firstCapMap[1] = split.partCapMap[1];
    cmp->firstFlags = static_cast<int16_t>(split.partFlags);
    cmp->firstHyphMask[0] = split.partHyphMask;
    cmp->firstExtra = static_cast<int8_t>(split.partExtra);
    text_copy(cmp->firstChanged, split.partChanged, sizeof cmp->firstChanged);
    cmp->firstHyphMask[1] = split.partChgMask;
    if (rememberedHyph == 0) rememberedHyph = split.partHyphMask;
    unsigned char link[8];
    int16_t L = link_text(r, split.linkIdx, link);
    const int f = cmp->firstLen;
    // Here the seam needs a hyphen, so it becomes part of the link: "s" turns into "s-" with L =
    // 2. A bare join is ruled out with it. The bound keeps the closing zero inside the 8 bytes.
    if (cmp->firstCase == 2 ||
        (german && (r->optAsked & 16) != 0 && f + L < r->wordLen && r->word[f + L] == '-')) {
      if (std::memchr(link, '-', static_cast<size_t>(L)) == nullptr && L + 1 < 8) {
        link[L++] = '-';
        link[L] = 0;
        join = 0;
      }
    }

    // The whole word is the candidate.
    if (f == r->wordLen) {
      // With no letters left for a last part, this candidate helps only if a hyphen follows the
      // word.
      if (r->trailHyphen == 0) continue;
      if (cmp->firstCase == 2 || cmp->firstCase == 3 || join == 1 || link[0] == '-') {
        if (s->slotCount == 0) s->slotCount = 1;
        if (german && f + L == r->wordLen && s->wordCaseClass < 3)
          s->slotCaseCodes[0] = s->wordCaseClass;
        cmp->outcome = static_cast<int16_t>(cmp->outcome | kCmpAlone);
        r->wordResult = static_cast<int16_t>(r->wordResult & ~(0x40 | 0x02 | 0x04));
        return 10;
      }
      // A German word without capitals gets no proposal here. The flag records what was seen, and
      // 11 lets ICcmpver look up the whole word.
      if (german && s->wordCaseClass == 0) {
        r->wordFlags |= kWfBeforeHyphen;
        return 11;
      }
      r->wordFlags |= 0x200;
      cmp->outcome = static_cast<int16_t>(cmp->outcome | kCmpTrailingFirstPart | kCmpAlone);
      c->wordState = static_cast<int16_t>(c->wordState | kWsReplaced);
      // The first part lacks its link before the hyphen, so the spelling with the link is built
      // and proposed.
      ICcmpalt(static_cast<int16_t>(f), link, L, true, r);
      suggestion_add(r, cmp->altWord, text_length(cmp->altWord, kIcMaxWord));
      return 2;
    }

    // The length is compared first, so the link is never matched against bytes beyond the end of
    // the word.
    const bool linkWritten = L > 0 && f + L <= r->wordLen &&
                             std::memcmp(r->word + f, link, static_cast<size_t>(L)) == 0;
    bool unlinked = L == 0;
    if (L > 0 && linkWritten) {
      // Linked path.
      if (f + L == r->wordLen && r->trailHyphen != 0) {
        s->slotCaseCodes[0] = german && s->wordCaseClass < 3 ? s->wordCaseClass : cmp->firstCase;
        cmp->outcome = static_cast<int16_t>(cmp->outcome | kCmpAlone);
        r->wordResult = static_cast<int16_t>(r->wordResult & ~(0x40 | 0x02 | 0x04));
        return 10;
      }
      int32_t rr = ICcmpprm(r, static_cast<int16_t>(f), L, join);
      int16_t linkLength = L, alt = 0;
      if (rr == 11 && walk != 0 && ICcmpexc(r, k, 0, &linkLength, &alt, walk) == 10) return 10;
      if (rr == 10 || rr == 2) {
        linkLength = L;
        // The split holds, but the first part may call for another ending before this last part.
        // In that case alt is the number of the ending, and the spelling with it is proposed.
        if (ICcmpexc(r, k, 1, &linkLength, &alt, walk) == 10) {
          cmp->outcome = static_cast<int16_t>(cmp->outcome | kCmpAltEnding);
          unsigned char ending[8] = {};
          const unsigned char* table = c->lexicon.section[kSectionAlternativeEndings];
          if (table != nullptr) std::memcpy(ending, table + 4 * alt, 4);
          int16_t n = text_length(ending, 4);
          // The link was given a hyphen above, so the ending that takes its place needs one as
          // well.
          if (german && (r->optAsked & 16) != 0 && link[L - 1] == '-' && n < 7) {
            ending[n++] = '-';
            ending[n] = 0;
          }
          return ICcmpalt(static_cast<int16_t>(f), ending, L, false, r);
        }
        if (language == kLangDutch && (split.linkIdx == 2 || split.linkIdx == 8)) {
          const int32_t r2 = ICcmpvow(r, k, 1, 1);
          if (r2 != 11) return r2;
          // The vowel check refused the link. The letters may still split without it, so the
          // unlinked path below gets its turn.
          unlinked = true;
        }
        if (!unlinked && language == kLangAfrikaans && f + 1 < r->wordLen && r->word[f] == 's' &&
            r->word[f + 1] == 's') {
          unsigned char shorter[kIcWorkSize];
          std::memcpy(shorter, r->word, static_cast<size_t>(f));
          // Leaves out one of the two s at the seam. The count of wordLen - f bytes covers the
          // remaining letters and the closing zero.
          std::memcpy(shorter + f, r->word + f + 1, static_cast<size_t>(r->wordLen - f));
          text_copy(cmp->altWord, shorter, sizeof cmp->altWord);
          cmp->altPartBegin = static_cast<int16_t>(f);
          suggestion_add(r, shorter, static_cast<int16_t>(r->wordLen - 1));
          return 2;
        }
        if (!unlinked) {
          cmp->outcome = static_cast<int16_t>(cmp->outcome | kCmpAccepted);
          return 10;
        }
      } else if (language == kLangDutch && (split.linkIdx == 2 || split.linkIdx == 8)) {
        const int32_t r2 = ICcmpvow(r, k, 0, 1);
        if (r2 == 2) return dutch_exception(r, k, L);
        if (r2 == 10) return 10;
      } else if (language == kLangAfrikaans && r->word[f] == 's' && r->wordLen < kIcMaxWord) {
        // A linking s before a last part that begins with s is written once:
        // the last part is tried with its own s back.
        const int16_t length = r->wordLen;
        // For length 9, f = 4 and L = 1, four letters and the zero move from index 5 to 6, and the
        // s goes to index 5. The reverse move below must run before any return, or the caller
        // would see a lengthened word.
        std::memmove(r->word + f + L + 1, r->word + f + L, static_cast<size_t>(length - f - L) + 1);
        r->word[f + L] = 's';
        r->wordLen = static_cast<int16_t>(length + 1);
        const int32_t again = ICcmpprm(r, static_cast<int16_t>(f), L, join);
        std::memmove(r->word + f + L, r->word + f + L + 1, static_cast<size_t>(length - f - L) + 1);
        r->wordLen = length;
        if (again == 10) {
          cmp->outcome = static_cast<int16_t>(cmp->outcome | kCmpAccepted);
          cmp->lastBegin = static_cast<int16_t>(f + L);
          return 10;
        }
        if (again != 11) return again;
      }
      // The letters that look like the link may be the beginning of the last part, so the split is
      // tried again without a link.
      unlinked = true;
    }
    if (unlinked) {
      // Unlinked path.
      if (join == 0) continue;
      int32_t rr = ICcmpprm(r, static_cast<int16_t>(f), 0, join);
      int16_t linkLength = 0, alt = 0;
      if (rr == 11 && walk != 0 && ICcmpexc(r, k, 0, &linkLength, &alt, walk) == 10) return 10;
      if (rr == 10 || rr == 2) {
        linkLength = 0;
        if (ICcmpexc(r, k, 1, &linkLength, &alt, walk) == 10) {
          cmp->outcome = static_cast<int16_t>(cmp->outcome | kCmpAltEnding);
          unsigned char ending[8] = {};
          const unsigned char* table = c->lexicon.section[kSectionAlternativeEndings];
          if (table != nullptr) std::memcpy(ending, table + 4 * alt, 4);
          return ICcmpalt(static_cast<int16_t>(f), ending, 0, true, r);
        }
        const int32_t r2 = language == kLangDutch                  ? ICcmpvow(r, k, 1, 0)
                           : german && (r->optAsked & 32) == 0 ? rr
                                                               : ICcmpdbl(r, k, 1, walk);
        // An answer other than 10 ends the whole analysis, 11 included. Shorter first parts are
        // not tried after the seam check has refused this split.
        if (r2 != 10) return r2;
        cmp->outcome = static_cast<int16_t>(cmp->outcome | kCmpAccepted);
        return 10;
      }
      if (language == kLangDutch) {
        const int32_t r2 = ICcmpvow(r, k, 0, 0);
        if (r2 == 2) return dutch_exception(r, k, 0);
        if (r2 == 10) return 10;
        continue;
      }
      const int32_t r2 = ICcmpdbl(r, k, 0, walk);
      if (r2 == 10 || r2 == 3) return r2;
      // German without option 32 ignores a double-letter proposal and goes on to the next
      // candidate.
      if (r2 == 2 && !(german && (r->optAsked & 32) == 0)) return r2;
      continue;
    }

    // Missing-link path: the entry has a linking element the word lacks.
    const int16_t keptSlots = s->slotCount;
    int32_t rr = ICcmpprm(r, static_cast<int16_t>(f), 0, join);
    int16_t linkLength = 0, alt = 0;
    if (rr == 11 && walk != 0 && ICcmpexc(r, k, 0, &linkLength, &alt, walk) == 10) return 10;
    if (rr == 10) {
      linkLength = 0;
      if (ICcmpexc(r, k, 1, &linkLength, &alt, walk) == 10) {
        cmp->outcome = static_cast<int16_t>(cmp->outcome | kCmpAltEnding);
        unsigned char ending[8] = {};
        const unsigned char* table = c->lexicon.section[kSectionAlternativeEndings];
        if (table != nullptr) std::memcpy(ending, table + 4 * alt, 4);
        return ICcmpalt(static_cast<int16_t>(f), ending, 0, false, r);
      }
      s->slotCount = keptSlots;
    }
    // The entry has a link but may also join without it, so the missing link is no error and only
    // the seam is checked.
    if ((rr == 10 || rr == 2) && join == 1) {
      cmp->outcome = static_cast<int16_t>(cmp->outcome | kCmpAccepted);
      return language == kLangDutch ? ICcmpvow(r, k, 1, 0) : ICcmpdbl(r, k, 1, walk);
    }
    if (rr == 11 && language == kLangDutch) {
      const int32_t r2 = ICcmpvow(r, k, 0, 0);
      if (r2 == 10) return r2;
      if (r2 == 2) {
        const int32_t r3 = dutch_exception(r, k, 0);
        if ((cmp->outcome & kCmpAltEnding) != 0) {
          cmp->outcome = static_cast<int16_t>(cmp->outcome | kCmpHyphenDropped);
          return r3;
        }
        // The vowel proposal stands if the part may join bare. With a single candidate the
        // analysis gives up; otherwise the proposal is withdrawn, so that it does not cling to the
        // next candidate.
        if (join == 1) return 2;
        if (candidates == 1) return 11;
        cmp->altWord[0] = 0;
        c->wordState = static_cast<int16_t>(c->wordState & ~kWsReplaced);
      }
    } else if (rr == 11) {
      const int32_t r2 = ICcmpdbl(r, k, 0, walk);
      if (r2 == 10 || r2 == 2) return r2;
    }
    if (german && s->wordCaseClass == 0) {
      // Lower-case German words take the unlinked path.
      if (join == 0) continue;
      continue;
    }
    // Adding the missing link is proposed only when there is no rival candidate or a hyphen marks
    // the seam. Otherwise a shorter first part could be the right reading.
    if (rr == 10 && (candidates == 1 || r->word[f] == '-')) {
      cmp->outcome = static_cast<int16_t>(cmp->outcome | kCmpMissingLink);
      ICcmpalt(static_cast<int16_t>(f), link, L, true, r);
      s->slotCount = 1;
      return 2;
    }
  }
  // No split was accepted. If the look-ups listed no words either, the traces of the attempts are
  // wiped and the answer is 11; otherwise the listed words make it a 2.
  if (s->listWords == 0) {
    cmp->outcome = 0;
    s->hyphenMask = HyphenMask{};
    return 11;
  }
  if (s->slotCount == 0) s->slotCount = 1;
  // The last candidate tried may have had no mask, so the first non-zero one seen, from the
  // longest candidates, takes its place.
  if (cmp->firstHyphMask[0] == 0) cmp->firstHyphMask[0] = rememberedHyph;
  return 2;
}

// Entry point for a word. It looks the word up whole, runs the compound analysis where that is
// needed, and falls back to the special cases. Which comes first depends on what surrounds the
// word: before a hyphen the analysis leads, otherwise the whole word does. The common ending turns
// a proposal into a suggestion and settles the spelling and the mask. The request's letters may
// change on the way, so they are kept at the start.
int32_t ICcmpver(IcRequest* r) {
  IcContext* c = r->context;
  SfState* s = c->sfState;
  CmpState* cmp = c->cmpBlock;
  if (cmp == nullptr) return ICverify(r->word, r->wordLen, r);
  const uint8_t language = r->language;
  const bool german = language == kLangGerman;
  // The facts of the word's analysis start from zero. The first-part
  // candidates before them are written by each analysis before it reads
  // them (2 KB not cleared for every word), and the memo of missing parts
  // after them is emptied by each analysis itself.
  std::memset(&cmp->firstLen, 0, offsetof(CmpState, partMemo) - offsetof(CmpState, firstLen));
  int32_t result = 11;
  const int16_t wordLength = r->wordLen;
  unsigned char keptWord[kIcWorkSize];
  std::memcpy(keptWord, r->word, static_cast<size_t>(wordLength) + 1);

  // Before a hyphen a first part with its link is the likely reading, so the analysis runs first
  // and the whole word is looked up only if it finds nothing.
  if (r->trailHyphen != 0) {
    result = ICcmp(r);
    if (result == 10) {
      if ((cmp->outcome & (kCmpAccepted | kCmpTwoForThree | kCmpThreeWritten)) != 0)
        r->wordFlags |= kWfBeforeHyphen;
      c->wordState = static_cast<int16_t>(c->wordState | kWsCompound);
    } else if (result == 11) {
      s->listMax = 20;
      result = ICverify(r->word, r->wordLen, r);
      if (result == 10 && !((cmp->outcome & kCmpTrailingFirstPart) == 0 && (s->entryFlags & 4) != 0)) {
        int capitals = -1;
        for (int i = 0; i < s->slotCount && i < kSfSlots; ++i)
          if (s->slotCaseCodes[i] == 2) {
            capitals = i;
            break;
          }
        // The plain 10 stands if slot 0 has class 2, or if a later slot has it and the word itself
        // is of class 2. Otherwise, also when no slot has it, the word is accepted with a flag as
        // 3.
        if (!(capitals == 0 || (capitals > 0 && s->wordCaseClass == 2))) {
          r->wordFlags |= kWfBeforeHyphen;
          return 3;
        }
      }
    }
  } else if (r->trailApos != 0) {
    s->listMax = 20;
    result = ICverify(r->word, r->wordLen, r);
    if (result == 10) {
      // The word was found with its last character, so that character belongs to it and no longer
      // counts as a trailing apostrophe.
      r->trailApos = 0;
    } else if (r->wordLen > 1) {
      const unsigned char last = r->word[r->wordLen - 1];
      // Tries the word one byte shorter. If that fails, the byte and the zero are put back; if it
      // succeeds, the shorter word stays until the common ending.
      r->word[--r->wordLen] = 0;
      result = ICverify(r->word, r->wordLen, r);
      if (result != 10) {
        r->word[r->wordLen++] = last;
        r->word[r->wordLen] = 0;
      }
      if ((r->wordResult & kWrUserDict) != 0) return result;
    }
  } else {
    result = german && r->leadHyphen != 0 ? verify_as(r->word, r->wordLen, 1, r)
                                          : ICverify(r->word, r->wordLen, r);
    // These facts describe the whole word. The analysis looks up parts through the same state and
    // overwrites them, so they are saved before it starts.
    const uint8_t keptClass = s->slotCaseCodes[0];
    const uint32_t keptMap[2] = {s->slotCapitalMaps[0][0], s->slotCapitalMaps[0][1]};
    const int16_t keptMismatch = s->entryFlags;
    const int16_t keptResult = r->wordResult;
    const HyphenMask keptHyph = s->hyphenMask;
    // Puts back the whole word's case facts after the analysis looked up parts.
    const auto restore_whole_word_facts = [&] {
      s->slotCaseCodes[0] = keptClass;
      s->slotCapitalMaps[0][0] = keptMap[0];
      s->slotCapitalMaps[0][1] = keptMap[1];
      s->entryFlags = keptMismatch;
      r->wordResult = keptResult;
      s->hyphenMask = keptHyph;
    };
    // An answer from the user's own lists is final, and no compound reading may override it.
    if ((r->wordResult & (kWrUserDict | kWrNegativeReplacement)) != 0) return result;
    // An entry written as two words.
    if (result != 10 && ((s->slotCount >= 1 && (s->slotFlags[0] & 0x20) != 0) ||
                         (s->slotCount >= 2 && (s->slotFlags[1] & 0x20) != 0)))
      return ICcmpspc(r->word, r->wordLen, r);
    // A word written with hyphens that is one word.
    if (result == 11 && (!german || (r->optAsked & 32) != 0) && r->hyphenMap[0] != 0) {
      unsigned char joined[kIcWorkSize];
      int n = 0;
      for (int i = 0; i < r->wordLen; ++i)
        if (r->word[i] != '-') joined[n++] = r->word[i];
      joined[n] = 0;
      // Hyphens are taken out, so "a-b-c" is looked up as "abc". An entry with flag 0x40 is
      // proposed this way only when hyphenation is asked for.
      if (n > 0 && ICverify(joined, static_cast<int16_t>(n), r) == 10 &&
          ((s->entryFlags & 0x40) == 0 || r->hyphenate != 0)) {
        suggestion_add(r, joined, static_cast<int16_t>(n));
        c->wordState = static_cast<int16_t>(c->wordState | kWsReplaced);
        r->wordFlags |= kWfWithoutSeparators;
        return 2;
      }
    }
    // Uses the saved flags, since the look-up of the joined form above may have replaced the
    // current ones.
    const bool walkCase = c->lastMode == kIcModeBuffer && (keptMismatch & 0x100) != 0;
    if (result == 10 && !walkCase) {
      // Found whole.
    } else {
      // The whole word's own proposal (an accent the word does not take)
      // stands when no compound reading is found.
      const bool proposedWhole = result == 2 && s->listWords > 0;
      const int16_t keptSlots = s->slotCount;
      result = ICcmp(r);
      if (result == 11 && proposedWhole && s->listWords > 0 && (c->wordState & kWsReplaced) != 0) {
        // The case facts are the whole word's, not those of the last part
        // the analysis looked up.
        s->slotCount = keptSlots;
        restore_whole_word_facts();
        result = 2;
      }
      if (result == 10) c->wordState = static_cast<int16_t>(c->wordState | kWsCompound);
      if (!walkCase) {
        if (r->leadHyphen != 0) {
          // After a leading hyphen the first letter need not be a capital. The bit is set again
          // only if option 16 is on and the word was written with one.
          s->slotCapitalMaps[0][0] &= ~0x80000000u;
          if ((r->optAsked & 16) != 0 && (s->wordCapitalMap[0] & 0x80000000u) != 0)
            s->slotCapitalMaps[0][0] |= 0x80000000u;
        }
      } else {
        if (result != 11) c->wordState = static_cast<int16_t>(c->wordState | kWsCompound);
        // In walk mode the analysis serves to fill the work block and the compound mark. The word,
        // its facts and the answer 10 are those of the whole word, whatever the analysis returned.
        std::memcpy(r->word, keptWord, static_cast<size_t>(wordLength) + 1);
        r->wordLen = wordLength;
        restore_whole_word_facts();
        c->wordState = static_cast<int16_t>(c->wordState & ~kWsReplaced);
        s->slotCount = 1;
        return 10;
      }
    }
  }

  // Finish.
  if (result == 10 && (c->wordState & kWsCompound) == 0 && r->hyphenate != 0) return result;
  if (result == 11) {
    // Slots, flags and outcome of the failed attempts are cleared, so that the special cases do
    // not mistake them for their own.
    s->slotFlags[0] = s->slotFlags[1] = 0;
    s->slotCount = 0;
    s->entryFlags = 0;
    cmp->outcome = 0;
    std::memcpy(r->word, keptWord, static_cast<size_t>(wordLength) + 1);
    r->wordLen = wordLength;
    result = special_compounds(r);
    if (result == 11) {
      std::memcpy(r->word, keptWord, static_cast<size_t>(wordLength) + 1);
      r->wordLen = wordLength;
      return 11;
    }
    if ((cmp->outcome & kCmpAltEnding) != 0) return 2;
  }
  // The flag 0x200 means the proposal was already handed over where it was made. Only a proposal
  // still waiting in altWord is taken up here.
  if (result == 2 && (r->wordFlags & 0x200) == 0) {
    if (cmp->altWord[0] != 0) {
      if (!german || (r->optAsked & 32) != 0) {
        if ((cmp->outcome & kCmpThreeWritten) != 0)
          r->wordResult = static_cast<int16_t>(r->wordResult | kWrChanged64);
        else if ((cmp->outcome & kCmpTwoForThree) != 0)
          r->wordResult = static_cast<int16_t>(r->wordResult | kWrChanged);
      }
      // A spelling that holds only at a break is no correction. It goes to changedWord, the
      // replaced mark is not set here, and the answer below can become 10. The cast keeps the
      // signed outcome from being sign-extended in the test.
      if ((static_cast<uint16_t>(cmp->outcome) & kCmpSpellingAtBreak) != 0) {
        text_copy(r->changedWord, cmp->altWord, kIcWordSize);
        r->wordResult = static_cast<int16_t>(r->wordResult | kWrChangedWord);
      } else {
        suggestion_add(r, cmp->altWord, text_length(cmp->altWord, kIcMaxWord));
        r->wordFlags |= 0x200;
        c->wordState = static_cast<int16_t>(c->wordState | kWsReplaced);
      }
      if (r->trailHyphen != 0) {
        // A last part beginning at index 0 means that no split was made, so the word stands alone
        // before its hyphen.
        if (cmp->lastBegin != 0)
          r->wordFlags |= kWfBeforeHyphen;
        else
          cmp->outcome = static_cast<int16_t>(cmp->outcome | kCmpAlone);
      }
    }
    c->wordState = static_cast<int16_t>(c->wordState | kWsCompound);
    if ((cmp->outcome & kCmpAltEnding) != 0) result = 2;
    else result = (c->wordState & kWsReplaced) != 0 ? 2 : 10;
  }
  // The word keeps its letters: a proposal stands in the suggestion list.
  std::memcpy(r->word, keptWord, static_cast<size_t>(wordLength) + 1);
  r->wordLen = wordLength;
  // The written word must be back by now, because this step measures the request's word when
  // nothing replaced it.
  result = spelling_at_break(r, result);
  if (result != 11) compound_part_spelling(r);
  // Without hyphenation the mask is of use only if bit 64 of the result is set and bit 1 is not.
  // Otherwise it is dropped, so that no caller reads a stray mask.
  if (r->hyphenate == 0 && (s->hyphenMask.bits[0] | s->hyphenMask.bits[1]) != 0 &&
      ((r->wordResult & 1) != 0 || (r->wordResult & 64) == 0))
    s->hyphenMask = HyphenMask{};
  if (result == 11) return 11;
  // A recorded proposal outranks the answer, so 10 or 3 also becomes 2 when the flag is set.
  return (r->wordFlags & 0x200) != 0 ? 2 : result;
}

}  // namespace lingu::LINGU_INSTANCE_NS
