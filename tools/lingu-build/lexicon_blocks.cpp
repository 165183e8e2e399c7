/*
 * Packs sorted lexicon entries into blocks of equal size, each a run of bit codes with an optional
 * skip directory growing down from the block's end. pack_blocks feeds entries to a tokenizer until
 * the next one would not fit, and write_block then emits the codes and directory for those
 * accepted. Front coding starts anew in each block, so a block can be read on its own. coded_text
 * codes all entries as one run instead. A block's memory must be zero beforehand, because bits are
 * OR-ed in and some directory bytes are left as they are.
 */
#include "tools/lingu-build/lexicon_blocks.h"

#include <algorithm>
#include <stdexcept>

namespace lingu::build {

std::array<unsigned char, 4> block_key(const std::string& letters) {
  std::array<unsigned char, 4> key{' ', ' ', ' ', ' '};
  for (std::size_t k = 0; k < kIndexKeyLength && k < letters.size(); ++k)
    key[k] = static_cast<unsigned char>(letters[k]);
  return key;
}

// Sets bits but clears none, so `out` must come in zeroed. With width 3, codes 5 and 1 give the
// bits 101001, the byte 0xA4, and the answer 1. An overrun throws after the earlier bits have been
// written.
std::size_t write_codes(const std::vector<uint16_t>& codes, int width, unsigned char* out,
                        std::size_t size) {
  std::size_t bit = 0;
  for (uint16_t code : codes) {
    for (int k = width - 1; k >= 0; --k, ++bit) {
      const std::size_t byte = bit / 8;
      if (byte >= size) throw std::logic_error("codes overrun the block");
      if ((code >> k) & 1u) out[byte] |= static_cast<unsigned char>(0x80u >> (bit % 8));
    }
  }
  return (bit + 7) / 8;
}

std::string coded_text(const std::vector<LexiconEntry>& entries, bool skipDirectories,
                       std::size_t anchorLimit) {
  const std::size_t limit = skipDirectories ? anchorLimit : 0;
  std::string text;
  CodingState previous;
  CodingState anchor;
  bool haveAnchor = false;
  for (const LexiconEntry& e : entries) {
    CodedEntry coded = code_entry(e, previous, haveAnchor ? &anchor : nullptr, limit);
    text += coded.bytes;
    // The anchor has to be copied before the state is moved into `previous` below.
    if (limit > 0 && coded.kept < limit) {
      anchor = coded.state;
      haveAnchor = true;
    }
    previous = std::move(coded.state);
  }
  return text;
}

namespace {

struct PlacedEntry {
  std::size_t offset;  // of its header byte in the block's byte sequence
  std::size_t length;  // as the reader keeps it (at most 63)
  bool anchor;
};

void write_block(const std::vector<PlacedEntry>& placed, const Tokenizer& tokenizer,
                 std::size_t length, const CodeTable& table, const BlockLayout& layout,
                 unsigned char* block, PackedBlocks& out) {
  std::vector<uint16_t> codes;
  std::vector<std::size_t> starts;
  // Takes just the first `length` bytes: the tokenizer may still hold the entry that did not fit.
  tokenizer.codes(length, codes, starts);
  const std::size_t codeCount = codes.size();
  codes.push_back(0);
  write_codes(codes, table.width, block, layout.blockSize);
  out.codes += codes.size();
  out.streamBytes += length;
  if (!layout.skipDirectories) return;

  const std::size_t size = layout.blockSize;
  block[size - 1] = static_cast<unsigned char>(layout.anchorLimit);
  std::vector<std::size_t> anchors;
  for (std::size_t k = 0; k < placed.size(); ++k)
    if (placed[k].anchor) anchors.push_back(k);
  out.anchors += anchors.size();
  for (std::size_t a = 0; a < anchors.size(); ++a) {
    // In a block of 1024 bytes T is at 1023, the first anchor's entry at 1022 down to 1020, the
    // second's at 1019 down to 1017.
    const std::size_t top = size - 2 - 3 * a;  // the entry's S byte
    if (a + 1 == anchors.size()) break;        // last anchor: all zero
    const std::size_t next = anchors[a + 1];
    const std::size_t offset = placed[next].offset;
    // The number of starts at or before the offset is the 1-based code index. With starts 0, 3, 7
    // and offset 5 it is 2, skip is 2 and S is 3. S is at least 1, which tells a real entry from
    // the zero one of the last anchor.
    const auto it = std::upper_bound(starts.begin(), starts.end(), offset);
    const auto code = static_cast<std::size_t>(it - starts.begin());  // 1-based index
    const std::size_t skip = offset - starts[code - 1];
    if (code > kMaxDirectoryCodes || code > codeCount || skip + 1 > 255)
      throw std::logic_error("skip directory entry out of range");
    const std::size_t before = placed[next - 1].length;
    block[top] = static_cast<unsigned char>(skip + 1);
    block[top - 1] = static_cast<unsigned char>(code & 0xFF);
    // Lengths are capped at 63 to fit six bits. Code index 300 after an entry of 7 letters gives
    // 0x2C in the byte above and 29 here (7 * 4 + 1).
    block[top - 2] = static_cast<unsigned char>((before << 2) | ((code >> 8) & 3));
  }
}

}  // namespace

PackedBlocks pack_blocks(const std::vector<LexiconEntry>& entries, const CodeTable& table,
                         const BlockLayout& layout) {
  PackedBlocks out;
  const std::size_t size = layout.blockSize;
  const bool directories = layout.skipDirectories;
  // Checked even when no directories are written.
  if (layout.anchorLimit < kAnchorLimit || layout.anchorLimit > kMaxAnchorLimit)
    throw std::runtime_error("anchor limit out of range");
  const std::size_t limit = directories ? layout.anchorLimit : 0;
  bool literal[256] = {};
  for (std::size_t c = 1; c < table.texts.size(); ++c)
    if (table.texts[c].size() == 1) literal[static_cast<unsigned char>(table.texts[c][0])] = true;

  Tokenizer tokenizer(table);
  std::vector<PlacedEntry> placed;
  std::size_t next = 0;
  while (next < entries.size()) {
    tokenizer.clear();
    placed.clear();
    CodingState previous;
    CodingState anchor;
    bool haveAnchor = false;
    std::size_t anchors = 0;
    std::size_t accepted = 0;  // bytes of the entries taken so far
    std::size_t j = next;
    for (; j < entries.size(); ++j) {
      CodedEntry coded = code_entry(entries[j], previous, haveAnchor ? &anchor : nullptr, limit);
      for (char c : coded.bytes)
        if (!literal[static_cast<unsigned char>(c)] &&
            out.missingLiterals.find(c) == std::string::npos)
          out.missingLiterals.push_back(c);
      // Returns at the first entry with missing bytes, after collecting all of that entry's; later
      // entries may need still others.
      if (!out.missingLiterals.empty()) return out;
      const std::size_t offset = tokenizer.size();
      for (char c : coded.bytes) tokenizer.append(static_cast<unsigned char>(c));
      const bool isAnchor = directories && coded.kept < limit;
      const std::size_t codes = tokenizer.codes_for(tokenizer.size());
      const std::size_t anchorCount = anchors + (isAnchor ? 1 : 0);
      // Codes, the end code, one spare byte, and the directory with its T byte.
      const std::size_t needed = ((codes + 1) * static_cast<std::size_t>(table.width) + 7) / 8 + 1 +
                                 (directories ? 1 + 3 * anchorCount : 0);
      // The entry is measured after being appended, so on a break its bytes stay in the tokenizer,
      // and `accepted` still marks the end of the last entry that fits.
      if (needed > size || (directories && codes > kMaxDirectoryCodes)) break;
      placed.push_back({offset, std::min(entries[j].letters.size(), kMaxCodedLength), isAnchor});
      anchors = anchorCount;
      accepted = tokenizer.size();
      if (isAnchor) {
        anchor = coded.state;
        haveAnchor = true;
      }
      previous = std::move(coded.state);
    }
    // Without this the outer loop would try the same entry for ever.
    if (j == next) throw std::runtime_error("an entry does not fit into an empty block");
    const std::size_t at = out.bytes.size();
    // The zero fill is what write_block relies on. The block's address is taken afterwards, as
    // growing may move the bytes.
    out.bytes.resize(at + size, 0);
    write_block(placed, tokenizer, accepted, table, layout, &out.bytes[at], out);
    out.keys.push_back(block_key(entries[next].letters));
    out.firstEntry.push_back(next);
    next = j;
  }
  return out;
}

}  // namespace lingu::build
