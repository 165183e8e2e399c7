/*
 * Reads a lexicon file back into entries straight from its bytes. Section offsets are summed from
 * the sizes in the header; a block's bits are cut into codes, each code is expanded to text
 * through the code tables, and the joined text is parsed as entries that share a prefix with the
 * one before. State carries what the next entry needs from its predecessor. decode_block reads a
 * block from its start, while jump_targets enters it at the places its directory names, using the
 * entries that decode_block gave.
 */
#include "tests/tools/format_reader.h"

#include <stdexcept>

namespace lingu::test {
namespace {

// Header fields of the data-area sections, in file order.
constexpr std::size_t kSectionFields[] = {526, 518, 520, 522, 490, 512, 492, 494,
                                          496, 498, 508, 506, 510, 514, 516, 488};

// Position 0 is the highest bit of map[0] and position 32 that of map[1]; positions from 64 on
// have no bit and are passed over.
void set_bit(uint32_t map[2], std::size_t p) {
  if (p < 64) map[p / 32] |= 0x80000000u >> (p % 32);
}

}  // namespace

// combineTopBit decides how an entry's header bit 0x80 meets the map carried over from the entry
// before; see read_entries.
FormatReader::FormatReader(const std::vector<unsigned char>& file, const uint32_t* attributes,
                           bool combineTopBit)
    : file_(file), attributes_(attributes), combineTopBit_(combineTopBit) {}

unsigned FormatReader::u16(std::size_t offset) const {
  if (offset + 2 > file_.size()) throw std::out_of_range("u16 beyond the file");
  return (unsigned{file_[offset]} << 8) | file_[offset + 1];
}

// The index runs from 0 to 15 in the order of kSectionFields. Section 0 has a four-byte size, the
// others two bytes, all big-endian.
std::size_t FormatReader::section_size(int index) const {
  const std::size_t field = kSectionFields[index];
  if (field == 526)
    return (std::size_t{file_[526]} << 24) | (std::size_t{file_[527]} << 16) |
           (std::size_t{file_[528]} << 8) | file_[529];
  return u16(field);
}

// Sections lie back to back, so a start is the data area plus the sizes of the sections before it.
std::size_t FormatReader::section(int index) const {
  std::size_t at = data_area();
  for (int i = 0; i < index; ++i) at += section_size(i);
  return at;
}

// The slot of code 0 in the code table holds the number of pair codes. With 9-bit codes and 2
// pairs the limit is 511 - 2 = 509.
int FormatReader::literal_limit() const {
  const std::size_t table = section(2);
  return (1 << width()) - 1 - static_cast<int>(u16(table));
}

// Follows first halves down to a literal and stacks the second halves, so the text comes out left
// to right. With 511 = 510 + 3 and 510 = 1 + 2, it stacks 3, then 2, and writes 1, 2, 3.
std::string FormatReader::expand(unsigned code) const {
  const unsigned char* text = file_.data() + section(1);
  const unsigned char* table = file_.data() + section(2);
  const unsigned char* lengths = file_.data() + section(3);
  const int limit = literal_limit();
  std::string out;
  std::vector<unsigned> pending{code};
  while (!pending.empty()) {
    unsigned c = pending.back();
    pending.pop_back();
    while (static_cast<int>(c) > limit) {
      // Table bytes 0x8F 0x0C and length byte 0xFE give 0x0C * 16 + 8 = 200 and 15 * 256 + 254 =
      // 4094.
      const unsigned first = table[2 * c + 1] * 16u + table[2 * c] / 16u;
      const unsigned second = (table[2 * c] % 16u) * 256u + lengths[c];
      pending.push_back(second);
      // Also ends a chain of first halves that leads back to itself.
      if (pending.size() > 20) throw std::runtime_error("more than 20 pending halves");
      c = first;
    }
    const unsigned offset = table[2 * c] | (unsigned{table[2 * c + 1]} << 8);  // little-endian
    out.append(reinterpret_cast<const char*>(text + offset), lengths[c]);
    if (out.size() > 256) throw std::runtime_error("code text longer than 256 bytes");
  }
  return out;
}

std::vector<unsigned> FormatReader::read_codes(const unsigned char* block, std::size_t fromBit,
                                               std::size_t endByte) const {
  std::vector<unsigned> codes;
  const int w = width();
  for (std::size_t bit = fromBit;; bit += static_cast<std::size_t>(w)) {
    // Tests the byte of the code's last bit before reading: nine bits from bit 9 end in byte 2, so
    // endByte must be at least 3.
    if ((bit + static_cast<std::size_t>(w) - 1) / 8 >= endByte) throw std::runtime_error("codes run into the end mark");
    unsigned code = 0;
    for (int k = 0; k < w; ++k) {
      const std::size_t b = bit + static_cast<std::size_t>(k);
      code = (code << 1) | ((block[b / 8] >> (7 - b % 8)) & 1u);
    }
    // Code 0 ends the stream and is not returned.
    if (code == 0) return codes;
    codes.push_back(code);
  }
}

// Parses a header byte, letters up to a byte below 8, then two attribute bytes, for each entry.
// maxEntries counts what out already holds.
void FormatReader::read_entries(const std::string& text, std::size_t start, State& s,
                                std::vector<ReadEntry>& out, std::size_t maxEntries) const {
  std::size_t i = start;
  while (i < text.size() && out.size() < maxEntries) {
    ReadEntry e;
    const auto h = static_cast<unsigned char>(text[i++]);
    const std::size_t drop = h & 63u;
    if (drop > s.previousLength) throw std::runtime_error("drop count above the previous length");
    e.kept = s.previousLength - drop;
    // After an entry with stored capitals the kept prefix keeps its capital bits; otherwise the
    // map starts empty.
    if (s.previousStored) {
      // Keep the bits of the kept positions only.
      for (std::size_t p = e.kept; p < 64; ++p) s.map[p / 32] &= ~(0x80000000u >> (p % 32));
    } else {
      s.map[0] = s.map[1] = 0;
    }
    if (combineTopBit_) {
      if (h & 0x80) s.map[0] |= 0x80000000u;
    } else {
      s.map[0] = (s.map[0] & 0x7FFFFFFFu) | ((h & 0x80) ? 0x80000000u : 0);
    }
    e.storedCapitals = (h & 0x40) != 0;
    // previousLength can come from a directory rather than from these letters, and substr would
    // quietly return a shorter prefix.
    if (e.kept > s.letters.size()) throw std::runtime_error("kept prefix longer than the letters held");
    std::string letters = s.letters.substr(0, e.kept);
    for (;;) {
      if (i >= text.size()) throw std::runtime_error("entry cut off in its letters");
      const auto b = static_cast<unsigned char>(text[i++]);
      if (b < 8) break;
      unsigned char stored = b;
      // D at position 2 becomes d and sets 0x20000000 in map[0]; the size is the position only
      // until the letter is appended.
      if (e.storedCapitals && (attributes_[b] & 0x40000000u)) {
        stored = static_cast<unsigned char>(b + 32);
        set_bit(s.map, letters.size());
      }
      letters.push_back(static_cast<char>(stored));
    }
    if (i + 2 > text.size()) throw std::runtime_error("entry cut off in its attribute number");
    const auto m = static_cast<unsigned char>(text[i++]);
    const auto a = static_cast<unsigned char>(text[i++]);
    // Five bits of mark, then an eleven-bit number: bytes 0x0A 0x05 give mark 1 and number 517.
    e.mark = m >> 3;
    e.attributeNumber = ((m & 7) << 8) | a;
    e.letters = letters;
    e.map[0] = s.map[0];
    e.map[1] = s.map[1];
    s.letters = letters;
    // Capped at 63, the most a six-bit drop count can express: after 70 letters a drop of 3 keeps
    // 60.
    s.previousLength = letters.size() < 63 ? letters.size() : 63;
    s.previousStored = e.storedCapitals;
    out.push_back(e);
  }
}

// A failure is reported through error, which success leaves untouched; entries parsed before it
// are still returned.
std::vector<ReadEntry> FormatReader::decode_block(std::size_t k, std::string& error) const {
  std::vector<ReadEntry> out;
  try {
    const unsigned char* b = block(k);
    const std::size_t size = block_size();
    std::size_t end = size;  // the stream may not reach this byte
    if (directories()) {
      // Lowest directory byte: count the entries from the top until one
      // with S = 0 or code index 0; there is one per anchor.
      std::size_t entries = 0;
      for (std::size_t top = size - 2;; top -= 3) {
        ++entries;
        const unsigned s = b[top];
        const unsigned index = b[top - 1] | ((b[top - 2] & 3u) << 8);
        if (s == 0 || index == 0) break;
        if (top < 5) throw std::runtime_error("directory without end");
      }
      // The block's last byte and three bytes per directory entry are off limits: 512 bytes with 2
      // entries leave 505 for codes.
      end = size - 1 - 3 * entries;
    }
    std::string text;
    // Joined before parsing, because an entry may begin or end inside a code's text.
    for (unsigned c : read_codes(b, 0, end)) text += expand(c);
    State s;
    read_entries(text, 0, s, out, static_cast<std::size_t>(-1));
  } catch (const std::exception& e) {
    error = e.what();
  }
  return out;
}

// Takes the block's entries in order and pairs each anchor, an entry keeping fewer letters than
// the block's last byte says, with the next directory entry from the top down. Needs a block that
// has a directory.
std::vector<ReadEntry> FormatReader::jump_targets(std::size_t k, const std::vector<ReadEntry>& entries,
                                                  std::string& error) const {
  std::vector<ReadEntry> targets;
  try {
    const unsigned char* b = block(k);
    const std::size_t size = block_size();
    const std::size_t limit = b[size - 1];
    std::size_t top = size - 2;
    for (std::size_t n = 0; n < entries.size(); ++n) {
      if (entries[n].kept >= limit) continue;  // not an anchor
      const unsigned s = b[top];
      const unsigned index = b[top - 1] | ((b[top - 2] & 3u) << 8);
      const std::size_t before = b[top - 2] >> 2;
      top -= 3;
      if (s == 0 || index == 0) break;
      // The code index counts from 1: index 5 with 9-bit codes starts at bit 36.
      const std::vector<unsigned> codes =
          read_codes(b, (index - 1) * static_cast<std::size_t>(width()), size);
      std::string text;
      for (unsigned c : codes) text += expand(c);
      if (s - 1 > text.size()) throw std::runtime_error("skip count beyond the code text");
      State state;
      // Letters and capitals come from the anchor, but the previous length from the directory,
      // since other entries may lie between anchor and target.
      state.letters = entries[n].letters;
      state.previousLength = before;
      state.previousStored = entries[n].storedCapitals;
      state.map[0] = entries[n].map[0];
      state.map[1] = entries[n].map[1];
      // s - 1 skips text belonging to earlier entries; the limit lets exactly one more entry in.
      read_entries(text, s - 1, state, targets, targets.size() + 1);
    }
  } catch (const std::exception& e) {
    error = e.what();
  }
  return targets;
}

// Keys are four bytes per block without a terminator, hence the explicit length.
std::string FormatReader::block_key(std::size_t k) const {
  const std::size_t at = section(4) + 4 * k;
  return std::string(reinterpret_cast<const char*>(file_.data() + at), 4);
}

}  // namespace lingu::test
