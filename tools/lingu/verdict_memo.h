// The verdicts of a run's words that carry nothing but their kind (every
// correct word, and a wrong word checked without proposals), in one flat
// table: a word checked again is answered with a probe or two of one array
// and a compare of its letters, without a node, an allocation or a pointer
// chase per word. A text seen once costs little to remember, and the table
// is a fraction of the size of a map of verdicts.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "tools/lingu/word_checker.h"

namespace lingu::host {

class VerdictMemo {
 public:
  struct Found {
    WordChecker::Kind kind;
    bool withProposals;  // the verdict was made with proposals (there were none)
  };

  VerdictMemo() = default;
  VerdictMemo(const VerdictMemo&) = delete;
  VerdictMemo& operator=(const VerdictMemo&) = delete;
  ~VerdictMemo();

  // The verdict remembered for `word`; false when there is none. `hash`,
  // when given, receives the word's hash for a remember() of the same word
  // that follows: a word checked the first time is hashed once.
  bool find(std::string_view word, Found& found, uint32_t* hash = nullptr) const;
  // Remembers (or replaces) a word's verdict. A word too long to keep is
  // passed over; at most kMost words are kept, then the table starts anew.
  void remember(std::string_view word, Found verdict);
  // The same with the hash that find() gave for this word.
  void remember(std::string_view word, Found verdict, uint32_t hash);
  // Forgets every verdict and gives the tables back.
  void clear();
  size_t size() const { return count_; }

  // A text's frequent words come back soon after the table starts anew;
  // more words would cost a document of words seen once more memory than
  // they save work.
  static constexpr size_t kMost = size_t{1} << 14;
  static constexpr size_t kLongestWord = 255;

 private:
  // A slot is one word: the offset of its record in text_ (never zero: the
  // records start at offset 1, and zero is an empty slot) in the low bits,
  // the top bits of its hash above, so that most other words are told
  // apart without reading their record.
  static constexpr int kOffsetBits = 22;
  static constexpr uint32_t kOffsetMask = (uint32_t{1} << kOffsetBits) - 1;
  // Twice kMost, so that at most half the slots are taken and a probe ends
  // soon; the slot a word takes is given by the hash's low bits, which the
  // bits kept in the slot do not overlap.
  static constexpr size_t kSlots = kMost * 2;
  static_assert(kSlots <= (size_t{1} << kOffsetBits));
  // The records' room: when it runs out (only words of hundreds of letters
  // fill it before kMost words), the table starts anew.
  static constexpr size_t kTextBytes = size_t{kOffsetMask} + 1;
  static constexpr size_t kFirstRecord = 1;

  static uint32_t hash_of(std::string_view word);
  static bool same_letters(const char* a, const char* b, size_t n);
  // The slot of `word` (hash `hash`), or the empty one where it would go.
  size_t slot_of(std::string_view word, uint32_t hash) const;
  // The record of `word`, or null.
  const unsigned char* record_of(std::string_view word, uint32_t hash) const;
  bool holds(uint32_t slot, std::string_view word, uint32_t hash) const;
  void forget_all();

  // Both made at the first word and never moved: the slots zeroed by the
  // allocator and the records' room left as it is, so that only the pages
  // words reach are ever touched, and no copy is made as the table fills.
  uint32_t* slots_ = nullptr;
  // The records: a length byte, the kind, the proposals flag, the letters.
  unsigned char* text_ = nullptr;
  size_t used_ = kFirstRecord;  // bytes of text_ taken
  size_t count_ = 0;
};

// Looked up for every word of a text: defined here, so that a caller's
// loop takes it in.
namespace memo_detail {

inline uint64_t load64(const char* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline uint32_t load32(const char* p) {
  uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

}  // namespace memo_detail

// Eight letters at a time, each step mixed by a multiplication; the last
// one to seven letters in two overlapping reads (or three single ones),
// without a loop: most words take one or two steps.
inline uint32_t VerdictMemo::hash_of(std::string_view word) {
  const char* p = word.data();
  const size_t n = word.size();
  uint64_t h = 0x9E3779B97F4A7C15u ^ n;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    h = (h ^ memo_detail::load64(p + i)) * 0xFF51AFD7ED558CCDu;
    h ^= h >> 32;
  }
  const size_t rest = n - i;
  uint64_t tail = 0;
  if (rest >= 4)
    tail = memo_detail::load32(p + i) | (uint64_t{memo_detail::load32(p + n - 4)} << 32);
  else if (rest > 0)
    tail = (uint64_t{static_cast<unsigned char>(p[i])} << 16) |
           (uint64_t{static_cast<unsigned char>(p[i + rest / 2])} << 8) |
           static_cast<unsigned char>(p[n - 1]);
  h = (h ^ tail) * 0xC4CEB9FE1A85EC53u;
  return static_cast<uint32_t>(h ^ (h >> 29) ^ (h >> 47));
}

// Most words are short: up to sixteen letters in two overlapping reads of
// each side, without a call.
inline bool VerdictMemo::same_letters(const char* a, const char* b, size_t n) {
  if (n >= 8 && n <= 16)
    return memo_detail::load64(a) == memo_detail::load64(b) &&
           memo_detail::load64(a + n - 8) == memo_detail::load64(b + n - 8);
  if (n >= 4 && n < 8)
    return memo_detail::load32(a) == memo_detail::load32(b) &&
           memo_detail::load32(a + n - 4) == memo_detail::load32(b + n - 4);
  // One to three letters: the first, the middle and the last are all.
  if (n > 0 && n < 4) return a[0] == b[0] && a[n / 2] == b[n / 2] && a[n - 1] == b[n - 1];
  return std::memcmp(a, b, n) == 0;
}

// A word is another one unless the hash's top bits, its length and its
// letters are the same.
inline bool VerdictMemo::holds(uint32_t slot, std::string_view word, uint32_t hash) const {
  if (((slot ^ hash) & ~kOffsetMask) != 0) return false;
  const unsigned char* record = text_ + (slot & kOffsetMask);
  return record[0] == word.size() &&
         same_letters(reinterpret_cast<const char*>(record + 3), word.data(), word.size());
}

inline size_t VerdictMemo::slot_of(std::string_view word, uint32_t hash) const {
  const size_t mask = kSlots - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const uint32_t s = slots_[i];
    if (s == 0 || holds(s, word, hash)) return i;
  }
}

inline const unsigned char* VerdictMemo::record_of(std::string_view word, uint32_t hash) const {
  const size_t mask = kSlots - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const uint32_t s = slots_[i];
    if (s == 0) return nullptr;
    if (holds(s, word, hash)) return text_ + (s & kOffsetMask);
  }
}

inline bool VerdictMemo::find(std::string_view word, Found& found, uint32_t* hash) const {
  if (word.size() > kLongestWord) return false;
  const uint32_t h = hash_of(word);
  if (hash != nullptr) *hash = h;
  if (count_ == 0) return false;
  const unsigned char* record = record_of(word, h);
  if (record == nullptr) return false;
  found.kind = static_cast<WordChecker::Kind>(record[1]);
  found.withProposals = record[2] != 0;
  return true;
}

}  // namespace lingu::host
