/*
 * Turns blocks of hyphenation entries into the bytes of a data file, and hashes words into the
 * exception table such a file can carry. Each block is sorted and front coded onto one common
 * stream, which is then packed with byte-pair codes. A block may begin in the middle of a code, so
 * the index stores both the code and the place inside its text. Stream, keys and targets are built
 * by walking the same ordered map, which keeps them in step. The exception table has to be built
 * beforehand and handed in through the spec, because the writer just copies it.
 */
#include "tools/lingu-build/hyphenation_writer.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

#include "engine/support/byte_order.h"
#include "engine/support/hash.h"

namespace lingu::build {
namespace {

constexpr std::size_t kHeaderSize = 1024;
// Bit 7 of an entry's first byte is the capital flag, so the count of dropped letters beside it
// must stay below 128; 63 letters keep it there.
constexpr std::size_t kMaxText = 63;
// Letters are 15 or above and kinds below, so the kind byte also ends an entry's letters and no
// text length is stored.
constexpr unsigned char kFirstLetter = 15;
constexpr std::size_t kMaxDataCodes = 0x1FFFF;   // 131071
constexpr std::size_t kMaxCodes = 255;           // code 0 ends the data
constexpr std::size_t kMaxExpansion = 16;        // keeps opening positions far below 127
constexpr std::size_t kMaxExceptionTable = 32768;
constexpr int kExceptionProbes = 51;

// Number of mask bytes that follow the kind. The stream does not record it, so it has to depend on
// the kind alone.
int payload_size(uint8_t kind) {
  return kind == 0 || kind == 1 || kind == 2 || kind == 8 ? 0 : kind == 9 || kind == 10 ? 2 : 4;
}

// Entries of a block sort by their text as unsigned bytes, so that a decode
// may stop at the first entry beyond its context.
bool entry_less(const HyphenationEntry& a, const HyphenationEntry& b) {
  // Plain char may be signed, which would put letters from 0x80 up before the ASCII ones.
  const auto byte_less = [](char p, char q) {
    return static_cast<unsigned char>(p) < static_cast<unsigned char>(q);
  };
  if (a.text != b.text)
    return std::lexicographical_compare(a.text.begin(), a.text.end(), b.text.begin(),
                                        b.text.end(), byte_less);
  if (a.kind != b.kind) return a.kind < b.kind;
  return a.capital < b.capital;
}

// One block's bytes: front-coded entries.
void code_block(std::vector<HyphenationEntry> entries, std::string& out) {
  // Sorts a copy, so the caller's block keeps its order. Entries alike in text, kind and capital
  // flag but with different masks stay in the order given.
  std::stable_sort(entries.begin(), entries.end(), entry_less);
  std::string previous;
  bool first = true;
  for (const HyphenationEntry& e : entries) {
    if (e.text.size() > kMaxText) throw std::runtime_error("an entry text is longer than 63 letters");
    for (char c : e.text)
      if (static_cast<unsigned char>(c) < kFirstLetter)
        throw std::runtime_error("an entry text holds a byte below 15");
    if (e.kind >= kFirstLetter) throw std::runtime_error("an entry kind is 15 or more");
    std::size_t keep = 0;
    if (!first)
      while (keep < previous.size() && keep < e.text.size() && previous[keep] == e.text[keep]) ++keep;
    // Counts the letters to take off the end of the previous text: after "abcd", "abxy" keeps two,
    // so drop is 2 and "xy" follows. A block's first entry has drop 0 and its full text, so a
    // block decodes without the one before it.
    const std::size_t drop = first ? 0 : previous.size() - keep;
    out.push_back(static_cast<char>(drop | (e.capital ? 0x80 : 0)));
    out.append(e.text, keep, std::string::npos);
    out.push_back(static_cast<char>(e.kind));
    const int size = payload_size(e.kind);
    // High byte first: payload 0x1234 with two bytes gives 0x12, 0x34. Bits above the size are
    // lost.
    for (int i = size - 1; i >= 0; --i) out.push_back(static_cast<char>(e.payload >> (8 * i)));
    previous = e.text;
    first = false;
  }
}

// Byte-pair codes over the stream: every byte value becomes a code, then the
// most frequent neighbouring pair of codes becomes a new code, until 255.
struct Compressed {
  std::vector<std::string> expansions;   // by code; [0] unused
  std::vector<unsigned char> codes;      // the data
  std::vector<std::size_t> starts;       // byte offset in the stream where each code begins
};

// Codes start at 1, first for single bytes in order of appearance, then for merged pairs. A zero
// byte in the stream therefore gets a nonzero code too and cannot be taken for the end of the
// data.
Compressed compress(const std::string& stream) {
  Compressed result;
  result.expansions.assign(1, std::string());
  std::array<int, 256> codeOfByte;
  codeOfByte.fill(0);
  for (char c : stream) {
    const auto b = static_cast<unsigned char>(c);
    if (codeOfByte[b] != 0) continue;
    if (result.expansions.size() > kMaxCodes)
      throw std::runtime_error("the entries use more than 255 distinct bytes");
    codeOfByte[b] = static_cast<int>(result.expansions.size());
    result.expansions.emplace_back(1, c);
  }
  std::vector<uint8_t> symbols(stream.size());
  for (std::size_t i = 0; i < stream.size(); ++i)
    symbols[i] = static_cast<uint8_t>(codeOfByte[static_cast<unsigned char>(stream[i])]);
  std::vector<uint32_t> counts(256 * 256);
  while (result.expansions.size() <= kMaxCodes && symbols.size() > 1) {
    // Counted afresh each round, as the last merge changed the neighbours.
    std::fill(counts.begin(), counts.end(), 0);
    for (std::size_t i = 0; i + 1 < symbols.size(); ++i) ++counts[symbols[i] * 256 + symbols[i + 1]];
    uint32_t best = 0;
    std::size_t bestPair = 0;
    for (std::size_t p = 0; p < counts.size(); ++p) {
      // On equal counts the lowest pair number wins, so the same stream gives the same codes.
      // Pairs that do not occur are skipped here too, before their numbers index the expansions.
      if (counts[p] <= best) continue;
      const std::size_t length =
          result.expansions[p / 256].size() + result.expansions[p % 256].size();
      if (length > kMaxExpansion) continue;
      best = counts[p];
      bestPair = p;
    }
    // The count includes overlaps: the codes 1 1 1 hold the pair (1, 1) twice but are merged once,
    // into the new code and a 1.
    if (best < 2) break;
    const auto a = static_cast<uint8_t>(bestPair / 256);
    const auto b = static_cast<uint8_t>(bestPair % 256);
    const auto merged = static_cast<uint8_t>(result.expansions.size());
    result.expansions.push_back(result.expansions[a] + result.expansions[b]);
    // Rewrites in place; out does not pass i, so no unread symbol is overwritten. With pair (1, 2)
    // and new code 4, 1 2 1 2 3 becomes 4 4 3.
    std::size_t out = 0;
    for (std::size_t i = 0; i < symbols.size(); ++i) {
      if (i + 1 < symbols.size() && symbols[i] == a && symbols[i + 1] == b) {
        symbols[out++] = merged;
        ++i;
      } else {
        symbols[out++] = symbols[i];
      }
    }
    symbols.resize(out);
  }
  std::size_t offset = 0;
  for (uint8_t s : symbols) {
    result.codes.push_back(s);
    result.starts.push_back(offset);
    offset += result.expansions[s].size();
  }
  return result;
}

}  // namespace

std::vector<unsigned char> write_hyphenation_file(const HyphenationFileSpec& spec,
                                                  HyphenationFileStats* stats) {
  if (spec.blocks.size() > 0xFFFF) throw HyphenationFileTooLarge("more than 65535 keys");
  // A slot is found by masking with size - 1, which needs a power of two: 64 & 63 is 0, but 48 &
  // 47 is 32 and is refused.
  if (!spec.exceptions.empty() &&
      (spec.exceptions.size() > kMaxExceptionTable ||
       (spec.exceptions.size() & (spec.exceptions.size() - 1)) != 0))
    throw std::runtime_error("the exception table's size is not a power of two up to 32768");

  // The entry stream, block after block in key order.
  std::string stream;
  std::vector<std::size_t> blockStart;
  std::size_t entries = 0;
  for (const auto& [key, block] : spec.blocks) {
    blockStart.push_back(stream.size());
    code_block(block, stream);
    entries += block.size();
  }
  const Compressed packed = compress(stream);
  std::vector<unsigned char> data = packed.codes;
  data.push_back(0);  // the end of the data
  // The end code counts towards the limit. The spec can lower the limit but not raise it.
  const std::size_t limit = std::min(spec.maxDataCodes, kMaxDataCodes);
  if (data.size() > limit)
    throw HyphenationFileTooLarge("the pattern data exceed " + std::to_string(limit) + " codes (" +
                                  std::to_string(entries) + " entries, " +
                                  std::to_string(stream.size()) + " bytes packed into " +
                                  std::to_string(data.size()) + " codes)");

  std::vector<unsigned char> codeTable;
  std::array<uint16_t, 256> offsets{};
  std::array<uint8_t, 256> lengths{};
  for (std::size_t c = 1; c < packed.expansions.size(); ++c) {
    // At most 255 texts of 16 bytes, 4080 in all, so the offsets fit 16 bits.
    offsets[c] = static_cast<uint16_t>(codeTable.size());
    lengths[c] = static_cast<uint8_t>(packed.expansions[c].size());
    codeTable.insert(codeTable.end(), packed.expansions[c].begin(), packed.expansions[c].end());
  }

  // Index targets: the code holding each block's first byte and the byte's
  // place in that code's expansion, both from 1.
  std::vector<unsigned char> keys;
  std::vector<unsigned char> targets;
  std::size_t k = 0;
  for (const auto& entry : spec.blocks) {
    const uint32_t key = entry.first;
    const std::size_t byte = blockStart[k++];
    std::size_t code = packed.codes.size();  // an empty last block begins at the final 0
    std::size_t position = 1;
    if (byte < stream.size()) {
      // Finds the last code starting at or before the byte. With starts 0, 3, 5 and byte 4 that is
      // code 1 counted from 0, position 2, stored as offset 2.
      code = static_cast<std::size_t>(
                 std::upper_bound(packed.starts.begin(), packed.starts.end(), byte) -
                 packed.starts.begin()) -
             1;
      position = byte - packed.starts[code] + 1;
    }
    const std::size_t offset = code + 1;
    unsigned char keyBytes[3];
    write_be24(keyBytes, key);
    keys.insert(keys.end(), keyBytes, keyBytes + 3);
    // The offset needs 17 bits, and its top bit shares the last byte with the position. Offset
    // 70000 (0x11170) at position 3 gives 0x11, 0x70, 0x83.
    targets.push_back(static_cast<unsigned char>(offset >> 8));
    targets.push_back(static_cast<unsigned char>(offset));
    targets.push_back(static_cast<unsigned char>((offset > 0xFFFF ? 0x80 : 0) | position));
  }

  unsigned char header[kHeaderSize] = {};
  const char title[] = "C lingu hyphenation patterns";
  std::copy(title, title + sizeof title - 1, header);
  write_be16(header + 384, 7);
  write_be16(header + 386, static_cast<uint16_t>(spec.language));
  write_be16(header + 388, 3);
  write_be16(header + 390, spec.version);
  // Going through unsigned char keeps a negative char from filling the high byte with ones.
  write_be16(header + 712, static_cast<uint16_t>(static_cast<unsigned char>(spec.variant)));
  write_be16(header + 714, spec.leftMargin);
  write_be16(header + 716, spec.rightMargin);
  write_be16(header + 718, spec.window);
  write_be16(header + 724, static_cast<uint16_t>(codeTable.size()));
  // The size is split like the offsets: 70000 is stored as 4464 here and 1 in the next field.
  write_be16(header + 726, static_cast<uint16_t>(data.size() & 0xFFFF));
  write_be16(header + 728, data.size() > 0xFFFF ? 1 : 0);
  write_be16(header + 732, static_cast<uint16_t>(spec.blocks.size()));
  write_be16(header + 736, static_cast<uint16_t>(spec.exceptions.size()));
  std::vector<unsigned char> offsetBytes;
  for (uint16_t o : offsets) {
    // Low byte first, unlike the header numbers and the keys.
    offsetBytes.push_back(static_cast<unsigned char>(o));
    offsetBytes.push_back(static_cast<unsigned char>(o >> 8));
  }
  std::vector<unsigned char> file;
  const auto append = [&file](const unsigned char* bytes, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) file.push_back(bytes[i]);
  };
  // The sections are laid end to end without padding, so each one's place follows from the sizes
  // before it; their order is part of the format.
  append(header, kHeaderSize);
  append(codeTable.data(), codeTable.size());
  append(offsetBytes.data(), offsetBytes.size());
  append(lengths.data(), lengths.size());
  append(spec.exceptions.data(), spec.exceptions.size());
  append(keys.data(), keys.size());
  append(targets.data(), targets.size());
  append(data.data(), data.size());

  if (stats != nullptr) {
    stats->keys = spec.blocks.size();
    stats->entries = entries;
    stats->streamBytes = stream.size();
    stats->dataBytes = data.size();
    stats->codeTableBytes = codeTable.size();
    stats->fileBytes = file.size();
  }
  return file;
}

// Starts over with an empty table at each size, since a word's slots depend on the size. A slot
// holds a one-byte signature and not the word, so different words can share one.
std::vector<unsigned char> build_exception_table(const std::vector<std::string>& words) {
  for (std::size_t size = 16; size <= kMaxExceptionTable; size *= 2) {
    // Keeps the table at most half full: 20 words pass over 16 and 32 and start at 64. With more
    // than 16384 words no size qualifies and the function throws.
    if (size < 2 * words.size()) continue;
    std::vector<unsigned char> table(size, 0);
    bool placed = true;
    for (const std::string& word : words) {
      if (word.size() < 2 || word[0] == '\'' || word.size() > 64) continue;
      uint16_t hash = 0;
      uint16_t fold = 0;
      SLfun(reinterpret_cast<const unsigned char*>(word.data()), 0,
            static_cast<int16_t>(word.size() - 1), &hash, &fold);
      const auto signature = static_cast<unsigned char>(hash & 255);
      const uint32_t base = hash & 127;
      uint32_t slot = fold & (size - 1);
      // Slot 0 and signature 0 count as listed without an entry.
      if (slot == 0 || signature == 0 || table[slot] == signature) continue;
      // Steps grow by twice the base: base 5 moves by 8, 18, 28 and so on, wrapping at the table's
      // end. A lookup must take the same path to find the signature.
      uint32_t step = 3 + base;
      int probes = 0;
      bool present = false;
      while (table[slot] != 0 && probes < kExceptionProbes) {
        slot = (slot + step) & (size - 1);
        step += 2 * base;
        ++probes;
        // The signature already lies on this word's path, so another entry would add nothing.
        if (table[slot] == signature) present = true;
        if (present) break;
      }
      if (present) continue;
      // No free slot within 51 steps: this table is given up and the next size tried.
      if (table[slot] != 0) {
        placed = false;
        break;
      }
      table[slot] = signature;
    }
    if (placed) return table;
  }
  throw std::runtime_error("the exception words do not fit a table of 32768 bytes");
}

}  // namespace lingu::build
