/*
 * Builds the hashed clitic section in two stages: the whole list is checked first, then placed in
 * tables of doubling size until one takes every clitic. The checks give the placement what it
 * relies on, namely texts that fit their slots, class bits other than 0 and distinct hashes. An
 * empty list gives an empty section.
 */
#include "tools/lingu-build/clitic_table.h"

#include <stdexcept>

#include "engine/support/byte_order.h"
#include "engine/support/hash.h"

namespace lingu::build {
namespace {

constexpr std::size_t kTextBytes = 14;
constexpr int kProbes = 11;
// At 18 bytes an entry, 2048 entries take 36864 bytes; 4096 would take 73728 and overflow the
// field.
constexpr std::size_t kMostEntries = 2048;  // the section size is a 16-bit field

struct Hashed {
  uint16_t hash, fold;
};

Hashed hash_of(const std::string& text) {
  Hashed h{};
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  // Passes the index of the last byte, so the text must not be empty; the caller checks that
  // before hashing.
  SLfun(bytes, 0, static_cast<int16_t>(text.size() - 1), &h.hash, &h.fold);
  return h;
}

// Places every clitic in a table of `entries`; false when a probe sequence
// has no empty place.
bool place_all(const std::vector<Clitic>& clitics, std::size_t entries,
               std::vector<unsigned char>& section) {
  // Starts from zeros on each attempt, which also wipes what a failed smaller table left behind.
  section.assign(entries * (4 + kTextBytes), 0);
  for (const Clitic& clitic : clitics) {
    const Hashed h = hash_of(clitic.text);
    // The mask works as a remainder only because `entries` is a power of two.
    std::size_t at = h.fold & (entries - 1);
    const unsigned step = h.hash & 7u;
    bool placed = false;
    for (int k = 0; k < kProbes && !placed; ++k) {
      unsigned char* entry = &section[4 * at];
      if (read_be32(entry) == 0) {
        write_be16(entry, clitic.classBits);
        write_be16(entry + 2, h.hash);
        unsigned char* text = &section[4 * entries + kTextBytes * at];
        for (std::size_t i = 0; i < clitic.text.size(); ++i)
          text[i] = static_cast<unsigned char>(clitic.text[i]);
        placed = true;
      }
      // With a step of 2 the jumps are 5, 9, 13 and so on; in 16 entries, place 6 leads to 11, 4
      // and 1.
      at = (at + 3u + (2u * static_cast<unsigned>(k) + 1u) * step) % entries;
    }
    if (!placed) return false;
  }
  return true;
}

}  // namespace

std::vector<unsigned char> make_clitic_section(const std::vector<Clitic>& clitics) {
  std::vector<uint16_t> hashes;
  for (std::size_t i = 0; i < clitics.size(); ++i) {
    const Clitic& c = clitics[i];
    if (c.text.empty() || c.text.size() >= kTextBytes)
      throw std::runtime_error("clitic \"" + c.text + "\": 1 to 13 letters");
    if (c.classBits == 0) throw std::runtime_error("clitic \"" + c.text + "\" has no class bits");
    const uint16_t h = hash_of(c.text).hash;
    for (std::size_t j = 0; j < i; ++j) {
      // Tested before the hashes, since equal texts also have equal hashes and would get the less
      // exact message.
      if (clitics[j].text == c.text)
        throw std::runtime_error("clitic \"" + c.text + "\" is listed twice");
      if (hashes[j] == h)
        throw std::runtime_error("clitics \"" + clitics[j].text + "\" and \"" + c.text +
                                 "\" have one hash");
    }
    hashes.push_back(h);
  }
  std::vector<unsigned char> section;
  if (clitics.empty()) return section;
  for (std::size_t entries = 4; entries <= kMostEntries; entries *= 2) {
    // Keeps the table at most half full: 3 clitics skip 4 entries and start at 8, and more than
    // 1024 clitics fit no size.
    if (entries < 2 * clitics.size()) continue;  // keep the probe chains short
    if (place_all(clitics, entries, section)) return section;
  }
  throw std::runtime_error("the clitics do not fit a clitic table");
}

}  // namespace lingu::build
