#include "engine/support/text.h"

#include <cstring>

#include "engine/support/byte_order.h"
#include "engine/support/charset.h"

namespace {

using lingu::kAttrCapital;
using lingu::kAttrCaseless;
using lingu::kAttrDigit;
using lingu::kAttrLetter;
using lingu::kAttrSmall;

constexpr unsigned char kCaseDistance = 32;

#if !LINGU_REFERENCE
// The word-to-entry check relaxes for words with a hyphen.
bool has_hyphen(const unsigned char* word, int16_t length) {
  for (int p = 0; p < length; ++p)
    if (word[p] == '-') return true;
  return false;
}

bool maps_equal(const uint32_t a[2], const uint32_t b[2]) {
  return a[0] == b[0] && a[1] == b[1];
}
#endif

}  // namespace

int32_t SLcap(const unsigned char* word, int16_t first, int16_t last, uint32_t capitalMap[2],
              const uint32_t* attributes) {
  capitalMap[0] = 0;
  capitalMap[1] = 0;
  if (first > last) return 0;

  int capitals = 0;
  int others = 0;  // small and caseless letters
  bool initial = false;
  int cursor = first;  // stays on i while every byte before i is a non-letter
  for (int i = first; i <= last; ++i) {
    const uint32_t attr = attributes[word[i]];
    if (attr & kAttrCapital) {
      ++capitals;
      lingu::map_set(capitalMap, i - first);  // positions past 63 are not mapped
      if (cursor == i) initial = true;
    } else if (attr & (kAttrSmall | kAttrCaseless)) {
      ++others;
    } else {
      ++cursor;
    }
  }
  if (initial && capitals == 1) return 1;
  if (others > 0 && capitals > 0) return 3;
  if (capitals > 0) return 2;
  return 0;
}

int32_t SLrecap(unsigned char* word, int16_t length, uint8_t caseClass,
                const uint32_t capitalMap[2], uint8_t otherClass, const uint32_t* attributes) {
  if (word[0] == 0) return 0;
  // A mixed class of the other form never takes effect on its own.
  uint8_t effective = caseClass;
  if (otherClass != 3 && otherClass > caseClass) effective = otherClass;

  auto raise = [&](int p) {
    if (attributes[word[p]] & kAttrSmall) word[p] = static_cast<unsigned char>(word[p] - kCaseDistance);
  };
  if (effective >= 3) {
    for (int p = 0; p < length && p < 64; ++p)
      if (lingu::map_test(capitalMap, p)) raise(p);
  } else if (effective == 2) {
    for (int p = 0; p < length; ++p) raise(p);
  } else if (effective == 1) {
    for (int p = 0; p < length; ++p) {
      if (attributes[word[p]] & kAttrLetter) {
        raise(p);
        break;
      }
    }
  }
  return 0;
}

#if !LINGU_REFERENCE
int32_t SLchk(const unsigned char* word, int16_t length, uint8_t wordClass, const uint32_t wordMap[2],
              uint8_t entryClass, const uint32_t entryMap[2]) {
  if (wordClass >= 3) {
    if (entryClass < 3) return 8;
    if (maps_equal(wordMap, entryMap)) return 0;
    if (!has_hyphen(word, length)) return 8;
    // Saint-Malo for saint-Malo: the maps differ only in position 0, where the
    // word has the capital.
    constexpr uint32_t kPosition0 = 0x80000000u;
    const bool restAgrees = (wordMap[0] & ~kPosition0) == (entryMap[0] & ~kPosition0) &&
                            wordMap[1] == entryMap[1];
    const bool capitalAtStart = (wordMap[0] & kPosition0) != 0 && (entryMap[0] & kPosition0) == 0;
    return restAgrees && capitalAtStart ? 0 : 8;
  }
  // A word may carry more capitals than the entry (PARIS or Paris for Paris).
  if (wordClass >= entryClass) return 0;
  // An all-capital word for a mixed-case entry.
  if (wordClass == 2 && entryClass == 3)
    return has_hyphen(word, length) || maps_equal(wordMap, entryMap) ? 0 : 8;
  return 8;
}

int32_t SLisint(const unsigned char* s, const uint32_t* attributes) {
  for (; *s != 0; ++s)
    if ((attributes[*s] & kAttrDigit) == 0) return 0;
  return 1;
}
#endif

int32_t SLstrcmp(const unsigned char* a, const unsigned char* b) {
  for (;; ++a, ++b) {
    if (*a != *b) return int32_t{*a} - int32_t{*b};
    if (*a == 0) return 0;
  }
}

int32_t SLstrncmp(const unsigned char* a, const unsigned char* b, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return int32_t{a[i]} - int32_t{b[i]};
    if (a[i] == 0) return 0;
  }
  return 0;
}

int16_t SLc2pasc(unsigned char* s) {
  // A length byte holds at most 255; longer strings keep their first 255 bytes.
  int16_t length = 0;
  while (length < 255 && s[length] != 0) ++length;
  std::memmove(s + 1, s, static_cast<size_t>(length));
  s[0] = static_cast<unsigned char>(length);
  return length;
}

int16_t SLpasc2c(unsigned char* s) {
  const unsigned char length = s[0];
  std::memmove(s, s + 1, length);
  s[length] = 0;
  return length;
}
