// Capitalisation of a word split into proclitic, stem and enclitic: the three
// parts are judged together (an all-capital stem takes an all-capital
// enclitic, a sentence begins with the proclitic's capital), and a part
// written in the wrong case is proposed recapitalised.
#include <cstring>

#include "engine/proof/word_context.h"
#include "engine/spell/accept_word.h"
#include "engine/support/text.h"

namespace lingu::LINGU_INSTANCE_NS {
namespace {

constexpr uint8_t kKeep = 4;  // the part stays as written
constexpr uint16_t kItalianCapitalEnclitic = 0x8000;

bool same_map(const uint32_t a[2], const uint32_t b[2]) { return a[0] == b[0] && a[1] == b[1]; }

// Writes `text` in `cls` (0 lower, 1 initial capital, 2 all capitals, 3 by
// `map`); answers whether a letter changed.
bool recapitalise(unsigned char* text, int16_t length, uint8_t cls, const uint32_t map[2],
                  const uint32_t* attributes) {
  if (cls == kKeep || length <= 0) return false;
  unsigned char before[kIcWorkSize];
  std::memcpy(before, text, static_cast<size_t>(length));
  for (int i = 0; i < length; ++i) text[i] = lower_of(text[i], attributes);
  static const uint32_t kNoMap[2] = {0, 0};
  SLrecap(text, length, cls, cls == 3 ? map : kNoMap, 0, attributes);
  return std::memcmp(before, text, static_cast<size_t>(length)) != 0;
}

}  // namespace

int32_t ICcltcap(IcRequest* r) {
  IcContext* c = r->context;
  SfState* s = c->sfState;
  CltState* clt = s->cliticSplit;
  if (clt == nullptr || (r->wordResult & kWrCapSettled) != 0 || s->slotCount <= 0)
    return ICcapcod(r->word, r);
  const uint32_t* attributes = attributes_of(r);
  const int16_t preLength = text_length(clt->procliticText, 9);
  const int16_t postLength = text_length(clt->encliticText, 13);
  const bool hasPre = preLength > 0;
  const bool hasPost = postLength > 0;
  const bool sentence = ICEndToken(r) == 1;

  // The word holds the three parts in small letters; their written
  // classes are in the clitic block.
  unsigned char* whole = (c->wordState & kWsReplaced) != 0 ? suggestion_at(r, 0) : nullptr;
  if (whole == nullptr) whole = r->word;
  const int16_t wholeLength = text_length(whole, kIcMaxWord);
  if (preLength + postLength > wholeLength) return ICcapcod(r->word, r);
  const int16_t stemLength = static_cast<int16_t>(wholeLength - preLength - postLength);

  // A one-letter proclitic (l') written as a capital is both classes 1 and 2.
  uint8_t pre = clt->procliticCase;
  if (pre == 2 && preLength <= 2) pre = 1;
  const uint8_t post = clt->encliticCase;
  const uint8_t written = clt->stemCaseClass;
  uint32_t stemMap[2] = {clt->stemCapitalMap[0], clt->stemCapitalMap[1]};
  if (written == 2) stemMap[0] = stemMap[1] = 0xFFFFFFFFu;

  uint8_t entry = s->slotCaseCodes[0];
  uint32_t entryMap[2] = {s->slotCapitalMaps[0][0], s->slotCapitalMaps[0][1]};
  if (s->slotCount > 1 && ((s->slotCaseCodes[0] == 1 && s->slotCaseCodes[1] == 0) ||
                           (s->slotCaseCodes[0] == 0 && s->slotCaseCodes[1] == 1))) {
    entry = 0;
    entryMap[0] = entryMap[1] = 0;
  }
  if (entry == 4 && (written == 2 || (entryMap[0] == 0 && entryMap[1] == 0) || (!hasPre && sentence)))
    entry = 0;
  if (entry == 2) entryMap[0] = entryMap[1] = 0xFFFFFFFFu;
  if (entry == 1) {
    entryMap[0] |= 0x80000000u;
  }

  uint8_t preTarget = hasPre ? pre : kKeep;
  uint8_t postTarget = kKeep;
  uint8_t stemTarget = written;
  uint32_t stemTargetMap[2] = {stemMap[0], stemMap[1]};
  const bool italianMark = (clt->encliticMask & kItalianCapitalEnclitic) != 0 &&
                           r->language == kLangItalian;

  // The enclitic follows the stem.
  if (hasPost) {
    if (!same_map(entryMap, stemMap) && entry != 4 && entry >= written) {
      if (written == 3) {
        stemTarget = entry;
        stemTargetMap[0] = entryMap[0];
        stemTargetMap[1] = entryMap[1];
        postTarget = 0;
      } else if (written == 1) {
        postTarget = 0;
      } else if (written == 2) {
        postTarget = 2;
      }
    } else if (post == 0) {
      if (written == 2) postTarget = 2;
    } else if (!(italianMark && post == 1) && !(post == 2 && written == 2)) {
      postTarget = written == 2 ? 2 : italianMark ? 1 : 0;
    }
  }

  const bool wholeCapitals = written == 2 && (!hasPre || pre == 1 || pre == 2) &&
                             (!hasPost || post == 2);
  if (hasPre && !sentence && !wholeCapitals) preTarget = kKeep;

  // The stem takes its entry's capitals.
  if (entry != 4 && ((!same_map(stemMap, entryMap) && entry > written) ||
                     (written == 3 && (entry != 3 || !same_map(stemMap, entryMap))))) {
    stemTarget = entry;
    stemTargetMap[0] = entryMap[0];
    stemTargetMap[1] = entryMap[1];
    if (hasPre && (pre == 3 || (pre == 2 && written != 2 && entry != 2)))
      preTarget = sentence ? 1 : 0;
  }

  // A sentence begins with a capital.
  if (sentence) {
    if (hasPre && pre == 0) {
      preTarget = 1;
      r->wordResult = static_cast<int16_t>(r->wordResult | kWrSentenceStart);
    } else if (!hasPre && written == 0 && stemTarget == 0) {
      stemTarget = 1;
      r->wordResult = static_cast<int16_t>(r->wordResult | kWrSentenceStart);
    }
  } else if (hasPre && pre == 1) {
    preTarget = kKeep;
    r->wordResult = static_cast<int16_t>(r->wordResult | kWrEitherCase);
  }

  if (hasPre && preTarget == kKeep && pre == 3) preTarget = 0;
  const auto differs = [](uint8_t target, uint8_t was) { return target != kKeep && target != was; };
  const bool changed =
      (hasPre && differs(preTarget, pre) && !(preLength <= 2 && preTarget == 2 && pre == 1)) ||
      (hasPost && differs(postTarget, post)) || stemTarget != written ||
      (written == 3 && !same_map(stemMap, stemTargetMap));

  // The word in the parts' target classes (their written ones when nothing changes).
  unsigned char text[kIcWorkSize];
  std::memcpy(text, whole, static_cast<size_t>(wholeLength));
  text[wholeLength] = 0;
  recapitalise(text, preLength, preTarget == kKeep ? pre : preTarget, stemMap, attributes);
  recapitalise(text + preLength, stemLength, stemTarget, stemTargetMap, attributes);
  recapitalise(text + preLength + stemLength, postLength, postTarget == kKeep ? post : postTarget,
               stemMap, attributes);

  if (!changed) {
    std::memcpy(whole, text, static_cast<size_t>(wholeLength));
    if (whole != r->word && s->listWords > 1) s->listWords = 1;
    return 10;
  }
  // The clitics go back to the clitic block in their new case (the word
  // call hands them out around the proposal); the stem is the proposal.
  const int32_t dialect = r->dialectAsked & 0xFFFF;
  const bool accentless = (r->language == kLangFrench || r->language == kLangSpanish) && (dialect & 64) != 0;
  unsigned char postOut[sizeof clt->encliticText];
  std::memcpy(postOut, text + preLength + stemLength, static_cast<size_t>(postLength));
  postOut[postLength] = 0;
  unsigned char* stemText = text + preLength;
  stemText[stemLength] = 0;
  if (accentless) SFremacc(stemText, attributes, r->language);
  if (accentless && postLength >= 3 && postOut[2] == 0xC0) SFremacc(postOut, attributes, r->language);
  std::memcpy(clt->procliticText, text, static_cast<size_t>(preLength));
  clt->procliticText[preLength] = 0;
  std::memcpy(clt->encliticText, postOut, static_cast<size_t>(postLength) + 1);
  r->wordFlags |= kWfCapitalisation;
  unsigned char* first = suggestion_at(r, 0);
  if (accentless && first != nullptr && whole == first) {
    text_copy(first, stemText, kIcWordSize);
  } else {
    suggestions_clear(r);
    suggestion_add(r, stemText, stemLength);
  }
  c->wordState = static_cast<int16_t>(c->wordState | kWsReplaced);
  return 2;
}

}  // namespace lingu::LINGU_INSTANCE_NS
