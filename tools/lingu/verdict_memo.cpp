#include "tools/lingu/verdict_memo.h"

#include <cstring>

namespace lingu::host {

void VerdictMemo::grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(old.empty() ? 1024 : old.size() * 2, Slot{0, kEmpty});
  const size_t mask = slots_.size() - 1;
  for (const Slot& s : old) {
    if (s.offset == kEmpty) continue;
    size_t i = s.hash & mask;
    while (slots_[i].offset != kEmpty) i = (i + 1) & mask;
    slots_[i] = s;
  }
}

void VerdictMemo::remember(std::string_view word, Found verdict) {
  if (word.size() > kLongestWord) return;
  remember(word, verdict, hash_of(word));
}

void VerdictMemo::remember(std::string_view word, Found verdict, uint32_t hash) {
  if (word.size() > kLongestWord) return;
  if (count_ >= kMost || text_.size() + word.size() + 3 >= kEmpty) clear();
  // At most half the slots are taken, so that a probe ends soon.
  if ((count_ + 1) * 2 > slots_.size()) grow();
  Slot& s = slots_[slot_of(word, hash)];
  if (s.offset == kEmpty) {
    s.hash = hash;
    const size_t at = text_.size();
    s.offset = static_cast<uint32_t>(at);
    text_.resize(at + 3 + word.size());
    text_[at] = static_cast<char>(word.size());
    std::memcpy(text_.data() + at + 3, word.data(), word.size());
    ++count_;
  }
  text_[s.offset + 1] = static_cast<char>(verdict.kind);
  text_[s.offset + 2] = verdict.withProposals ? 1 : 0;
}

void VerdictMemo::clear() {
  slots_.clear();
  text_.clear();
  count_ = 0;
}

}  // namespace lingu::host
