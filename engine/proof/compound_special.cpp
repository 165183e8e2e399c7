// The compound cases beside the plain split: compounds written with a
// hyphen (UNO-Gebäude, 3-fach), digits joined to a word, and the German
// sharp s written "ss" in capitals and entries written as two words.
#include "engine/proof/compound_special.h"

#include <cstring>

#include "engine/proof/compound_case.h"
#include "engine/proof/compound_hyphenation.h"
#include "engine/proof/hyphen_request.h"
#include "engine/support/byte_order.h"
#include "engine/support/charset.h"
#include "engine/support/text.h"

using namespace lingu;

namespace lingu::LINGU_INSTANCE_NS {
namespace {

// A result slot set aside, because looking up the second part overwrites the slots of the first.
struct SlotCopy {
  uint8_t caseCode;
  uint32_t map[2];
  uint16_t flags;
};

// Answers how many slots were copied: at most kSfSlots, and 0 for a negative count.
int copy_slots(const SfState* s, SlotCopy out[kSfSlots]) {
  const int n = s->slotCount < kSfSlots ? s->slotCount : kSfSlots;
  for (int i = 0; i < n; ++i) {
    out[i].caseCode = s->slotCaseCodes[i];
    out[i].map[0] = s->slotCapitalMaps[i][0];
    out[i].map[1] = s->slotCapitalMaps[i][1];
    out[i].flags = s->slotFlags[i];
  }
  return n < 0 ? 0 : n;
}

// Positions from `from` on move one letter later (a point at 63 is lost).
void shift_points(uint32_t mask[2], int from) {
  // The result is built in a mask of its own, so a point just moved is not met and moved again.
  // With `from` 4, points 2 and 5 become 2 and 6.
  uint32_t out[2] = {0, 0};
  for (int q = 0; q < 64; ++q) {
    if (!map_test(mask, q)) continue;
    const int to = q >= from ? q + 1 : q;
    if (to < 64) map_set(out, to);
  }
  mask[0] = out[0];
  mask[1] = out[1];
}

// The joined word's capitals close up over the hyphen at `n` (1 to 62): the
// positions after it move one letter back. Position q is bit 63 - q of the
// map read as one 64-bit value.
void close_up_at(const uint32_t map[2], int n, uint32_t out[2]) {
  // For n = 3, `before` keeps positions 0 to 2 and `after` positions 4 to 63, which move to 3 to
  // 62. The hyphen's own bit is in neither. An n of 0 would shift by 64, which C++ leaves
  // undefined, hence the range asked for.
  const uint64_t all = (uint64_t{map[0]} << 32) | map[1];
  const uint64_t before = all & (~uint64_t{0} << (64 - n));
  const uint64_t after = all & ((uint64_t{1} << (63 - n)) - 1);
  const uint64_t joined = before | (after << 1);
  out[0] = static_cast<uint32_t>(joined >> 32);
  out[1] = static_cast<uint32_t>(joined);
}

// Positions move `by` letters later.
void move_points(uint32_t mask[2], int by) {
  // Points that would pass 63 are dropped. With `by` 2, a point at 1 moves to 3.
  uint32_t out[2] = {0, 0};
  for (int q = 0; q + by < 64; ++q)
    if (map_test(mask, q)) map_set(out, q + by);
  mask[0] = out[0];
  mask[1] = out[1];
}

// Flag 0x20 marks an entry written as two words. Either of the first two slots is enough, and each
// is read only when slotCount covers it.
bool written_apart(const SfState* s) {
  return (s->slotCount >= 1 && (s->slotFlags[0] & 0x20) != 0) ||
         (s->slotCount >= 2 && (s->slotFlags[1] & 0x20) != 0);
}

// A qualifying first part of a hyphenated compound: all capitals (Dutch:
// mixed capitals too), an entry that joins behind a hyphen, or a number.
bool qualifies(const SlotCopy& slot, bool number, bool dutch) {
  return slot.caseCode == 2 || (dutch && slot.caseCode == 3) || (slot.flags & 0x0400) != 0 || number;
}

// The second part's result slot: a last part that may follow the first.
int choose_second(const SfState* s, bool german, bool capitalAfter) {
  // The first two passes follow the capital written after the hyphen, the third takes any last
  // part whatever the capital, and -1 means there is none. With flags 0x0008 in slot 0 and 0x0002
  // in slot 1, a German word takes slot 0 when a capital follows the hyphen and slot 1 when none
  // does.
  const int n = s->slotCount < kSfSlots ? s->slotCount : kSfSlots;
  for (int i = 0; i < n; ++i)
    if ((s->slotFlags[i] & (0x0008 | 0x0010)) != 0 && (!german || capitalAfter)) return i;
  for (int i = 0; i < n; ++i)
    if ((s->slotFlags[i] & 0x0002) != 0 && !capitalAfter) return i;
  for (int i = 0; i < n; ++i)
    if ((s->slotFlags[i] & (0x0002 | 0x0008 | 0x0010)) != 0) return i;
  return -1;
}

// The extra break counts back from altPrefixEnd: with code 2 and altPrefixEnd 8 it falls after
// letter 6. When nothing stands between the two parts, the extra is cleared instead.
void add_first_extra(CmpState* cmp) {
  if (cmp->altPrefixEnd != cmp->altPartBegin && cmp->firstExtra != 0)
    ICcmpsup(cmp->firstHyphMask, cmp->firstExtra, cmp->altPrefixEnd);
  else
    cmp->firstExtra = 0;
}

// Steps 1 to 8 of the hyphenated compound: the parts on both sides of the
// first hyphen. 10 found, 11 none.
int32_t hyphenated_parts(IcRequest* r, int n) {
  // `n` is the index of the hyphen. The first part is looked up once and its slots are set aside.
  // For each slot that qualifies, the second part is looked up, a slot is chosen for it, and the
  // capitals of both are joined and compared with those written.
  IcContext* c = r->context;
  SfState* s = c->sfState;
  CmpState* cmp = c->cmpBlock;
  const PartsPending pending(cmp);
  const uint32_t* attributes = attributes_of(r);
  const bool german = r->language == kLangGerman;
  const bool dutch = r->language == kLangDutch;
  const uint8_t keptClass = s->wordCaseClass;
  const uint32_t keptMap[2] = {s->wordCapitalMap[0], s->wordCapitalMap[1]};
  unsigned char written[kIcWorkSize];
  // The word with its capitals put back, from which each part's own case class can be read.
  std::memcpy(written, r->word, static_cast<size_t>(r->wordLen) + 1);
  if (keptClass != 0) SLrecap(written, r->wordLen, keptClass, keptMap, 0, attributes);
  // A look-up reads the case class and capital map from the spell state, so they must describe the
  // part and not the whole word while a part is verified.
  auto part_class = [&](int first, int last) {
    uint32_t map[2] = {0, 0};
    const auto cls = static_cast<uint8_t>(SLcap(written, static_cast<int16_t>(first),
                                                static_cast<int16_t>(last), map, attributes));
    s->wordCaseClass = cls;
    s->wordCapitalMap[0] = map[0];
    s->wordCapitalMap[1] = map[1];
  };
  // Has to run on each way out once part_class has been used, or the word would keep the capitals
  // of one of its parts.
  auto restore = [&] {
    s->wordCaseClass = keptClass;
    s->wordCapitalMap[0] = keptMap[0];
    s->wordCapitalMap[1] = keptMap[1];
  };
  if (keptClass != 0) part_class(0, n - 1);

  unsigned char first[kIcWorkSize];
  std::memcpy(first, r->word, static_cast<size_t>(n));
  first[n] = 0;
  bool number = false;
  int32_t found;
  // A number such as the "3" of "3-fach" is not looked up: it gets one slot made here, without
  // flags. In German this needs option 16.
  if (!(german && (r->optAsked & 16) == 0) && SLisint(first, attributes) == 1) {
    number = true;
    found = 10;
    s->slotCount = 1;
    s->slotCaseCodes[0] = 5;
    s->slotCapitalMaps[0][0] = s->slotCapitalMaps[0][1] = 0;
    s->slotFlags[0] = 0;
  } else {
    found = ICverify(first, static_cast<int16_t>(n), r);
  }
  if (found != 10) {
    restore();
    return 11;
  }
  SlotCopy firsts[kSfSlots];
  const int firstCount = copy_slots(s, firsts);
  const int secondLength = r->wordLen - n - 1;
  // Taken from the word's own map, as the one in the state now describes the first part. In
  // "UNO-Gebäude" n is 3 and the letter asked about is at 4.
  const bool capitalAfter = map_test(keptMap, n + 1);
  int32_t result = 11;
  for (int i = 0; i < firstCount && result == 11; ++i) {
    if (!qualifies(firsts[i], number, dutch)) continue;
    cmp->firstCase = firsts[i].caseCode;
    unsigned char second[kIcWorkSize];
    std::memcpy(second, r->word + n + 1, static_cast<size_t>(secondLength));
    second[secondLength] = 0;
    if (keptClass != 0) part_class(n + 1, r->wordLen - 1);
    // The look-up is repeated for each first slot, since a round that fails leaves the joined
    // capitals in slot 0 and a slot count of 1.
    const int32_t again = ICverify(second, static_cast<int16_t>(secondLength), r);
    if (keptClass != 0) part_class(0, n - 1);
    if (again != 10) continue;
    // After a number the last part needs an entry with flag 0x0010. That entry moves to slot 0 and
    // becomes the only one.
    if (number) {
      int follows = -1;
      for (int k = 0; k < s->slotCount && k < kSfSlots; ++k)
        if ((s->slotFlags[k] & 0x0010) != 0) {
          follows = k;
          break;
        }
      if (follows < 0) break;
      s->slotCaseCodes[0] = s->slotCaseCodes[follows];
      s->slotCapitalMaps[0][0] = s->slotCapitalMaps[follows][0];
      s->slotCapitalMaps[0][1] = s->slotCapitalMaps[follows][1];
      s->slotFlags[0] = s->slotFlags[follows];
      s->slotMarks[0] = s->slotMarks[follows];
      s->slotCount = 1;
    }
    // The two words of lastHyphMask are filled apart: the first from the part's plain mask, the
    // second, further down, from the mask of its changed spelling. Each covers the first 32
    // positions.
    cmp->lastHyphMask[0] = s->hyphenMask.bits[0];
    s->hyphenMask = HyphenMask{};
    cmp->firstLen = static_cast<int16_t>(n);
    cmp->lastBegin = static_cast<int16_t>(n + 1);
    const int chosen = choose_second(s, german, capitalAfter);
    if (chosen < 0) continue;
    cmp->lastCase = s->slotCaseCodes[chosen];
    const uint32_t chosenMap[2] = {s->slotCapitalMaps[chosen][0], s->slotCapitalMaps[chosen][1]};
    cmp->lastExtra = s->slotMarks[chosen];
    cmp->lastFlags = static_cast<int16_t>(s->slotFlags[chosen]);
    if (r->hyphenate != 0 && c->ihReq != nullptr && c->ihReq->changed != 0) {
      text_copy(cmp->lastChanged, c->ihReq->changedWord, sizeof cmp->lastChanged);
      cmp->lastHyphMask[1] = c->ihReq->changedMask.bits[0];
    }
    uint32_t firstMap[2] = {firsts[i].map[0], firsts[i].map[1]};
    // When ICEndToken answers 1, the first part is treated as needing an initial capital. A word
    // written without one gets the kWrSentenceStart mark as well.
    if ((cmp->firstCase == 0 || cmp->firstCase == 4) && ICEndToken(r) == 1) {
      cmp->firstCase = 1;
      firstMap[0] |= 0x80000000u;
      if ((keptMap[0] & 0x80000000u) == 0)
        r->wordResult = static_cast<int16_t>(r->wordResult | kWrSentenceStart);
    }
    cmp->firstCapMap[0] = firstMap[0];
    cmp->firstCapMap[1] = firstMap[1];
    // The joined capitals go into slot 0, with the last part starting at n + 1. SLchk then
    // compares them with the capitals of the whole word as written. If they do not fit, the next
    // slot of the first part is tried.
    s->slotCaseCodes[0] = ICcomcap(cmp->firstCase, firstMap, static_cast<int16_t>(n + 1),
                                   cmp->lastCase, chosenMap, s->slotCapitalMaps, 0);
    s->slotCount = 1;
    s->entryFlags = 0;
    c->wordState = static_cast<int16_t>(c->wordState | kWsCompound);
    if (SLchk(r->word, r->wordLen, keptClass, keptMap, s->slotCaseCodes[0], s->slotCapitalMaps[0]) ==
        0)
      result = 10;
  }
  restore();
  return result;
}

// German: every part between the word's hyphens is a listed word written
// with the capitals its entry asks for (Baden-Württemberg,
// Schleswig-Holstein). Such a token is left to the part-by-part
// verification rather than proposed joined up.
bool parts_are_listed_words(IcRequest* r) {
  // Cuts the word at its hyphens and looks up each piece with its own capitals, stopping at the
  // first that fails. "baden-württemberg" gives letters 0 to 4 and 6 to 16.
  IcContext* c = r->context;
  SfState* s = c->sfState;
  const uint32_t* attributes = attributes_of(r);
  const uint8_t keptClass = s->wordCaseClass;
  const uint32_t keptMap[2] = {s->wordCapitalMap[0], s->wordCapitalMap[1]};
  unsigned char written[kIcWorkSize];
  std::memcpy(written, r->word, static_cast<size_t>(r->wordLen) + 1);
  SLrecap(written, r->wordLen, keptClass, keptMap, 0, attributes);
  bool listed = true;
  int from = 0;
  // `from` may equal the word length: a word ending in a hyphen then gives an empty last piece,
  // which fails the length test.
  while (listed && from <= r->wordLen) {
    int to = from;
    while (to < r->wordLen && r->word[to] != '-') ++to;
    const int n = to - from;
    // A piece of one letter or digit fails too, so "3-fach" does not count as listed words.
    if (n < 2) {
      listed = false;
      break;
    }
    uint32_t map[2] = {0, 0};
    const auto cls = static_cast<uint8_t>(
        SLcap(written, static_cast<int16_t>(from), static_cast<int16_t>(to - 1), map, attributes));
    s->wordCaseClass = cls;
    s->wordCapitalMap[0] = map[0];
    s->wordCapitalMap[1] = map[1];
    unsigned char part[kIcWorkSize];
    std::memcpy(part, r->word + from, static_cast<size_t>(n));
    part[n] = 0;
    bool fits = false;
    if (ICverify(part, static_cast<int16_t>(n), r) == 10) {
      const int slots = s->slotCount < kSfSlots ? s->slotCount : kSfSlots;
      // One slot whose capitals fit is enough for the piece.
      for (int i = 0; i < slots && !fits; ++i)
        fits = SLchk(part, static_cast<int16_t>(n), cls, map, s->slotCaseCodes[i],
                     s->slotCapitalMaps[i]) == 0;
    }
    listed = fits;
    from = to + 1;
  }
  s->wordCaseClass = keptClass;
  s->wordCapitalMap[0] = keptMap[0];
  s->wordCapitalMap[1] = keptMap[1];
  // The look-ups were a test only, so their mask, entry flags and proposals are dropped. This
  // clears proposals made earlier as well, and the slots stay as the last look-up left them.
  s->hyphenMask = HyphenMask{};
  s->entryFlags = 0;
  suggestions_clear(r);
  return listed;
}

}  // namespace

// Tries the parts around the first hyphen, then the word without that hyphen. A joined word that
// holds is answered with 2, as a proposal, even where the joined look-up said 10. 11 means that
// neither reading held, or that the word is left to be verified part by part.
int32_t ICcmphhy(IcRequest* r) {
  IcContext* c = r->context;
  SfState* s = c->sfState;
  CmpState* cmp = c->cmpBlock;
  if (cmp == nullptr) return 11;
  const auto* dash =
      static_cast<const unsigned char*>(std::memchr(r->word, '-', static_cast<size_t>(r->wordLen)));
  if (dash == nullptr) return 11;
  const int n = static_cast<int>(dash - r->word);
  // Both parts must hold letters.
  if (n < 1 || n > kIcMaxWord || n + 1 >= r->wordLen) return 11;
  const bool german = r->language == kLangGerman;
  const int32_t parts = hyphenated_parts(r, n);
  if (parts != 11) {
    add_first_extra(cmp);
    return parts;
  }

  if (german && parts_are_listed_words(r)) return 11;

  // The joined word: a compound that needs no hyphen.
  const int16_t length = r->wordLen;
  unsigned char kept[kIcWorkSize];
  std::memcpy(kept, r->word, static_cast<size_t>(length) + 1);
  // The count takes the end mark along: in "abc-def" n is 3 and 4 bytes move.
  std::memmove(r->word + n, r->word + n + 1, static_cast<size_t>(length - n));
  r->wordLen = static_cast<int16_t>(length - 1);
  unsigned char joined[kIcWorkSize];
  std::memcpy(joined, r->word, static_cast<size_t>(r->wordLen) + 1);
  const uint32_t keptMap[2] = {s->wordCapitalMap[0], s->wordCapitalMap[1]};
  // ICcmp reads the capital map of the word it analyses, so the map must lose the hyphen's
  // position as the text did.
  close_up_at(keptMap, n, s->wordCapitalMap);
  cmp->firstHyphMask[0] = 0;
  s->hyphenMask = HyphenMask{};
  int32_t rr = ICcmp(r);
  if (rr == 11 && german && (r->optAsked & 32) != 0) {
    // Digits before a word, such as "3fach" from "3-fach", are no plain compound and get their own
    // try. ICcmpnum sets firstLen and lastBegin but builds no proposal when it answers 10, so the
    // seam positions are copied from them.
    rr = ICcmpnum(r->word, r->wordLen, r);
    if (rr == 10) {
      r->wordFlags |= kWfHyphenCompound;
      cmp->altPartBegin = cmp->lastBegin;
      cmp->altPrefixEnd = cmp->firstLen;
    }
  }
  const auto outcome = static_cast<uint16_t>(cmp->outcome);
  // Here altWord holds the spelling at a break, so the joined word itself is what gets proposed.
  // The mark set here sends altWord to changedWord further down.
  if (rr == 2 && (outcome & kCmpSpellingAtBreak) != 0) {
    suggestion_add(r, joined, static_cast<int16_t>(length - 1));
    r->wordResult = static_cast<int16_t>(r->wordResult | kWrChangedWord);
    if ((outcome & kCmpThreeWritten) != 0)
      r->wordResult = static_cast<int16_t>(r->wordResult | kWrChanged64);
  }
  // Text, length and map are put back before any of the answers below, so the caller finds the
  // word with its hyphen.
  std::memcpy(r->word, kept, static_cast<size_t>(length) + 1);
  r->wordLen = length;
  s->wordCapitalMap[0] = keptMap[0];
  s->wordCapitalMap[1] = keptMap[1];
  if (rr == 11) {
    s->hyphenMask = HyphenMask{};
    return 11;
  }
  if (rr != 10) {
    // A joined German compound that lacks its linking element is not proposed.
    if (german && (outcome & kCmpMissingLink) != 0) return 11;
    if ((r->wordResult & kWrChangedWord) != 0)
      text_copy(r->changedWord, cmp->altWord, kIcWordSize);
    else
      suggestion_add(r, cmp->altWord, text_length(cmp->altWord, kIcMaxWord));
  } else {
    // The joined word is the proposal, in the capitals it was written with.
    unsigned char shown[kIcWorkSize];
    // The joined word has length - 1 letters, so `length` bytes include its end mark.
    std::memcpy(shown, joined, static_cast<size_t>(length));
    text_copy(cmp->altWord, shown, sizeof cmp->altWord);
    // Word flag 64 is set by ICcmpspcWord while it tries a ß for "ss". The proposal is then held
    // back here and added there, once the "ss" has been written back. altWord is filled in either
    // case.
    if ((s->wordFlags & 64) == 0 && (cmp->firstFlags & 0x40) == 0 && (cmp->lastFlags & 0x40) == 0)
      suggestion_add(r, cmp->altWord, static_cast<int16_t>(length - 1));
    c->wordState = static_cast<int16_t>(c->wordState | kWsCompound);
  }
  cmp->outcome = static_cast<int16_t>(cmp->outcome & ~kCmpAccepted);
  // ICcmpspcWord tests this flag to decide whether the expanded altWord is added as a proposal.
  r->wordFlags |= 0x200;
  c->wordState = static_cast<int16_t>(c->wordState | kWsReplaced);
  // No proposal was built that placed the seam, so the split found by the analysis gives the
  // positions.
  if (cmp->altPartBegin == 0) {
    cmp->altPartBegin = cmp->lastBegin;
    cmp->altPrefixEnd = cmp->firstLen;
  }
  cmp->outcome = static_cast<int16_t>(cmp->outcome | kCmpHyphenDropped);
  if ((cmp->outcome & kCmpAltEnding) == 0)
    add_first_extra(cmp);
  else
    c->wordState = static_cast<int16_t>(c->wordState | kWsCompound);
  return 2;
}

// Splits the word after its leading digits and looks up the rest, which needs an entry with flag
// 0x0010. In "3fach" d is 1 and the rest is "fach". German without option 16 accepts the joined
// form (10). Otherwise the form with a hyphen is built and the answer is 2.
int32_t ICcmpnum(unsigned char* word, int16_t length, IcRequest* r) {
  IcContext* c = r->context;
  SfState* s = c->sfState;
  CmpState* cmp = c->cmpBlock;
  const uint32_t* attributes = attributes_of(r);
  if (cmp == nullptr || length < 2 || length > kIcMaxWord) return 11;
  int d = 0;
  while (d < length && (attributes[word[d]] & kAttrDigit) != 0) ++d;
  // A word without leading digits, or of digits alone, has no such seam.
  if (d == 0 || d == length) return 11;
  unsigned char rest[kIcWorkSize];
  std::memcpy(rest, word + d, static_cast<size_t>(length - d));
  rest[length - d] = 0;
  // The letters' own capitals decide their look-up.
  const uint8_t keptClass = s->wordCaseClass;
  const uint32_t keptMap[2] = {s->wordCapitalMap[0], s->wordCapitalMap[1]};
  if (keptClass != 0) {
    unsigned char written[kIcWorkSize];
    std::memcpy(written, word, static_cast<size_t>(length) + 1);
    SLrecap(written, length, keptClass, keptMap, 0, attributes);
    uint32_t map[2] = {0, 0};
    s->wordCaseClass = static_cast<uint8_t>(
        SLcap(written, static_cast<int16_t>(d), static_cast<int16_t>(length - 1), map, attributes));
    s->wordCapitalMap[0] = map[0];
    s->wordCapitalMap[1] = map[1];
  }
  const int32_t found = ICverify(rest, static_cast<int16_t>(length - d), r);
  // Put back right after the look-up, before any return, as the class and map have to describe the
  // whole word again.
  s->wordCaseClass = keptClass;
  s->wordCapitalMap[0] = keptMap[0];
  s->wordCapitalMap[1] = keptMap[1];
  int used = -1;
  if (found == 10)
    for (int i = 0; i < s->slotCount && i < kSfSlots; ++i)
      if ((s->slotFlags[i] & 0x0010) != 0) {
        used = i;
        break;
      }
  if (used < 0) {
    s->hyphenMask = HyphenMask{};
    return 11;
  }
  const bool german = r->language == kLangGerman;
  c->wordState = static_cast<int16_t>(c->wordState | kWsCompound);
  s->entryFlags = static_cast<int16_t>(s->entryFlags & ~0x0011);
  s->slotFlags[0] = static_cast<uint16_t>(s->slotFlags[0] & ~0x0011);
  r->wordFlags &= ~static_cast<int32_t>(kWfFlagged);
  cmp->firstLen = cmp->lastBegin = static_cast<int16_t>(d);
  cmp->lastFlags = s->entryFlags;
  // Saved before the mask is moved, so these points count from the first letter after the digits.
  cmp->lastHyphMask[0] = s->hyphenMask.bits[0];
  if (german && (r->optAsked & 32) != 0) {
    s->slotCaseCodes[used] = 4;
    s->slotCount = 1;
  } else {
    cmp->lastCase = s->slotCaseCodes[used];
  }
  // One slot is kept, so the entry that follows digits has to stand in slot 0.
  if (used != 0) {
    s->slotCaseCodes[0] = s->slotCaseCodes[used];
    s->slotCapitalMaps[0][0] = s->slotCapitalMaps[used][0];
    s->slotCapitalMaps[0][1] = s->slotCapitalMaps[used][1];
    s->slotFlags[0] = s->slotFlags[used];
  }
  s->slotCount = 1;
  if ((r->wordResult & kWrChangedWord) != 0)
    text_copy(cmp->lastChanged, r->changedWord, sizeof cmp->lastChanged);
  // The masks were made for the letters alone. After two digits, a break at bit 1 moves to bit 3.
  if (r->hyphenate != 0) {
    move_points(s->hyphenMask.bits, d);
    if ((r->changedMask[0] | r->changedMask[1]) != 0) move_points(r->changedMask, d);
  }
  if (german && (r->optAsked & 16) == 0) return 10;
  // The form with a hyphen after the digits.
  const int16_t keptLength = r->wordLen;
  unsigned char keptWord[kIcWorkSize];
  std::memcpy(keptWord, r->word, static_cast<size_t>(keptLength) + 1);
  // ICcmpalt reads the word from r->word, so a word passed in another buffer is put there for the
  // call. Text and length are put back afterwards, because the insertion also lengthens wordLen.
  if (word != r->word) {
    std::memcpy(r->word, word, static_cast<size_t>(length));
    r->word[length] = 0;
    r->wordLen = length;
  }
  const auto dashText = reinterpret_cast<const unsigned char*>("-");
  const int32_t answer = ICcmpalt(static_cast<int16_t>(d), dashText, 1, true, r);
  std::memcpy(r->word, keptWord, static_cast<size_t>(keptLength) + 1);
  r->wordLen = keptLength;
  return answer;
}

int32_t ICcmpspc(unsigned char* word, int16_t length, IcRequest* r) {
  SfState* s = r->context->sfState;
  int32_t answer = 11;
  // Case class 2 is a word all in capitals, where "ss" may stand for ß. If that gives nothing, an
  // entry written as two words is tried.
  if (s->wordCaseClass == 2) {
    answer = ICcmpspcWord(word, length, r);
    if (answer != 11) return answer;
  }
  if (!written_apart(s)) return answer;
  return ICcmpspcHyph(word, length, r);
}

// Each round writes one "ss" of r->word as ß, then tries it as a word, as an entry written apart
// and as a compound. A result is carried back to the spelling with "ss": points, seam positions
// and proposals after the ß move one letter later. "strasse" has its pair at 4 and is tried as
// "straße". `word` must be r->word itself, since ICcmp and ICcmphhy work on that.
int32_t ICcmpspcWord(unsigned char* word, int16_t length, IcRequest* r) {
  IcContext* c = r->context;
  SfState* s = c->sfState;
  CmpState* cmp = c->cmpBlock;
  if (cmp == nullptr || length < 2 || length > kIcMaxWord || word != r->word) return 11;
  unsigned char kept[kIcWorkSize];
  std::memcpy(kept, word, static_cast<size_t>(length) + 1);
  const uint32_t keptMap[2] = {s->wordCapitalMap[0], s->wordCapitalMap[1]};
  auto restore = [&] {
    std::memcpy(word, kept, static_cast<size_t>(length) + 1);
    r->wordLen = length;
    s->wordCapitalMap[0] = keptMap[0];
    s->wordCapitalMap[1] = keptMap[1];
  };
  // Each round takes the next pair after the last one tried (never the
  // first letter: no word begins with ß). Each round verifies the word and
  // tries it as a compound, so only the first few pairs are tried: a word
  // holds few ß, and a token of nothing but S stays fast.
  constexpr int kRounds = 4;
  // The search starts one letter after the previous pair, so pairs may overlap: "sss" from
  // position 1 is tried at 1 and then at 2.
  int previous = 0;
  for (int round = 0;; ++round) {
    if (round == kRounds) {
      restore();
      return 11;
    }
    int at = -1;
    for (int i = previous + 1; i + 1 < length; ++i)
      if (kept[i] == 's' && kept[i + 1] == 's') {
        at = i;
        break;
      }
    if (at < 0) {
      restore();
      return 11;
    }
    previous = at;
    // One "ss" written as ß: the word is one letter shorter.
    std::memcpy(word, kept, static_cast<size_t>(length) + 1);
    word[at] = 0xDF;
    // The count includes the end mark: the bytes from at + 2 up to and including it.
    std::memmove(word + at + 1, word + at + 2, static_cast<size_t>(length - at - 1));
    r->wordLen = static_cast<int16_t>(length - 1);
    {
      uint32_t map[2] = {0, 0};
      // The second s has no place in the shorter word, so its capital is dropped and later ones
      // move back. For "STRASSE" position 5 goes and 6 becomes 5.
      for (int q = 0; q < 64; ++q)
        if (map_test(keptMap, q) && q != at + 1) map_set(map, q > at + 1 ? q - 1 : q);
      s->wordCapitalMap[0] = map[0];
      s->wordCapitalMap[1] = map[1];
    }
    s->wordFlags = static_cast<int16_t>(s->wordFlags | 64);
    const int32_t found = ICverify(word, r->wordLen, r);
    if (found == 10) {
      // The points were found for the shorter word and are moved to the written one: in "strasse"
      // a point at 3 stays and one at 5 becomes 6.
      if (r->hyphenate != 0 && (s->hyphenMask.bits[0] | s->hyphenMask.bits[1]) != 0)
        shift_points(s->hyphenMask.bits, at + 1);
      restore();
      if ((r->wordResult & kWrChangedWord) != 0) {
        // The changed spelling gets its "ss" back.
        unsigned char* w = r->changedWord;
        const int n = text_length(w, kIcMaxWord);
        // One ß is written back, matching the one pair this round replaced. A spelling already at
        // full length keeps its ß.
        for (int i = 0; i < n; ++i)
          if (w[i] == 0xDF && n + 1 <= kIcMaxWord) {
            std::memmove(w + i + 2, w + i + 1, static_cast<size_t>(n - i));
            w[i] = w[i + 1] = 's';
            shift_points(r->changedMask, i);
            break;
          }
      }
      // The comparison must come after the points were moved, as the user's points count the
      // letters as written.
      if (r->hyphenate != 0 && (c->userHyphMask[0] | c->userHyphMask[1]) != 0 &&
          (c->userHyphMask[0] != s->hyphenMask.bits[0] || c->userHyphMask[1] != s->hyphenMask.bits[1]))
        r->wordFlags |= kWfHyphenPoints;
      return 10;
    }
    if (written_apart(s)) {
      restore();
      // The split is built on the word as written, with its own length.
      return ICcmpspcHyph(word, length, r);
    }
    int32_t answer = ICcmp(r);
    // The plain analysis found nothing, so a word with a hyphen is also tried by its parts and
    // without that hyphen.
    if (answer == 11 && std::memchr(word, '-', static_cast<size_t>(r->wordLen)) != nullptr) {
      answer = ICcmphhy(r);
      if (answer == 10) s->slotCaseCodes[0] = 0;
    }
    // The seam lies between ß and s. "massstab" becomes "maßstab" with lastBegin 3, and the
    // proposal built is "maß-stab", which the expansion below turns into "MASS-STAB".
    if (answer == 10 && s->wordCaseClass == 2 && cmp->lastBegin > 0 &&
        word[cmp->lastBegin - 1] == 0xDF && word[cmp->lastBegin] == 's') {
      r->wordFlags |= 0x200;
      cmp->altPrefixEnd = cmp->lastBegin;
      cmp->altPartBegin = static_cast<int16_t>(cmp->lastBegin + 1);
      // The capital spelling with a hyphen at the seam ("MASS-STAB").
      unsigned char proposal[kIcWorkSize];
      int m = 0;
      for (int i = 0; i < r->wordLen && m + 2 < kIcMaxWord; ++i) {
        if (i == cmp->lastBegin) proposal[m++] = '-';
        proposal[m++] = word[i];
      }
      proposal[m] = 0;
      text_copy(cmp->altWord, proposal, sizeof cmp->altWord);
      answer = 2;
    }
    // The next round needs the text and length as written. The capital map can wait, as each round
    // works it out anew from keptMap.
    if (answer == 11) {
      std::memcpy(word, kept, static_cast<size_t>(length) + 1);
      r->wordLen = length;
      continue;
    }
    c->wordState = static_cast<int16_t>(c->wordState | kWsCompound);
    // Has to be settled before lastBegin is moved below. The ß and the first s of the pair share
    // the index `at`, so it can be compared with the seam directly.
    const bool inLast = at >= cmp->lastBegin;
    restore();
    if (answer == 2 && cmp->altWord[0] != 0) {
      unsigned char expanded[kIcWorkSize];
      int m = 0;
      const int n = text_length(cmp->altWord, kIcMaxWord);
      bool fits = true;
      for (int i = 0; i < n; ++i) {
        // Room for two letters is asked for at each step, as a ß needs both. A proposal that does
        // not fit keeps its ß and is not added.
        if (m + 2 > kIcMaxWord) {
          fits = false;
          break;
        }
        if (cmp->altWord[i] == 0xDF) {
          expanded[m++] = 's';
          expanded[m++] = 's';
        } else {
          expanded[m++] = cmp->altWord[i];
        }
      }
      expanded[m] = 0;
      if (fits) {
        SLrecap(expanded, static_cast<int16_t>(m), s->wordCaseClass, s->wordCapitalMap, 0,
                attributes_of(r));
        text_copy(cmp->altWord, expanded, sizeof cmp->altWord);
        if ((r->wordFlags & 0x200) != 0) {
          suggestion_add(r, cmp->altWord, static_cast<int16_t>(m));
          c->wordState = static_cast<int16_t>(c->wordState | kWsReplaced);
        }
      }
      // A ß before the seam has grown by a letter, so both seam positions follow: for "MASS-STAB"
      // 3 and 4 become 4 and 5.
      if (at < cmp->altPrefixEnd) {
        ++cmp->altPrefixEnd;
        ++cmp->altPartBegin;
      }
    }
    if (inLast) {
      // The last part's points count from its own first letter, hence the subtraction of
      // lastBegin.
      shift_points(cmp->lastHyphMask, at - cmp->lastBegin + 1);
    } else {
      // The first part grew, so the last one begins a letter later, and the first part's points
      // after the ß move with it.
      ++cmp->lastBegin;
      shift_points(cmp->firstHyphMask, at + 1);
    }
    return answer;
  }
}

// Treats a word whose entry is written as two words, with the first hyphenation point as the place
// for the blank. 2 rejects the joined form, 10 accepts it, and 11 means there is no such entry.
int32_t ICcmpspcHyph(unsigned char* word, int16_t length, IcRequest* r) {
  IcContext* c = r->context;
  SfState* s = c->sfState;
  const uint32_t* attributes = attributes_of(r);
  if (!written_apart(s)) {
    s->hyphenMask = HyphenMask{};
    return 11;
  }
  // Without a point the place of the blank is unknown, so the word is answered with 2 but no
  // proposal is added here.
  if ((s->hyphenMask.bits[0] | s->hyphenMask.bits[1]) == 0) {
    r->wordResult = static_cast<int16_t>(r->wordResult | kWrCapSettled);
    c->wordState = static_cast<int16_t>(c->wordState | kWsReplaced);
    return 2;
  }
  const uint8_t cc = s->wordCaseClass;
  const bool capitalFirst = (s->wordCapitalMap[0] & 0x80000000u) != 0;
  const bool several = s->slotCount > 1;
  bool split = false;
  // A word written with an initial capital that has several entries may be another of them, so it
  // is not split and ends up accepted.
  if (!((cc == 1 || cc == 2 || (cc == 3 && capitalFirst)) && several)) {
    int point = -1;
    for (int q = 0; q < 64 && q + 1 < length; ++q)
      if (map_test(s->hyphenMask.bits, q)) {
        point = q;
        break;
      }
    // The two words, a blank after the first break; a form that would
    // grow past a word is not built.
    if (point >= 0 && length + 1 <= kIcMaxWord) {
      unsigned char apart[kIcWorkSize];
      // With 8 letters and a point at 2, three letters are followed by a blank at 3 and the other
      // five, and the end mark stands at 9.
      std::memcpy(apart, word, static_cast<size_t>(point) + 1);
      apart[point + 1] = ' ';
      std::memcpy(apart + point + 2, word + point + 1, static_cast<size_t>(length - point - 1));
      apart[length + 1] = 0;
      // Earlier proposals are dropped, so the form with the blank comes first.
      suggestions_clear(r);
      if (cc == 1 || (cc == 3 && capitalFirst)) {
        const uint32_t first[2] = {0x80000000u, 0};
        SLrecap(apart, static_cast<int16_t>(length + 1), 1, first, 0, attributes);
      } else if (cc == 2) {
        SLrecap(apart, static_cast<int16_t>(length + 1), 2, s->wordCapitalMap, 0, attributes);
      }
      suggestion_add(r, apart, static_cast<int16_t>(length + 1));
      if (cc == 3) r->wordFlags |= kWfCapitalisation;
      split = true;
    }
  }
  // Another entry may be the word with a capital, so that form is proposed too. When the word was
  // split above, it stands after the form with the blank.
  if (several && (cc == 0 || (cc == 3 && split))) {
    unsigned char capital[kIcWorkSize];
    std::memcpy(capital, word, static_cast<size_t>(length) + 1);
    capital[0] = upper_of(capital[0], attributes);
    suggestion_add(r, capital, length);
    r->wordResult = static_cast<int16_t>(r->wordResult | kWrCapSettled);
    c->wordState = static_cast<int16_t>(c->wordState | kWsReplaced);
    s->hyphenMask = HyphenMask{};
    return 2;
  }
  // The word stands as one word, so the mark of the two-word entry is taken off. The old mask
  // marked the place for the blank, so fresh points are asked for when hyphenation is on. If IHhyp
  // fails, the mask stays empty.
  if (!split) {
    r->wordResult = static_cast<int16_t>(r->wordResult & ~kWrCapSettled);
    s->entryFlags = static_cast<int16_t>(s->entryFlags & ~0x0020);
    s->hyphenMask = HyphenMask{};
    if (r->hyphenate == 0 || c->ihReq == nullptr) return 10;
    c->ihReq->op = 1;
    if (IHhyp(word, c->ihReq) == 0) s->hyphenMask = c->ihReq->mask;
    return 10;
  }
  r->wordResult = static_cast<int16_t>(r->wordResult | kWrCapSettled);
  c->wordState = static_cast<int16_t>(c->wordState | kWsReplaced);
  s->hyphenMask = HyphenMask{};
  return 2;
}

}  // namespace lingu::LINGU_INSTANCE_NS
