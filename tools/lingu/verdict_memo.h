// The verdicts of a run's words that carry nothing but their kind (every
// correct word, and a wrong word checked without proposals), in one flat
// table: a word checked again is answered with a probe or two of one array
// and a compare of its letters, without a node, an allocation or a pointer
// chase per word. A text seen once costs little to remember, and the table
// is a fraction of the size of a map of verdicts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/lingu/word_checker.h"

namespace lingu::host {

class VerdictMemo {
 public:
  struct Found {
    WordChecker::Kind kind;
    bool withProposals;  // the verdict was made with proposals (there were none)
  };

  // The verdict remembered for `word`; false when there is none. `hash`,
  // when given, receives the word's hash for a remember() of the same word
  // that follows: a word checked the first time is hashed once.
  bool find(std::string_view word, Found& found, uint32_t* hash = nullptr) const;
  // Remembers (or replaces) a word's verdict. A word too long to keep is
  // passed over; at most kMost words are kept, then the table starts anew.
  void remember(std::string_view word, Found verdict);
  // The same with the hash that find() gave for this word.
  void remember(std::string_view word, Found verdict, uint32_t hash);
  void clear();
  size_t size() const { return count_; }

  // A text's frequent words come back soon after the table starts anew;
  // more words would cost a document of words seen once more memory than
  // they save work.
  static constexpr size_t kMost = size_t{1} << 14;
  static constexpr size_t kLongestWord = 255;

 private:
  struct Slot {
    uint32_t hash;
    uint32_t offset;  // of the word's record in text_; kEmpty for none
  };
  static constexpr uint32_t kEmpty = ~uint32_t{0};
  static uint32_t hash_of(std::string_view word);
  static bool same_letters(const char* a, const char* b, size_t n);
  // The slot of `word` (hash `hash`), or the empty one where it would go.
  size_t slot_of(std::string_view word, uint32_t hash) const;
  void grow();

  std::vector<Slot> slots_;
  // The records: a length byte, the kind, the proposals flag, the letters.
  std::string text_;
  size_t count_ = 0;
};

}  // namespace lingu::host
