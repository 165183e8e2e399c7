// Set operations over the module's counted bit sets.
#include "modules/finnish/bit_sets.h"

#include <algorithm>
#include <cstring>

#include "modules/finnish/morfo_context.h"

namespace lingu::finnish {
namespace {

uint16_t word_of(const Set* s, int i) { return i < s[0] ? s[1 + i] : 0; }

// Room for a result of `words` words in the set area, or the spare set when
// the area is used up (the analysis then ends as on a pool overflow).
Set* take(MorfoContext* c, int words) {
  uint16_t* end = c->setArea + sizeof c->setArea / sizeof c->setArea[0];
  // A pointer that is null or outside the area starts again at its beginning.
  if (c->setNext == nullptr || c->setNext < c->setArea || c->setNext > end) c->setNext = c->setArea;
  // The count word needs room as well: a set of 7 words takes 8.
  if (end - c->setNext < words + 1) {
    c->overflow = 1;
    c->stopSearch = 1;
    // Cleared on each use because callers get a writable pointer and may have added members to it.
    c->setSpare.fill(0);
    c->setSpare[0] = 8;
    return c->setSpare.data();
  }
  Set* s = c->setNext;
  c->setNext += words + 1;
  s[0] = static_cast<uint16_t>(words);
  return s;
}

}  // namespace

bool has_member(const Set* s, int m) {
  // Member 35 is bit 3 of word index 2; a member past the last word is simply absent.
  if (m < 0) return false;
  return (word_of(s, m / 16) & (1u << (m % 16))) != 0;
}

bool is_empty(const Set* s) {
  for (int i = 0; i < s[0]; ++i)
    if (s[1 + i] != 0) return false;
  return true;
}

bool meets(const Set* a, const Set* b) {
  const int n = std::min<int>(a[0], b[0]);
  for (int i = 0; i < n; ++i)
    if ((a[1 + i] & b[1 + i]) != 0) return true;
  return false;
}

Set* Union(const Set* a, const Set* b, MorfoContext* c) {
  const int n = std::max<int>(a[0], b[0]);
  Set* r = take(c, n);
  // The spare set must stay empty, so it is returned without being filled.
  if (r == c->setSpare.data()) return r;
  for (int i = 0; i < n; ++i) r[1 + i] = static_cast<uint16_t>(word_of(a, i) | word_of(b, i));
  return r;
}

Set* Diff(const Set* a, const Set* b, MorfoContext* c) {
  // Words that b has beyond a's count cannot remove anything, so a's count is enough.
  const int n = a[0];
  Set* r = take(c, n);
  if (r == c->setSpare.data()) return r;
  for (int i = 0; i < n; ++i) r[1 + i] = static_cast<uint16_t>(a[1 + i] & ~word_of(b, i));
  return r;
}

Set* Inter(const Set* a, const Set* b, MorfoContext* c) {
  const int n = std::min<int>(a[0], b[0]);
  Set* r = take(c, n);
  if (r == c->setSpare.data()) return r;
  for (int i = 0; i < n; ++i) r[1 + i] = static_cast<uint16_t>(a[1 + i] & b[1 + i]);
  return r;
}

int Eq(const Set* a, const Set* b) {
  // Runs to the longer count, so a set with extra zero words still equals the shorter one.
  const int n = std::max<int>(a[0], b[0]);
  for (int i = 0; i < n; ++i)
    if (word_of(a, i) != word_of(b, i)) return 0;
  return 1;
}

// Answers whether a is a subset of b; the empty set is a subset of any set.
int Le(const Set* a, const Set* b) {
  for (int i = 0; i < a[0]; ++i)
    if ((a[1 + i] & ~word_of(b, i)) != 0) return 0;
  return 1;
}

Set* Insmem(int m, Set* s, int capacity) {
  if (m < 0 || m / 16 >= capacity) return s;
  const int need = m / 16 + 1;
  if (s[0] < need) {
    // The storage past the old count may hold leftovers, so new words are cleared before they
    // count. Adding 35 to a one-word set clears two words and then sets bit 3 of the third.
    for (int i = s[0]; i < need; ++i) s[1 + i] = 0;
    s[0] = static_cast<uint16_t>(need);
  }
  s[1 + m / 16] = static_cast<uint16_t>(s[1 + m / 16] | (1u << (m % 16)));
  return s;
}

Set* Saveset(Set* s, MorfoContext* c) {
  uint16_t* after = s + 1 + s[0];
  uint16_t* end = c->setArea + sizeof c->setArea / sizeof c->setArea[0];
  // Moves the free pointer past s when it stands at or before the last word of s, so that the next
  // result does not overwrite it. Sets outside the area and a pointer already beyond s are left
  // alone.
  if (s >= c->setArea && s < end && c->setNext <= after - 1) c->setNext = std::min(after, end);
  return s;
}

void Setncpy(Set* target, const Set* source, int size) {
  // The size in bytes includes the count word: 16 bytes give 7 words.
  const int n = size / 2 - 1;
  uint16_t words[16] = {};
  // Copied by way of words, so target and source may be the same set; words the source lacks
  // become zero.
  for (int i = 0; i < n && i < 16; ++i) words[i] = word_of(source, i);
  target[0] = static_cast<uint16_t>(n);
  for (int i = 0; i < n; ++i) target[1 + i] = words[i];
}

void remove_member(Set* s, int m) {
  // A member past the count is already absent, and the count does not shrink on removal.
  if (m < 0 || m / 16 >= s[0]) return;
  s[1 + m / 16] = static_cast<uint16_t>(s[1 + m / 16] & ~(1u << (m % 16)));
}

// Sets built earlier in the area are overwritten by later results unless Saveset protects them.
void reset_sets(MorfoContext* c) { c->setNext = c->setArea; }

}  // namespace lingu::finnish
