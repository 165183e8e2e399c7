// Writes a thesaurus database (reference/FORMAT.md): a 1024-byte header, an
// entry section (entry text as fixed-width codes, the group index, the code
// tables, the table of contents) and a word section (the word index in
// blocks coded like a main lexicon's).
#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <stdexcept>

#include "engine/support/byte_order.h"
#include "engine/support/charset.h"
#include "tools/lingu-build/code_table.h"
#include "tools/lingu-build/lexicon_blocks.h"
#include "tools/lingu-build/thesaurus_data.h"
#include "tools/lingu-build/thesaurus_fulltext.h"

namespace lingu::build {

namespace {

constexpr std::size_t kHeaderBytes = 1024;
constexpr std::size_t kHeadBlockBytes = 512;
// The section table's rows are 12 bytes: type, sub-type, offset from the start of the file and
// size. The three possible rows lie at 800, 812 and 824.
constexpr std::size_t kSectionTableOffset = 800;
// Twelve bits give codes 0 to 4095, and two codes fill exactly three bytes. The alignment of 3
// given to make_section for the entry text rests on this width, so change them together.
constexpr int kCodeWidth = 12;
constexpr std::size_t kIndexBlockSize = 2048;
constexpr uint16_t kGroupFactor = 16;   // entries per group of the group index
constexpr uint16_t kTextBlockUnits = 8; // the bit-code reader's buffer, 4096 bytes
constexpr uint16_t kEntryChunkSize = 4000;
constexpr uint16_t kBitmapLimit = 32768;
constexpr uint16_t kNoticeSubBlock = 990;
// Index words of up to 64 letters are accepted, yet the shared prefix of two neighbours is counted
// over 63 letters at most, because the count has six bits.
constexpr std::size_t kMaxIndexWord = 64;
// Above 2 MiB of input the pair codes are trained on a sample taken at a fixed step. An index
// estimated at 5000000 bytes gives 5000000 / 2097152 + 1 = 3, so one entry in three is used.
constexpr std::size_t kTrainingBytes = 1 << 21;
constexpr unsigned char kLineEnd = 0xFF;  // '\n' in entry text

// One sub-block before layout. `parameter` and `count` go into the directory row as given, and for
// tables of fixed rows they are the row size and the number of rows, such as 18 and the node count
// for sub-block 40. Offset and length are worked out by make_section.
struct SubBlockOut {
  uint16_t id;
  uint32_t parameter;
  uint16_t count;
  std::vector<unsigned char> bytes;
};

void put16(std::vector<unsigned char>& v, std::size_t at, uint16_t value) {
  write_be16(&v[at], value);
}
void put32(std::vector<unsigned char>& v, std::size_t at, uint32_t value) {
  write_be32(&v[at], value);
}
void append_le16(std::vector<unsigned char>& v, uint16_t value) {
  v.push_back(static_cast<unsigned char>(value));
  v.push_back(static_cast<unsigned char>(value >> 8));
}
void append_be16(std::vector<unsigned char>& v, uint16_t value) {
  v.push_back(static_cast<unsigned char>(value >> 8));
  v.push_back(static_cast<unsigned char>(value));
}
void append_be32(std::vector<unsigned char>& v, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) v.push_back(static_cast<unsigned char>(value >> shift));
}

// A section: its head block (type, sub-type and the caller's head values)
// followed by its sub-blocks, with the directory inside the head block.
// `tail` bytes follow the sub-blocks from an offset aligned to `tailAlign`.
std::vector<unsigned char> make_section(uint16_t type, uint16_t subType,
                                        std::vector<unsigned char> head,
                                        const std::vector<SubBlockOut>& subBlocks,
                                        const std::vector<unsigned char>& tail,
                                        std::size_t tailAlign, std::size_t* tailOffset) {
  // A shorter head is filled with zeros to 512 bytes and a longer one would be cut. Bytes 0 to 3,
  // 80 to 85 and the directory from 200 on are written here, so values a caller puts there are
  // lost.
  head.resize(kHeadBlockBytes, 0);
  put16(head, 0, type);
  put16(head, 2, subType);
  const std::size_t directoryOffset = 200;
  // With 16 bytes a row from offset 200, the head block has room for 19 rows: 200 + 19 * 16 = 504.
  if (directoryOffset + subBlocks.size() * 16 > kHeadBlockBytes)
    throw std::runtime_error("too many sub-blocks for the head block");
  put16(head, 80, static_cast<uint16_t>(subBlocks.size()));
  put32(head, 82, directoryOffset);
  std::vector<unsigned char> out = head;
  for (std::size_t i = 0; i < subBlocks.size(); ++i) {
    // The row is filled in after the padding, since out.size() is then the sub-block's start,
    // counted from the beginning of the section. Sub-blocks start at multiples of 4.
    const SubBlockOut& s = subBlocks[i];
    while (out.size() % 4 != 0) out.push_back(0);
    std::size_t row = directoryOffset + i * 16;
    put16(out, row, s.id);
    put32(out, row + 2, static_cast<uint32_t>(out.size()));
    put32(out, row + 6, s.parameter);
    put16(out, row + 10, s.count);
    put32(out, row + 12, static_cast<uint32_t>(s.bytes.size()));
    out.insert(out.end(), s.bytes.begin(), s.bytes.end());
  }
  if (!tail.empty()) {
    while (out.size() % tailAlign != 0) out.push_back(0);
    // The caller's variable is left as it was when there is no tail, so it needs a starting value
    // of its own.
    if (tailOffset) *tailOffset = out.size();
    out.insert(out.end(), tail.begin(), tail.end());
  }
  while (out.size() % 2 != 0) out.push_back(0);
  return out;
}

// ---- the word index ----

struct SortedIndex {
  // Both vectors run in parallel: lowered[i] is the small-letter form of entries[i].word.
  // Reordering or removing in one without the other breaks the capital bits and the block keys.
  std::vector<ThesaurusIndexEntry> entries;
  std::vector<std::string> lowered;
};

// The stored letters and the header's capital bits of a word: all small
// letters are stored as they are; a capital first letter alone sets bit 7
// with the letters lowered; any other capital keeps the letters as written
// (bit 6, and bit 7 when the first is a capital).
struct StoredWord {
  std::string letters;
  uint8_t capitalBits = 0;
};

// Compares byte by byte, so `lowered` must be as long as `word`, which thesaurus_lower ensures.
// "Paris" becomes "paris" with 0x80, "NATO" stays as written with 0xC0, and "iPod" stays as
// written with 0x40.
StoredWord stored_word(const std::string& word, const std::string& lowered) {
  StoredWord s;
  std::size_t capitals = 0;
  bool firstCapital = !word.empty() && word[0] != lowered[0];
  for (std::size_t i = 0; i < word.size(); ++i)
    if (word[i] != lowered[i]) ++capitals;
  if (capitals == 0) {
    s.letters = lowered;
  } else if (capitals == 1 && firstCapital) {
    s.letters = lowered;
    s.capitalBits = 0x80;
  } else {
    s.letters = word;
    s.capitalBits = static_cast<uint8_t>(0x40 | (firstCapital ? 0x80 : 0));
  }
  return s;
}

// Base text of a form: the text after the word minus its last d letters.
void append_base(std::string& bytes, const std::string& word, const std::string& base) {
  // The shared beginning is left out. "running" with base "run" shares 3 letters and yields just
  // the count 4; "ran" with base "run" shares 1 and yields "un" and 2.
  std::size_t common = 0;
  while (common < word.size() && common < base.size() && word[common] == base[common]) ++common;
  std::size_t drop = word.size() - common;
  bytes.append(base, common, std::string::npos);
  // A count of 31 or more takes two bytes, the mark 31 and then the count: 40 is written as 31,
  // 40.
  if (drop >= 31) bytes.push_back(31);
  bytes.push_back(static_cast<char>(drop));
}

// The bytes of one index entry after a previous one in the same block.
std::string entry_bytes(const StoredWord& word, const StoredWord* previous, uint32_t previousNumber,
                        const ThesaurusIndexEntry& e, bool usageByte, bool posByte,
                        bool itemBytes = false) {
  std::string bytes;
  // The cap of 63 keeps the drop count within the low six bits, because bits 6 and 7 of the same
  // byte carry the capital bits.
  std::size_t previousLength = previous ? std::min<std::size_t>(previous->letters.size(), 63) : 0;
  std::size_t kept = 0;
  if (previous != nullptr)
    while (kept < previousLength && kept < word.letters.size() &&
           previous->letters[kept] == word.letters[kept])
      ++kept;
  // The byte says how many letters to drop from the end of the previous word (its first 63
  // letters), and the new letters follow. After "cart", "care" keeps 3 letters and is written as
  // 1, "e".
  bytes.push_back(static_cast<char>(word.capitalBits | (previousLength - kept)));
  bytes.append(word.letters, kept, std::string::npos);
  // Byte 10 after the letters announces the base fields further on. This is why write_thesaurus
  // refuses index words that contain 10 or 0.
  if (e.hasBase) bytes.push_back(10);
  bytes.push_back(0);  // terminator 0: no number bytes dropped
  if (usageByte) bytes.push_back(static_cast<char>(e.usage));
  // The number is stored as the difference from the previous entry's number, in 24-bit two's
  // complement with the high byte first. Going from 300 to 298 gives -2, written as FF FF FE.
  int32_t difference = static_cast<int32_t>(e.entry) - static_cast<int32_t>(previousNumber);
  uint32_t d = static_cast<uint32_t>(difference) & 0xFFFFFF;
  bytes.push_back(static_cast<char>(d >> 16));
  bytes.push_back(static_cast<char>(d >> 8));
  bytes.push_back(static_cast<char>(d));
  if (e.hasBase) {
    bytes.push_back(static_cast<char>(e.baseCode));
    if (posByte) bytes.push_back(static_cast<char>(e.pos));
    append_base(bytes, e.word, e.base);
    // The flag holds for the whole index: once it is set, an entry with a base and no item groups
    // still writes a count byte of 0, so that the fields keep their places.
    if (itemBytes) {
      bytes.push_back(static_cast<char>(e.itemGroups.size()));
      for (const auto& group : e.itemGroups) bytes.append(group.begin(), group.end());
    }
    bytes.push_back(0);  // no related items
  }
  return bytes;
}

// What pack_index hands back. `keys` and `firstNumbers` have one element per 2048-byte block, in
// block order, and one code table serves all the blocks.
struct PackedIndex {
  std::vector<unsigned char> blocks;
  std::vector<std::array<unsigned char, 4>> keys;
  std::vector<uint32_t> firstNumbers;  // index entries before each block
  CodeTable table;
};

// The members of each ring name the index number (1-based position) of the
// next member, the last one the first.
void link_rings(SortedIndex& index) {
  // Members are gathered as pairs of ring order and position, so sorting a ring puts it in ring
  // order, with equal orders falling back to the position in the index.
  std::map<uint32_t, std::vector<std::pair<uint32_t, std::size_t>>> rings;
  for (std::size_t i = 0; i < index.entries.size(); ++i) {
    const ThesaurusIndexEntry& e = index.entries[i];
    if (e.ring == 0) throw std::runtime_error("a word of a ring database without a ring");
    rings[e.ring].push_back({e.ringOrder, i});
  }
  for (auto& [ring, members] : rings) {
    std::sort(members.begin(), members.end());
    for (std::size_t k = 0; k < members.size(); ++k) {
      std::size_t next = members[(k + 1) % members.size()].second;
      // This replaces the entry number by a position, so the index must already be sorted and
      // without duplicates. Members at positions 4, 9 and 2 in ring order receive 10, 3 and 5; a
      // ring of one word points to itself.
      index.entries[members[k].second].entry = static_cast<uint32_t>(next + 1);
    }
  }
}

PackedIndex pack_index(const SortedIndex& index, bool usageByte, bool posByte, bool itemBytes) {
  const auto& entries = index.entries;
  std::vector<StoredWord> stored;
  stored.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i)
    stored.push_back(stored_word(entries[i].word, index.lowered[i]));
  // Pair codes trained on the entries as one run (a sample of a large index).
  std::string run;
  std::set<unsigned char> seen;
  std::size_t step = 1;
  std::size_t total = 0;
  // A rough size that serves to choose the sampling step: the letters of the word plus 6 bytes for
  // the other fields.
  for (std::size_t i = 0; i < entries.size(); ++i) total += entries[i].word.size() + 6;
  if (total > kTrainingBytes) step = total / kTrainingBytes + 1;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    std::string b = entry_bytes(stored[i], i ? &stored[i - 1] : nullptr,
                                i ? entries[i - 1].entry : 0, entries[i], usageByte, posByte,
                                itemBytes);
    seen.insert(b.begin(), b.end());
    // A sampled entry keeps the bytes it has after its true neighbour, so the sample shows the
    // same prefix counts and number differences as the index. The set of seen bytes is gathered
    // from all entries, sampled or not.
    if (i % step == 0) run += b;
  }
  // A block's first entry is written in full and number bytes take any value.
  for (int b = 0; b < 256; ++b) seen.insert(static_cast<unsigned char>(b));
  // Byte 0 is taken out of its sorted place and put back at the end, so `extra` runs from 1 to 255
  // and then 0.
  seen.erase(0);
  std::string extra(seen.begin(), seen.end());
  extra.push_back('\0');
  CodeVocabulary vocabulary = train_codes(run, 3000, extra);
  PackedIndex packed;
  packed.table = make_code_table(vocabulary, kCodeWidth);
  Tokenizer tokenizer(packed.table);

  const std::size_t blockBits = kIndexBlockSize * 8;
  // Blocks are filled greedily: entries are added until one no longer fits, and that one opens the
  // next block. 16384 bits hold 1365 codes of 12 bits, of which 1364 are for entries and one is
  // the end code.
  std::size_t begin = 0;
  while (begin < entries.size()) {
    tokenizer.clear();
    std::vector<std::size_t> ends;
    std::size_t i = begin;
    for (; i < entries.size(); ++i) {
      // The first entry of a block gets no previous word and a previous number of 0, so a block
      // can be decoded without the one before it.
      const StoredWord* previous = i > begin ? &stored[i - 1] : nullptr;
      uint32_t previousNumber = i > begin ? entries[i - 1].entry : 0;
      std::string b = entry_bytes(stored[i], previous, previousNumber, entries[i], usageByte,
                                  posByte, itemBytes);
      std::size_t before = tokenizer.size();
      for (unsigned char c : b)
        if (!tokenizer.append(c)) throw std::runtime_error("index byte without a code");
      // Room for the codes and the end code 0.
      if ((tokenizer.codes_for(tokenizer.size()) + 1) * kCodeWidth > blockBits) {
        // Without this exception an oversized first entry would leave `begin` where it is and the
        // outer loop would not end.
        if (i == begin) throw std::runtime_error("an index entry does not fit into a block");
        (void)before;
        break;
      }
      ends.push_back(tokenizer.size());
    }
    // Rebuild the block's bytes up to the last entry that fitted.
    std::size_t last = begin + ends.size();
    // The tokenizer has already taken in the entry that did not fit, so it starts again. The
    // entry_bytes arguments must match those of the measuring loop, or the block's size could
    // differ from the one that was checked.
    tokenizer.clear();
    for (std::size_t k = begin; k < last; ++k) {
      std::string b = entry_bytes(stored[k], k > begin ? &stored[k - 1] : nullptr,
                                  k > begin ? entries[k - 1].entry : 0, entries[k], usageByte,
                                  posByte, itemBytes);
      for (unsigned char c : b) tokenizer.append(c);
    }
    std::vector<uint16_t> codes;
    std::vector<std::size_t> starts;
    tokenizer.codes(tokenizer.size(), codes, starts);
    codes.push_back(0);
    std::size_t at = packed.blocks.size();
    // Blocks have a fixed size with zeros after the end code, so block n starts at n * 2048.
    packed.blocks.resize(at + kIndexBlockSize, 0);
    write_codes(codes, kCodeWidth, &packed.blocks[at], kIndexBlockSize);
    // The key comes from the lowered word, the same form the index is sorted by, and not from the
    // spelling as written.
    packed.keys.push_back(block_key(index.lowered[begin]));
    packed.firstNumbers.push_back(static_cast<uint32_t>(begin));
    begin = last;
  }
  // This bound also lets write_thesaurus store the number of blocks in 16 bits without loss.
  if (packed.keys.size() > 32767) throw std::runtime_error("the word index needs too many blocks");
  return packed;
}

// ---- entry text ----

struct CodedText {
  std::vector<unsigned char> stream;   // the codes, packed
  std::vector<uint32_t> entryStarts;   // code index of each entry (entry 0 first)
  std::vector<unsigned char> tableA;   // sub-block 20
  std::vector<unsigned char> tableB;   // sub-block 30
  std::size_t codes = 0;
};

std::string entry_bytes_of(const std::string& text) {
  std::string b = text;
  for (char& c : b)
    if (c == '\n') c = static_cast<char>(kLineEnd);
  return b;
}

// Entry text codes: 0 to 4094 are the table's codes less one (literals
// stand for their byte, pairs for two lower codes), 4095 ends an entry.
CodedText code_entries(const std::vector<std::string>& entries) {
  std::string run;
  std::set<unsigned char> seen;
  std::size_t total = 0;
  for (const std::string& e : entries) total += e.size();
  std::size_t step = total > kTrainingBytes ? total / kTrainingBytes + 1 : 1;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    std::string b = entry_bytes_of(entries[i]);
    seen.insert(b.begin(), b.end());
    if (i % step == 0) run += b;
  }
  seen.erase(0);
  std::string extra(seen.begin(), seen.end());
  CodeVocabulary vocabulary = train_codes(run, 3800, extra);
  CodeTable table = make_code_table(vocabulary, kCodeWidth);
  const uint32_t terminator = (1u << kCodeWidth) - 1;
  CodedText coded;
  // Tables A and B over all 4096 codes.
  std::vector<int16_t> a(terminator + 1, 0), b(terminator + 1, 0);
  // Table code c is stored as entry code c - 1: codes 1 to 4095 become 0 to 4094, which leaves
  // 4095 free as the end mark.
  for (uint32_t c = 1; c <= terminator; ++c) {
    uint32_t code = c - 1;
    if (c <= static_cast<uint32_t>(table.literalLimit)) {
      // A value of -1 in table B marks a literal, and table A then holds its byte. For a pair the
      // two tables hold its first and second code.
      b[code] = -1;
      a[code] = table.texts[c].empty() ? 0 : static_cast<unsigned char>(table.texts[c][0]);
    } else {
      // A pair's two 12-bit codes are spread over three bytes. With 0x3A and 0x12 in codeTable and
      // 0x05 in codeLengths, the first is 0x123 and the second 0xA05; they are stored less one, as
      // 0x122 and 0xA04.
      uint32_t first = (uint32_t{table.codeTable[2 * c + 1]} << 4) | (table.codeTable[2 * c] >> 4);
      uint32_t second = (uint32_t{table.codeTable[2 * c] & 15u} << 8) | table.codeLengths[c];
      a[code] = static_cast<int16_t>(first - 1);
      b[code] = static_cast<int16_t>(second - 1);
    }
  }
  a[terminator] = 0;
  b[terminator] = 0;
  for (uint32_t c = 0; c <= terminator; ++c) {
    // Both tables are little-endian, unlike the big-endian head blocks and directories.
    append_le16(coded.tableA, static_cast<uint16_t>(a[c]));
    append_le16(coded.tableB, static_cast<uint16_t>(b[c]));
  }
  std::vector<uint16_t> all;
  Tokenizer tokenizer(table);
  // Entry 0 is a lone end mark, so entryStarts[n] belongs to entry number n, counted from 1 as in
  // the word index.
  coded.entryStarts.push_back(0);
  all.push_back(static_cast<uint16_t>(terminator));  // entry 0: empty
  for (const std::string& e : entries) {
    coded.entryStarts.push_back(static_cast<uint32_t>(all.size()));
    // Clearing the tokenizer for each entry keeps pairs from reaching across an entry boundary, so
    // decoding can begin at any value in entryStarts.
    tokenizer.clear();
    for (unsigned char c : entry_bytes_of(e))
      if (!tokenizer.append(c)) throw std::runtime_error("entry byte without a code");
    std::vector<uint16_t> codes;
    std::vector<std::size_t> starts;
    tokenizer.codes(tokenizer.size(), codes, starts);
    for (uint16_t c : codes) all.push_back(static_cast<uint16_t>(c - 1));
    all.push_back(static_cast<uint16_t>(terminator));
  }
  coded.codes = all.size();
  // The size is rounded up to whole 16-bit words: 3 codes are 36 bits and take 3 words, or 6
  // bytes.
  coded.stream.assign((all.size() * kCodeWidth + 15) / 16 * 2, 0);
  write_codes(all, kCodeWidth, coded.stream.data(), coded.stream.size());
  return coded;
}

// ---- table of contents ----

std::vector<unsigned char> node_bitmap(const ThesaurusTocNode& node) {
  // The bitmap begins at the byte that holds `first`, not at `first` itself, with the lowest bit
  // for the lowest number. For 10 to 20 it has 2 bytes, and entry 17 sets bit 1 of the second.
  // Entries must lie between `first` and `last`, as nothing here checks it.
  std::vector<unsigned char> bytes(node.last / 8 - node.first / 8 + 1, 0);
  for (uint32_t e : node.entries) {
    uint32_t at = e / 8 - node.first / 8;
    bytes[at] |= static_cast<unsigned char>(1u << (e % 8));
  }
  return bytes;
}

// The top two bits of a control byte give the kind and the low six a length of 1 to 63: 0x40 is a
// run of 00, 0x80 a run of FF, 0xC0 bytes copied as they are. 00 00 00 00 12 FF FF becomes 44 C3
// 12 FF FF.
std::vector<unsigned char> run_length(const std::vector<unsigned char>& in) {
  std::vector<unsigned char> out;
  std::size_t i = 0;
  auto run_at = [&](std::size_t at) -> std::size_t {
    if (in[at] != 0x00 && in[at] != 0xFF) return 0;
    std::size_t n = 1;
    while (n < 63 && at + n < in.size() && in[at + n] == in[at]) ++n;
    return n;
  };
  while (i < in.size()) {
    std::size_t run = run_at(i);
    if (run >= 3) {
      out.push_back(static_cast<unsigned char>((in[i] == 0xFF ? 0x80 : 0x40) | run));
      i += run;
      continue;
    }
    std::size_t start = i, n = 0;
    // Runs of one or two stay among the copied bytes, and copying stops where a run of three or
    // more begins. On entry the run is below 3, so at least one byte is taken and the outer loop
    // moves on.
    while (i < in.size() && n < 63 && run_at(i) < 3) {
      ++i;
      ++n;
    }
    out.push_back(static_cast<unsigned char>(0xC0 | n));
    out.insert(out.end(), in.begin() + start, in.begin() + start + n);
  }
  return out;
}

struct TocBlocks {
  std::vector<unsigned char> rows;     // sub-block 40
  std::vector<unsigned char> bitmaps;  // sub-block 50
  uint32_t threshold = 0;
};

// Turns the nodes into 18-byte rows and a shared pool of bitmaps. Nodes must come in outline
// order, each followed by its deeper nodes; a node without an entry list is described by `first`
// and `last` alone.
TocBlocks make_toc(const std::vector<ThesaurusTocNode>& nodes) {
  TocBlocks t;
  std::vector<std::vector<unsigned char>> raw(nodes.size()), coded(nodes.size());
  std::vector<int> kind(nodes.size(), 0);  // 0 range, 1 raw, 2 coded
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (nodes[i].entries.empty()) continue;
    raw[i] = node_bitmap(nodes[i]);
    coded[i] = run_length(raw[i]);
    kind[i] = coded[i].size() < raw[i].size() ? 2 : 1;
  }
  std::vector<uint32_t> offset(nodes.size(), 0);
  for (std::size_t i = 0; i < nodes.size(); ++i)
    if (kind[i] == 1) {
      // Offsets count from 1, which leaves 0 for nodes without a bitmap.
      offset[i] = static_cast<uint32_t>(t.bitmaps.size()) + 1;
      t.bitmaps.insert(t.bitmaps.end(), raw[i].begin(), raw[i].end());
    }
  // Raw bitmaps go in first, so an offset up to the threshold means raw and a larger one means
  // run-length coded. Raw bitmaps of 5 and 3 bytes get offsets 1 and 6, the threshold is 8 and the
  // first coded one is at 9.
  t.threshold = static_cast<uint32_t>(t.bitmaps.size());
  for (std::size_t i = 0; i < nodes.size(); ++i)
    if (kind[i] == 2) {
      offset[i] = static_cast<uint32_t>(t.bitmaps.size()) + 1;
      t.bitmaps.insert(t.bitmaps.end(), coded[i].begin(), coded[i].end());
    }
  if (t.bitmaps.empty()) t.bitmaps.push_back(0);
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const ThesaurusTocNode& n = nodes[i];
    // `next` is the row after this node's whole subtree, found by skipping deeper levels. Levels
    // 1, 2, 2, 1 give 3, 2, 3, 0; the 0 for "none" is unambiguous because row 0 follows no other
    // row.
    std::size_t next = i + 1;
    while (next < nodes.size() && nodes[next].level > n.level) ++next;
    append_be16(t.rows, n.id);
    t.rows.push_back(n.level);
    t.rows.push_back(n.flags);
    append_be32(t.rows, n.first);
    append_be32(t.rows, n.last);
    append_be16(t.rows, static_cast<uint16_t>(next < nodes.size() ? next : 0));
    append_be32(t.rows, offset[i]);
  }
  return t;
}

// The 32-bit FNV-1a hash, with multiplication wrapping at 32 bits. It depends on the order of the
// bytes as well as their values.
uint32_t stamp_of(const std::vector<unsigned char>& bytes) {
  uint32_t h = 2166136261u;
  for (unsigned char b : bytes) h = (h ^ b) * 16777619u;
  return h;
}

}  // namespace

// Adds 32 to the bytes that carry the attribute bit, so the result is as long as the input, which
// stored_word relies on. If the language has no attribute table, the text comes back unchanged.
std::string thesaurus_lower(const std::string& text, uint16_t language) {
  const uint32_t* attributes = SLLngToA(static_cast<int16_t>(language));
  std::string out = text;
  if (attributes == nullptr) return out;
  for (char& c : out) {
    unsigned char u = static_cast<unsigned char>(c);
    if ((attributes[u] & 0x40000000u) && u + 32 < 256) c = static_cast<char>(u + 32);
  }
  return out;
}

// Returns what follows the marker up to the end of the first line: "<DS>house\nnoun" gives
// "house". The result is empty if the first line has no marker, even when a later line has one.
std::string thesaurus_headword(const std::string& entry) {
  std::size_t at = entry.find("<DS>");
  std::size_t end = entry.find('\n');
  if (at == std::string::npos || (end != std::string::npos && at > end)) return {};
  at += 4;
  return entry.substr(at, (end == std::string::npos ? entry.size() : end) - at);
}

// Checks and sorts the index, measures the sizes the heads need, builds the entry and word
// sections, then joins them behind the header. Bad input raises std::runtime_error, and `figures`,
// which may be null, is filled in after everything has succeeded.
std::vector<unsigned char> write_thesaurus(const ThesaurusData& data, ThesaurusFigures* figures) {
  ThesaurusFigures f;
  f.entries = data.entries.size();
  if (data.entries.empty()) throw std::runtime_error("no entries");
  if (data.entries.size() >= 0x100000) throw std::runtime_error("too many entries");

  // The word index in its order: lowered word, entries before forms, a
  // word's entries by their rank, then the word as written.
  SortedIndex index;
  {
    std::vector<std::pair<std::string, ThesaurusIndexEntry>> keyed;
    for (const ThesaurusIndexEntry& e : data.index) {
      if (e.word.empty() || e.word.size() > kMaxIndexWord)
        throw std::runtime_error("index word empty or longer than 64 letters: " + e.word);
      for (unsigned char c : e.word)
        if (c < 8 || c == 10) throw std::runtime_error("index word with a control byte");
      // Entry numbers count from 1, so the number of entries is itself valid. 0 is accepted too
      // and stands for a form that names a base but no entry of its own.
      if (e.entry > data.entries.size()) throw std::runtime_error("index entry beyond the entries");
      keyed.emplace_back(thesaurus_lower(e.word, data.language), e);
    }
    std::sort(keyed.begin(), keyed.end(), [](const auto& x, const auto& y) {
      if (x.first != y.first) return x.first < y.first;
      if (x.second.hasBase != y.second.hasBase) return !x.second.hasBase;
      if (x.second.rank != y.second.rank) return x.second.rank < y.second.rank;
      if (x.second.word != y.second.word) return x.second.word < y.second.word;
      if (x.second.entry != y.second.entry) return x.second.entry < y.second.entry;
      if (x.second.base != y.second.base) return x.second.base < y.second.base;
      return x.second.baseCode < y.second.baseCode;
    });
    // A form of two parts of speech with one base stays twice: each names
    // its part of speech.
    keyed.erase(std::unique(keyed.begin(), keyed.end(),
                            [](const auto& x, const auto& y) {
                              return x.second.word == y.second.word &&
                                     x.second.entry == y.second.entry &&
                                     x.second.hasBase == y.second.hasBase &&
                                     x.second.base == y.second.base &&
                                     x.second.baseCode == y.second.baseCode &&
                                     x.second.pos == y.second.pos &&
                                     x.second.ring == y.second.ring &&
                                     x.second.ringOrder == y.second.ringOrder;
                            }),
                keyed.end());
    for (auto& k : keyed) {
      index.lowered.push_back(k.first);
      index.entries.push_back(k.second);
    }
  }
  if (index.entries.empty()) throw std::runtime_error("empty word index");
  // This must come after sorting and removal of duplicates, because the links are positions in the
  // final index.
  if (data.rings) link_rings(index);
  f.indexEntries = index.entries.size();
  // Sizes: longest word, longest headword, the most entries a word reaches
  // (its own and its base forms').
  std::map<std::string, std::size_t> entriesOf;
  std::map<std::string, std::vector<std::string>> basesOf;
  for (const ThesaurusIndexEntry& e : index.entries) {
    std::string low = thesaurus_lower(e.word, data.language);
    f.longestIndexWord = std::max(f.longestIndexWord, e.word.size());
    // After link_rings the numbers in a ring database are all above 0, so there each index entry
    // counts towards its word.
    if (e.entry != 0) ++entriesOf[low];
    if (e.hasBase && e.entry == 0) basesOf[low].push_back(thesaurus_lower(e.base, data.language));
  }
  f.indexWords = entriesOf.size();
  std::size_t listSize = 0;
  for (const auto& [word, n] : entriesOf) {
    std::size_t all = n;
    // A word with 2 entries of its own that is also a form of a base with 3 entries needs a list
    // of 5. A base listed twice, as for two parts of speech, counts twice, so the result is an
    // upper bound.
    for (const std::string& b : basesOf[word]) all += entriesOf.count(b) ? entriesOf[b] : 0;
    listSize = std::max(listSize, all);
  }
  // Words that are forms and have no entries of their own were not reached by the loop above.
  for (const auto& [word, bases] : basesOf) {
    if (entriesOf.count(word)) continue;
    std::size_t all = 0;
    for (const std::string& b : bases) all += entriesOf.count(b) ? entriesOf[b] : 0;
    listSize = std::max(listSize, all);
  }
  f.entryListSize = std::max<std::size_t>(listSize, 64);
  for (const std::string& e : data.entries) {
    f.longestHeadword = std::max(f.longestHeadword, thesaurus_headword(e).size());
    // The extra 1 leaves room for an end byte, so the longest entry accepted has 4000 * 64 - 1 =
    // 255999 bytes.
    if (e.size() + 1 > kEntryChunkSize * 64) throw std::runtime_error("entry too long");
  }
  f.longestHeadword = std::max<std::size_t>(f.longestHeadword, 64);
  if (f.longestHeadword > 4000 || f.entryListSize > 4000)
    throw std::runtime_error("headword or entry list too long");

  // Entry section.
  CodedText text = code_entries(data.entries);
  f.textCodes = text.codes;
  std::vector<unsigned char> groups;
  uint32_t entryCount = static_cast<uint32_t>(data.entries.size());
  TocBlocks toc;
  if (!data.toc.empty()) toc = make_toc(data.toc);
  std::vector<unsigned char> entryHead(kHeadBlockBytes, 0);
  put16(entryHead, 24, data.layout2 ? 0x01 : 0x00);
  put16(entryHead, 30, kTextBlockUnits);
  put32(entryHead, 104, entryCount);
  put16(entryHead, 114, kGroupFactor);
  put16(entryHead, 118, kCodeWidth);
  put16(entryHead, 120, kEntryChunkSize);
  // The minimum of 64 set above keeps this value at 55 or more, so the subtraction cannot wrap.
  put16(entryHead, 122, static_cast<uint16_t>(f.longestHeadword - 9));
  put32(entryHead, 124, toc.threshold);
  put16(entryHead, 128, kBitmapLimit);
  // The group index needs the text's place, which follows the sub-blocks:
  // lay the section out once with a placeholder of the right size.
  uint32_t groupCount = entryCount / kGroupFactor + 1;
  std::vector<SubBlockOut> subBlocks;
  subBlocks.push_back({10, 0, static_cast<uint16_t>(std::min<uint32_t>(groupCount, 0xFFFF)),
                       std::vector<unsigned char>(groupCount * 4, 0)});
  subBlocks.push_back({20, 0, 4096, text.tableA});
  subBlocks.push_back({30, 0, 4096, text.tableB});
  if (!data.toc.empty())
    subBlocks.push_back({40, 18, static_cast<uint16_t>(data.toc.size()), toc.rows});
  subBlocks.push_back({50, 0, 0, toc.bitmaps.empty() ? std::vector<unsigned char>(1, 0)
                                                     : toc.bitmaps});
  if (!data.automaton.empty()) subBlocks.push_back({80, 0, 0, data.automaton});
  if (!data.grammar.empty()) subBlocks.push_back({90, 0, 0, data.grammar});
  if (!data.notice.empty())
    subBlocks.push_back({kNoticeSubBlock, 0, 0,
                         std::vector<unsigned char>(data.notice.begin(), data.notice.end())});
  // This limit is tighter than the one on entries at the start: 1048559 entries make 65535 groups,
  // and one more makes 65536.
  if (groupCount > 0xFFFF) throw std::runtime_error("too many entries for the group index");
  std::size_t textOffset = 0;
  std::vector<unsigned char> entrySection =
      make_section(1, 1, entryHead, subBlocks, text.stream, 3, &textOffset);
  // The text starts at a multiple of 3 bytes, so the division is exact: 9000 bytes are 6000 codes.
  // Positions in the group index therefore count codes from the start of the section, not of the
  // text.
  uint32_t firstCode = static_cast<uint32_t>(textOffset * 8 / kCodeWidth);
  for (uint32_t g = 0; g < groupCount; ++g) {
    // Group 0 starts at the empty entry 0 and group g at entry 16 * g - 1, so the first group has
    // 15 entries and later full ones 16. Entry 40 is in group (40 + 1) / 16 = 2, which starts at
    // entry 31.
    uint32_t entry = g == 0 ? 0 : g * kGroupFactor - 1;
    append_le16(groups, 0);
    append_le16(groups, 0);
    uint32_t value = firstCode + text.entryStarts[entry];
    write_le32(&groups[g * 4], value);
  }
  // The real index has the size of its placeholder, so the second layout puts the text at the same
  // offset and the positions just computed stay right.
  subBlocks[0].bytes = groups;
  entrySection = make_section(1, 1, entryHead, subBlocks, text.stream, 3, &textOffset);

  // Word section.
  bool posByte = data.baseData;
  bool itemBytes = false;
  // One entry with item groups switches the count byte on for all entries with a base, since the
  // layout is flagged once for the whole index.
  for (const ThesaurusIndexEntry& e : data.index) itemBytes = itemBytes || !e.itemGroups.empty();
  if (itemBytes && !posByte) throw std::runtime_error("item groups without part-of-speech bytes");
  PackedIndex packed = pack_index(index, true, posByte, itemBytes);
  f.blocks = packed.keys.size();
  uint16_t blocks = static_cast<uint16_t>(packed.keys.size());
  std::vector<unsigned char> keys, numbers, codeTable = packed.table.codeTable;
  // `keys` and `numbers` follow the order of the blocks, so one block number serves for the block,
  // its key and its first index number.
  for (const auto& k : packed.keys) keys.insert(keys.end(), k.begin(), k.end());
  for (uint32_t n : packed.firstNumbers) append_be32(numbers, n);
  codeTable.insert(codeTable.end(), packed.table.codeLengths.begin(),
                   packed.table.codeLengths.end());
  uint16_t codeCount = static_cast<uint16_t>(packed.table.codeLengths.size());
  std::vector<unsigned char> four;
  append_be16(four, 1);
  append_be16(four, 0);
  append_be16(four, 1);
  // The string table: rows sorted by kind and code, and the pool.
  std::vector<ThesaurusData::Text> strings = data.strings;
  std::sort(strings.begin(), strings.end(), [](const auto& x, const auto& y) {
    return x.kind != y.kind ? x.kind < y.kind : x.code < y.code;
  });
  std::vector<unsigned char> rows, pool;
  std::size_t longestText = 0;
  for (const auto& t : strings) {
    // Offsets into the pool are 16-bit. The check counts the closing 0 of each text: "noun" and
    // "verb" start at 0 and 5 and fill 10 bytes.
    if (pool.size() + t.text.size() + 1 > 0xFFFF) throw std::runtime_error("string table too large");
    append_be16(rows, static_cast<uint16_t>(t.kind));
    append_be16(rows, static_cast<uint16_t>(t.code));
    append_be16(rows, static_cast<uint16_t>(pool.size()));
    append_be16(rows, static_cast<uint16_t>(pool.size()));
    pool.insert(pool.end(), t.text.begin(), t.text.end());
    pool.push_back(0);
    longestText = std::max(longestText, t.text.size());
  }
  std::vector<unsigned char> wordHead(kHeadBlockBytes, 0);
  // These bits must agree with the flags given to pack_index, because the entries themselves do
  // not show which optional bytes they carry. Part of speech and item groups together give 0x2C.
  uint8_t wordFlags = static_cast<uint8_t>(0x20 | (posByte ? 0x04 : 0) | (itemBytes ? 0x08 : 0));
  put16(wordHead, 24, wordFlags);
  put16(wordHead, 26, 0);  // words compare as bytes
  put16(wordHead, 28, 2);  // entry layout of the index: numbers and usage bytes
  put16(wordHead, 30, kIndexKeyLength);
  put16(wordHead, 32, kCodeWidth);
  put16(wordHead, 34, static_cast<uint16_t>(packed.table.literalLimit));
  put16(wordHead, 116, static_cast<uint16_t>(f.entryListSize));
  put16(wordHead, 118, static_cast<uint16_t>(f.longestHeadword));
  put16(wordHead, 140, kIndexBlockSize);
  put16(wordHead, 146, static_cast<uint16_t>(f.longestIndexWord));
  put16(wordHead, 148, kIndexBlockSize);
  put16(wordHead, 160, static_cast<uint16_t>(longestText));
  std::vector<SubBlockOut> wordBlocks = {
      {200, kIndexBlockSize, blocks, packed.blocks},
      {210, 0, static_cast<uint16_t>(packed.table.literalLimit), packed.table.codeText},
      {220, kCodeWidth, codeCount, codeTable},
      {230, kIndexKeyLength, blocks, keys},
      {250, 0, 3, four},
      {310, 4, blocks, numbers},
  };
  // The three tables are written together or not at all, and passTable decides. Their counts come
  // from record sizes of 8 and 13 bytes, so the data must hold whole records.
  if (!data.passTable.empty()) {
    wordBlocks.push_back({240, 8, static_cast<uint16_t>(data.fragmentRecords.size() / 8),
                          data.fragmentRecords});
    wordBlocks.push_back({260, 13, static_cast<uint16_t>(data.passTable.size() / 13), data.passTable});
    wordBlocks.push_back({270, 0, static_cast<uint16_t>(std::min<std::size_t>(data.beginnings, 0xFFFF)),
                          data.beginningTable});
  }
  if (!strings.empty()) {
    wordBlocks.push_back({290, 0, static_cast<uint16_t>(strings.size()), rows});
    wordBlocks.push_back({300, 0, 0, pool});
  }
  std::vector<unsigned char> wordSection = make_section(2, 1, wordHead, wordBlocks, {}, 1, nullptr);

  // Header and file.
  std::vector<unsigned char> file(kHeaderBytes, 0);
  const char banner[] = "C lingu thesaurus database";
  // The banner is copied without its closing 0; the rest of the header is already zero and ends
  // the text.
  std::copy(banner, banner + sizeof banner - 1, file.begin());
  put16(file, 384, 9);
  put16(file, 386, data.language);
  put16(file, 388, 5);
  put16(file, 390, 2);
  put16(file, 704, data.rings ? 8 : 2);
  put16(file, 738, data.identifier);
  put16(file, 788, 3);
  std::vector<unsigned char> fullText;
  // The full-text section is built before the header is finished, because the section count at 790
  // depends on whether it is empty.
  if (data.fullText) fullText = write_fulltext_section(data, nullptr);
  put16(file, 790, fullText.empty() ? 2 : 3);
  put32(file, 792, kSectionTableOffset);
  put16(file, 796, kHeadBlockBytes / 512);
  put16(file, 798, data.attributes);
  uint32_t entryOffset = kHeaderBytes;
  // Both offsets assume that the sections are appended below in this order with nothing in
  // between. make_section pads to an even size, so the word section starts at an even offset.
  uint32_t wordOffset = entryOffset + static_cast<uint32_t>(entrySection.size());
  put16(file, kSectionTableOffset, 1);
  put16(file, kSectionTableOffset + 2, 1);
  put32(file, kSectionTableOffset + 4, entryOffset);
  put32(file, kSectionTableOffset + 8, static_cast<uint32_t>(entrySection.size()));
  put16(file, kSectionTableOffset + 12, 2);
  put16(file, kSectionTableOffset + 14, 1);
  put32(file, kSectionTableOffset + 16, wordOffset);
  put32(file, kSectionTableOffset + 20, static_cast<uint32_t>(wordSection.size()));
  file.insert(file.end(), entrySection.begin(), entrySection.end());
  file.insert(file.end(), wordSection.begin(), wordSection.end());
  if (!fullText.empty()) {
    // The full-text index (word section of sub-type 3) follows the word index.
    put16(file, kSectionTableOffset + 24, 2);
    put16(file, kSectionTableOffset + 26, 3);
    // file.size() is the section's offset just as long as the section has not been appended yet,
    // so this line must stay ahead of the insert.
    put32(file, kSectionTableOffset + 28, static_cast<uint32_t>(file.size()));
    put32(file, kSectionTableOffset + 32, static_cast<uint32_t>(fullText.size()));
    file.insert(file.end(), fullText.begin(), fullText.end());
  }
  // The stamp covers the whole file while its own four bytes are still zero, so it has to be the
  // last change. To check it, set bytes 700 to 703 to zero and compute it again.
  put32(file, 700, stamp_of(file));
  f.fileBytes = file.size();
  if (figures) *figures = f;
  return file;
}

}  // namespace lingu::build
