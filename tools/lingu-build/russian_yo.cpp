#include "tools/lingu-build/russian_yo.h"

#include <string>
#include <unordered_map>

namespace lingu::build {
namespace {

constexpr unsigned char kYo = 0xA1;
constexpr unsigned char kYoCapital = 0x81;
constexpr unsigned char kYe = 0xE5;
constexpr unsigned char kYeCapital = 0xC5;

// Where the one ё of the letters stands, or npos (none, or more than one).
std::size_t only_yo(const std::string& letters) {
  std::size_t at = std::string::npos;
  for (std::size_t i = 0; i < letters.size(); ++i) {
    if (static_cast<unsigned char>(letters[i]) != kYo) continue;
    if (at != std::string::npos) return std::string::npos;
    at = i;
  }
  return at;
}

std::string with_ye(std::string text, std::size_t at) {
  text[at] = static_cast<char>(static_cast<unsigned char>(text[at]) == kYoCapital ? kYeCapital : kYe);
  return text;
}

}  // namespace

YoFolding fold_russian_yo(std::vector<LexiconEntry>& entries) {
  // The entries under each stored form they would have: a folded word must
  // be alone under its form (but for its own е spelling), since the engine
  // reads the ё's place from the first entry it finds.
  std::unordered_map<std::string, std::vector<std::size_t>> byForm;
  byForm.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::size_t at = only_yo(entries[i].letters);
    byForm[at == std::string::npos ? entries[i].letters : with_ye(entries[i].letters, at)].push_back(i);
  }
  YoFolding result;
  std::vector<bool> merged(entries.size(), false);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    LexiconEntry& e = entries[i];
    const std::size_t at = only_yo(e.letters);
    if (at == std::string::npos) continue;
    const std::string folded = with_ye(e.spelling, at);
    const std::vector<std::size_t>& same = byForm[with_ye(e.letters, at)];
    bool alone = true;
    for (std::size_t j : same)
      if (j != i && entries[j].spelling != folded) alone = false;
    if (!alone) continue;
    for (std::size_t j : same) {
      if (j != i) {
        merged[j] = true;
        ++result.merged;
      }
    }
    e.letters = with_ye(e.letters, at);
    e.spelling = folded;
    const std::size_t distance = e.letters.size() - at;
    e.branchBits[4] = static_cast<uint8_t>(e.branchBits[4] | (distance << 1));
    ++result.folded;
  }
  std::vector<LexiconEntry> kept;
  kept.reserve(entries.size() - result.merged);
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (!merged[i]) kept.push_back(std::move(entries[i]));
  entries = std::move(kept);
  return result;
}

}  // namespace lingu::build
