// What is written at the seam of a compound and what should be: an
// alternative ending of the first part or a dropped linking element, two
// letters written where three meet (Stoffetzen, in the traditional German
// spelling) or three where two are written, and the proposal built from it.
#include <cstring>

#include "engine/proof/compound_verify.h"
#include "engine/support/byte_order.h"
#include "engine/support/charset.h"
#include "engine/support/text.h"

using namespace lingu;

namespace lingu::LINGU_INSTANCE_NS {
namespace {

// Whether a result slot holds an initial-capital entry (a German noun).
bool noun_among_slots(const SfState* s) {
  // The first two slots decide. The second is read only when slotCount covers it, because a slot
  // past the count may hold what an earlier look-up left.
  return s->slotCaseCodes[0] == 1 || (s->slotCount > 1 && s->slotCaseCodes[1] == 1);
}

// The three strings of an alternative-ending group; false when the group
// lies past the table.
bool ending_group(const IcRequest* r, int group, unsigned char texts[3][5]) {
  // A group is 12 bytes, three strings of up to 4 bytes, so string 1 of group 2 starts at byte 28.
  // A string that fills its 4 bytes has no end mark in the table, hence the fifth byte set to 0.
  // The division rounds down, which leaves out an incomplete group at the table's end.
  const IcContext* c = r->context;
  const unsigned char* table = c->lexicon.section[kSectionAlternativeEndings];
  const uint32_t groups = c->altEndingSize / 12u;
  if (table == nullptr || group < 0 || static_cast<uint32_t>(group) >= groups) return false;
  for (int k = 0; k < 3; ++k) {
    std::memcpy(texts[k], table + 12 * group + 4 * k, 4);
    texts[k][4] = 0;
  }
  return true;
}

// Verifies `text` (a variant of the word) as a word of its own.
int32_t verify_text(const unsigned char* text, int length, IcRequest* r) {
  // A length outside 1 to kIcMaxWord counts as a missing word. ICverify takes a writable buffer,
  // so it gets a copy.
  if (length < 1 || length > kIcMaxWord) return 11;
  unsigned char copy[kIcWorkSize];
  std::memcpy(copy, text, static_cast<size_t>(length));
  copy[length] = 0;
  return ICverify(copy, static_cast<int16_t>(length), r);
}

}  // namespace

// Mode 0 takes a written ending of the split's group out of the word. Mode 1 takes out the written
// link of *linkLength letters, or puts each ending of the group in its place. Either way the
// result must verify (10). Mode 0 reports the length of the ending found in linkLength. Mode 1
// reports group * 3 + string in altIndex, so string 1 of group 4 gives 13. 11 means that no
// variant held.
int32_t ICcmpexc(IcRequest* r, int16_t candidate, int16_t mode, int16_t* linkLength,
                 int16_t* altIndex, int8_t walkFlag) {
  IcContext* c = r->context;
  SfState* s = c->sfState;
  CmpState* cmp = c->cmpBlock;
  if (candidate < 0 || candidate >= kCmpCandidates) return 11;
  const CmpSplit& split = cmp->split[candidate];
  const int f = split.partLen;
  const int L = *linkLength;
  const int g = split.altGroup;
  // In this case the split positions of the variant are written to cmp, and mode 0 looks up just
  // the rest of the word instead of the whole variant.
  const bool walk = c->lastMode == kIcModeBuffer && walkFlag != 0;
  const bool german = r->language == kLangGerman && r->leadHyphen == 0;
  unsigned char texts[3][5];
  unsigned char variant[kIcWorkSize];
  if (mode == 0) {
    if (g == 31 || split.noLink == 0) return 11;
    if (!ending_group(r, g, texts)) return 11;
    for (int k = 0; k < 3; ++k) {
      const int16_t t = text_length(texts[k], 4);
      // An empty string ends the group: the strings after it are not tried.
      if (t == 0) return 11;
      // The length test must come first, as it keeps the comparison inside the word.
      if (f + t > r->wordLen || std::memcmp(r->word + f, texts[k], static_cast<size_t>(t)) != 0)
        continue;
      int32_t found;
      if (walk) {
        found = ICcmprmc(r, static_cast<int16_t>(f + t), static_cast<int16_t>(r->wordLen - 1));
        cmp->firstLen = static_cast<int16_t>(f);
        cmp->lastBegin = static_cast<int16_t>(f + t);
      } else {
        // With 10 letters, f = 4 and t = 1, the first 4 letters and the last 5 make a variant of
        // 9.
        std::memcpy(variant, r->word, static_cast<size_t>(f));
        std::memcpy(variant + f, r->word + f + t, static_cast<size_t>(r->wordLen - f - t));
        found = verify_text(variant, r->wordLen - t, r);
      }
      if (found != 10) continue;
      // A German word without a leading hyphen must yield a noun. If it does not, the search ends
      // here and the remaining endings are not tried.
      if (german && !noun_among_slots(s)) return 11;
      *linkLength = t;
      *altIndex = 0;
      return 10;
    }
    return 11;
  }
  // Mode 1.
  const int16_t keptSlots = s->slotCount;
  // The plain drop comes before the endings: the word without its link is tried first when the
  // split allows no link.
  if (L > 0 && split.noLink == 1) {
    std::memcpy(variant, r->word, static_cast<size_t>(f));
    std::memcpy(variant + f, r->word + f + L, static_cast<size_t>(r->wordLen - f - L));
    if (verify_text(variant, r->wordLen - L, r) == 10 && (!german || noun_among_slots(s))) {
      if (walk) cmp->firstLen = cmp->lastBegin = static_cast<int16_t>(f);
      *altIndex = 0;
      return 10;
    }
    // ICverify has overwritten the slot count, so a failed try puts it back before the next one.
    s->slotCount = keptSlots;
  }
  if (!ending_group(r, g, texts)) return 11;
  for (int k = 0; k < 3; ++k) {
    const int16_t t = text_length(texts[k], 4);
    if (t == 0) return 11;
    const int n = f + t + (r->wordLen - f - L);
    // Both tests guard the copies below: the variant must fit, and a link running past the word
    // would make the last length negative, which turns huge as a size_t.
    if (n > kIcMaxWord || f + L > r->wordLen) return 11;
    std::memcpy(variant, r->word, static_cast<size_t>(f));
    std::memcpy(variant + f, texts[k], static_cast<size_t>(t));
    std::memcpy(variant + f + t, r->word + f + L, static_cast<size_t>(r->wordLen - f - L));
    if (verify_text(variant, n, r) != 10) {
      s->slotCount = keptSlots;
      continue;
    }
    if (german && !noun_among_slots(s)) return 11;
    if (walk) {
      cmp->firstLen = static_cast<int16_t>(f);
      cmp->lastBegin = static_cast<int16_t>(f + t);
    }
    *altIndex = static_cast<int16_t>(g * 3 + k);
    // Bit f is a break after letter f + 1, here the hyphen just put in. The test f < 64 keeps the
    // index within the two mask words.
    if (r->hyphenate != 0 && texts[k][0] == '-' && f < 64)
      r->changedMask[f >> 5] &= ~(0x80000000u >> (f & 31));
    return 10;
  }
  return 11;
}

// Handles a seam where a doubled letter meets the same letter. Mode 0 takes the word as written
// with one letter fewer or with a hyphen, mode 1 as written with all letters. 10 accepts the
// spelling, 2 means that ICcmpalt was asked for another one, 11 rejects the split. In "stoffetzen"
// f is 5, so x is 'f', y is 'e' and z is 't'.
int32_t ICcmpdbl(IcRequest* r, int16_t candidate, int16_t mode, int8_t walkFlag) {
  IcContext* c = r->context;
  SfState* s = c->sfState;
  CmpState* cmp = c->cmpBlock;
  if (candidate < 0 || candidate >= kCmpCandidates) return 11;
  const CmpSplit& split = cmp->split[candidate];
  const int f = split.partLen;
  const bool german = r->language == kLangGerman;
  if (f < 1 || f >= r->wordLen) return 11;
  const unsigned char x = r->word[f - 1];
  const unsigned char y = r->word[f];
  const unsigned char z = f + 1 < r->wordLen ? r->word[f + 1] : 0;
  int kind = split.dblKind;
  if (mode == 1 && german && (r->optAsked & 16) != 0) return 10;
  if (split.joinFlag == 0) return 11;
  // Kind 0 matches none of the cases below: mode 0 then answers 11, and mode 1 accepts the word as
  // it stands.
  if (german && r->optAsked == 64 && x == 's') kind = 0;
  const unsigned char letter[2] = {x, 0};
  if (mode == 0) {
    // "stoff-fetzen" comes here: the letter on both sides of the hyphen is the same, and the last
    // part is looked up from the letter after the hyphen.
    if (kind == 2 && y == '-' && x == z) {
      cmp->outcome = static_cast<int16_t>(cmp->outcome | kCmpAccepted);
      return ICcmprmc(r, static_cast<int16_t>(f + 1), static_cast<int16_t>(r->wordLen - 1)) == 10
                 ? 10
                 : 11;
    }
    if (kind != 1) return 11;
    // The last part begins with the first part's last letter.
    if (ICcmprmc(r, static_cast<int16_t>(f - 1), static_cast<int16_t>(r->wordLen - 1)) != 10)
      return 11;
    // The third letter goes in at f - 1: "stof" + "f" + "fetzen". When hyphenMap has a bit set,
    // the text is "f-" and the proposal becomes "stoff-fetzen".
    if (german && (r->optAsked & 16) != 0) {
      unsigned char text[3] = {x, 0, 0};
      if (r->hyphenMap[0] != 0 || r->hyphenMap[1] != 0) text[1] = '-';
      ICcmpalt(static_cast<int16_t>(f - 1), text, text_length(text, 2), true, r);
      suggestion_add(r, cmp->altWord, text_length(cmp->altWord, kIcMaxWord));
      c->wordState = static_cast<int16_t>(c->wordState | kWsReplaced);
      return 2;
    }
    // Before l or r all three letters are written, so "sauerstofflasche" (f = 10) leads to
    // "sauerstoffflasche".
    if (german && (y == 'l' || y == 'r')) return ICcmpalt(static_cast<int16_t>(f - 1), letter, 1, true, r);
    cmp->outcome = static_cast<int16_t>(cmp->outcome | kCmpTwoForThree);
    if (german && (r->optAsked & 32) == 0) return 10;
    cmp->outcome = static_cast<int16_t>(static_cast<uint16_t>(cmp->outcome) | kCmpSpellingAtBreak);
    if ((r->wordResult & 64) != 0 && (r->wordResult & 2) != 0) {
      ICcmpalt(static_cast<int16_t>(f - 1), reinterpret_cast<const unsigned char*>(""), 1, false, r);
      if (walkFlag == 0) suggestion_add(r, cmp->altWord, text_length(cmp->altWord, kIcMaxWord));
      c->wordState = static_cast<int16_t>(c->wordState | kWsReplaced);
      r->wordResult = static_cast<int16_t>((r->wordResult & ~2) | 16);
    }
    if (!(german && (y == 'l' || y == 'r'))) r->wordResult = static_cast<int16_t>(r->wordResult | 4);
    // The changed spelling keeps one break, the seam. For "stofffetzen" that is bit 4, after the
    // fifth letter.
    r->changedMask[0] = r->changedMask[1] = 0;
    cmp->firstExtra = 0;
    cmp->firstLen = cmp->lastBegin;
    map_set(r->changedMask, f - 1);
    return ICcmpalt(static_cast<int16_t>(f - 1), letter, 1, true, r);
  }
  // Mode 1: the first part's last letter repeated at the seam.
  if (kind == 2 && x == y) {
    cmp->outcome = static_cast<int16_t>(cmp->outcome | kCmpHyphenInserted);
    ICcmpalt(static_cast<int16_t>(f), reinterpret_cast<const unsigned char*>("-"), 1, true, r);
    map_set(s->slotCapitalMaps[0], cmp->altPartBegin);
    s->slotCaseCodes[0] = 3;
    return 2;
  }
  if (kind == 1 && x == y) {
    // Three letters before l or r, as in "sauerstoffflasche", are accepted as written.
    if (german && (z == 'l' || z == 'r')) {
      cmp->outcome = static_cast<int16_t>(cmp->outcome | kCmpAccepted);
      return 10;
    }
    cmp->outcome = static_cast<int16_t>(static_cast<uint16_t>(cmp->outcome) | kCmpThreeWritten |
                                        kCmpSpellingAtBreak);
    // The mask is reduced to the break at the seam, after letter f.
    s->hyphenMask = HyphenMask{};
    cmp->firstExtra = 0;
    map_set(s->hyphenMask.bits, f - 1);
    const unsigned char* none = reinterpret_cast<const unsigned char*>("");
    if (german && (r->optAsked & 32) == 0) return ICcmpalt(static_cast<int16_t>(f - 1), none, 1, false, r);
    if ((r->wordResult & 64) != 0 && (r->wordResult & 2) != 0) {
      ICcmpalt(static_cast<int16_t>(f), none, 1, false, r);
      if (walkFlag == 0) suggestion_add(r, cmp->altWord, text_length(cmp->altWord, kIcMaxWord));
      c->wordState = static_cast<int16_t>(c->wordState | kWsReplaced);
      r->wordResult = static_cast<int16_t>(r->wordResult | 16);
    }
    // The letters at f - 1 and f are equal here, so removing either spells the same word. This
    // last call leaves altPrefixEnd at f - 1.
    return ICcmpalt(static_cast<int16_t>(f - 1), none, 1, false, r);
  }
  cmp->outcome = static_cast<int16_t>(cmp->outcome | kCmpAccepted);
  return 10;
}

// Builds altWord from r->word: the letters before `position`, then `text`, then the rest. With
// `insert` the rest starts at `position` and `count` is what the word length grows by. Without it,
// `count` letters are left out. The answer is 2 even when nothing was built.
int32_t ICcmpalt(int16_t position, const unsigned char* text, int16_t count, bool insert,
                 IcRequest* r) {
  IcContext* c = r->context;
  SfState* s = c->sfState;
  CmpState* cmp = c->cmpBlock;
  const uint32_t* attributes = attributes_of(r);
  const int p = position;
  // An empty altWord is how a refused proposal can be told, since the answer is the same.
  cmp->altWord[0] = 0;
  if (p < 0 || p > r->wordLen) return 2;
  const int16_t t = text_length(text, 8);
  const int restFrom = insert ? p : p + count;
  const int restLength = restFrom <= r->wordLen ? r->wordLen - restFrom : 0;
  // A proposal longer than a word is refused: nothing is proposed.
  if (p + t + restLength > kIcMaxWord) return 2;
  int n = 0;
  std::memcpy(cmp->altWord, r->word, static_cast<size_t>(p));
  n = p;
  cmp->altPrefixEnd = static_cast<int16_t>(p);
  if (r->hyphenate != 0 && t > 0 && text[0] == '-' && p < 64)
    s->hyphenMask.bits[p >> 5] &= ~(0x80000000u >> (p & 31));
  int16_t grown = count;
  for (int k = 0; k < t; ++k) {
    if (text[k] == '-' && r->language == kLangGerman) {
      if (cmp->lastCase >= 1 && cmp->lastCase <= 3) {
        // The capital of the last part is marked at lastBegin, a position of the written word. The
        // loop at the end is what moves it to its place in the proposal.
        if ((attributes[r->word[0]] & kAttrDigit) != 0) {
          s->slotCaseCodes[0] = cmp->lastCase;
        } else {
          s->slotCaseCodes[0] = 3;
          s->slotCapitalMaps[0][0] |= 0x80000000u;
        }
        map_set(s->slotCapitalMaps[0], cmp->lastBegin);
      }
      // A hyphen that already stands at the position is not doubled: the text ends here, and the
      // length grows by one letter less.
      if (p < r->wordLen && r->word[p] == '-') {
        --grown;
        break;
      }
    }
    cmp->altWord[n++] = text[k];
  }
  cmp->altPartBegin = static_cast<int16_t>(n);
  // altPartBegin has to point at the last part's first letter, so it steps over a hyphen that came
  // with the rest.
  if (p < r->wordLen && r->word[p] == '-') ++cmp->altPartBegin;
  std::memcpy(cmp->altWord + n, r->word + restFrom, static_cast<size_t>(restLength));
  n += restLength;
  cmp->altWord[n] = 0;
  // Only the length changes, not r->word, so a caller that still needs the old length must keep
  // it, as ICcmpnum does.
  if (insert) r->wordLen = static_cast<int16_t>(r->wordLen + grown);
  // Capital maps of the proposal.
  const int shift = cmp->altPartBegin - cmp->lastBegin;
  // With lastBegin 5 and altPartBegin 6, a capital at 5 moves to 6 and one at 2 stays. Slots with
  // case code 0 or 1 are passed over.
  if (cmp->firstCase != 2 && cmp->lastCase != 2 && shift != 0) {
    for (int i = 0; i < s->slotCount && i < kSfSlots; ++i) {
      if (s->slotCaseCodes[i] <= 1) continue;
      uint32_t out[2] = {0, 0};
      for (int q = 0; q < 64; ++q) {
        if (!map_test(s->slotCapitalMaps[i], q)) continue;
        map_set(out, q < cmp->lastBegin ? q : q + shift);
      }
      s->slotCapitalMaps[i][0] = out[0];
      s->slotCapitalMaps[i][1] = out[1];
    }
  }
  return 2;
}

// Writes "ss" for ß, answering 1 when the word changed. The result is built apart and copied back
// at the end, so an answer of 0 leaves word, length and maps as they were. The buffer must have
// room for the longer word and its end mark.
int32_t ICexpandSharpS(unsigned char* word, IcRequest* r) {
  int16_t n = r->wordLen;
  unsigned char out[kIcWorkSize];
  int m = 0;
  int lastSecond = -1;
  for (int i = 0; i < n; ++i) {
    if (word[i] == 0xDF) {
      // A word that would grow past 64 letters is not expanded.
      if (m + 2 > kIcMaxWord) return 0;
      out[m++] = 's';
      // In "straße" the ß at 4 becomes letters 4 and 5, so lastSecond is 5: a capital at 5 moves
      // to 6, and one at 3 stays.
      lastSecond = m;
      out[m++] = 's';
    } else {
      if (m + 1 > kIcMaxWord) return 0;
      out[m++] = word[i];
    }
  }
  if (lastSecond < 0) return 0;
  out[m] = 0;
  std::memcpy(word, out, static_cast<size_t>(m) + 1);
  SfState* s = r->context->sfState;
  for (int i = 0; i < s->slotCount && i < kSfSlots; ++i) {
    uint32_t moved[2] = {0, 0};
    for (int q = 0; q < 64; ++q) {
      if (!map_test(s->slotCapitalMaps[i], q)) continue;
      map_set(moved, q >= lastSecond ? q + 1 : q);
    }
    s->slotCapitalMaps[i][0] = moved[0];
    s->slotCapitalMaps[i][1] = moved[1];
  }
  r->wordLen = static_cast<int16_t>(m);
  return 1;
}

}  // namespace lingu::LINGU_INSTANCE_NS
