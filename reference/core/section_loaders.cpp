// The entry-section and word-section loaders: the sub-block directory of a
// section and the sub-blocks the readers need, each checked against its
// section before it is read.
#include <algorithm>
#include <cstring>

#include "engine/support/byte_order.h"
#include "reference/core/shared_state.h"
#include "reference/core/toc.h"

namespace lingu::reference {

namespace {

// Five big-endian fields of 2, 4, 4, 2 and 4 bytes.
constexpr size_t kDirectoryRowBytes = 16;
constexpr uint32_t kSmallSubBlock = 65535;  // sub-blocks read into 16-bit-sized buffers
constexpr uint32_t kMinBitmapLimit = 10240;
// Word-index blocks up to this size are held in memory; larger indexes are
// read block by block from the handle's file.
constexpr uint32_t kBlocksHeldLimit = 65536;

// Reads and checks the directory: every row inside the head block, every
// sub-block behind the head block inside its section, none overlapping.
bool read_directory(const SectionRow& section, const unsigned char* head, uint16_t headSize,
                    std::vector<SubBlockRow>* rows) {
  // Read as signed, so a count of 0x8000 or more turns negative and is refused.
  int16_t count = static_cast<int16_t>(read_be16(head + 80));
  uint32_t offset = read_be32(head + 82);
  if (count < 0 || !range_fits(headSize, offset, size_t(count) * kDirectoryRowBytes))
    return false;
  for (int i = 0; i < count; ++i) {
    const unsigned char* p = head + offset + i * kDirectoryRowBytes;
    SubBlockRow row{read_be16(p), read_be32(p + 2), read_be32(p + 6), read_be16(p + 10),
                    read_be32(p + 12)};
    // A row of size zero counts as absent: find_row will not see it, and a required sub-block with
    // such a row fails to load.
    if (row.size == 0) continue;
    if (row.offset < headSize || !range_fits(section.size, row.offset, row.size)) return false;
    // Ids must be unique, so the first match in find_row is the only one.
    for (const SubBlockRow& other : *rows)
      if (other.id == row.id) return false;
    rows->push_back(row);
  }
  // A copy is sorted so that `rows` keeps the directory's order. Once sorted by offset, comparing
  // neighbours is enough: a sub-block at 600 behind one at 512 with 100 bytes is refused, because
  // 612 lies past 600.
  std::vector<SubBlockRow> sorted = *rows;
  std::sort(sorted.begin(), sorted.end(),
            [](const SubBlockRow& a, const SubBlockRow& b) { return a.offset < b.offset; });
  for (size_t i = 1; i < sorted.size(); ++i)
    if (sorted[i - 1].offset + sorted[i - 1].size > sorted[i].offset) return false;
  return true;
}

// The pointer leads into `rows` and is valid only while that vector is unchanged.
const SubBlockRow* find_row(const std::vector<SubBlockRow>& rows, uint16_t id) {
  for (const SubBlockRow& row : rows)
    if (row.id == id) return &row;
  return nullptr;
}

// Loads sub-block `id` into `out` when present. Answers false when it is
// required and absent, too large for its buffer, or cannot be read.
bool load(int32_t file, const SectionRow& section, const std::vector<SubBlockRow>& rows,
          uint16_t id, bool required, bool wide, SubBlock* out, uint32_t* tableBytes) {
  const SubBlockRow* row = find_row(rows, id);
  // An absent optional sub-block is a success that leaves `out` untouched, so callers test
  // `present` before using it.
  if (row == nullptr) return !required;
  if (!wide && row->size > kSmallSubBlock) return false;
  if (!read_sub_block(file, section, *row, out)) return false;
  // Adds to the running total of bytes held in memory; callers pass null for a sub-block that they
  // only convert and drop.
  if (tableBytes) *tableBytes += row->size;
  return true;
}

// Takes an int so that a negative value from a signed field also becomes 64.
uint16_t at_least_64(int value) { return static_cast<uint16_t>(value < 64 ? 64 : value); }

// The collation table of sub-block 320, checked and turned into host order.
bool load_collation(const SubBlock& block, WordIndex* index) {
  // The layout is a 36-byte header, n first slots of 2 bytes, n counts of 1 byte, a padding byte
  // when n is odd, m elements of 2 bytes, then k levels of L weights of 2 bytes. With n 3, m 4, L
  // 5 and k 2 that is 36 + 6 + 3 + 1 + 8 + 20 = 74 bytes, and a shorter sub-block is refused
  // before anything is copied.
  const std::vector<unsigned char>& b = block.bytes;
  if (b.size() < 36) return false;
  uint16_t mark = read_le16(&b[0]);
  uint16_t n = read_le16(&b[2]), m = read_le16(&b[4]), L = read_le16(&b[6]), k = read_le16(&b[8]);
  if (mark == 0xFFFF || k < 1 || k > 3 || n > 256 || L == 0) return false;
  size_t pos = 36;
  size_t need = pos + size_t{n} * 2 + n + (n & 1) + size_t{m} * 2 + size_t{k} * L * 2;
  if (need > b.size()) return false;
  std::vector<uint16_t>& words = index->collationWords;
  words.clear();
  index->collation.assign(b.begin() + 36 + n * 2, b.begin() + 36 + n * 3);  // counts
  for (int i = 0; i < n; ++i) words.push_back(read_le16(&b[pos + 2 * i]));
  pos += size_t{n} * 2 + n + (n & 1);
  for (int i = 0; i < m; ++i) words.push_back(read_le16(&b[pos + 2 * i]));
  pos += size_t{m} * 2;
  for (size_t i = 0; i < size_t{k} * L; ++i) words.push_back(read_le16(&b[pos + 2 * i]));
  // Every character's element slots inside the element list, every element
  // id inside the weight tables.
  for (int c = 0; c < n; ++c)
    if (size_t{words[c]} + index->collation[c] > m) return false;
  for (int e = 0; e < m; ++e)
    if (words[n + e] >= L) return false;
  ColTab& t = index->collationTable;
  t = ColTab{};
  t.tableMark = mark;
  t.charCount = n;
  t.elementCount = m;
  t.weightCount = L;
  t.levelCount = k;
  // The table points into the index's own `collationWords` and `collation`. Neither vector may
  // grow or be reassigned while the table is in use.
  t.firstElement = words.data();
  t.elementCounts = index->collation.data();
  t.elements = words.data() + n;
  // Weights follow the slots and elements in the same word list. With n 3, m 4 and L 5, level 0
  // starts at word 7 and level 1 at word 12.
  for (int level = 0; level < k; ++level) t.levelWeights[level] = words.data() + n + m + level * L;
  return true;
}

// Stands in for the collation table when the section has no sub-block 320. The table lives in a
// byte buffer that the index owns.
void make_identity(WordIndex* index) {
  index->identity.assign(kColTabBlockSize + alignof(ColTab), 0);
  RFInitColTab(reinterpret_cast<ColTab*>(index->identity.data()));
}

// Each record has 8 bytes: a fragment of up to 4 characters, then its replacement, both padded
// with spaces. The lists store pointers into `pairs.bytes`, so that buffer must stay in place as
// long as they are used.
bool build_code_pairs(WordIndex* index) {
  const std::vector<unsigned char>& b = index->pairs.bytes;
  if (b.size() % 8 != 0) return false;
  for (size_t i = 0; i < b.size(); i += 8) {
    // Length runs to the first space, or is 4 without one: "ab  c   " gives a fragment of 2 and a
    // replacement of 1.
    auto length = [&](size_t at) {
      uint8_t n = 0;
      while (n < 4 && b[at + n] != ' ') ++n;
      return n;
    };
    index->codePairs.push_back(CodePair{&b[i + 4], &b[i], length(i + 4), length(i)});
    index->fragmentTexts.push_back(&b[i]);
    index->replacementTexts.push_back(&b[i + 4]);
    index->fragmentLengths.push_back(length(i));
    index->replacementLengths.push_back(length(i + 4));
  }
  return true;
}

// Turns three stored numbers into four, kept in 16 bits. From 5, 3 and 2 come 4, 3, 4 + 2 * 3 =
// 10, and 1.
bool derive_four(const SubBlock& block, WordIndex* index) {
  if (block.bytes.size() < 6) return false;
  uint16_t first = read_be16(&block.bytes[0]), second = read_be16(&block.bytes[2]),
           third = read_be16(&block.bytes[4]);
  index->four[0] = static_cast<uint16_t>(first - 1);
  index->four[1] = second;
  index->four[2] = static_cast<uint16_t>((first - 1) + 2 * second);
  index->four[3] = static_cast<uint16_t>(third - 1);
  return true;
}

// The word index's blocks, codes and keys agree with each other, and every
// pair code refers to lower codes only, so that no expansion can loop.
bool word_index_consistent(const WordIndex& w) {
  uint32_t blocks = w.blocks.row.count;
  // There is one key of 4 bytes per block, and each block has exactly readerSize bytes. The block
  // count stays within a signed 16-bit number. The held bytes may be empty, because a large index
  // is left in the file; only its row is checked then.
  if (w.readerSize < 16 || w.readerSize > 32768 || blocks < 1 || blocks > 32767 ||
      w.keys.row.count != blocks || w.keys.bytes.size() < size_t{blocks} * 4 ||
      w.blocks.row.size != size_t{blocks} * w.readerSize ||
      (!w.blocks.bytes.empty() && w.blocks.bytes.size() != w.blocks.row.size))
    return false;
  if (w.codeWidth < 9 || w.codeWidth > 12 || w.indexKeyLength < 1 || w.indexKeyLength > 4 ||
      w.decoderKind < 0 || w.decoderKind > 2)
    return false;
  uint32_t codes = w.codeTable.row.count;
  if (codes > (uint32_t{1} << w.codeWidth) || w.literalLimit < 1 ||
      uint32_t(w.literalLimit) >= codes || w.codeTable.bytes.size() < size_t{codes} * 3)
    return false;
  const unsigned char* table = w.codeTable.bytes.data();
  // The code table keeps 2 bytes per code for all codes, followed by 1 byte per code, hence 3
  // bytes for each.
  const unsigned char* lengths = table + size_t{codes} * 2;
  // Code 0 is not checked here, and no pair may refer to it.
  for (uint32_t c = 1; c < codes; ++c) {
    if (c <= uint32_t(w.literalLimit)) {
      // Up to literalLimit a code stands for a piece of the code text: the 2 bytes are its offset
      // and the third its length.
      if (!range_fits(w.codeText.bytes.size(), read_le16(table + 2 * c), lengths[c])) return false;
    } else {
      // Above literalLimit the three bytes hold two 12-bit codes. Bytes 0x34 and 0x12 with a
      // length byte of 0x56 give 0x123 and 0x456.
      uint32_t first = (uint32_t{table[2 * c + 1]} << 4) | (table[2 * c] >> 4);
      uint32_t second = (uint32_t{table[2 * c] & 15u} << 8) | lengths[c];
      if (first == 0 || second == 0 || first >= c || second >= c) return false;
    }
  }
  // First numbers may repeat but must not fall from block to block. The list is empty for sub-type
  // 2, and the loop then does nothing.
  for (size_t i = 1; i < w.firstNumbers.size(); ++i)
    if (w.firstNumbers[i] < w.firstNumbers[i - 1]) return false;
  return true;
}

// The string table's rows inside sub-block 290, every text a NUL-terminated
// text of the pool (300) no longer than the string-table size.
bool string_table_consistent(const WordIndex& w, uint16_t stringTableSize) {
  // Without sub-block 290 there is no string table to check.
  if (!w.extra290.present) return true;
  const auto& rows = w.extra290.bytes;
  const auto& pool = w.extra300.bytes;
  if (rows.size() < size_t{w.extra290.row.count} * 8) return false;
  for (size_t r = 0; r < w.extra290.row.count; ++r)
    for (size_t field : {size_t{4}, size_t{6}}) {
      // Bytes 4 and 6 of each 8-byte row are offsets into the pool. If sub-block 300 is absent the
      // pool is empty, so any row at all is refused.
      size_t at = read_be16(&rows[r * 8 + field]);
      if (at >= pool.size()) return false;
      // The search stops at the end of the pool, so an unterminated last text is refused rather
      // than read past. The length compared does not include the NUL.
      const void* end = memchr(&pool[at], 0, pool.size() - at);
      if (end == nullptr ||
          static_cast<const unsigned char*>(end) - &pool[at] > stringTableSize)
        return false;
    }
  return true;
}

// For these language numbers load_word_section refuses a word index that lacks sub-block 280; for
// others that sub-block is optional.
bool language_needs_clitics(uint16_t language) {
  return language == 5 || language == 8 || language == 9 || language == 12;
}

}  // namespace

bool read_sub_block(int32_t file, const SectionRow& section, const SubBlockRow& row,
                    SubBlock* out) {
  out->bytes.assign(row.size, 0);
  uint32_t got = 0;
  // Row offsets count from the start of the section, so the section's own offset is added. A short
  // read is a failure too.
  if (SLSeek(file, section.offset + row.offset, 0) != 0 ||
      SLHRead(file, row.size, out->bytes.data(), &got) != 0 || got != row.size) {
    out->bytes.clear();
    out->bytes.shrink_to_fit();
    return false;
  }
  // The row and the present mark are set only after a full read, so a failed one never marks the
  // sub-block as present.
  out->row = row;
  out->present = true;
  return true;
}

// Fixed fields come from the head first, then the sub-blocks through the directory. The head must
// hold at least 130 bytes, since those fields are read without consulting headSize. On failure,
// what was already stored in `rdb` stays there.
int32_t load_entry_section(int32_t file, const SectionRow& row, const unsigned char* head,
                           uint16_t headSize, RE_rdb* rdb, RE_err_rec* err) {
  auto fail = [&](int16_t code) {
    // Code 0 answers an error without recording one here.
    if (code != 0) REErrSet(err, kReError, code, kModSectionLoader);
    return kReError;
  };
  if (rdb->entrySection) return fail(kErrEntrySection);  // one entry section per file
  rdb->entrySection = true;
  rdb->entryRow = row;
  uint32_t entries = read_be32(head + 104);
  if (entries >= 0x100000) return fail(kErrEntrySection);
  rdb->entryCount = static_cast<int32_t>(entries);
  rdb->entryChunkSize = read_be16(head + 120);
  rdb->entrySectionValue = read_be16(head + 108);
  rdb->codeWidth = read_be16(head + 118);
  if (rdb->codeWidth < 1 || rdb->codeWidth > 16) return fail(kErrEntrySection);
  // A width of 12 gives the mask 0xFFF; the range check above keeps the shift defined.
  rdb->codeMask = (uint32_t{1} << rdb->codeWidth) - 1;
  rdb->textBlockBytes = uint32_t{read_be16(head + 30)} * 512;
  uint16_t factor = read_be16(head + 114);
  rdb->groupShift = 0;
  // Computes the base-2 logarithm of the factor, rounded down: 16 gives 4, 10 gives 3, and both 0
  // and 1 give 0.
  for (uint16_t half = factor / 2; half != 0; half /= 2) ++rdb->groupShift;
  rdb->tocThreshold = read_be32(head + 124);
  rdb->bitmapLimitValue = read_be16(head + 128);

  std::vector<SubBlockRow> rows;
  if (!read_directory(row, head, headSize, &rows)) return fail(kErrDirectory);
  uint32_t* bytes = &rdb->tableBytes;
  // Sub-block 10 alone is loaded as wide here and may exceed 65535 bytes.
  if (!load(file, row, rows, 10, true, true, &rdb->groups, bytes) ||
      !load(file, row, rows, 20, true, false, &rdb->stringOffsets, bytes) ||
      !load(file, row, rows, 30, true, false, &rdb->stringLengths, bytes))
    return fail(kErrSubBlock);
  rdb->groupCount = rdb->groups.row.count;
  rdb->stringCodeCount = rdb->stringOffsets.row.count;
  // Row counts come from the directory, so each is checked against the bytes really loaded. At
  // least one string code is required, which the first-offset read and the last-code fallback
  // below rely on.
  if (size_t{rdb->groupCount} * 4 > rdb->groups.bytes.size() ||
      size_t{rdb->stringCodeCount} * 2 > rdb->stringOffsets.bytes.size() ||
      rdb->stringLengths.bytes.size() < size_t{rdb->stringCodeCount} * 2 ||
      rdb->stringCodeCount == 0 || rdb->stringCodeCount > (uint32_t{1} << rdb->codeWidth))
    return fail(kErrSubBlock);

  // Kept in a local and left out of the byte total, because REtocbuild works from it and the raw
  // bytes are dropped on return.
  SubBlock toc;
  if (!load(file, row, rows, 40, false, false, &toc, nullptr)) return fail(kErrSubBlock);
  const SubBlockRow* bitmaps = find_row(rows, 50);
  if (bitmaps == nullptr) return fail(kErrSubBlock);
  rdb->bitmapsPresent = true;
  rdb->bitmapsFileOffset = row.offset + bitmaps->offset;
  rdb->bitmapsSize = bitmaps->size;
  // Bitmaps up to the limit are held in memory, with a window of 0. Larger ones stay in the file
  // and the limit becomes the window: a header value of 4096 is raised to 10240, so 20000 bytes of
  // bitmaps get a window of 10240.
  uint32_t limit = std::max<uint32_t>(kMinBitmapLimit, rdb->bitmapLimitValue);
  if (bitmaps->size <= limit) {
    SubBlock held;
    if (!read_sub_block(file, row, *bitmaps, &held)) return fail(kErrSubBlock);
    rdb->bitmaps.swap(held.bytes);
    rdb->tableBytes += bitmaps->size;
    rdb->bitmapWindow = 0;
  } else {
    rdb->bitmapWindow = limit;
  }
  if (toc.present && !REtocbuild(rdb, toc.bytes, toc.row.count, toc.row.parameter))
    return fail(kErrSubBlock);

  if (!load(file, row, rows, 60, false, false, &rdb->strings, bytes)) return fail(kErrSubBlock);
  if (rdb->strings.present) {
    uint16_t firstOffset = read_le16(&rdb->stringOffsets.bytes[0]);
    uint32_t all = uint32_t{1} << rdb->codeWidth;
    // Codes in use are those from the first offset to the top of the code range: width 12 with a
    // first offset of 4000 gives 4096 - 4000 = 96.
    rdb->codesInUse = firstOffset < all ? all - firstOffset : 0;
    bool found = false;
    // The end code is the first string that consists of exactly four 0xFE bytes. Both bounds are
    // needed, because codesInUse can exceed the rows loaded. A database that has strings but no
    // such entry is refused.
    for (uint32_t i = 0; i < rdb->codesInUse && i < rdb->stringCodeCount; ++i) {
      uint16_t length = read_le16(&rdb->stringLengths.bytes[2 * i]);
      uint16_t at = read_le16(&rdb->stringOffsets.bytes[2 * i]);
      if (length == 4 && range_fits(rdb->strings.bytes.size(), at, 4) &&
          memcmp(&rdb->strings.bytes[at], "\xFE\xFE\xFE\xFE", 4) == 0) {
        rdb->endCode = i;
        found = true;
        break;
      }
    }
    if (!found) return fail(kErrEndCode);
  } else {
    // Without stored strings, the last string code serves as the end code.
    rdb->endCode = rdb->stringCodeCount - 1;
    rdb->codesInUse = 0;
  }
  if (!load(file, row, rows, 80, false, false, &rdb->tokenTable1, bytes) ||
      !load(file, row, rows, 90, false, false, &rdb->tokenTable2, bytes))
    return fail(kErrSubBlock);
  // The token tables' counts must fit their sub-blocks.
  if (rdb->tokenTable1.present) {
    const auto& t = rdb->tokenTable1.bytes;
    // An 8-byte header, then 4 bytes for each item of the first count and 1 for each of the
    // second: counts of 10 and 100 need 148 bytes.
    if (t.size() < 8 || 8 + size_t{read_le16(&t[0])} * 4 + read_le16(&t[2]) > t.size())
      return fail(0);
  }
  if (rdb->tokenTable2.present) {
    const auto& t = rdb->tokenTable2.bytes;
    if (t.size() < 26) return fail(0);
    size_t a = read_le16(&t[0]), b = read_le16(&t[2]), c = read_le16(&t[4]), d = read_le16(&t[6]),
           e = read_le16(&t[8]);
    // The five counts in the 26-byte header have item sizes of 8, 4, 2, 1 and 2 bytes, in the
    // order a to e.
    if (26 + a * 8 + b * 4 + c * 2 + e * 2 + d > t.size()) return fail(0);
  }
  return kReOk;
}

// Sub-types 1 and 2 fill the word index and 3 the search index; other sub-types are skipped as a
// success. The head must hold at least 162 bytes, since fixed fields are read from it unchecked.
int32_t load_word_section(int32_t file, const SectionRow& row, const unsigned char* head,
                          uint16_t headSize, RE_rdb* rdb, RE_err_rec* err) {
  auto fail = [&](int16_t code) {
    if (code != 0) REErrSet(err, kReError, code, kModSectionLoader);
    return kReError;
  };
  uint16_t subType = row.subType;
  if (subType != 1 && subType != 2 && subType != 3) return kReOk;  // skipped
  // Sub-types 1 and 2 share one slot, so a file may have one or the other, plus one of sub-type 3.
  WordIndex* index = subType == 3 ? &rdb->search : &rdb->words;
  if (index->present) return fail(kErrWordSection);  // one of each per file
  index->present = true;
  index->subType = subType;
  index->row = row;
  index->decodingValue = read_be16(head + 26);
  index->listFlags = head[93];
  index->decoderKind = static_cast<int16_t>(read_be16(head + 28));
  index->indexKeyLength = static_cast<uint8_t>(read_be16(head + 30));
  index->codeWidth = static_cast<int16_t>(read_be16(head + 32));
  index->literalLimit = static_cast<int16_t>(read_be16(head + 34));
  index->bufferSize = read_be16(head + 140);
  index->readerSize = read_be16(head + 148);
  // One handle buffer has to serve both indexes, so the larger size wins whichever section is
  // loaded first.
  rdb->handleBufferSize = std::max(rdb->handleBufferSize, index->bufferSize);
  if (subType != 3) {
    // Read as signed: 0x8000 and above turn negative and end up as 64. The result lies between 64
    // and one more than the longest declared word, where that cap allows it.
    int longest = static_cast<int16_t>(read_be16(head + 146));
    rdb->longestIndexWord = std::min<uint16_t>(at_least_64(longest), kMaxDeclaredWord + 1);
    rdb->entryListSize = at_least_64(read_be16(head + 116));
    rdb->stringTableSize = read_be16(head + 160);
  }
  std::vector<SubBlockRow> rows;
  if (!read_directory(row, head, headSize, &rows)) return fail(kErrDirectory);
  uint32_t* bytes = &rdb->tableBytes;
  if (subType != 3) {
    // A large index stays in the file: each handle reads the blocks a
    // look-up needs, so opening a database does not read them all.
    const SubBlockRow* blocksRow = find_row(rows, 200);
    if (blocksRow != nullptr && blocksRow->size > kBlocksHeldLimit) {
      // Only the row is kept and the bytes stay empty, which word_index_consistent accepts. These
      // blocks are not added to the byte total.
      index->blocks.row = *blocksRow;
      index->blocks.present = true;
    } else if (!load(file, row, rows, 200, true, true, &index->blocks, bytes)) {
      return fail(kErrSubBlock);
    }
    if (!load(file, row, rows, 210, true, false, &index->codeText, bytes) ||
        !load(file, row, rows, 220, true, false, &index->codeTable, bytes) ||
        !load(file, row, rows, 230, true, false, &index->keys, bytes))
      return fail(kErrSubBlock);
    rdb->wordIndexCount = index->keys.row.count;
    if (subType == 1) {
      SubBlock numbers;
      if (!load(file, row, rows, 310, true, false, &numbers, nullptr)) return fail(kErrSubBlock);
      // The directory row's parameter gives the width of each number, 2 or 4 bytes, and there must
      // be one number per key.
      uint32_t width = numbers.row.parameter;
      size_t count = index->keys.row.count;
      if ((width != 2 && width != 4) || numbers.bytes.size() < count * width) return fail(0);
      for (size_t i = 0; i < count; ++i)
        index->firstNumbers.push_back(width == 2 ? read_be16(&numbers.bytes[i * 2])
                                                 : read_be32(&numbers.bytes[i * 4]));
      // Counted at 4 bytes per key, whichever width the file uses.
      rdb->tableBytes += static_cast<uint32_t>(count * 4);
    }
    if (!load(file, row, rows, 240, false, false, &index->pairs, bytes)) return fail(kErrSubBlock);
    if (index->pairs.present && !build_code_pairs(index)) return fail(kErrCodePairs);
    if (!load(file, row, rows, 250, true, false, &index->numbers250, bytes))
      return fail(kErrSubBlock);
    if (!derive_four(index->numbers250, index)) return fail(0);
    if (!load(file, row, rows, 280, false, false, &index->clitics, bytes))
      return fail(kErrSubBlock);
    if (!index->clitics.present && language_needs_clitics(rdb->language)) return fail(0);
    // A row for sub-block 270 with a count of zero is passed over without being read.
    if (!load(file, row, rows, 260, false, false, &index->extra260, bytes) ||
        (find_row(rows, 270) && find_row(rows, 270)->count != 0 &&
         !load(file, row, rows, 270, false, false, &index->extra270, bytes)) ||
        !load(file, row, rows, 290, false, false, &index->extra290, bytes) ||
        !load(file, row, rows, 300, false, false, &index->extra300, bytes))
      return fail(kErrSubBlock);
    // Needs sub-blocks 290 and 300 loaded and stringTableSize already read from the head.
    if (!string_table_consistent(*index, rdb->stringTableSize)) return fail(0);
    // The word index's own layout: blocks, codes and keys consistent.
    if (!word_index_consistent(*index)) return fail(0);
  } else {
    // Unlike the word index, the search index holds its blocks in memory whatever their size.
    if (!load(file, row, rows, 200, true, true, &index->blocks, bytes) ||
        !load(file, row, rows, 210, true, false, &index->codeText, bytes) ||
        !load(file, row, rows, 220, true, false, &index->codeTable, bytes) ||
        !load(file, row, rows, 330, false, false, &index->search330, bytes) ||
        !load(file, row, rows, 340, false, false, &index->search340, bytes) ||
        !load(file, row, rows, 230, true, false, &index->keys, bytes))
      return fail(kErrSubBlock);
    // scan_begin tests this flag and refuses a database without it.
    rdb->searchIndex = true;
  }
  SubBlock collation;
  if (!load(file, row, rows, 320, false, false, &collation, bytes)) return fail(kErrSubBlock);
  if (collation.present) {
    if (!load_collation(collation, index)) return fail(0);
  } else {
    make_identity(index);
  }
  // The word index had to have sub-block 250 and has already used it; for the search index it is
  // optional, and `four` is derived only when it is there.
  if (subType == 3) {
    const SubBlockRow* r250 = find_row(rows, 250);
    if (r250 != nullptr) {
      if (!load(file, row, rows, 250, false, false, &index->numbers250, bytes)) return fail(kErrSubBlock);
      if (!derive_four(index->numbers250, index)) return fail(0);
    }
  }
  return kReOk;
}

}  // namespace lingu::reference
