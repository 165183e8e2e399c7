#include "tools/lingu/verdict_memo.h"

#include <cstring>

namespace lingu::host {

namespace {

uint64_t load64(const char* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

uint32_t load32(const char* p) {
  uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

}  // namespace

// Eight letters at a time, each step mixed by a multiplication; the last
// one to seven letters in two overlapping reads (or three single ones),
// without a loop: most words take one or two steps.
inline uint32_t VerdictMemo::hash_of(std::string_view word) {
  const char* p = word.data();
  const size_t n = word.size();
  uint64_t h = 0x9E3779B97F4A7C15u ^ n;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    h = (h ^ load64(p + i)) * 0xFF51AFD7ED558CCDu;
    h ^= h >> 32;
  }
  const size_t rest = n - i;
  uint64_t tail = 0;
  if (rest >= 4)
    tail = load32(p + i) | (uint64_t{load32(p + n - 4)} << 32);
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
    return load64(a) == load64(b) && load64(a + n - 8) == load64(b + n - 8);
  if (n >= 4 && n < 8)
    return load32(a) == load32(b) && load32(a + n - 4) == load32(b + n - 4);
  // One to three letters: the first, the middle and the last are all.
  if (n > 0 && n < 4) return a[0] == b[0] && a[n / 2] == b[n / 2] && a[n - 1] == b[n - 1];
  return std::memcmp(a, b, n) == 0;
}

inline size_t VerdictMemo::slot_of(std::string_view word, uint32_t hash) const {
  const size_t mask = slots_.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& s = slots_[i];
    if (s.offset == kEmpty) return i;
    if (s.hash != hash) continue;
    const auto length = static_cast<unsigned char>(text_[s.offset]);
    if (length == word.size() && same_letters(text_.data() + s.offset + 3, word.data(), length))
      return i;
  }
}

bool VerdictMemo::find(std::string_view word, Found& found, uint32_t* hash) const {
  if (word.size() > kLongestWord) return false;
  const uint32_t h = hash_of(word);
  if (hash != nullptr) *hash = h;
  if (count_ == 0) return false;
  const Slot& s = slots_[slot_of(word, h)];
  if (s.offset == kEmpty) return false;
  found.kind = static_cast<WordChecker::Kind>(text_[s.offset + 1]);
  found.withProposals = text_[s.offset + 2] != 0;
  return true;
}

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
