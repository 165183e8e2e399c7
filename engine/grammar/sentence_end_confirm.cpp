// The language confirmations of a sentence end: in German a capitalised word
// after a period proves little (every noun has a capital), so the period's
// word and the next word are weighed; in Dutch a word such as 's-Hertogenbosch
// after a period begins a new sentence although it begins with an
// apostrophe. Roman numerals with their period are ordinals there.
#include <cstring>

#include "engine/grammar/sentence_scan.h"
#include "engine/proof/database.h"
#include "engine/proof/word_call.h"
#include "engine/proof/word_request.h"
#include "engine/support/charset.h"

namespace lingu::LINGU_INSTANCE_NS {
namespace {

constexpr uint8_t kSpecialStartsSentence = 64;
constexpr uint8_t kSpecialMayEnd = 32;
constexpr uint8_t kSpecialAbbreviation = 128;
constexpr uint32_t kWordBits = 0x61100200u;
constexpr uint16_t kLowerLimit = 65;

uint16_t part_start(const WordGroup& g, uint16_t part) {
  uint32_t at = g.begin;
  for (uint16_t p = 0; p < part && p < kGroupParts; ++p) at += g.parts[p];
  return static_cast<uint16_t>(at);
}

bool has_second_word(const WordGroup& g) {
  return (g.flags & kGfSecondSeparate) != 0 && g.wordPart + 2 < g.bodyParts;
}

// Checks the word in mode 3 and answers the result (8 a failed request).
int32_t check_word(PrAppElem* app, PrDbElem* db, const unsigned char* text, uint16_t n) {
  IcRequest* r = db->request;
  if (r == nullptr || n == 0 || n >= kIcWordSize) return 11;
  unsigned char word[kIcWordSize];
  std::memcpy(word, text, n);
  word[n] = 0;
  r->splitPunct = 0;
  return PRLum(app, db, 0, 0, 0, word, nullptr, r, 3, 0);
}

}  // namespace

bool PRssRoman(const unsigned char* text, size_t length) {
  // Next state for I, V and X.
  static constexpr uint8_t kNext[8][3] = {{1, 2, 3}, {7, 6, 6}, {4, 0, 0}, {1, 2, 5},
                                          {7, 0, 0}, {1, 2, 0}, {0, 0, 0}, {6, 0, 0}};
  uint8_t state = 0;
  for (size_t k = 0; k < length; ++k) {
    int column = -1;
    switch (text[k]) {
      case 'I': column = 0; break;
      case 'V': column = 1; break;
      case 'X': column = 2; break;
      case '.': return state != 0;
      default: return false;
    }
    state = kNext[state][column];
    if (state == 0) return false;
  }
  return false;
}

bool PRssDutchPrefix(const WordGroup& g, const SentenceScan& s, const uint32_t* classes) {
  // The splitter keeps a hyphenated word in one part, so the mark before the
  // word and the characters are what count, not the number of parts.
  if (g.wordPart == 0 || g.wordPart >= g.partCount) return false;
  const size_t at = part_start(g, static_cast<uint16_t>(g.wordPart - 1));
  if (at + 4 > s.copy.size()) return false;
  const unsigned char* t = s.copy.data() + at;
  return (classes[t[0]] & kCcApostrophe) != 0 && t[1] == 's' && (classes[t[2]] & kCcHyphen) != 0 &&
         (classes[t[3]] & kCcCapital) != 0;
}

int32_t PRssLowerKnown(PrAppElem* app, PrDbElem* db, SentenceScan& s, uint16_t from, uint16_t to,
                       bool* onlyWithCapital) {
  *onlyWithCapital = false;
  if (to <= from || to > s.copy.size() || to - from >= kLowerLimit) return 0;
  const uint16_t n = static_cast<uint16_t>(to - from);
  const uint32_t* attributes = db->attributes != nullptr ? db->attributes : SLLngToA(db->language);
  unsigned char lower[kLowerLimit];
  std::memcpy(lower, s.copy.data() + from, n);
  if (attributes != nullptr)
    for (uint16_t k = 0; k < n; ++k)
      if (attributes[lower[k]] & kAttrCapital) lower[k] = static_cast<unsigned char>(lower[k] + 32);
  // Known in small letters: the capital may well mark a sentence start. (A
  // word known only with its capital is accepted in small letters with a
  // change, result 2.)
  int32_t result = check_word(app, db, lower, n);
  if (result == 8) return 220;
  if (result == 10) return 0;
  // Known only as written: a noun, whose capital says nothing.
  result = check_word(app, db, s.copy.data() + from, n);
  if (result == 8) return 220;
  *onlyWithCapital = result == 10 || result == 2;
  return 0;
}

int32_t PRssGermanEnd(PrAppElem* app, PrDbElem* db, SentenceScan& s, const WordGroup& g,
                      bool* ends) {
  *ends = true;
  const Candidate& c = s.candidate;
  const WordGroup& cg = s.groups[c.group];
  const uint32_t* classes = char_classes(db);
  const bool direct = cg.bodyParts <= cg.partCount && part_start(cg, cg.bodyParts) == c.pos;
  bool weighNext = false;
  if (c.ch == '.' && c.len == 1) {
    if (!direct) return 0;
    if (cg.special & kSpecialAbbreviation) { *ends = false; return 0; }
    if (g.special & kSpecialStartsSentence) return 0;
    if (c.pos <= 1) { *ends = false; return 0; }
    const unsigned char before = s.copy[c.pos - 1];
    const unsigned char before2 = s.copy[c.pos - 2];
    if ((classes[before] & (kCcCapital | kCcSmall)) && (before2 == '.' || (classes[before2] & kCcBlank))) {
      *ends = false;
      return 0;
    }
    const bool second = has_second_word(cg);
    const uint16_t wordAt = part_start(cg, cg.wordPart);
    if (!second && cg.wordPart < cg.partCount && cg.parts[cg.wordPart] == 1) { *ends = false; return 0; }
    const uint32_t wordClass = second ? cg.word2Class : cg.wordClass;
    if ((wordClass & kWordBits) == 0) { *ends = false; return 0; }
    const uint16_t lastAt = second ? part_start(cg, static_cast<uint16_t>(cg.wordPart + 2)) : wordAt;
    if (c.pos >= lastAt && PRssRoman(s.copy.data() + lastAt, size_t{c.pos} - lastAt + 1u)) {
      *ends = false;
      return 0;
    }
    bool abbreviation = (cg.special & kSpecialMayEnd) != 0;
    if (!abbreviation) {
      uint16_t accepted = 0;
      const int32_t rc = PRssAbbrev(app, db, s, wordAt, static_cast<uint16_t>(c.pos + 1), 1,
                                    &accepted, &abbreviation);
      if (rc != 0) return rc;
    }
    if (!abbreviation) return 0;
    weighNext = true;
  } else {
    if (direct && g.wordPart == 0) return 0;
    if (g.special & kSpecialStartsSentence) return 0;
    weighNext = true;
  }
  if (weighNext) {
    uint32_t length = 0;
    for (uint16_t p = 0; p < g.partCount && p < kGroupParts; ++p) length += g.parts[p];
    bool onlyWithCapital = false;
    if (length < kLowerLimit) {
      const int32_t rc = PRssLowerKnown(app, db, s, g.begin, static_cast<uint16_t>(g.begin + length),
                                        &onlyWithCapital);
      if (rc != 0) return rc;
    }
    *ends = !onlyWithCapital;
  }
  return 0;
}

}  // namespace lingu::LINGU_INSTANCE_NS
