#include "tools/lingu-build/front_coding.h"

#include <algorithm>

#include "engine/support/byte_order.h"

namespace lingu::build {
namespace {

// True when the reader, coming from `from` and keeping `kept` letters, ends
// the header with a map whose first `kept` positions are those of `wanted`.
// Position 0 is set from header bit 7 (wanted's own bit); it must also come
// out right when the reader combines it with a kept bit instead of replacing
// it, so a kept capital at position 0 is allowed only where one is wanted.
bool keeps_map(const CodingState& from, std::size_t kept, const uint32_t wanted[2]) {
  if (kept == 0) return true;
  for (std::size_t p = 0; p < kept; ++p) {
    const bool inherited = from.storedCapitals && map_test(from.map, static_cast<int>(p));
    const bool want = map_test(wanted, static_cast<int>(p));
    if (p == 0) {
      if (inherited && !want) return false;
    } else if (inherited != want) {
      return false;
    }
  }
  return true;
}

}  // namespace

CodedEntry code_entry(const LexiconEntry& entry, const CodingState& previous,
                      const CodingState* lastAnchor, std::size_t anchorLimit) {
  const std::string& letters = entry.letters;
  const std::size_t previousLength = std::min(previous.letters.size(), kMaxCodedLength);
  std::size_t kept = 0;
  const std::size_t limit = std::min(previousLength, letters.size());
  while (kept < limit && previous.letters[kept] == letters[kept]) ++kept;
  for (;; --kept) {
    if (kept == 0) break;
    if (!keeps_map(previous, kept, entry.capitalMap)) continue;
    if (anchorLimit > 0 && kept < anchorLimit && lastAnchor != nullptr &&
        !keeps_map(*lastAnchor, kept, entry.capitalMap))
      continue;
    break;
  }

  // Capitals after position 0 among the new letters need bit 6.
  bool storedCapitals = false;
  for (std::size_t p = std::max<std::size_t>(kept, 1); p < letters.size() && p < 64; ++p)
    if (map_test(entry.capitalMap, static_cast<int>(p))) storedCapitals = true;

  CodedEntry out;
  out.kept = kept;
  unsigned char header = static_cast<unsigned char>(previousLength - kept);
  if (map_test(entry.capitalMap, 0)) header |= kHeaderFirstCapital;
  if (storedCapitals) header |= kHeaderStoredCapitals;
  out.bytes.push_back(static_cast<char>(header));
  const std::string& source = storedCapitals ? entry.spelling : entry.letters;
  out.bytes.append(source, kept, std::string::npos);
  out.bytes.push_back(static_cast<char>(kLettersEnd));
  out.bytes.push_back(
      static_cast<char>(((entry.breakMark & 31) << 3) | ((entry.attributeNumber >> 8) & 7)));
  out.bytes.push_back(static_cast<char>(entry.attributeNumber & 0xFF));

  out.state.letters = letters;
  out.state.storedCapitals = storedCapitals;
  out.state.map[0] = entry.capitalMap[0];
  out.state.map[1] = entry.capitalMap[1];
  return out;
}

}  // namespace lingu::build
