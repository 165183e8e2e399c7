// Pieces shared by the correction methods, the comparisons and the driver:
// letters of the word by position, the fragment matches of the word, the key
// list, the walk over the word-beginning table and the pass table's rows.
// Everything here reads data loaded from a lexicon or a user dictionary, so
// every offset is checked before it is used.
#pragma once

#include <cstdint>

#include "engine/support/charset.h"
#include "engine/support/instance.h"
#include "engine/userdict/spell_context.h"

namespace lingu::LINGU_INSTANCE_NS {

inline constexpr int kNoLetter = -1;        // a position at or past the word's end
inline constexpr uint8_t kMatchEnd = 0xFF;  // ends the fragment match list
inline constexpr int kMatchRecords = 255;   // record indexes are one byte, 255 ends the list
inline constexpr int kMatchPairs = 500;     // pairs the match list holds

// Steps one comparison may take before it gives up (answers "no match").
// Ten times what the comparisons of real English passes were seen to need
// (their proposals do not change down to 200 steps), and low enough that a
// 64-letter word under the largest budgets a pass table can hold is answered
// in tens of microseconds.
inline constexpr int32_t kComparisonSteps = 2000;

// The letter at position i of a word of `length` letters, kNoLetter outside.
inline int letter_at(const unsigned char* word, int length, int i) {
  return i >= 0 && i < length ? word[i] : kNoLetter;
}

inline bool is_vowel(const SfContext* ctx, int letter) {
  return letter >= 0 && letter < 256 && ctx->attributeTable != nullptr &&
         (ctx->attributeTable[letter] & kAttrVowel) != 0;
}

// Key length: 4 minus the trailing blanks of the fourth, third and second byte.
inline int key_length(const unsigned char key[4]) {
  if (key[3] != ' ') return 4;
  if (key[2] != ' ') return 3;
  if (key[1] != ' ') return 2;
  return 1;
}

// Appends a key to methodKeys; false (nothing listed) when 500 are listed.
bool list_key(SfState* state, const unsigned char key[4]);

// Letters of the word a method works on: the state's wordLength, never past
// the word's NUL or its 64 letters.
int method_word_length(const unsigned char* word, const SfState* state);

// What became of a key offered to the key comparison.
enum class KeyOutcome { kListed, kRefused, kListFull };
// Runs the key comparison on a 4-byte beginning of key length k with the
// four budgets and lists the key when it is accepted.
KeyOutcome test_and_list(const SfContext* ctx, SfState* state, const unsigned char key[4], int k,
                         const unsigned char* word, int length, const int16_t budgets[4]);

// A usable view of the fragment table: the records that can take part in
// matches (at most 255, as a record index is one byte).
struct FragmentTable {
  int count = 0;
  const SfContext* ctx = nullptr;

  FragmentTable() = default;
  explicit FragmentTable(const SfContext* context, const SfState* state);
  bool usable() const { return count > 0; }
  const unsigned char* fragment(int r) const { return ctx->fragmentText[r]; }
  const unsigned char* replacement(int r) const { return ctx->replacementText[r]; }
  int fragment_length(int r) const { return ctx->fragmentLengths[r] > 4 ? 4 : ctx->fragmentLengths[r]; }
  int replacement_length(int r) const {
    return ctx->replacementLengths[r] > 4 ? 4 : ctx->replacementLengths[r];
  }
  // The first record that can match text beginning with `first`: a binary
  // search over the records' first bytes (record 0, which has no place byte,
  // is never offered when the table has more). `count` when none can.
  int first_candidate(unsigned char first) const;
};

// One pair of the match list: the letters from the fragment's position to
// the end of the word, and the record.
struct FragmentMatch {
  int fromEnd;
  int record;
};

// Walks the state's match list; stops at the end mark, at the end of the
// array, and at a record the table does not hold.
class MatchCursor {
 public:
  MatchCursor(const SfState* state, const FragmentTable& table)
      : list_(state->fragmentMatches), table_(table) {}
  bool next(FragmentMatch* match);

 private:
  const uint8_t* list_;
  const FragmentTable& table_;
  int at_ = 0;
};

inline bool matches_empty(const SfState* state) { return state->fragmentMatches[0] == kMatchEnd; }

// The state's match list read once, for comparisons that look at it at every
// step of their search: the pairs the cursor gives, in list order, and, when
// their letters to the end never rise along the list (as the driver and the
// accent variants build it, place by place), where the pairs with at most n
// letters to the end begin. A comparison then reaches the matches between two
// places of the word without walking the whole list.
struct MatchIndex {
  const SfState* owner = nullptr;  // the state whose list this is
  // The fragment table the list was read with, and the state's fragment
  // count then: the comparisons under the index read the same table.
  FragmentTable fragments;
  int fragmentCount = 0;
  int count = 0;
  bool falling = true;
  uint8_t fromEnd[kMatchPairs];
  uint8_t record[kMatchPairs];
  int highest = 0;  // the most letters to the end of any pair (the first's, when falling)
  int16_t firstAtMost[256];  // filled below `highest`
  // The most letters in which what one match consumes and what it produces
  // can differ (over the scope's word: its own letters at the match's place).
  int widestMatch = 0;
  // The longest replacement of a pair whose replacement begins with byte b
  // (0 when none does).
  uint8_t longestFrom[256];
  // The word the comparisons compare with while the index is open (null
  // when not given), and how often each byte occurs in it.
  const unsigned char* word = nullptr;
  int wordLength = 0;
  uint8_t wordLetters[256];
  int wordDoubles = 0;  // its letters that repeat the letter before them
  // widestMatch over the matches whose replacement begins with byte b: a
  // match takes part only where the candidate holds that byte.
  uint8_t widestFrom[256];

  void build(const SfState* state, const FragmentTable& table);
  // True when this index is what a scope opened now for `state` over `ctx`
  // and `w` (`length` letters) would build: the same state, table and word
  // (the list is unchanged while the scope that built it is open).
  bool serves(const SfContext* ctx, const SfState* state, const unsigned char* w, int length) const {
    return owner == state && word == w && wordLength == length && fragments.ctx == ctx &&
           fragmentCount == state->fragmentCount;
  }
  // The pairs [*begin, *end) with `low` to `high` letters to the end: every
  // pair when the list is out of order (the caller's own tests then decide).
  void range(int low, int high, int* begin, int* end) const {
    if (!falling) {
      *begin = 0;
      *end = count;
      return;
    }
    auto at_most = [&](int n) { return n < 0 ? count : (n >= highest ? 0 : firstAtMost[n]); };
    *begin = at_most(high);
    *end = low - 1 < 0 ? count : at_most(low - 1);
    if (*end < *begin) *end = *begin;
  }
};

// The innermost MatchIndexScope open on this thread (null when none is).
extern constinit thread_local const MatchIndex* t_activeMatchIndex;

// The index of the state's match list while a MatchIndexScope for that state
// is open on this thread; null otherwise. Read for every comparison: inline.
inline const MatchIndex* active_match_index(const SfState* state) {
  const MatchIndex* index = t_activeMatchIndex;
  return index != nullptr && index->owner == state ? index : nullptr;
}

// The fragment table of `state` over `ctx`: the one `open` (the state's
// open index, or null) was read with while the state's fragment count is
// unchanged, else one built now.
inline FragmentTable fragments_of(const SfContext* ctx, const SfState* state, const MatchIndex* open) {
  if (open != nullptr && open->fragments.ctx == ctx && open->fragmentCount == state->fragmentCount)
    return open->fragments;
  return FragmentTable(ctx, state);
}

// Builds the index of the state's match list and offers it to the
// comparisons until it closes. Whoever opens one must not change the list
// while it is open.
class MatchIndexScope {
 public:
  // `word` (`length` letters, at most 64): the word the candidates are
  // compared with, when the scope is open for that.
  MatchIndexScope(const SfContext* ctx, const SfState* state, const unsigned char* word = nullptr,
                  int length = 0);
  ~MatchIndexScope();
  MatchIndexScope(const MatchIndexScope&) = delete;
  MatchIndexScope& operator=(const MatchIndexScope&) = delete;

 private:
  MatchIndex index_;
  const MatchIndex* previous_;
};

// Whether a fragment record may be used at a place (4 the word's first
// letter, 1 a fragment reaching the word's end, 2 elsewhere). Forms without
// place bytes, and requests that list everything, take every place.
bool place_allowed(const SfContext* ctx, const SfState* state, int record, int placeClass);

// What a walk over the lead pairs does with one: opens it, passes over it,
// or ends (no later lead pair can be of use).
enum class LeadPick { kTake, kSkip, kStop };

// The walk over the word-beginning table: lead pairs in table order, and the
// tail entries of the lead pair opened last. A damaged table ends the walk.
class BeginningScan {
 public:
  BeginningScan(const SfContext* ctx, const SfState* state);
  // False when the table holds fewer than two lead pairs (the end mark
  // included) or is missing.
  bool usable() const { return usable_; }
  // Opens lead pair i (1-based) and gives its two letters; false after the
  // last lead pair or on a damaged table.
  bool open_lead(int i, unsigned char lead[2]);
  // The two letters of lead pair i (1-based) without opening it; false
  // after the last lead pair or on a damaged table.
  bool lead_letters(int i, unsigned char lead[2]) const;
  // The first lead pair from i (1-based) on whose first letter is marked in
  // `firsts` (256 entries), or 0 when none is (or the table is unusable).
  int next_lead_from(int i, const bool firsts[256]) const {
    if (!usable_ || damaged_ || i < 1) return 0;
    const unsigned char* letters = table_ + leadBase_;
    for (uint32_t k = static_cast<uint32_t>(i) - 1; k < leads_; ++k)
      if (firsts[letters[k]]) return static_cast<int>(k) + 1;
    return 0;
  }
  // The first lead pair from i (1-based) on that `pick(first, second)`
  // takes, reading only the lead letters (a lead pair's entries begin with
  // letters written in full, so pairs passed over leave nothing behind); 0
  // when `pick` stops the walk, after the last lead pair, or when the table
  // is unusable. Open the pair found with open_lead.
  template <class Pick>
  int next_lead(int i, Pick pick) const {
    if (!usable_ || damaged_ || i < 1) return 0;
    const unsigned char* firsts = table_ + leadBase_;
    const unsigned char* seconds = firsts + leads_;
    for (uint32_t k = static_cast<uint32_t>(i) - 1; k < leads_; ++k) {
      const LeadPick p = pick(firsts[k], seconds[k]);
      if (p == LeadPick::kTake) return static_cast<int>(k) + 1;
      if (p == LeadPick::kStop) return 0;
    }
    return 0;
  }
  // The next beginning of the open lead pair; false when its entries are
  // used up.
  bool next_entry(unsigned char key[4]);

 private:
  bool byte_at(uint32_t offset, unsigned char* out) const;
  // Completes an entry's tail from the letters remembered (a 0 repeats the
  // one before) and gives its key.
  void give_entry(unsigned char tail[2], unsigned char key[4]);
  bool position_of(int lead, uint32_t* position) const;

  const unsigned char* table_ = nullptr;
  uint32_t size_ = 0;
  uint32_t leads_ = 0;
  uint32_t leadBase_ = 0;
  uint32_t offsetBase_ = 0;
  uint32_t pairBase_ = 0;
  bool usable_ = false;
  unsigned char lead_[2] = {0, 0};
  unsigned char remembered_[2] = {' ', ' '};
  uint32_t at_ = 0;
  uint32_t end_ = 0;
  bool last_ = false;  // the end mark: one entry only
  // The open lead pair's entries and the pair codes' tails lie inside the
  // table (checked once when it opens): its one-byte entries are read
  // without a check each.
  bool inside_ = false;
  bool damaged_ = false;
};

// Read for every beginning a method looks at: inline.
inline bool BeginningScan::byte_at(uint32_t offset, unsigned char* out) const {
  if (offset >= size_) return false;
  *out = table_[offset];
  return true;
}

inline void BeginningScan::give_entry(unsigned char tail[2], unsigned char key[4]) {
  for (int k = 0; k < 2; ++k) {
    if (tail[k] == 0)
      tail[k] = remembered_[k];
    else
      remembered_[k] = tail[k];
  }
  key[0] = lead_[0];
  key[1] = lead_[1];
  key[2] = tail[0];
  key[3] = tail[1];
}

inline bool BeginningScan::next_entry(unsigned char key[4]) {
  if (damaged_ || (!last_ && at_ >= end_)) return false;
  unsigned char c = 0;
  unsigned char tail[2] = {0, 0};
  if (inside_) {
    c = table_[at_];
    if (c != 0 && c != 255) {
      tail[0] = table_[pairBase_ + c - 1u];
      tail[1] = table_[pairBase_ + 255u + c];
      at_ += 1;
      give_entry(tail, key);
      return true;
    }
  }
  if (!byte_at(at_, &c) || c == 0) {
    damaged_ = true;
    return false;
  }
  if (c == 255) {
    if (!byte_at(at_ + 1, &tail[0]) || !byte_at(at_ + 2, &tail[1])) {
      damaged_ = true;
      return false;
    }
    at_ += 3;
  } else {
    if (!byte_at(pairBase_ + c - 1u, &tail[0]) || !byte_at(pairBase_ + 255u + c, &tail[1])) {
      damaged_ = true;
      return false;
    }
    at_ += 1;
  }
  if (last_) {
    end_ = at_;
    damaged_ = true;  // the end mark has one entry; nothing follows it
  }
  give_entry(tail, key);
  return true;
}

// Where a lead pair stands against the word's letters `w` (its first two
// used) when a pass keeps the word's first `level` (> 0) letters: to be
// taken, skipped, or past every lead pair that begins like the word (the
// lead pairs come in ascending order, so the walk can stop there).
enum class LeadPlace { kTake, kSkip, kPast };
inline LeadPlace lead_place(int level, const unsigned char lead[2], const int* w) {
  if (lead[0] < w[0]) return LeadPlace::kSkip;
  if (lead[0] > w[0]) return LeadPlace::kPast;
  if (level == 1 && lead[1] == w[1]) return LeadPlace::kSkip;
  if (level >= 2) {
    if (lead[1] < w[1]) return LeadPlace::kSkip;
    if (lead[1] > w[1]) return LeadPlace::kPast;
  }
  return LeadPlace::kTake;
}

// A lead pair's place as a walk's choice: past them all ends the walk.
inline LeadPick pick_of(LeadPlace place) {
  if (place == LeadPlace::kTake) return LeadPick::kTake;
  return place == LeadPlace::kSkip ? LeadPick::kSkip : LeadPick::kStop;
}

// A 256-entry set of byte values.
struct ByteSet {
  bool has[256] = {};
  void add(int b) {
    if (b >= 0 && b < 256) has[b] = true;
  }
  bool contains(int b) const { return b >= 0 && b < 256 && has[b]; }
};

// Copies rows 0 to 10 of pass `pass` into the state; answers row 11. The
// caller has checked that the pass lies inside the table.
int load_pass_rows(const SfContext* ctx, SfState* state, int pass);
// Number of passes of the table that may be used: 0 when the table is missing
// or shorter than it claims, or holds more passes than a pass number can count.
int usable_pass_count(const SfContext* ctx);

// Decodes the blocks of every key of the 0-terminated key list (the key rule
// of the driver: a key below the cursor is skipped, the range comes from the
// index search). The comparisons read the word's match index: the one open
// for this word when it serves, else one built for the call. `stopWhenFull` ends the walk once the list is full; with
// `stopOnFailure` a decoder failure (8) ends it and is answered. Otherwise
// answers 10.
int32_t decode_key_list(const unsigned char* word, int16_t length, SfContext* ctx, SfState* state,
                        bool stopWhenFull, bool stopOnFailure);

// Writes the 0 key behind the last listed key.
void end_key_list(SfState* state);

// Decodes the blocks of the listed keys from below every key, stopping when
// the list is full, and empties the key list; false when the decoder failed.
bool decode_listed_keys(const unsigned char* word, int16_t length, SfContext* ctx, SfState* state);

}  // namespace lingu::LINGU_INSTANCE_NS
