// The memo of the compound languages' found look-ups (see found_words.h).
#include "engine/proof/found_words.h"

#include <cstring>

#include "engine/proof/word_memo_sets.h"

namespace lingu::LINGU_INSTANCE_NS {
namespace {

// Remembers decoded look-ups in small sets of two entries, so that a repeated word gets its slots
// back without decoding. Word, dialect bits and case class together choose the set and must all
// match within it. found_word_recall copies a matching entry into the spell state, and
// found_word_keep stores the state after a decoding, so both must copy the same fields. The
// dialect is cast to 16 unsigned bits to keep a negative value out of the case class bits above
// it.
uint32_t set_of(const FoundWords* memo, const unsigned char* word, int16_t length, int16_t dialect,
                uint8_t caseClass) {
  return word_memo_set(static_cast<uint16_t>(dialect) ^ (uint32_t{caseClass} << 16), word, length, memo->setMask);
}

// The lengths are compared first, so memcmp stays within the kFoundText bytes that both callers
// allow.
bool holds(const FoundWord& e, const unsigned char* word, int16_t length, int16_t dialect,
           uint8_t caseClass) {
  return e.length == length && e.dialect == dialect && e.caseClass == caseClass &&
         std::memcmp(e.text, word, static_cast<size_t>(length)) == 0;
}

}  // namespace

FoundWords* found_words_make(uint32_t cacheBytes) {
  if (cacheBytes == 0) return nullptr;
  // An entry for every four bytes of the cache: 2,048 entries (176 KB) for
  // the usual 8 KB cache.
  return word_memo_make<FoundWords, FoundWord>(cacheBytes / 4 / kFoundWays, kFoundWays, kFoundMostSets);
}

void found_words_free(FoundWords* memo) { word_memo_free(memo); }

bool found_word_recall(const FoundWords* memo, const unsigned char* word, int16_t length, SfState* s) {
  if (memo == nullptr || length < 1 || length > kFoundText) return false;
  const FoundWord* set =
      memo->sets + static_cast<size_t>(set_of(memo, word, length, s->dialectBits, s->wordCaseClass)) * kFoundWays;
  for (int k = 0; k < kFoundWays; ++k) {
    const FoundWord& e = set[k];
    // Nothing is written to the state before a match, so a miss leaves it untouched.
    if (!holds(e, word, length, s->dialectBits, s->wordCaseClass)) continue;
    for (int i = 0; i < e.slots; ++i) {
      s->slotCaseCodes[i] = e.caseCodes[i];
      s->slotCapitalMaps[i][0] = e.capitalMaps[i][0];
      s->slotCapitalMaps[i][1] = e.capitalMaps[i][1];
      s->slotUsage[i] = e.usage[i];
      s->slotEntryNumbers[i] = e.entryNumbers[i];
      s->slotFlags[i] = e.flags[i];
      s->slotClasses[i] = e.classes[i];
      s->slotExtras[i] = e.extras[i];
      s->slotMarks[i] = e.marks[i];
    }
    s->slotCount = e.slots;
    s->entryFlags = e.entryFlags;
    return true;
  }
  return false;
}

void found_word_keep(FoundWords* memo, const unsigned char* word, int16_t length, const SfState* s) {
  if (memo == nullptr || length < 1 || length > kFoundText) return;
  // All refusals come before the push, so a word that cannot be kept pushes no other out.
  if (s->slotCount < 1 || s->slotCount > kFoundSlots) return;
  for (int i = 0; i < s->slotCount; ++i)
    if ((s->slotFlags[i] & (32 | 64)) != 0) return;
  FoundWord* set =
      memo->sets + static_cast<size_t>(set_of(memo, word, length, s->dialectBits, s->wordCaseClass)) * kFoundWays;
  // The newest word goes first and the oldest of the set drops out.
  FoundWord& e = word_memo_push(set, kFoundWays);
  e.length = static_cast<uint8_t>(length);
  e.caseClass = s->wordCaseClass;
  e.dialect = s->dialectBits;
  std::memcpy(e.text, word, static_cast<size_t>(length));
  // The count also limits what recall reads, so slots past it need no clearing.
  e.slots = static_cast<uint8_t>(s->slotCount);
  e.entryFlags = s->entryFlags;
  for (int i = 0; i < s->slotCount; ++i) {
    e.caseCodes[i] = s->slotCaseCodes[i];
    e.capitalMaps[i][0] = s->slotCapitalMaps[i][0];
    e.capitalMaps[i][1] = s->slotCapitalMaps[i][1];
    e.usage[i] = s->slotUsage[i];
    e.entryNumbers[i] = s->slotEntryNumbers[i];
    e.flags[i] = s->slotFlags[i];
    e.classes[i] = s->slotClasses[i];
    e.extras[i] = s->slotExtras[i];
    e.marks[i] = s->slotMarks[i];
  }
}

}  // namespace lingu::LINGU_INSTANCE_NS
