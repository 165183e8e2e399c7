// The memo of last parts missing from the lexicon, within one compound
// analysis (see compound_part_memo.h).
#include "engine/proof/compound_part_memo.h"

#include <cstring>

#include "engine/proof/compound_state.h"
#include "engine/proof/word_context.h"

namespace lingu::LINGU_INSTANCE_NS {
namespace {

void keep_state(const SfState* s, CmpMissedState& m) {
  m.requestCode = s->requestCode;
  m.entryFlags = s->entryFlags;
  m.slotCount = s->slotCount;
  m.hyphenBits[0] = s->hyphenMask.bits[0];
  m.hyphenBits[1] = s->hyphenMask.bits[1];
  std::memcpy(m.slotEntryNumbers, s->slotEntryNumbers, sizeof m.slotEntryNumbers);
  std::memcpy(m.slotMarks, s->slotMarks, sizeof m.slotMarks);
  std::memcpy(m.slotUsage, s->slotUsage, sizeof m.slotUsage);
  std::memcpy(m.slotFlags, s->slotFlags, sizeof m.slotFlags);
  std::memcpy(m.slotExtras, s->slotExtras, sizeof m.slotExtras);
}

void give_back(const CmpMissedState& m, SfState* s) {
  s->requestCode = m.requestCode;
  s->entryFlags = m.entryFlags;
  s->slotCount = m.slotCount;
  s->hyphenMask.bits[0] = m.hyphenBits[0];
  s->hyphenMask.bits[1] = m.hyphenBits[1];
  std::memcpy(s->slotEntryNumbers, m.slotEntryNumbers, sizeof m.slotEntryNumbers);
  std::memcpy(s->slotMarks, m.slotMarks, sizeof m.slotMarks);
  std::memcpy(s->slotUsage, m.slotUsage, sizeof m.slotUsage);
  std::memcpy(s->slotFlags, m.slotFlags, sizeof m.slotFlags);
  std::memcpy(s->slotExtras, m.slotExtras, sizeof m.slotExtras);
}

// The slot facts a failed look-up leaves as they were.
struct KeptFacts {
  uint8_t caseCodes[kSfSlots];
  uint32_t capitalMaps[kSfSlots][2];
  uint8_t classes[kSfSlots];
  uint8_t neStripped;
  explicit KeptFacts(const SfState* s) : neStripped(s->neStripped) {
    std::memcpy(caseCodes, s->slotCaseCodes, sizeof caseCodes);
    std::memcpy(capitalMaps, s->slotCapitalMaps, sizeof capitalMaps);
    std::memcpy(classes, s->slotClasses, sizeof classes);
  }
  bool same(const SfState* s) const {
    return neStripped == s->neStripped &&
           std::memcmp(caseCodes, s->slotCaseCodes, sizeof caseCodes) == 0 &&
           std::memcmp(capitalMaps, s->slotCapitalMaps, sizeof capitalMaps) == 0 &&
           std::memcmp(classes, s->slotClasses, sizeof classes) == 0;
  }
};

bool same_part(const CmpMissedPart& p, const unsigned char* text, int16_t length, const SfState* s) {
  return p.length == length && p.caseClass == s->wordCaseClass &&
         p.capitalMap[0] == s->wordCapitalMap[0] && p.capitalMap[1] == s->wordCapitalMap[1] &&
         std::memcmp(p.text, text, static_cast<size_t>(length)) == 0;
}

}  // namespace

int32_t verify_part(unsigned char* part, int16_t length, IcRequest* r) {
  IcContext* c = r->context;
  SfState* s = c->sfState;
  CmpPartMemo& memo = c->cmpBlock->partMemo;
  // Only a look-up that clears the hyphenation mask, builds no masks and
  // reaches the lexicon sets the same state whatever the state before it.
  const bool usable = memo.active != 0 && r->hyphenate == 0 && (s->entryFlags & 64) == 0 &&
                      length >= 1 && length <= kIcMaxWord && length <= c->sfCtx->maxWordLength &&
                      !morph_language(r->language);
  if (!usable) return ICverify(part, length, r);
  for (int k = 0; k < memo.count; ++k)
    if (same_part(memo.parts[k], part, length, s)) {
      give_back(memo.parts[k].state, s);
      return 11;
    }
  const int16_t wordState = c->wordState;
  const int16_t wordResult = r->wordResult;
  const uint32_t wordFlags = r->wordFlags;
  const int16_t suggestions = r->sugCount;
  const int16_t spellFlags = s->wordFlags;
  const int16_t listWords = s->listWords;
  const KeptFacts facts(s);
  const int32_t answer = ICverify(part, length, r);
  // A missing part that left no mark on the word (no user-dictionary entry,
  // proposal or state bit) and no slot facts (a cache entry's) is missing
  // again when asked again, with the same state.
  if (answer != 11 || c->wordState != wordState || r->wordResult != wordResult ||
      r->wordFlags != wordFlags || r->sugCount != suggestions || s->wordFlags != spellFlags ||
      s->listWords != listWords || !facts.same(s))
    return answer;
  const int k = memo.count < kCmpMemoParts ? memo.count++ : memo.next++ % kCmpMemoParts;
  CmpMissedPart& p = memo.parts[k];
  std::memcpy(p.text, part, static_cast<size_t>(length));
  p.length = length;
  p.caseClass = s->wordCaseClass;
  p.capitalMap[0] = s->wordCapitalMap[0];
  p.capitalMap[1] = s->wordCapitalMap[1];
  keep_state(s, p.state);
  return 11;
}

}  // namespace lingu::LINGU_INSTANCE_NS
