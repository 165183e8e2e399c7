#include "tools/lingu/breaks.h"

#include <cstdint>
#include <vector>

#include "tools/lingu/encoding.h"

namespace lingu::host {
namespace {

// Joins the pieces (one per letter) with a '-' where the mask allows a break;
// a break after a hyphen of the word is the hyphen itself.
std::string join_letters(const std::vector<std::string_view>& letters, const HyphenMask& mask) {
  std::string out;
  for (size_t k = 0; k < letters.size(); ++k) {
    out += letters[k];
    if (k + 1 < letters.size() && may_break_after(mask, k) && letters[k] != "-") out += '-';
  }
  return out;
}

}  // namespace

bool may_break_after(const HyphenMask& mask, size_t letter) {
  if (letter >= 64) return false;
  const uint32_t word = mask.bits[letter / 32];
  return (word & (UINT32_C(0x80000000) >> (letter % 32))) != 0;
}

std::string with_breaks_utf8(std::string_view utf8, const HyphenMask& mask) {
  std::vector<std::string_view> letters;
  for (size_t at = 0; at < utf8.size();) {
    const auto size = static_cast<size_t>(decode_one(utf8, at).size);
    letters.push_back(utf8.substr(at, size));
    at += size;
  }
  return join_letters(letters, mask);
}

std::string with_breaks_host(std::string_view host, const HyphenMask& mask) {
  std::vector<std::string> converted;
  converted.reserve(host.size());
  for (char c : host) converted.push_back(to_utf8(std::string_view(&c, 1)));
  std::vector<std::string_view> letters(converted.begin(), converted.end());
  return join_letters(letters, mask);
}

}  // namespace lingu::host
