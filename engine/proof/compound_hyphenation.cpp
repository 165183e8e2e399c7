// Hyphenation of compounds: the HyphenMask of a compound put together from
// its parts' masks with a break at the seam, the extra break a part's entry
// asks for, the check of the parts' breaks against the points the user wrote,
// and the spellings that a word or a compound takes when it is broken at a
// hyphenation point (German "ck" broken as "k-k", three equal consonants
// where two are written; Dutch diaereses and doubled vowels).
#include "engine/proof/compound_hyphenation.h"

#include <cstring>

#include "engine/support/byte_order.h"
#include "engine/support/charset.h"
#include "engine/support/text.h"

using namespace lingu;

namespace lingu::LINGU_INSTANCE_NS {
namespace {

// Position 0 is the top bit of word 0, and position 33 is 0x40000000 in word 1. A position outside
// 0 to 63 is ignored.
void map_clear(uint32_t map[2], int position) {
  if (position >= 0 && position < 64) map[position >> 5] &= ~(uint32_t{0x80000000u} >> (position & 31));
}

// Verifies `length` letters of `text`; on failure the slot count is put back.
bool verifies(unsigned char* text, int length, IcRequest* r) {
  // The byte at text[length] is overwritten for the look-up and put back, so the buffer must be
  // writable one byte past the letters. After a success the caller reads the findings from the
  // spell state; after a failure only the slot count is restored, and the rest is the caller's to
  // put back.
  SfState* s = r->context->sfState;
  if (length < 1 || length > kIcMaxWord) return false;
  const int16_t keptSlots = s->slotCount;
  const unsigned char kept = text[length];
  text[length] = 0;
  const bool found = ICverify(text, static_cast<int16_t>(length), r) == 10;
  text[length] = kept;
  if (!found) s->slotCount = keptSlots;
  return found;
}

bool vowel(const uint32_t* attributes, unsigned char letter) {
  return (attributes[letter] & kAttrVowel) != 0;
}

// Knows the lower-case Latin-1 vowels only; 0 tells the caller that there is no marked form to
// try.
unsigned char with_diaeresis(unsigned char letter) {
  switch (letter) {
    case 'a': return 0xE4;
    case 'e': return 0xEB;
    case 'i': return 0xEF;
    case 'o': return 0xF6;
    case 'u': return 0xFC;
    default: return 0;
  }
}

}  // namespace

// Bit k of a mask is a break after letter k, counted from 0. The code is counted back from
// `position`, the length of the first part: length 6 with code 4 sets bit 3, leaving two letters
// behind the break. Other codes add nothing.
void ICcmpsup(uint32_t mask[2], int16_t code, int16_t position) {
  switch (code) {
    case 1: map_set(mask, position - 1); break;
    case 2: map_set(mask, position - 2); break;
    case 4: map_set(mask, position - 3); break;
    default: break;
  }
}

// `length` is the part's end and `offset` its beginning, both counted in the whole, while partMask
// counts from the part's own first letter. The answer is 1 in every case; the finding is carried
// by kWfHyphenPoints.
int32_t icsfthypchk(int16_t length, const uint32_t partMask[2], const uint32_t userMask[2],
                    int16_t offset, IcRequest* r) {
  // A user mask with an empty first word has no point to match, so the flag is set without looking
  // at the part.
  if (userMask[0] == 0) {
    r->wordFlags |= kWfHyphenPoints;
    return 1;
  }
  const int span = length - offset;
  // Only the part's first break is compared. With offset 6 and length 10 the span is 4, and a
  // first break at 1 needs the user's bit 7. A part without breaks sets no flag.
  if (span >= 1) {
    int k = -1;
    for (int i = 0; i < span && i < 64; ++i)
      if (map_test(partMask, i)) {
        k = i;
        break;
      }
    if (k >= 0 && !map_test(userMask, offset + k)) r->wordFlags |= kWfHyphenPoints;
  }
  return 1;
}

// Builds the mask from nothing in a local pair, so breaks stored earlier are replaced, not added
// to. A word that is neither marked compound nor replaced keeps the mask it has.
void ICcmphyp(const unsigned char* text, IcRequest* r) {
  IcContext* c = r->context;
  SfState* s = c->sfState;
  CmpState* cmp = c->cmpBlock;
  if (cmp == nullptr || (c->wordState & (kWsReplaced | kWsCompound)) == 0) return;
  const uint16_t outcome = static_cast<uint16_t>(cmp->outcome);
  const int length = text_length(text, kIcMaxWord);
  // The last part's place in the replaced spelling wins when there is one, except in the
  // two-for-three outcome, which uses lastBegin.
  const int p = (outcome & kCmpTwoForThree) == 0 && cmp->altPartBegin != 0 ? cmp->altPartBegin
                                                                            : cmp->lastBegin;
  uint32_t m[2] = {0, 0};
  // A part flagged 0x40 adds no breaks of its own, and neither does one whose first mask word is
  // zero; ICcmpfnd relies on the latter to suppress the parts' breaks.
  if (cmp->firstHyphMask[0] != 0 && (cmp->firstFlags & 0x40) == 0 && cmp->firstLen != 0)
    for (int k = 0; k < cmp->firstLen; ++k)
      if (map_test(cmp->firstHyphMask, k)) map_set(m, k);
  if (cmp->lastHyphMask[0] != 0 && (cmp->lastFlags & 0x40) == 0)
    for (int k = 0; p + k < length; ++k)
      if (map_test(cmp->lastHyphMask, k)) map_set(m, p + k);
  const bool german = r->language == kLangGerman;
  const uint32_t* attributes = attributes_of(r);
  // The seam's break stands before the last part, thus after a link: with a first part of 4
  // letters and p at 5, bit 4 is set. A written hyphen already divides the word there, so no break
  // is added after it.
  const bool seam = (outcome & (kCmpAlone | kCmpHyphenInserted | kCmpTwoForThree | kCmpThreeWritten)) == 0 &&
                    p > 0 && p <= length && cmp->firstLen != 0 && text[p - 1] != '-';
  if (seam) {
    map_set(m, p - 1);
    // In German a number is not parted from what follows it: the break after a digit at the seam
    // is taken out again, and without a seam the one after a leading digit.
    if (german && (attributes[text[p - 1]] & kAttrDigit) != 0) map_clear(m, p - 1);
  } else if (german && length > 0 && (attributes[text[0]] & kAttrDigit) != 0) {
    map_clear(m, 0);
  }
  // The mask belongs to the spelling the word is shown in.
  if ((r->wordResult & kWrChangedWord) != 0 && (r->wordResult & kWrChanged64) != 0) {
    r->changedMask[0] = m[0];
    r->changedMask[1] = m[1];
  } else {
    s->hyphenMask.bits[0] = m[0];
    s->hyphenMask.bits[1] = m[1];
  }
}

// Adds to the breaks already in changedMask instead of rebuilding them. It applies only when the
// changed spelling is longer than the word.
void compound_changed_mask(IcRequest* r) {
  IcContext* c = r->context;
  CmpState* cmp = c->cmpBlock;
  if (cmp == nullptr || r->hyphenate == 0 || r->changedWord[0] == 0 ||
      (static_cast<uint16_t>(cmp->outcome) & kCmpSpellingAtBreak) == 0 || cmp->lastBegin <= 0)
    return;
  const int length = text_length(r->changedWord, kIcMaxWord);
  // For a word of 10 letters changed to 11 with lastBegin 5, p becomes 6: the last part's break k
  // lands on 6 + k and the seam on bit 5.
  if (length <= r->wordLen) return;
  // The last part stands as many letters later as the changed spelling
  // grew before it.
  const int p = cmp->lastBegin + (length - r->wordLen);
  if (p <= 0 || p >= length) return;
  uint32_t m[2] = {r->changedMask[0], r->changedMask[1]};
  // The first part's breaks stop before the place where the last part now begins, so the two sets
  // cannot overlap.
  const int firstEnd = cmp->firstLen < p ? cmp->firstLen : p;
  if ((cmp->firstFlags & 0x40) == 0)
    for (int k = 0; k < firstEnd; ++k)
      if (map_test(cmp->firstHyphMask, k)) map_set(m, k);
  if ((cmp->lastFlags & 0x40) == 0)
    for (int k = 0; p + k < length; ++k)
      if (map_test(cmp->lastHyphMask, k)) map_set(m, p + k);
  if (r->changedWord[p - 1] != '-') map_set(m, p - 1);
  r->changedMask[0] = m[0];
  r->changedMask[1] = m[1];
}

// Puts the word together again with each part's changed spelling in place of its letters, and
// carries the whole's breaks over to the shifted positions. The result is built in local buffers
// and stored at the end, so an early return leaves the request as it was.
void compound_part_spelling(IcRequest* r) {
  IcContext* c = r->context;
  SfState* s = c->sfState;
  CmpState* cmp = c->cmpBlock;
  if (cmp == nullptr || r->hyphenate == 0 || (c->wordState & kWsCompound) == 0 ||
      (r->wordResult & kWrChangedWord) != 0 || (c->wordState & kWsReplaced) != 0)
    return;
  const bool first = cmp->firstChanged[0] != 0 && cmp->firstLen > 0;
  const bool last = cmp->lastChanged[0] != 0 && cmp->lastBegin > 0;
  if (!first && !last) return;
  const int n = r->wordLen;
  // The spans must lie inside the word and in order, since the copying below takes the letters
  // between them.
  if (cmp->firstLen > n || cmp->lastBegin > n || (first && last && cmp->firstLen > cmp->lastBegin))
    return;
  const uint32_t* whole = s->hyphenMask.bits;
  unsigned char out[kIcWorkSize];
  uint32_t mask[2] = {0, 0};
  int m = 0;
  // Up to the end of the first part.
  const int firstEnd = first ? cmp->firstLen : 0;
  if (first) {
    const int f = text_length(cmp->firstChanged, kIcMaxWord);
    std::memcpy(out, cmp->firstChanged, static_cast<size_t>(f));
    // The second word of a part's mask holds the breaks of its changed spelling, so it is read
    // here as the first word of a mask. The loop leaves out the last letter, whose break is the
    // seam and comes from the whole's mask.
    const uint32_t part[2] = {cmp->firstHyphMask[1], 0};
    for (int k = 0; k < f - 1; ++k)
      if (map_test(part, k)) map_set(mask, k);
    m = f;
  }
  // The middle (link, or everything up to the last part), with the whole's
  // breaks: the seam's break stands after the first part's last letter.
  const int middleEnd = last ? cmp->lastBegin : n;
  for (int i = firstEnd; i < middleEnd; ++i) {
    if (m >= kIcMaxWord) return;
    // The break after source letter i - 1 goes after the last letter written. If a first part of 4
    // letters grew to 5, the whole's bit 3 becomes bit 4.
    if (i > 0 && map_test(whole, i - 1) && m > 0) map_set(mask, m - 1);
    out[m++] = r->word[i];
  }
  if (last) {
    // The loop above stops before the last part, so the break directly in front of that part is
    // carried over here, also when there is no middle.
    if (middleEnd > 0 && map_test(whole, middleEnd - 1) && m > 0) map_set(mask, m - 1);
    const int l = text_length(cmp->lastChanged, kIcMaxWord);
    if (m + l > kIcMaxWord) return;
    const uint32_t part[2] = {cmp->lastHyphMask[1], 0};
    for (int k = 0; k < l - 1; ++k)
      if (map_test(part, k)) map_set(mask, m + k);
    std::memcpy(out + m, cmp->lastChanged, static_cast<size_t>(l));
    m += l;
  }
  out[m] = 0;
  text_copy(r->changedWord, out, kIcWordSize);
  r->changedMask[0] = mask[0];
  r->changedMask[1] = mask[1];
  r->wordResult = static_cast<int16_t>(r->wordResult | kWrChangedWord | kWrChanged);
}

// Mode 0 goes from the ordinary spelling to the one used at a break and answers 2; any other mode
// goes back and answers 10; 11 means that no candidate was verified. The first verified candidate
// stays in `out`, which needs room for one letter more than the text. `mask` is read only for
// Dutch in the way back.
int32_t ICcmpsmh(const unsigned char* text, unsigned char* out, const uint32_t mask[2], int16_t mode,
                 int16_t length, IcRequest* r) {
  IcContext* c = r->context;
  SfState* s = c->sfState;
  CmpState* cmp = c->cmpBlock;
  const uint32_t* attributes = attributes_of(r);
  const int L = length;
  if (L < 0 || L > kIcMaxWord) return 11;
  std::memcpy(out, text, static_cast<size_t>(L));
  out[L] = 0;
  if (L < 2) return 11;
  const bool dutch = r->language == kLangDutch;
  // Each candidate changes `out` in place, so it is undone before the next one is tried; otherwise
  // changes would pile up.
  const auto restore = [&] {
    std::memcpy(out, text, static_cast<size_t>(L));
    out[L] = 0;
  };
  for (int k = 1; k < L; ++k) {
    if (mode == 0) {
      if (dutch) {
        // A failed look-up can leave another word's breaks in the spell state, so the mask is kept
        // and put back. Finding the word is not enough in Dutch: its entry must also carry 0x40.
        const HyphenMask keptMask = s->hyphenMask;
        if ((attributes[out[k]] & kAttrDiaeresis) != 0 && cmp != nullptr) {
          const int16_t keptBegin = cmp->lastBegin;
          // ICremacc is given the place through lastBegin, which is borrowed for the call and put
          // back before the look-up.
          cmp->lastBegin = static_cast<int16_t>(k);
          ICremacc(out, 2, r);
          cmp->lastBegin = keptBegin;
          if (verifies(out, L, r) && (s->entryFlags & 0x40) != 0) return 2;
          s->hyphenMask = keptMask;
          restore();
        }
        // One of two equal vowels before letter k is dropped: "omaatje" gives "omatje". A double e
        // becomes é, so "cafeetje" gives "cafétje". The extra byte in the move carries the
        // terminator.
        if (k >= 2 && out[k - 1] == out[k - 2] && vowel(attributes, out[k - 1])) {
          if (out[k - 2] == 'e') out[k - 2] = 0xE9;
          std::memmove(out + k - 1, out + k, static_cast<size_t>(L - k) + 1);
          if (verifies(out, L - 1, r) && (s->entryFlags & 0x40) != 0) return 2;
          s->hyphenMask = keptMask;
          restore();
        }
        continue;
      }
      // Outside Dutch a word already marked compound is not respelled in this direction, so the
      // search ends at its first step.
      if ((c->wordState & kWsCompound) != 0) return 11;
      // "Zucker" gives "Zukker", to be broken between the two k.
      if (r->language == kLangGerman && out[k - 1] == 'c' && out[k] == 'k') {
        out[k - 1] = 'k';
        if (verifies(out, L, r)) return 2;
        restore();
      }
      if (out[k] == out[k - 1]) {
        // A run of three or more is already written in full and is skipped to its last letter; a
        // run that reaches the end of the word ends the search.
        if (k + 1 < L && out[k + 1] == out[k]) {
          while (k + 1 < L && out[k + 1] == out[k - 1]) ++k;
          if (k + 1 >= L) return 11;
          continue;
        }
        // A third copy of the letter, when the result still fits.
        if (L + 1 > kIcMaxWord) continue;
        // "Schiffahrt" gives "Schifffahrt". The tail moves one place to the right, terminator
        // included, and the letter at k stays behind as the third copy.
        std::memmove(out + k + 1, out + k, static_cast<size_t>(L - k) + 1);
        if (verifies(out, L + 1, r)) return 2;
        restore();
      }
      continue;
    }
    if (!dutch) {
      // The way back: "Zukker" is tried as "Zucker", and below "Schifffahrt" as "Schiffahrt" by
      // dropping the third equal letter.
      if (r->language == kLangGerman && out[k - 1] == 'k' && out[k] == 'k') {
        out[k - 1] = 'c';
        if (verifies(out, L, r)) return 10;
        restore();
      }
      if (k + 1 < L && out[k - 1] == out[k] && out[k] == out[k + 1]) {
        std::memmove(out + k + 1, out + k + 2, static_cast<size_t>(L - k - 2) + 1);
        if (verifies(out, L - 1, r)) return 10;
        restore();
      }
      continue;
    }
    // The Dutch way back changes letters only at a break, and needs a letter after it.
    if (!map_test(mask, k) || k + 1 >= L) continue;
    // A vowel before the break and a consonant after it: the vowel is doubled, so "omatje" with a
    // break after the a gives "omaatje".
    if (!vowel(attributes, out[k + 1]) && vowel(attributes, out[k])) {
      if (L + 1 > kIcMaxWord) continue;
      std::memmove(out + k + 1, out + k, static_cast<size_t>(L - k) + 1);
      if (verifies(out, L + 1, r)) return 10;
      restore();
    } else if (vowel(attributes, out[k + 1])) {
      // A vowel after the break gets its diaeresis: "geerfd" broken after "ge" gives "geërfd".
      const unsigned char marked = with_diaeresis(out[k + 1]);
      if (marked == 0) continue;
      out[k + 1] = marked;
      if (verifies(out, L, r)) return 10;
      restore();
    }
  }
  return 11;
}

// Takes the first suggestion if there is one, else the word, and answers 10 when a changed
// spelling was stored, else 11. Bit 0x40 of the entry flags chooses the direction: set means that
// the text is spelled as at a break and the ordinary form is sought.
int32_t ICcmpmnd(IcRequest* r) {
  IcContext* c = r->context;
  SfState* s = c->sfState;
  const unsigned char* text = r->sugCount > 0 ? r->sugBuf + r->sugIndex[0] : r->word;
  unsigned char source[kIcWorkSize];
  text_copy(source, text, kIcWordSize);
  const int16_t length = text_length(source, kIcMaxWord);
  // The look-ups inside ICcmpsmh write to the same spell state, so the first slot's case facts and
  // the entry flags are kept and put back on both outcomes.
  const uint8_t keptClass = s->slotCaseCodes[0];
  const uint32_t keptMap[2] = {s->slotCapitalMaps[0][0], s->slotCapitalMaps[0][1]};
  const int16_t keptMismatch = s->entryFlags;
  unsigned char out[kIcWorkSize];
  const int32_t found = ICcmpsmh(source, out, s->hyphenMask.bits,
                                 static_cast<int16_t>(keptMismatch & 0x40), length, r);
  int32_t answer = 11;
  if (found != 11) {
    text_copy(r->changedWord, out, kIcWordSize);
    if (found == 2) {
      r->wordResult = static_cast<int16_t>(r->wordResult | kWrChanged);
      // The breaks found belong to the changed spelling, so they move to its mask and the word's
      // own mask is emptied.
      r->changedMask[0] = s->hyphenMask.bits[0];
      r->changedMask[1] = s->hyphenMask.bits[1];
      s->hyphenMask = HyphenMask{};
    } else {
      r->wordResult = static_cast<int16_t>(r->wordResult | kWrChanged64);
    }
    r->wordResult = static_cast<int16_t>(r->wordResult | kWrChangedWord);
    answer = 10;
  }
  s->slotCaseCodes[0] = keptClass;
  s->slotCapitalMaps[0][0] = keptMap[0];
  s->slotCapitalMaps[0][1] = keptMap[1];
  s->entryFlags = keptMismatch;
  return answer;
}

// Answers 10 when the compound can stand as it is, 2 when a rebuilt spelling was added as a
// suggestion, and 11 without a compound block or when the result is too long. A part flagged 0x40
// is one that has to be respelled.
int32_t ICcmpfnd(IcRequest* r) {
  IcContext* c = r->context;
  SfState* s = c->sfState;
  CmpState* cmp = c->cmpBlock;
  if (cmp == nullptr) return 11;
  const bool hyphenating = r->hyphenate != 0;
  const bool F = (cmp->firstFlags & 0x40) != 0;
  const bool G = (cmp->lastFlags & 0x40) != 0;
  const uint16_t outcome = static_cast<uint16_t>(cmp->outcome);
  if (!hyphenating && !F && !G) return 10;
  if (hyphenating && (c->wordState & kWsCompound) != 0 && (outcome & kCmpSpellingAtBreak) != 0 &&
      !F && !G) {
    // With both first mask words zero, ICcmphyp passes over the parts' breaks and leaves the
    // seam's at most.
    cmp->firstHyphMask[0] = cmp->lastHyphMask[0] = 0;
    s->hyphenMask.bits[0] = 0;
    ICcmphyp(r->word, r);
    return 10;
  }
  // The source text.
  unsigned char w[kIcWorkSize];
  bool taken = false;
  if ((c->wordState & kWsReplaced) != 0) {
    if (r->sugCount > 0) {
      text_copy(w, r->sugBuf + r->sugIndex[0], kIcWordSize);
      taken = true;
    } else {
      text_copy(w, cmp->altWord, kIcWordSize);
    }
  } else {
    text_copy(w, r->word, kIcWordSize);
  }
  c->wordState = static_cast<int16_t>(c->wordState | kWsCompound);
  const int wLength = text_length(w, kIcMaxWord);
  int lastAt = 0, firstEnd = 0;
  // A lastBegin of 0 means that there is no last part: the first part's end and the word's length
  // bound the pieces.
  if (cmp->lastBegin == 0) {
    lastAt = r->wordLen;
    firstEnd = cmp->firstLen;
  } else if ((c->wordState & kWsReplaced) != 0) {
    lastAt = cmp->altPartBegin != 0 ? cmp->altPartBegin : cmp->lastBegin;
    firstEnd = cmp->altPrefixEnd != 0 ? cmp->altPrefixEnd : cmp->firstLen;
  } else {
    lastAt = cmp->lastBegin;
    firstEnd = cmp->firstLen;
  }
  // The bounds are held inside the source text before anything is copied by them. With 8 letters
  // and a last part said to begin at 10, lastAt becomes 8 and the last part is empty. A first end
  // of 0 or past lastAt moves to lastAt, leaving no link.
  if (lastAt > wLength) lastAt = wLength;
  if (firstEnd > lastAt || firstEnd == 0) firstEnd = lastAt;
  unsigned char first[kIcWorkSize];
  int firstLength = firstEnd;
  std::memcpy(first, w, static_cast<size_t>(firstLength));
  first[firstLength] = 0;
  if (hyphenating && F && cmp->firstChanged[0] != 0) {
    text_copy(first, cmp->firstChanged, kIcWordSize);
    firstLength = text_length(first, kIcMaxWord);
  }
  unsigned char link[8] = {};
  int linkLength = lastAt - firstEnd;
  // One to five letters between the parts count as a link; any other distance counts as none.
  if (linkLength >= 1 && linkLength <= 5)
    std::memcpy(link, w + firstEnd, static_cast<size_t>(linkLength));
  else
    linkLength = 0;
  unsigned char last[kIcWorkSize];
  text_copy(last, w + lastAt, kIcWordSize);
  if (hyphenating && G && cmp->lastChanged[0] != 0) text_copy(last, cmp->lastChanged, kIcWordSize);
  int lastLength = text_length(last, kIcMaxWord);

  unsigned char rebuilt[2 * kIcWorkSize];
  int n = 0;
  // Does not check the length itself: the callers compare n with kIcMaxWord, and the buffer has
  // room for two work words. Nothing is written for an empty piece.
  const auto append = [&](const unsigned char* part, int count) {
    if (count <= 0) return;
    std::memcpy(rebuilt + n, part, static_cast<size_t>(count));
    n += count;
    rebuilt[n] = 0;
  };
  // Marks of an earlier changed spelling are dropped, since the text built below replaces it.
  r->wordResult = static_cast<int16_t>(r->wordResult & ~(kWrChangedWord | kWrChanged64 | kWrChanged));
  if (hyphenating) {
    if (F) {
      if (firstLength != firstEnd) {
        // The stored positions follow the first part by one letter: 5 letters grown to 6 move a
        // last part from 5 to 6. A lastBegin of 0 is left alone, as it stands for no last part.
        const int grow = firstLength < firstEnd ? -1 : 1;
        cmp->firstLen = static_cast<int16_t>(cmp->firstLen + grow);
        r->wordLen = static_cast<int16_t>(r->wordLen + grow);
        if (cmp->lastBegin != 0) cmp->lastBegin = static_cast<int16_t>(cmp->lastBegin + grow);
      }
      icsfthypchk(static_cast<int16_t>(firstLength), cmp->firstHyphMask, c->userHyphMask, 0, r);
      // The part now has its spelling at the break, so its request is cleared; 0x80 survives only
      // if the entry has it too.
      cmp->firstFlags = static_cast<int16_t>(cmp->firstFlags & ~0x40);
      if ((s->entryFlags & 0x80) == 0) cmp->firstFlags = static_cast<int16_t>(cmp->firstFlags & ~0x80);
    }
    append(first, firstLength);
    // The extra break is counted back from the first part's end, so it is set before the link is
    // appended: length 6 with code 2 gives bit 4. It needs a link that is no hyphen, or a trailing
    // first part; otherwise the code is cleared, except for a trailing part before a hyphen.
    if (linkLength > 0 && link[0] == '-') {
      if ((outcome & kCmpTrailingFirstPart) == 0) cmp->firstExtra = 0;
    } else if ((linkLength > 0 || (outcome & kCmpTrailingFirstPart) != 0) && cmp->firstExtra != 0) {
      ICcmpsup(s->hyphenMask.bits, cmp->firstExtra, static_cast<int16_t>(firstLength));
    } else {
      cmp->firstExtra = 0;
    }
    append(link, linkLength);
    if (G) {
      // At this point n is where the last part begins, so it serves as the offset for comparing
      // with the user's points.
      icsfthypchk(static_cast<int16_t>(n + lastLength), cmp->lastHyphMask, c->userHyphMask,
                  static_cast<int16_t>(n), r);
      cmp->lastFlags = static_cast<int16_t>(cmp->lastFlags & ~0x40);
      if ((s->entryFlags & 0x80) == 0) cmp->lastFlags = static_cast<int16_t>(cmp->lastFlags & ~0x80);
    }
    // The last part is cut to fit. If the first part and link alone pass the limit, the length
    // turns negative, nothing is appended and the test below answers 11.
    if (n + lastLength > kIcMaxWord) lastLength = kIcMaxWord - n;
    append(last, lastLength);
    if (F || G) {
      if (n > kIcMaxWord) return 11;
      suggestion_add(r, rebuilt, static_cast<int16_t>(n));
      c->wordState = static_cast<int16_t>(c->wordState | kWsReplaced);
      r->wordResult = static_cast<int16_t>(r->wordResult | kWrCompound);
      return 2;
    }
    // No part needed respelling, so the suggestion the text came from is added again unchanged.
    if (taken) suggestion_add(r, w, static_cast<int16_t>(wLength));
    return 10;
  }
  // Without hyphenation: the parts in their ordinary spellings.
  unsigned char ordinary[kIcWorkSize];
  if (F) {
    icsfthypchk(static_cast<int16_t>(firstLength), cmp->firstHyphMask, c->userHyphMask, 0, r);
    // Mode 1 seeks the part's ordinary spelling, such as "Zucker" for "Zukker". A part with no
    // verified form is taken over as written.
    if (ICcmpsmh(first, ordinary, cmp->firstHyphMask, 1, static_cast<int16_t>(firstLength), r) == 10)
      append(ordinary, text_length(ordinary, kIcMaxWord));
    else
      append(first, firstLength);
  } else {
    append(first, firstLength);
  }
  append(link, linkLength);
  if (G) {
    icsfthypchk(static_cast<int16_t>(n + lastLength), cmp->lastHyphMask, c->userHyphMask,
                static_cast<int16_t>(n), r);
    if (ICcmpsmh(last, ordinary, cmp->lastHyphMask, 1, static_cast<int16_t>(lastLength), r) == 10) {
      const int count = text_length(ordinary, kIcMaxWord);
      // Unlike the hyphenating branch, a last part that does not fit is left out whole, not cut.
      if (n + count <= kIcMaxWord) append(ordinary, count);
    } else {
      if (n + lastLength <= kIcMaxWord) append(last, lastLength);
    }
  } else if (n + lastLength <= kIcMaxWord) {
    append(last, lastLength);
  }
  if (n > kIcMaxWord) return 11;
  r->wordResult = static_cast<int16_t>(r->wordResult | kWrCompound);
  suggestion_add(r, rebuilt, static_cast<int16_t>(n));
  c->wordState = static_cast<int16_t>(c->wordState | kWsReplaced);
  return 2;
}

}  // namespace lingu::LINGU_INSTANCE_NS
