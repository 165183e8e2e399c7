// The token pre-parse: the word part of a token is separated from the
// punctuation around it, the facts of its surroundings are recorded (final
// period, hyphens, apostrophes), the ignore characters that mark user
// hyphenation points are removed, the word is lower-cased with its
// capitalisation kept apart, the position maps of hyphens, slashes, dashes
// and ellipses are built, and a token without a word part worth verifying is
// recognised early.
#include <array>
#include <cstring>

#include "engine/proof/word_context.h"
#include "engine/support/byte_order.h"
#include "engine/support/charset.h"
#include "engine/spell/clitics.h"
#include "engine/support/text.h"
#include "engine/support/word_shape.h"

using namespace lingu;

namespace lingu::LINGU_INSTANCE_NS {
namespace {

constexpr uint32_t kLetterBits = 0x60000040u;
constexpr uint32_t kAccentBits = kAttrAcute | kAttrGrave | kAttrCircumflex | kAttrDiaeresis;

// The slot arrays are separate arrays of the context: each is cleared whole.
void clear_slots(SfState* s) {
  std::memset(s->slotFlags, 0, sizeof s->slotFlags[0] * kSfSlots);
  std::memset(s->slotEntryNumbers, 0, sizeof s->slotEntryNumbers[0] * kSfSlots);
  std::memset(s->slotMarks, 0, sizeof s->slotMarks[0] * kSfSlots);
  std::memset(s->slotExtras, 0, sizeof s->slotExtras[0] * kSfSlots);
  std::memset(s->slotUsage, 0, sizeof s->slotUsage[0] * kSfSlots);
}

// The bytes that the position maps record: hyphen, period, slash and dash.
constexpr auto kMappedByte = [] {
  std::array<bool, 256> t{};
  t['-'] = t['.'] = t['/'] = t[0x97] = true;
  return t;
}();

bool ends_with(const unsigned char* token, int last, unsigned char lower, const uint32_t* attributes) {
  return last >= 0 && lower_of(token[last], attributes) == lower;
}

}  // namespace

int32_t ICpre(unsigned char* token, IcRequest* r) {
  IcContext* c = r->context;
  SfState* s = c->sfState;
  const uint32_t* attributes = attributes_of(r);
  const uint8_t language = r->language;
  r->word[0] = 0;
  r->leadPunct[0] = 0;
  r->trailPunct[0] = 0;
  r->wordResult = 0;
  s->wordFlags = 0;
  s->neStripped = 0;
  clear_slots(s);
  // The maps stay empty for a token answered before its word part is read:
  // nothing of an earlier word may reach the answer.
  r->hyphenMap[0] = r->hyphenMap[1] = 0;
  r->slashMap[0] = r->slashMap[1] = 0;
  r->dashMap[0] = r->dashMap[1] = 0;
  r->ellipsisMap[0] = r->ellipsisMap[1] = 0;
  int32_t answer = 11;

  const int16_t tokenLength = text_length(token, kIcMaxWord);
  token[tokenLength] = 0;
  int first = 0;
  int last = tokenLength - 1;
  if (r->splitPunct == 0) {
    first = 0;
    last = tokenLength - 1;
  } else {
    r->trailHyphen = 0;
    r->leadHyphen = 0;
    r->trailApos = 0;
    r->leadApos = 0;
    uint16_t f = 0, l = 0, marks = 0;
    const int32_t rc = SLpar(token, &f, &l, &marks, attributes);
    first = f;
    last = static_cast<int16_t>(l);
    if (last >= tokenLength) last = tokenLength - 1;
    if (rc == 8) {
      const int size = last - first + 1;
      if (language == kLangAfrikaans && size == 1 && (marks & kEdgeApostropheBefore) != 0 &&
          (token[first] == 'N' || token[first] == 'T')) {
        r->wordFlags |= kWfCapitalisation;
        r->word[0] = token[first];
        r->word[1] = 0;
        r->wordLen = 1;
        const unsigned char lower = lower_of(token[first], attributes);
        suggestion_add(r, &lower, 1);
        c->first = static_cast<int16_t>(first);
        c->last = static_cast<int16_t>(last);
        return 4;
      }
      if (language == kLangEnglish && size == 1 && token[first] == 'i' &&
          (marks & kEdgeDotAfter) == 0) {
        r->wordFlags |= kWfCapitalisation;
        r->word[0] = 'i';
        r->word[1] = 0;
        r->wordLen = 1;
        suggestion_add(r, reinterpret_cast<const unsigned char*>("I"), 1);
        c->first = static_cast<int16_t>(first);
        c->last = static_cast<int16_t>(last);
        return 4;
      }
      if (size <= 1 && ((marks & kEdgeDotAfter) != 0 || marks == 0)) {
        r->wordLen = 0;
        c->first = static_cast<int16_t>(first);
        c->last = static_cast<int16_t>(last);
        r->finalPeriod = static_cast<uint8_t>((marks & kEdgeDotAfter) != 0);
        return 4;
      }
    }
    r->finalPeriod = static_cast<uint8_t>((marks & kEdgeDotAfter) != 0);
    if ((marks & kEdgeMisplacedMark) != 0) r->wordFlags |= kWfPunctuation;
    r->trailHyphen = static_cast<uint8_t>((marks & kEdgeHyphenAfter) != 0);
    r->trailApos = static_cast<uint8_t>(r->trailHyphen == 0 && (marks & kEdgeApostropheAfter) != 0);
    r->leadHyphen = static_cast<uint8_t>((marks & kEdgeHyphenBefore) != 0);
    r->leadApos = static_cast<uint8_t>(r->leadHyphen == 0 && (marks & kEdgeApostropheBefore) != 0);
  }

  // Apostrophes around the word.
  if (r->leadApos != 0 && r->trailApos != 0) {
    r->leadApos = 0;
    r->trailApos = 0;
  }
  if (r->trailApos != 0 && language != kLangEnglish && language != kLangGreek) {
    bool take;
    switch (language) {
      case kLangSpanish: take = false; break;
      case kLangFrench: case kLangItalian: case kLangGerman: take = true; break;
      default:
        take = (has_compound_filter(r) && ends_with(token, last, 's', attributes)) ||
               ends_with(token, last, 'z', attributes) || ends_with(token, last, 'x', attributes);
        break;
    }
    if (take && last + 1 < tokenLength) {
      ++last;
    } else {
      r->trailApos = 0;
    }
  }
  if (r->leadApos != 0 && language != kLangGerman && language != kLangDutch &&
      language != kLangGreek && language != kLangEnglish)
    r->leadApos = 0;

  // Ignore characters: at the edges skipped, inside the word user
  // hyphenation points.
  int16_t length = tokenLength;
  const unsigned char ignore = r->ignoreChar;
  if (ignore != 0 && first <= last &&
      std::memchr(token + first, ignore, static_cast<size_t>(last - first + 1)) != nullptr) {
    while (first <= last && token[first] == ignore) {
      ++first;
      if (r->hyphenate != 0) r->wordFlags |= kWfHyphenPoints;
    }
    while (last >= first && token[last] == ignore) --last;
    int out = first;
    int letters = 0;
    int removed = 0;
    for (int i = first; i <= last; ++i) {
      if (token[i] == ignore) {
        if (letters > 0) map_set(c->userHyphMask, letters - 1);
        ++removed;
        continue;
      }
      token[out++] = token[i];
      ++letters;
    }
    if (removed > 0) {
      std::memmove(token + out, token + last + 1, static_cast<size_t>(tokenLength - last - 1) + 1);
      last -= removed;
      length = text_length(token, kIcMaxWord);
    }
  }
  if (last >= length) last = length - 1;
  if (first > length) first = length;

  // The punctuation before and after the word part.
  int lead = first < kIcMaxWord ? first : kIcMaxWord;
  if (lead != 0) std::memcpy(r->leadPunct, token, static_cast<size_t>(lead));
  r->leadPunct[lead] = 0;
  int trail = length - (last + 1);
  if (trail < 0) trail = 0;
  if (trail > kIcMaxWord) trail = kIcMaxWord;
  if (trail != 0) std::memcpy(r->trailPunct, token + last + 1, static_cast<size_t>(trail));
  r->trailPunct[trail] = 0;
  c->first = static_cast<int16_t>(first);
  c->last = static_cast<int16_t>(last);

  // The case class and capital map of token[first..last] (as SLcap gives
  // them) are gathered in the letter loop below, which visits the same bytes:
  // the word part is at most kIcMaxWord bytes long, so the loop never stops
  // short of `last`.
  uint32_t capitalMap[2] = {0, 0};
  int capitals = 0;
  int others = 0;  // small and caseless letters
  bool initialCapital = false;
  int cursor = first;  // stays on i while every byte before i is a non-letter

  int letters = 0;
  bool wildcard = false;
  bool accentedCapital = false;
  // Whether the lower-cased word holds a byte that the position maps record
  // (hyphen, slash, period, dash): without one every map stays empty.
  bool mapped = false;
  int n = 0;
  // Catalan writes the l.l of the dialect with a period or a middle dot: the
  // first such byte inside the word ends the loop below with the variant.
  int variantAt = -1;
  if (language == kLangCatalan) {
    auto is_l = [](unsigned char x) { return x == 'l' || x == 'L'; };
    const int32_t dialect = r->dialectAsked & 0xFFFF;
    for (int i = first + 1; i < last && i - first < kIcMaxWord; ++i) {
      const unsigned char ch = token[i];
      if (((dialect == 128 && ch == '.') || (dialect == 64 && ch == 183)) && is_l(token[i - 1]) &&
          is_l(token[i + 1])) {
        variantAt = i;
        break;
      }
    }
  }
  unsigned char* const out = r->word;
  // Bytes below 64 that need a closer look: the wildcards and the apostrophe.
  constexpr uint64_t kRareLow = (uint64_t{1} << '?') | (uint64_t{1} << '*') | (uint64_t{1} << '\'');
  const bool spanishVariant = language == kLangSpanish && (r->dialectAsked & 0xFFFF) == 64;
  for (int i = first; i <= last && n < kIcMaxWord; ++i) {
    const unsigned char ch = token[i];
    const uint32_t a = attributes[ch];
    unsigned char lower = ch;
    if ((a & kLetterBits) != 0) ++letters;
    if ((a & kAttrCapital) != 0) {
      ++capitals;
      map_set(capitalMap, i - first);
      if (cursor == i) initialCapital = true;
      if (ch <= 255 - 32) lower = static_cast<unsigned char>(ch + 32);
      if ((a & kAttrVowel) != 0 && (a & kAccentBits) != 0 &&
          !(spanishVariant && (a & kAccentBits) == kAttrDiaeresis))
        accentedCapital = true;
    } else if ((a & (kAttrSmall | kAttrCaseless)) != 0) {
      ++others;
    } else {
      ++cursor;
    }
    if (ch < 64 && ((kRareLow >> ch) & 1) != 0) {
      if (ch == '?' || ch == '*') {
        ++letters;
        wildcard = true;
      }
      if (ch == '\'') s->wordFlags = static_cast<int16_t>(s->wordFlags | 0x400);
    }
    if (i == variantAt) {
      s->wordCaseClass = static_cast<uint8_t>(SLcap(token, static_cast<int16_t>(first),
                                                    static_cast<int16_t>(last), s->wordCapitalMap,
                                                    attributes));
      out[n] = 0;
      r->wordLen = static_cast<int16_t>(n);
      r->wordFlags |= kWfVariant;
      return 11;
    }
    mapped |= kMappedByte[lower];
    out[n++] = lower;
  }
  s->wordCapitalMap[0] = capitalMap[0];
  s->wordCapitalMap[1] = capitalMap[1];
  s->wordCaseClass = initialCapital && capitals == 1 ? 1
                     : others > 0 && capitals > 0   ? 3
                     : capitals > 0                 ? 2
                                                    : 0;
  r->word[n] = 0;

  // Dutch: the letter ij written as one byte becomes the two letters, as far
  // as the word has room for them.
  if (language == kLangDutch) {
    for (int i = 0; i < n; ++i) {
      if (r->word[i] != 255) continue;
      if (n + 1 > kIcMaxWord) break;
      std::memmove(r->word + i + 2, r->word + i + 1, static_cast<size_t>(n - i));
      r->word[i] = 'i';
      r->word[i + 1] = 'j';
      ++n;
      r->word[n] = 0;
      if (s->wordCaseClass == 1 || s->wordCaseClass == 3) {
        map_set(s->wordCapitalMap, 1);
        s->wordCaseClass = 3;
      }
    }
  }

  if (accentedCapital &&
      ((language == kLangSpanish && (r->dialectAsked & 0xFFFF) == 64) ||
       (language == kLangGreek &&
        (s->wordCaseClass == 2 ||
         ((r->dialectAsked & 0xFFFF) == 64 && (s->wordCapitalMap[0] & 0x80000000u) != 0))))) {
    r->wordLen = static_cast<int16_t>(n);
    r->wordFlags |= kWfVariant;
    return 11;
  }

  r->wordLen = static_cast<int16_t>(n);
  // Without punctuation around the word there is no sentence mark to weigh.
  if (r->leadPunct[0] != 0 || r->trailPunct[0] != 0) ICchkprepos(r);
  if (mapped) SLmap(r->word, 0, r->wordLen, r->hyphenMap, r->slashMap, r->dashMap, r->ellipsisMap);
  if (r->op == 5 && wildcard) return 9;

  const bool loneI = language == kLangEnglish && n == 1 && r->word[0] == 'i';
  if (answer == 11 && letters < 2 && !loneI && !wildcard) {
    if (has_clitic_table(r) && n > 0) {
      uint16_t hash = 0, index = 0;
      const CltState* clt = s->cliticSplit;
      if (SFcltchk(r->word, 0, static_cast<int16_t>(n - 1), &hash, &index, clt->tableSize,
                   clt->table) != 10)
        answer = 4;
    } else {
      answer = 4;
    }
  }
  if (answer == 11 && language == kLangFrench && (r->dialectAsked & 0xFFFF) == 64 &&
      accentedCapital) {
    r->wordFlags |= kWfVariant;
    return 11;
  }
  return answer;
}

}  // namespace lingu::LINGU_INSTANCE_NS
