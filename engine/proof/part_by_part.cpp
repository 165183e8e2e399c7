// Part-by-part verification of a token cut at its hyphens and slashes
// (input/output, Baden-Württemberg): when the token without its separators is
// no word, every part between them is verified on its own (a word, a number,
// an initial, or nothing between two separators), and the parts' case
// classes, capital maps, hyphenation masks, changed spellings and proposals
// are combined into the answer for the whole token.
#include <cstring>

#include "engine/proof/compound_case.h"
#include "engine/proof/hyphen_request.h"
#include "engine/proof/language_modules.h"
#include "engine/proof/word_context.h"
#include "engine/support/byte_order.h"
#include "engine/support/charset.h"
#include "engine/support/text.h"

using namespace lingu;

namespace lingu::LINGU_INSTANCE_NS {
namespace {

constexpr int kMostParts = 6;  // a token of more parts is refused

struct TokenPart {
  unsigned char text[kIcWordSize];   // the part as verified
  int32_t result;
  unsigned char changed[kIcWordSize];  // its spelling at hyphenation, when it changes
  uint32_t changedMask[2];
  unsigned char suggestion[kIcWordSize];  // the first proposal made for the part
  uint8_t caseCode;                  // as written
  uint32_t capMap[2];
  int16_t slotCount;
  uint8_t finalCase;                 // after the capitalisation check; 5 for a number
  uint32_t finalMap[2];
  uint16_t flags;                    // the slots' flags ORed
  uint8_t extra;                     // the slots' extra bytes ORed
  uint32_t hyphMask[2];
  int16_t length;
  unsigned char separator;           // '-' or '/' after the part; 0 for the last
  int16_t begin;                     // where the part begins in the word
};

// Languages whose parts keep the mask their own verification left.
bool mask_from_verification(uint8_t language) {
  return compound_hyphen_language(language) || morph_language(language);
}

// The lower of two answers: 2 before 10 before 11.
int32_t lower_answer(int32_t a, int32_t b) {
  auto rank = [](int32_t x) { return x == 2 ? 0 : x == 10 ? 1 : x == 3 ? 2 : 3; };
  return rank(a) >= rank(b) ? a : b;
}

// Moves every position of a 64-position map one place on.
void shift_one(uint32_t map[2]) {
  map[1] = (map[1] >> 1) | (map[0] << 31);
  map[0] >>= 1;
}

// Positions 0.. of `part` go to positions at.. of `into`.
void merge_at(uint32_t into[2], const uint32_t part[2], int at) {
  for (int k = 0; k + at < 64 && k < 64; ++k)
    if (map_test(part, k)) map_set(into, k + at);
}

void one_slot(SfState* s, uint8_t caseClass, const uint32_t map[2]) {
  s->slotCount = 1;
  s->slotCaseCodes[0] = caseClass;
  s->slotCapitalMaps[0][0] = map != nullptr ? map[0] : 0;
  s->slotCapitalMaps[0][1] = map != nullptr ? map[1] : 0;
  s->slotFlags[0] = 0;
  s->slotExtras[0] = 0;
}

// English: which article a single letter's name takes.
uint8_t letter_article_bits(unsigned char c) {
  if (std::strchr("aefhilmnrsx", c) != nullptr) return 1;
  if (std::strchr("bcdgjkpqtuvwyz", c) != nullptr) return 0;
  return 2;
}

// Digits, with a final period set aside: found as a number (ordinal numbers
// with their period only where the language writes them so).
bool number_part(TokenPart& part, bool lastPart, IcRequest* r) {
  SfState* s = spell_state(r);
  const uint32_t* attributes = attributes_of(r);
  if (part.length == 0 || (attributes[part.text[0]] & kAttrDigit) == 0) return false;
  unsigned char digits[kIcWordSize];
  text_copy(digits, part.text, kIcWordSize);
  int16_t n = part.length;
  bool period = false;
  if (digits[n - 1] == '.') {
    digits[--n] = 0;
    period = true;
  } else if (lastPart && r->finalPeriod != 0) {
    period = true;
  }
  if (n == 0 || SLisint(digits, attributes) == 0) return false;
  const uint8_t language = r->language;
  if (period && digits[n] == 0 && part.text[part.length - 1] == '.' &&
      language != kLangGerman && language != kLangSwedish && language != kLangDanish &&
      language != kLangNorwegian)
    return false;
  one_slot(s, 0, nullptr);
  if (language == kLangEnglish) {
    if (n >= 3) {
      s->slotExtras[0] = 2;
    } else if (digits[0] == '8' || (n == 2 && (std::memcmp(digits, "11", 2) == 0 ||
                                               std::memcmp(digits, "18", 2) == 0))) {
      s->slotExtras[0] = 1;
    }
  }
  return true;
}

// Verifies one part; the part record gets its facts. False when the part is
// refused.
bool verify_part(TokenPart& part, const TokenPart* previous, bool lastPart, IcRequest* r) {
  IcContext* c = r->context;
  SfState* s = c->sfState;
  const uint32_t* attributes = attributes_of(r);
  const uint8_t language = r->language;
  s->wordCaseClass = part.caseCode;
  s->wordCapitalMap[0] = part.capMap[0];
  s->wordCapitalMap[1] = part.capMap[1];
  s->listMax = 20;
  s->entryFlags = 0;
  s->hyphenMask = HyphenMask{};
  r->changedWord[0] = 0;
  r->changedMask[0] = r->changedMask[1] = 0;

  int32_t answer = 11;
  if (part.length == 0) {
    // Nothing between two separators.
    if (previous != nullptr && previous->length > 0) {
      answer = 10;
      one_slot(s, 0, nullptr);
    }
  } else if (part.length == 1 && (attributes[part.text[0]] & kAttrLetter) != 0) {
    answer = 10;
    one_slot(s, part.caseCode, part.capMap);
    if (language == kLangEnglish) s->slotExtras[0] = letter_article_bits(part.text[0]);
  } else if (((part.length == 2 && part.text[1] == '.') ||
              (part.length == 1 && lastPart && r->finalPeriod != 0)) &&
             (part.capMap[0] & 0x80000000u) != 0) {
    // An initial.
    answer = 10;
    one_slot(s, 0, nullptr);
    s->entryFlags = static_cast<int16_t>(s->entryFlags | 0x800);
  } else {
    unsigned char word[kIcWorkSize];
    text_copy(word, part.text, kIcWordSize);
    if (language == kLangCatalan) period_to_puntvolat(r, word);
    answer = ICverify(word, part.length, r);
    if (answer == 11 && number_part(part, lastPart, r)) answer = 10;
  }

  if (answer != 11 && compound_hyphen_language(language) && s->slotCount > 0) {
    if ((s->slotFlags[0] & 0x200) != 0) r->wordResult = static_cast<int16_t>(r->wordResult | 4);
    if ((s->slotFlags[0] & 64) != 0) r->wordResult = static_cast<int16_t>(r->wordResult | 2);
  }
  const bool afterDigits = previous != nullptr && previous->length > 0 &&
                           SLisint(previous->text, attributes) != 0;
  if ((r->wordFlags & kWfFlagged) != 0 || (s->entryFlags & 1) != 0 || answer == 11 ||
      ((s->entryFlags & 0x4000) != 0 && afterDigits))
    return false;

  if (r->changedWord[0] != 0) {
    text_copy(part.changed, r->changedWord, kIcWordSize);
    part.changedMask[0] = r->changedMask[0];
    part.changedMask[1] = r->changedMask[1];
    r->changedWord[0] = 0;
  }

  // Hyphenation of the part.
  if (mask_from_verification(language)) {
    if (morph_language(language) && r->hyphenate != 0) {
      r->op = 7;
      if (IChu(r, part.text) == 8) r->hyphenate = 0;
      r->op = 3;
    }
    part.hyphMask[0] = s->hyphenMask.bits[0];
    part.hyphMask[1] = s->hyphenMask.bits[1];
  } else if (language == kLangFinnish) {
    if (c->morfoReq != nullptr) {
      if ((c->wordState & kWsFinnish) == 0) ICfinver(c->morfoReq, r, s, part.text);
      part.hyphMask[0] = c->morfoReq->hyphMask[0];
      part.hyphMask[1] = c->morfoReq->hyphMask[1];
    }
  } else if (r->hyphenate != 0 && c->ihReq != nullptr && part.length > 0) {
    c->ihReq->op = 1;
    if (IHhyp(part.text, c->ihReq) == 0) {
      part.hyphMask[0] = c->ihReq->mask.bits[0];
      part.hyphMask[1] = c->ihReq->mask.bits[1];
    }
  }
  s->hyphenMask = HyphenMask{};

  // Capitalisation of the part.
  unsigned char checked[kIcWorkSize];
  text_copy(checked, part.text, kIcWordSize);
  if (answer == 2) {
    const unsigned char* first = suggestion_at(r, 0);
    if (first != nullptr) text_copy(checked, first, kIcWordSize);
  }
  const int slots = s->slotCount < kSfSlots ? s->slotCount : kSfSlots;
  for (int i = 0; i < slots; ++i)
    if (s->slotCaseCodes[i] == 4) s->slotCaseCodes[i] = 0;
  int32_t capitalisation = part.length > 0 ? ICcapcod(checked, r) : 10;
  const unsigned char* proposal = suggestion_at(r, 0);
  if (proposal != nullptr) text_copy(part.suggestion, proposal, kIcWordSize);
  if (capitalisation == 10 && answer != 2) {
    part.finalCase = part.caseCode;
    part.finalMap[0] = part.capMap[0];
    part.finalMap[1] = part.capMap[1];
  } else if (part.suggestion[0] != 0) {
    const int16_t n = text_length(part.suggestion, kIcMaxWord);
    part.finalCase = static_cast<uint8_t>(
        n > 0 ? SLcap(part.suggestion, 0, static_cast<int16_t>(n - 1), part.finalMap, attributes)
              : 0);
  } else {
    part.finalCase = part.caseCode;
    part.finalMap[0] = part.capMap[0];
    part.finalMap[1] = part.capMap[1];
  }
  if (part.length > 0 && (attributes[part.text[0]] & kAttrDigit) != 0) part.finalCase = 5;

  part.result = lower_answer(answer, capitalisation);
  part.slotCount = s->slotCount;
  for (int i = 0; i < slots; ++i) {
    part.flags = static_cast<uint16_t>(part.flags | s->slotFlags[i]);
    part.extra = static_cast<uint8_t>(part.extra | s->slotExtras[i]);
  }
  suggestions_clear(r);
  IcPrevWord* prev = c->prevBlock;
  if (prev != nullptr) {
    text_copy(prev->word, part.text, kIcWordSize);
    prev->trailPunct[0] = 0;
    prev->mismatchFlags = s->entryFlags;
  }
  return true;
}

// Joins the parts' texts (`pick` chooses each part's text) with their
// separators; false when the whole does not fit a word.
template <typename Pick>
bool join_parts(const TokenPart* parts, int count, Pick pick, unsigned char* out) {
  int n = 0;
  for (int k = 0; k < count; ++k) {
    const unsigned char* text = pick(parts[k]);
    const int16_t length = text_length(text, kIcMaxWord);
    const int separator = parts[k].separator != 0 ? 1 : 0;
    if (n + length + separator > kIcMaxWord) return false;
    std::memcpy(out + n, text, static_cast<size_t>(length));
    n += length;
    if (separator != 0) out[n++] = parts[k].separator;
  }
  out[n] = 0;
  return true;
}

}  // namespace

int32_t ICdblver(const unsigned char* token, IcRequest* r) {
  IcContext* c = r->context;
  SfState* s = c->sfState;
  const uint32_t* attributes = attributes_of(r);
  const uint8_t language = r->language;
  if (token == nullptr) return 11;

  suggestions_clear(r);
  const uint8_t wordClass = s->wordCaseClass;
  const uint32_t wordMap[2] = {s->wordCapitalMap[0], s->wordCapitalMap[1]};
  r->changedWord[0] = 0;
  auto restore = [&] {
    s->wordCaseClass = wordClass;
    s->wordCapitalMap[0] = wordMap[0];
    s->wordCapitalMap[1] = wordMap[1];
  };

  // The word's span in the token.
  const int16_t tokenLength = text_length(token, kIcMaxWord);
  const int begin = c->first >= 0 && c->first < tokenLength ? c->first : 0;
  int end = c->last >= begin && c->last < tokenLength ? c->last + 1 : tokenLength;

  TokenPart parts[kMostParts + 1];
  int count = 0;
  int at = begin;
  int wordPosition = 0;  // position in the word without its ignore characters
  while (at < end) {
    if (count == kMostParts + 1) {
      restore();
      return 11;
    }
    TokenPart& part = parts[count];
    std::memset(&part, 0, sizeof part);
    part.result = 11;
    part.begin = static_cast<int16_t>(wordPosition);
    int from = at;
    while (at < end && token[at] != '-' && token[at] != '/') {
      if (token[at] != r->ignoreChar || r->ignoreChar == 0) {
        if (part.length < kIcMaxWord) part.text[part.length++] = lower_of(token[at], attributes);
      }
      ++at;
    }
    part.text[part.length] = 0;
    if (at < end) part.separator = token[at];
    if (at > from) {
      part.caseCode = static_cast<uint8_t>(
          SLcap(token, static_cast<int16_t>(from), static_cast<int16_t>(at - 1), part.capMap,
                attributes));
    }
    const bool lastPart = at >= end;
    if (!verify_part(part, count > 0 ? &parts[count - 1] : nullptr, lastPart, r)) {
      restore();
      return 11;
    }
    ++count;
    wordPosition += part.length + (part.separator != 0 ? 1 : 0);
    if (at < end) ++at;  // past the separator; a separator at the end adds no part
  }
  if (count == 0 || count > kMostParts) {
    restore();
    return 11;
  }

  // The whole token.
  r->wordResult = static_cast<int16_t>(r->wordResult | kWrPartByPart);
  const bool hyphenating = r->hyphenate != 0;
  const bool keepMasks = hyphenating || mask_from_verification(language);
  const bool changes = (r->wordResult & (2 | 4 | 64)) != 0;
  s->slotCount = 1;
  s->slotExtras[0] = parts[0].extra;
  s->slotCaseCodes[0] = parts[0].finalCase;
  s->slotCapitalMaps[0][0] = parts[0].finalMap[0];
  s->slotCapitalMaps[0][1] = parts[0].finalMap[1];
  s->hyphenMask = HyphenMask{};
  if (keepMasks) {
    s->hyphenMask.bits[0] = parts[0].hyphMask[0];
    s->hyphenMask.bits[1] = parts[0].hyphMask[1];
  }
  if (changes) {
    r->changedMask[0] = parts[0].changedMask[0];
    r->changedMask[1] = parts[0].changedMask[1];
  }
  int32_t answer = parts[0].result;
  int changedPosition = 0;
  for (int k = 1; k < count; ++k) {
    const TokenPart& part = parts[k];
    const TokenPart& previous = parts[k - 1];
    const int p = part.begin - 1;  // the separator before the part
    answer = lower_answer(answer, part.result);
    uint32_t map[2] = {part.finalMap[0], part.finalMap[1]};
    shift_one(map);
    const uint32_t firstMap[2] = {s->slotCapitalMaps[0][0], s->slotCapitalMaps[0][1]};
    s->slotCaseCodes[0] = static_cast<uint8_t>(ICcomcap(
        s->slotCaseCodes[0], firstMap, static_cast<int16_t>(p), part.finalCase, map,
        s->slotCapitalMaps, 0));
    if (keepMasks) {
      uint32_t mask[2] = {part.hyphMask[0], part.hyphMask[1]};
      shift_one(mask);
      if (hyphenating) {
        const bool periodBefore = previous.length > 0 && previous.text[previous.length - 1] == '.';
        const bool digitsMeet = previous.length > 0 && part.length > 0 &&
                                (attributes[previous.text[previous.length - 1]] & kAttrDigit) != 0 &&
                                (attributes[part.text[0]] & kAttrDigit) != 0;
        if (!periodBefore && !digitsMeet) map_set(mask, 0);
      }
      merge_at(s->hyphenMask.bits, mask, p);
    }
    // In the changed spelling the part begins after the changed texts of
    // the parts before it and their separators.
    const TokenPart& before = parts[k - 1];
    changedPosition +=
        (before.changed[0] != 0 ? text_length(before.changed, kIcMaxWord) : before.length) +
        (k > 1 ? 1 : 0);
    if ((r->wordResult & (2 | 4)) != 0) {
      uint32_t mask[2] = {part.changedMask[0], part.changedMask[1]};
      shift_one(mask);
      merge_at(r->changedMask, mask, changedPosition);
    }
  }
  const CltState* clt = s->cliticSplit;
  if (clt != nullptr && clt->procliticText[0] != 0) {
    const int16_t shift = text_length(clt->procliticText, 9);
    for (int i = 0; i < shift; ++i) shift_one(s->hyphenMask.bits);
  }
  if (answer == 2) {
    unsigned char whole[kIcWorkSize];
    if (join_parts(parts, count,
                   [](const TokenPart& t) { return t.suggestion[0] != 0 ? t.suggestion : t.text; },
                   whole))
      suggestion_add(r, whole, text_length(whole, kIcMaxWord));
    else
      answer = 11;  // the proposal would not fit a word: nothing is proposed
  }
  if (changes) {
    unsigned char whole[kIcWorkSize];
    if (join_parts(parts, count,
                   [](const TokenPart& t) { return t.changed[0] != 0 ? t.changed : t.text; },
                   whole))
      text_copy(r->changedWord, whole, kIcWordSize);
  }
  restore();
  return answer;
}

}  // namespace lingu::LINGU_INSTANCE_NS
