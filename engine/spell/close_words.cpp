#include "engine/spell/close_words.h"

#include <algorithm>
#include <cstring>

#include "engine/spell/correction_common.h"
#include "engine/spell/ranking.h"

namespace lingu::LINGU_INSTANCE_NS {
namespace {

constexpr int kLongest = kSfMaxWord;


inline unsigned char fold(unsigned char c, const uint32_t* attributes) {
  if (attributes != nullptr && (attributes[c] & kAttrCapital) != 0) return static_cast<unsigned char>(c + 32);
  return c;
}

// The edits allowed for a word of `length` letters: short words have so many
// neighbours two edits away that they would crowd out the likely ones.
int allowed_edits(int length) { return length >= 4 ? 2 : 1; }

// The smallest distance from the beginning `key` (kl letters) to a beginning
// of the word (any of its first letters), or to the whole word when the key
// is a whole short word. The distance of a key's first letters is never
// above the distance of the key.
int beginning_distance(const unsigned char* key, int kl, const unsigned char* word, int wl, int bound,
                       bool whole) {
  if (whole) return bounded_edit_distance(key, kl, word, wl, bound, nullptr);
  // Rows of the distance table: key letters against word letters.
  int before[kLongest + 1], row[kLongest + 1], next[kLongest + 1];
  // A beginning of the word more than `bound` letters longer than the key is
  // further than `bound` from it.
  const int n = std::min({wl, kLongest, kl + bound});
  for (int j = 0; j <= n; ++j) row[j] = j;
  for (int j = 0; j <= n; ++j) before[j] = j;
  for (int i = 1; i <= kl; ++i) {
    next[0] = i;
    for (int j = 1; j <= n; ++j) {
      int best = row[j - 1] + (key[i - 1] == word[j - 1] ? 0 : 1);
      best = std::min(best, row[j] + 1);
      best = std::min(best, next[j - 1] + 1);
      if (i > 1 && j > 1 && key[i - 1] == word[j - 2] && key[i - 2] == word[j - 1])
        best = std::min(best, before[j - 2] + 1);
      next[j] = best;
    }
    std::memcpy(before, row, sizeof(int) * static_cast<std::size_t>(n + 1));
    std::memcpy(row, next, sizeof(int) * static_cast<std::size_t>(n + 1));
  }
  int best = bound + 1;
  for (int j = 0; j <= n; ++j) best = std::min(best, row[j]);
  return best;
}

// The distance table of a 4-letter beginning against the word's first
// letters, row by row: the rows of the lead pair's two letters are made once
// for all its beginnings, the third row once for the beginnings that share
// their third letter. Gives what beginning_distance gives for such keys.
class BeginningRows {
 public:
  BeginningRows(const unsigned char* word, int wl, int bound)
      : word_(word), n_(std::min({wl, kLongest, 4 + bound})), bound_(bound) {
    for (int j = 0; j <= n_; ++j) rows_[0][j] = j;
  }
  void set_lead(const unsigned char lead[2]) {
    letters_[0] = lead[0];
    letters_[1] = lead[1];
    make_row(1);
    make_row(2);
    third_ = -1;
  }
  int distance(const unsigned char key[4]) {
    if (third_ != key[2]) {
      letters_[2] = key[2];
      make_row(3);
      third_ = key[2];
      thirdFar_ = least(3) > bound_;
    }
    // A row's least value never falls in the rows after it.
    if (thirdFar_) return bound_ + 1;
    letters_[3] = key[3];
    make_row(4);
    return std::min(least(4), bound_ + 1);
  }

 private:
  void make_row(int i) {
    int* row = rows_[i];
    const int* up = rows_[i - 1];
    row[0] = i;
    for (int j = 1; j <= n_; ++j) {
      int best = up[j - 1] + (letters_[i - 1] == word_[j - 1] ? 0 : 1);
      best = std::min(best, up[j] + 1);
      best = std::min(best, row[j - 1] + 1);
      if (i > 1 && j > 1 && letters_[i - 1] == word_[j - 2] && letters_[i - 2] == word_[j - 1])
        best = std::min(best, rows_[i - 2][j - 2] + 1);
      row[j] = best;
    }
  }
  int least(int i) const {
    int best = bound_ + 1;
    for (int j = 0; j <= n_; ++j) best = std::min(best, rows_[i][j]);
    return best;
  }

  const unsigned char* word_;
  int n_;
  int bound_;
  unsigned char letters_[4] = {0, 0, 0, 0};
  int rows_[5][kLongest + 1];
  int third_ = -1;
  bool thirdFar_ = false;
};

// Where the step's own proposals begin: their first slot and the first
// byte of their texts (the step only appends, so its texts follow these).
struct StepMark {
  int16_t words;
  int16_t used;
};

// Drops the step's proposals further than `bound` edits from the word and
// frees their room, keeping the order of the others.
void drop_far_proposals(const unsigned char* word, int length, const StepMark& mark, const SfContext* ctx,
                        SfState* state, int bound) {
  unsigned char kept[kCloseWordsAdded * (kSfMaxWord + 1)];
  int16_t lengths[kCloseWordsAdded];
  int count = 0;
  int used = 0;
  for (int k = mark.words; k < state->listWords && count < kCloseWordsAdded; ++k) {
    const uint16_t at = state->listOffsets[k];
    if (at >= state->listSize) continue;
    int pl = 0;
    while (at + pl < state->listSize && pl <= kLongest && state->listText[at + pl] != 0) ++pl;
    if (pl > kLongest) continue;
    if (bounded_edit_distance(state->listText + at, pl, word, length, bound, ctx->attributeTable) > bound)
      continue;
    std::memcpy(kept + used, state->listText + at, static_cast<std::size_t>(pl));
    lengths[count++] = static_cast<int16_t>(pl);
    used += pl;
  }
  state->listWords = mark.words;
  state->listUsed = mark.used;
  used = 0;
  for (int k = 0; k < count; ++k) {
    SFadd1(kept + used, lengths[k], state, 0);
    used += lengths[k];
  }
}

// Decodes, in table order, the blocks of every beginning within `keyBound`
// edits of the word's beginning, 500 beginnings at a time; stops when the
// list is full. With `onlyClose` set, the proposals further than `bound`
// edits are dropped after every decoding, so that the list fills only with
// close words. False when the decoder failed.
bool decode_close_beginnings(const unsigned char* word, int16_t length, SfContext* ctx, SfState* state,
                             int keyBound, const StepMark* onlyClose, int bound) {
  BeginningScan scan(ctx, state);
  if (!scan.usable()) return true;
  unsigned char lead[2];
  unsigned char key[4];
  state->methodKeyCount = 0;
  BeginningRows rows(word, length, keyBound);
  // No beginning of a lead pair too far from the word's beginning can be
  // close: such pairs are passed over unopened.
  auto pick = [&](unsigned char first, unsigned char second) {
    const unsigned char pair[2] = {first, second};
    const bool far = keyBound < 2 && beginning_distance(pair, 2, word, length, keyBound, false) > keyBound;
    return far ? LeadPick::kSkip : LeadPick::kTake;
  };
  for (int i = scan.next_lead(1, pick); i > 0 && scan.open_lead(i, lead); i = scan.next_lead(i + 1, pick)) {
    rows.set_lead(lead);
    while (scan.next_entry(key)) {
      const int k = key_length(key);
      const int distance = k < 4 ? beginning_distance(key, k, word, length, keyBound, true) : rows.distance(key);
      if (distance > keyBound) continue;
      // Keeping only close words, every beginning is decoded on its own:
      // a decoding stops when the list is full, and far words are dropped
      // only after it.
      const bool listed = list_key(state, key);
      if (listed && onlyClose == nullptr) continue;
      if (!decode_listed_keys(word, length, ctx, state)) return false;
      if (onlyClose != nullptr) drop_far_proposals(word, length, *onlyClose, ctx, state, bound);
      if (state->listWords >= state->listMax) return true;
      if (!listed) list_key(state, key);
    }
  }
  if (!decode_listed_keys(word, length, ctx, state)) return false;
  if (onlyClose != nullptr) drop_far_proposals(word, length, *onlyClose, ctx, state, bound);
  return true;
}

// The two scans of the step: beginnings one edit away first (far fewer than
// those two edits away, which are only read when the nearer ones hold
// nothing within the bound). False when the decoder failed.
bool scan_close_beginnings(const unsigned char* word, int16_t length, SfContext* ctx, SfState* state,
                           int bound, const StepMark* onlyClose) {
  if (!decode_close_beginnings(word, length, ctx, state, 1, onlyClose, bound)) return false;
  // (The comparison takes swaps and doubled letters for free, so what it
  // finds is not always within the bound.)
  if (bound > 1 && !has_close_proposal(word, length, state, ctx->attributeTable, bound))
    return decode_close_beginnings(word, length, ctx, state, bound, onlyClose, bound);
  return true;
}

// Moves the proposals one edit away before those two edits away, keeping
// the ranking's order within each (scores move with their proposals).
void order_by_distance(const unsigned char* word, int length, int16_t from, const SfContext* ctx,
                       SfState* state, int bound) {
  const int count = state->listWords - from;
  if (count < 2 || state->listWords > 20) return;
  uint16_t offsets[20];
  int16_t scores[20];
  int distance[20];
  for (int k = 0; k < count; ++k) {
    offsets[k] = state->listOffsets[from + k];
    scores[k] = state->scores != nullptr ? state->scores[from + k] : 0;
    const uint16_t at = offsets[k];
    int pl = 0;
    while (at < state->listSize && at + pl < state->listSize && pl <= kLongest && state->listText[at + pl] != 0)
      ++pl;
    distance[k] = at < state->listSize
                      ? bounded_edit_distance(state->listText + at, pl, word, length, bound, ctx->attributeTable)
                      : bound + 1;
  }
  int out = from;
  for (int d = 0; d <= bound + 1; ++d)
    for (int k = 0; k < count; ++k) {
      if (distance[k] != d) continue;
      state->listOffsets[out] = offsets[k];
      if (state->scores != nullptr) state->scores[out] = scores[k];
      ++out;
    }
}

}  // namespace

int bounded_edit_distance(const unsigned char* a, int al, const unsigned char* b, int bl, int bound,
                          const uint32_t* attributes) {
  if (al < 0 || bl < 0 || al > kLongest || bl > kLongest) return bound + 1;
  if ((al > bl ? al - bl : bl - al) > bound) return bound + 1;
  int before[kLongest + 1], row[kLongest + 1], next[kLongest + 1];
  for (int j = 0; j <= bl; ++j) row[j] = before[j] = j;
  for (int i = 1; i <= al; ++i) {
    next[0] = i;
    int least = next[0];
    const unsigned char ai = fold(a[i - 1], attributes);
    for (int j = 1; j <= bl; ++j) {
      const unsigned char bj = fold(b[j - 1], attributes);
      int best = row[j - 1] + (ai == bj ? 0 : 1);
      best = std::min(best, row[j] + 1);
      best = std::min(best, next[j - 1] + 1);
      if (i > 1 && j > 1 && ai == fold(b[j - 2], attributes) && fold(a[i - 2], attributes) == bj)
        best = std::min(best, before[j - 2] + 1);
      next[j] = best;
      least = std::min(least, best);
    }
    if (least > bound) return bound + 1;
    std::memcpy(before, row, sizeof(int) * static_cast<std::size_t>(bl + 1));
    std::memcpy(row, next, sizeof(int) * static_cast<std::size_t>(bl + 1));
  }
  return row[bl] > bound ? bound + 1 : row[bl];
}

bool has_close_proposal(const unsigned char* word, int length, const SfState* state,
                        const uint32_t* attributes, int bound) {
  if (state->listText == nullptr || state->listOffsets == nullptr) return false;
  for (int k = 0; k < state->listWords; ++k) {
    const uint16_t at = state->listOffsets[k];
    if (at >= state->listSize) continue;
    const unsigned char* p = state->listText + at;
    int pl = 0;
    while (at + pl < state->listSize && pl <= kLongest && p[pl] != 0) ++pl;
    if (bounded_edit_distance(p, pl, word, length, bound, attributes) <= bound) return true;
  }
  return false;
}

void keep_first_proposals(SfState* state, int16_t keep) {
  if (keep < 0 || state->listWords <= keep || state->listText == nullptr) return;
  unsigned char kept[20 * (kSfMaxWord + 1)];
  int16_t lengths[20];
  int used = 0;
  const int16_t n = std::min<int16_t>(keep, 20);
  for (int k = 0; k < n; ++k) {
    const uint16_t at = state->listOffsets[k];
    int pl = 0;
    while (at + pl < state->listSize && state->listText[at + pl] != 0) ++pl;
    if (at >= state->listSize || used + pl > static_cast<int>(sizeof kept)) {
      lengths[k] = -1;
      continue;
    }
    std::memcpy(kept + used, state->listText + at, static_cast<std::size_t>(pl));
    lengths[k] = static_cast<int16_t>(pl);
    used += pl;
  }
  state->listWords = 0;
  state->listUsed = 0;
  used = 0;
  for (int k = 0; k < n; ++k) {
    if (lengths[k] < 0) continue;
    SFadd1(kept + used, lengths[k], state, 0);
    used += lengths[k];
  }
}

int32_t close_word_step(const unsigned char* word, int16_t length, SfContext* ctx, SfState* state) {
  if (length < 3 || length > kLongest) return 10;
  const int bound = allowed_edits(length);
  // The pass rows the step borrows.
  const int16_t method = state->method;
  const int16_t endingLevel = state->endingLevel;
  int16_t limits[5];
  std::memcpy(limits, state->bruteLimits, sizeof limits);
  const int16_t keyCount = state->methodKeyCount;

  const int16_t mark = state->listWords;
  // Method 2 at ending level 3 adds no test of its own to the comparison.
  state->method = 2;
  state->endingLevel = 3;
  state->bruteLimits[0] = static_cast<int16_t>(bound);  // length difference
  state->bruteLimits[1] = static_cast<int16_t>(bound);  // edits
  state->bruteLimits[2] = static_cast<int16_t>(bound);  // vowel edits
  state->bruteLimits[3] = static_cast<int16_t>(bound);  // consonant edits
  state->bruteLimits[4] = 0;                            // fragments
  // Room is left for what later passes find.
  const int16_t listMax = state->listMax;
  state->listMax = static_cast<int16_t>(std::min<int>(listMax, mark + kCloseWordsAdded));
  const StepMark stepMark{mark, state->listUsed};
  bool decoded = false;
  {
    // Every beginning's blocks are compared with the word over one reading
    // of its fragment matches, which the scans leave as they are.
    MatchIndexScope matches(ctx, state, word, length);
    decoded = scan_close_beginnings(word, length, ctx, state, bound, nullptr);
    // A list filled with words the comparison took although they are further
    // than the bound would hide the close ones later beginnings lead to: the
    // scan runs again keeping only close words, and when it finds none the
    // first scan's words stand.
    if (decoded && state->listWords >= state->listMax &&
        !has_close_proposal(word, length, state, ctx->attributeTable, bound)) {
      state->listWords = stepMark.words;
      state->listUsed = stepMark.used;
      decoded = scan_close_beginnings(word, length, ctx, state, bound, &stepMark);
      if (decoded && state->listWords == mark)
        decoded = scan_close_beginnings(word, length, ctx, state, bound, nullptr);
    }
  }
  state->listMax = listMax;
  if (state->listWords > mark + 1) {
    SFcorsrt(word, mark, static_cast<int16_t>(state->listWords - 1), ctx, state);
    order_by_distance(word, length, mark, ctx, state, bound);
  }

  state->method = method;
  state->endingLevel = endingLevel;
  std::memcpy(state->bruteLimits, limits, sizeof limits);
  state->methodKeyCount = keyCount;
  return decoded ? 10 : 8;
}

}  // namespace lingu::LINGU_INSTANCE_NS
