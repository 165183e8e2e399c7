/*
 * Keeps one verdict per word, using a hash table of slots over a single block of text records.
 * remember finds the word's slot, appends a record if the word is new and then writes the verdict.
 * Once either store is full, everything is forgotten and filling starts again.
 */
#include "tools/lingu/verdict_memo.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace lingu::host {

VerdictMemo::~VerdictMemo() { clear(); }

void VerdictMemo::remember(std::string_view word, Found verdict) {
  if (word.size() > kLongestWord) return;
  remember(word, verdict, hash_of(word));
}

void VerdictMemo::remember(std::string_view word, Found verdict, uint32_t hash) {
  if (word.size() > kLongestWord) return;
  if (slots_ == nullptr) {
    slots_ = static_cast<uint32_t*>(std::calloc(kSlots, sizeof *slots_));
    text_ = static_cast<unsigned char*>(std::malloc(kTextBytes));
    if (slots_ == nullptr || text_ == nullptr) {
      clear();
      throw std::bad_alloc();
    }
  }
  // Forgetting comes before slot_of, since an index found earlier would refer to the old table.
  // The 3 counts the length, kind and proposals bytes ahead of the word.
  if (count_ >= kMost || used_ + 3 + word.size() > kTextBytes) forget_all();
  const size_t i = slot_of(word, hash);
  if (slots_[i] == 0) {
    unsigned char* record = text_ + used_;
    record[0] = static_cast<unsigned char>(word.size());
    if (!word.empty()) std::memcpy(record + 3, word.data(), word.size());
    slots_[i] = (hash & ~kOffsetMask) | static_cast<uint32_t>(used_);
    used_ += 3 + word.size();
    ++count_;
  }
  // A word already present reaches this too, so its verdict is overwritten.
  unsigned char* record = text_ + (slots_[i] & kOffsetMask);
  record[1] = static_cast<unsigned char>(verdict.kind);
  record[2] = verdict.withProposals ? 1 : 0;
}

// The table starting anew once full: its slots are all in use by then, so
// they are zeroed where they are rather than given back and made again.
void VerdictMemo::forget_all() {
  std::memset(slots_, 0, kSlots * sizeof *slots_);
  used_ = kFirstRecord;
  count_ = 0;
}

void VerdictMemo::clear() {
  std::free(slots_);
  std::free(text_);
  slots_ = nullptr;
  text_ = nullptr;
  used_ = kFirstRecord;
  count_ = 0;
}

}  // namespace lingu::host
