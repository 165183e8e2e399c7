// The English weights of the edit-cost ranking: a weighted edit distance
// with the operations English misspellings are made of.
#include "engine/spell/english_edit_cost.h"

#include <algorithm>
#include <memory>

#include "engine/spell/edit_cost_ranking.h"
#include "engine/spell/us_keyboard.h"
#include "engine/support/charset.h"

namespace lingu::LINGU_INSTANCE_NS {
namespace {

constexpr int kLongest = 96;

// Tenths of an edit, as edit_cost counts them. A letter left out costs less
// than one added or replaced (every other letter could have stood there);
// the spellings that sound as meant cost less than other slips.
constexpr int kLeftOut = 10;
constexpr int kLeftOutDouble = 6;   // a doubled letter written once
constexpr int kLeftOutBeside = 6;   // the c of ck or sc
constexpr int kLeftOutE = 8;        // an e, often silent
constexpr int kLeftOutTwo = 16;     // two letters together: a syllable dropped
constexpr int kAdded = 12;
constexpr int kAddedDouble = 8;     // a single letter doubled
constexpr int kAddedE = 8;          // a silent e added at the end
constexpr int kReplaced = 12;
constexpr int kReplacedKey = 11;    // by a key that touches the one meant
constexpr int kReplacedVowel = 9;   // a vowel by another
constexpr int kReplacedHiss = 9;    // c, k and s for each other
constexpr int kSwapped = 9;
constexpr int kSwappedVowels = 6;   // ie for ei and the like
constexpr int kFForPh = 6;          // f for ph, ph for f
constexpr int kMoved = 15;          // a letter moved two or three places
constexpr int kCapital = 1;         // a capital the word typed does not have

bool is_vowel(unsigned char c) { return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u'; }
bool is_hiss(unsigned char c) { return c == 'c' || c == 'k' || c == 's'; }

unsigned char small_of(unsigned char c, const uint32_t* attributes) {
  if (attributes != nullptr && (attributes[c] & kAttrCapital) != 0 && c <= 255 - 32 &&
      (attributes[c + 32] & kAttrSmall) != 0)
    return static_cast<unsigned char>(c + 32);
  return c;
}

int replaced(unsigned char typed, unsigned char meant) {
  if (is_vowel(typed) && is_vowel(meant)) return kReplacedVowel;
  if (is_hiss(typed) && is_hiss(meant)) return kReplacedHiss;
  if (us_keyboard::keys_touch(typed, meant)) return kReplacedKey;
  return kReplaced;
}

// Meant letter j - 1 left out: a doubled letter written once, the c of ck
// or sc, a silent e are left out more often than others.
int left_out(const unsigned char* m, int ml, int j) {
  const unsigned char c = m[j - 1];
  if ((j > 1 && m[j - 2] == c) || (j < ml && m[j] == c)) return kLeftOutDouble;
  if (c == 'c' && ((j < ml && m[j] == 'k') || (j > 1 && m[j - 2] == 's'))) return kLeftOutBeside;
  if (c == 'e') return kLeftOutE;
  return kLeftOut;
}

// Typed letter i - 1 one too many: a letter doubled, an e at the end.
int added(const unsigned char* t, int tl, int i) {
  const unsigned char c = t[i - 1];
  if ((i > 1 && t[i - 2] == c) || (i < tl && t[i] == c)) return kAddedDouble;
  if (c == 'e' && i == tl) return kAddedE;
  return kAdded;
}

// True when typed t[from, from + n) is meant m[at, at + n) with one letter
// moved from one end of the stretch to the other.
bool moved(const unsigned char* t, int from, const unsigned char* m, int at, int n) {
  bool right = m[at] == t[from + n - 1], left = m[at + n - 1] == t[from];
  for (int k = 0; k + 1 < n && (right || left); ++k) {
    right = right && t[from + k] == m[at + k + 1];
    left = left && t[from + k + 1] == m[at + k];
  }
  return right || left;
}

}  // namespace

int english_edit_cost(const unsigned char* typed, int typedLength, const unsigned char* meant,
                      int meantLength, const uint32_t* attributes) {
  if (typed == nullptr || meant == nullptr || typedLength < 0 || meantLength < 0 ||
      typedLength > kLongest || meantLength > kLongest)
    return kUnrankedCost;
  unsigned char t[kLongest], m[kLongest];
  bool capitalOnlyMeant = false;
  for (int i = 0; i < typedLength; ++i) t[i] = small_of(typed[i], attributes);
  for (int j = 0; j < meantLength; ++j) {
    m[j] = small_of(meant[j], attributes);
    if (m[j] != meant[j] && (j >= typedLength || t[j] == typed[j])) capitalOnlyMeant = true;
  }
  const int tl = typedLength, ml = meantLength;
  // cost[i][j]: typing the first i letters of t for the first j of m.
  // Made on the thread's first ranking: a table kept in every thread's
  // storage would be cleared at the start of every process.
  struct Table {
    int at[kLongest + 1][kLongest + 1];
  };
  static thread_local std::unique_ptr<Table> table;
  if (table == nullptr) table = std::make_unique<Table>();
  auto& cost = table->at;
  cost[0][0] = 0;
  for (int j = 1; j <= ml; ++j) cost[0][j] = cost[0][j - 1] + left_out(m, ml, j);
  for (int i = 1; i <= tl; ++i) {
    cost[i][0] = cost[i - 1][0] + added(t, tl, i);
    for (int j = 1; j <= ml; ++j) {
      int best = cost[i - 1][j - 1] + (t[i - 1] == m[j - 1] ? 0 : replaced(t[i - 1], m[j - 1]));
      best = std::min(best, cost[i][j - 1] + left_out(m, ml, j));
      best = std::min(best, cost[i - 1][j] + added(t, tl, i));
      if (j > 1) best = std::min(best, cost[i][j - 2] + kLeftOutTwo);
      if (i > 1 && j > 1 && t[i - 1] == m[j - 2] && t[i - 2] == m[j - 1] && t[i - 1] != t[i - 2])
        best = std::min(best, cost[i - 2][j - 2] +
                                  (is_vowel(t[i - 1]) && is_vowel(t[i - 2]) ? kSwappedVowels : kSwapped));
      if (j > 1 && t[i - 1] == 'f' && m[j - 2] == 'p' && m[j - 1] == 'h')
        best = std::min(best, cost[i - 1][j - 2] + kFForPh);
      if (i > 1 && t[i - 2] == 'p' && t[i - 1] == 'h' && m[j - 1] == 'f')
        best = std::min(best, cost[i - 2][j - 1] + kFForPh);
      for (int n = 3; n <= 4; ++n)
        if (i >= n && j >= n && moved(t, i - n, m, j - n, n))
          best = std::min(best, cost[i - n][j - n] + kMoved);
      cost[i][j] = best;
    }
  }
  return cost[tl][ml] + (capitalOnlyMeant ? kCapital : 0);
}

}  // namespace lingu::LINGU_INSTANCE_NS
