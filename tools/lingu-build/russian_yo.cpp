#include "tools/lingu-build/russian_yo.h"

#include <unordered_set>

namespace lingu::build {
namespace {

constexpr unsigned char kYo = 0xA1;
constexpr unsigned char kYoCapital = 0x81;
constexpr unsigned char kYe = 0xE5;
constexpr unsigned char kYeCapital = 0xC5;
// The mark takes five bits.
constexpr std::size_t kFarthestMark = 31;

}  // namespace

YoFolding fold_russian_yo(std::vector<LexiconEntry>& entries) {
  YoFolding result;
  std::unordered_set<std::string> foldedSpellings;
  for (LexiconEntry& e : entries) {
    std::size_t count = 0, at = 0;
    for (std::size_t i = 0; i < e.letters.size(); ++i) {
      if (static_cast<unsigned char>(e.letters[i]) == kYo) {
        ++count;
        at = i;
      }
    }
    const std::size_t distance = e.letters.size() - at;
    if (count != 1 || distance > kFarthestMark) continue;
    e.letters[at] = static_cast<char>(kYe);
    e.spelling[at] = static_cast<char>(static_cast<unsigned char>(e.spelling[at]) == kYoCapital ? kYeCapital : kYe);
    e.mark = static_cast<uint8_t>(distance);
    foldedSpellings.insert(e.spelling);
    ++result.folded;
  }
  std::vector<LexiconEntry> kept;
  kept.reserve(entries.size());
  for (LexiconEntry& e : entries) {
    if (e.mark == 0 && foldedSpellings.count(e.spelling) != 0) {
      ++result.merged;
      continue;
    }
    kept.push_back(std::move(e));
  }
  entries = std::move(kept);
  return result;
}

}  // namespace lingu::build
