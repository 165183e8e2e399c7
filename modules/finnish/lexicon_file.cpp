// The main lexicon of the morph file: header, tables and records, the trie
// blocks held in memory within the byte budget, the window through which the
// rest is read, the bit readers, and the skipped frequency lexicon and header
// records. Every count and offset is checked against what the file holds; a
// short or failed read, a count beyond the format's limits or a table that
// does not fit fails the load.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/support/byte_order.h"
#include "engine/support/files.h"
#include "modules/finnish/morfo_context.h"

namespace lingu::finnish {
namespace {

constexpr int kHeaderBytes = 276;
constexpr int kMaxBlocks = 142;
constexpr int kMaxRecords = 853;
constexpr int kMaxStrings = 1024;
constexpr uint32_t kReadPiece = 65500;

bool read_exact(int32_t file, uint32_t n, void* buffer) {
  uint32_t got = 0;
  return SLFRead(file, n, buffer, &got) == 0 && got == n;
}

bool read_block(int32_t file, uint32_t n, unsigned char* buffer) {
  for (uint32_t done = 0; done < n;) {
    const uint32_t piece = std::min(kReadPiece, n - done);
    if (!read_exact(file, piece, buffer + done)) return false;
    done += piece;
  }
  return true;
}

// Works after a load that stopped halfway, since the block table is zeroed on allocation and
// freeing null does nothing. The blocks go first because their pointers live in the table. The
// file itself stays open.
void free_lexicon(MorfoContext* c) {
  if (c->blockTable != nullptr)
    for (int i = 0; i < c->blockCount; ++i) std::free(c->blockTable[i].memory);
  std::free(c->blockTable);
  std::free(c->lexData);
  std::free(c->descriptors);
  std::free(c->stringPointers);
  std::free(c->stringLengths);
  std::free(c->lexRecords);
  std::free(c->windowBuffer);
  c->blockTable = nullptr;
  c->lexData = nullptr;
  c->descriptors = nullptr;
  c->stringPointers = nullptr;
  c->stringLengths = nullptr;
  c->lexRecords = nullptr;
  c->windowBuffer = nullptr;
  c->windowFile = -1;
  c->windowSize = 0;
  c->windowValid = 0;
}

int fail_header(MorfoContext* /*c*/, const char* message) {
  MorfoError(message);
  return 0;
}

}  // namespace

void MorfoError(const char* /*text*/) {}

// Reads the parts strictly in file order and fills the tables in c. On failure only the temporary
// buffers are released: the tables and the open file stay in c until CloseLex.
int ReadLexiconHeader(const char* name, MorfoContext* c) {
  c->lexFile = -1;
  c->windowFile = -1;
  if (SLOpen(c->morphDir != nullptr ? c->morphDir : "", name, &c->lexFile, 0) != 0) {
    c->lexFile = -1;
    return fail_header(c, "Lexicon open error");
  }
  unsigned char h[kHeaderBytes];
  if (!read_exact(c->lexFile, kHeaderBytes, h)) return fail_header(c, "Lexicon open error");
  c->dataBytes = read_le16(h + 1);
  c->stringCount = read_le16(h + 3);
  c->skippedTextBytes = read_le16(h + 5);
  c->textBytes = read_le16(h + 7);
  c->recordCount = read_le16(h + 9);
  c->reservedEntries = read_le16(h + 11);
  c->blockCount = h[13];
  c->totalSize = read_le32(h + 14);
  c->frequencyFlag = read_le16(h + 18);
  std::memcpy(c->firstLetterBlock, h + 20, 256);
  // These limits must be tested before the reads below, because the work buffer has a fixed size
  // derived from them.
  if (c->blockCount > kMaxBlocks || c->recordCount > kMaxRecords || c->stringCount > kMaxStrings) return 0;
  const uint32_t textArea = uint32_t{c->skippedTextBytes} + c->textBytes;
  if (textArea >= 65536) return 0;

  // The extra element keeps a count of 0 from asking for zero bytes, for which calloc may return
  // null and look like a failure.
  c->descriptors = static_cast<BlockDescriptor*>(std::calloc(c->blockCount + 1u, sizeof(BlockDescriptor)));
  c->lexData = static_cast<unsigned char*>(std::malloc(c->dataBytes + 1u));
  c->stringPointers = static_cast<unsigned char**>(std::calloc(c->stringCount + 1u, sizeof(unsigned char*)));
  c->stringLengths = static_cast<uint8_t*>(std::calloc(c->stringCount + 1u, 1));
  c->lexRecords = static_cast<LexiconRecord*>(std::calloc(c->recordCount + 1u, sizeof(LexiconRecord)));
  c->blockTable = static_cast<BlockEntry*>(std::calloc(c->blockCount + 1u, sizeof(BlockEntry)));
  unsigned char* texts = static_cast<unsigned char*>(std::malloc(textArea + 1));
  // One buffer serves twice: first for 18 bytes per block, at most 2556, then for five bytes per
  // record, at most 4265.
  unsigned char* work = static_cast<unsigned char*>(std::malloc(3u * kMaxRecords + 2u * kMaxRecords + kMaxStrings + 18u * kMaxBlocks));
  const auto done = [&](int answer) {
    std::free(texts);
    std::free(work);
    return answer;
  };
  if (c->descriptors == nullptr || c->lexData == nullptr || c->stringPointers == nullptr ||
      c->stringLengths == nullptr || c->lexRecords == nullptr || c->blockTable == nullptr ||
      texts == nullptr || work == nullptr)
    return done(0);

  unsigned char* descriptorBytes = work;
  if (!read_exact(c->lexFile, 18u * c->blockCount, descriptorBytes)) return done(fail_header(c, "Lexicon open error"));
  uint64_t sum = 0;
  for (int i = 0; i < c->blockCount; ++i) {
    const unsigned char* d = descriptorBytes + 18 * i;
    BlockDescriptor& b = c->descriptors[i];
    std::memcpy(b.width, d, 6);
    b.size = read_le32(d + 6);
    b.unused1 = read_le32(d + 10);
    b.unused2 = read_le32(d + 14);
    // The limits match the 8, 16 and 32 bits that the readers below return; a wider field would
    // lose its high bits.
    if (b.width[0] == 0 || b.width[0] > 32 || b.width[1] > 8 || b.width[2] > 16 || b.width[3] > 16 ||
        b.width[4] == 0 || b.width[4] > 8)
      return done(0);
    sum += b.size;
  }
  // The sum is kept in 64 bits, so sizes that would wrap around in 32 cannot match totalSize by
  // accident.
  if (sum != c->totalSize) return done(0);

  unsigned char* attributes = work;
  const uint32_t e = c->recordCount;
  if (!read_exact(c->lexFile, 3 * e, attributes)) return done(fail_header(c, "Lexicon read error"));
  if (!read_exact(c->lexFile, c->dataBytes, c->lexData)) return done(fail_header(c, "Lexicon read error"));
  if (!read_exact(c->lexFile, textArea, texts)) return done(fail_header(c, "Lexicon read error"));
  if (!read_exact(c->lexFile, c->stringCount, c->stringLengths)) return done(fail_header(c, "Lexicon read error"));
  unsigned char* strides = work + 3 * e;
  unsigned char* lengths = strides + e;
  if (!read_exact(c->lexFile, e, strides) || !read_exact(c->lexFile, e, lengths))
    return done(fail_header(c, "Lexicon read error"));

  // The strings lie packed in lexData, each starting at the sum of the earlier lengths: lengths 3,
  // 0 and 5 give offsets 0, 3 and 3. The pointers own nothing and are valid only as long as
  // lexData.
  uint32_t offset = 0;
  for (int k = 0; k < c->stringCount; ++k) {
    if (offset + c->stringLengths[k] > c->dataBytes) return done(0);
    c->stringPointers[k] = c->lexData + offset;
    offset += c->stringLengths[k];
  }
  uint32_t place = c->skippedTextBytes;
  for (uint32_t k = 0; k < e; ++k) {
    LexiconRecord& r = c->lexRecords[k];
    r.length = lengths[k];
    if (r.length > 4 || place + r.length > textArea) return done(0);
    std::memcpy(r.text, texts + place, r.length);
    std::memcpy(r.a, attributes + 3 * k, 3);
    // The stride, not the length, leads to the next text: length 4 with stride 6 skips two bytes.
    place += strides[k];
  }
  return done(1);
}

// Skips the frequency lexicon by adding up its part sizes. Each of the 17 entries is an index byte
// and a 16-bit size; sizes are kept by index, so a repeated index counts once, with its last size.
int GetFrqLex(int32_t file) {
  unsigned char entries[51];
  if (!read_exact(file, sizeof entries, entries)) {
    MorfoError("FRQ lEX read error");
    return 0;
  }
  uint32_t sizes[17] = {};
  for (int i = 0; i < 17; ++i) {
    const int index = entries[3 * i];
    if (index > 16) return 0;
    sizes[index] = read_le16(entries + 3 * i + 1);
  }
  uint32_t total = 0;
  for (uint32_t s : sizes) total += s;
  return SLSeek(file, total, 1) == 0 ? 1 : 0;
}

// Holds the start of each block in memory and notes where the rest lies in the file. With budget
// 100000 and totalSize 400000, 25000 is reserved for the window and 75000 spread, so a block of
// 40000 holds 7500 bytes and leaves 32500 to the window.
int ReadLexiconBlocks(uint32_t budget, MorfoContext* c) {
  // From 128 up a reserve is at least 32, so a reserve of 0 below can stand for everything fitting
  // in memory.
  if (budget < 128) return 0;
  uint32_t position = 0;
  if (SLSeek(c->lexFile, 0, 1) != 0 || SLFpos(c->lexFile, &position) != 0) return 0;
  uint64_t reserve = 0;
  uint64_t spread = budget;
  if (budget < c->totalSize) {
    reserve = budget / 4;
    spread = budget - reserve;
  }
  uint64_t shares = 0;
  for (int i = 0; i < c->blockCount; ++i) {
    const uint32_t size = c->descriptors[i].size;
    BlockEntry& b = c->blockTable[i];
    b.blockStart = position;
    b.size = size;
    uint64_t share = size;
    if (reserve != 0) {
      share = c->totalSize == 0 ? 0 : uint64_t{size} * spread / c->totalSize;
      if (share < 8) share = 0;
    }
    if (share > 0) {
      b.memory = static_cast<unsigned char*>(std::malloc(share));
      if (b.memory == nullptr || !read_block(c->lexFile, static_cast<uint32_t>(share), b.memory)) return 0;
      position += static_cast<uint32_t>(share);
      shares += share;
    }
    b.held = static_cast<uint32_t>(share);
    b.filePosition = position;
    if (size > share) {
      if (SLSeek(c->lexFile, static_cast<uint32_t>(size - share), 1) != 0) return 0;
      position += static_cast<uint32_t>(size - share);
    }
  }
  if (reserve != 0) {
    // The window also gets what rounding and dropped shares under 8 bytes left over, but at most
    // 65535, the largest value windowSize can hold.
    const uint64_t window = std::min<uint64_t>(budget - shares, 65535);
    if (window != 0) {
      c->windowBuffer = static_cast<unsigned char*>(std::malloc(window));
      if (c->windowBuffer == nullptr) return 0;
      c->windowSize = static_cast<uint16_t>(window);
      c->windowValid = 0;
      c->windowFile = c->lexFile;
    }
  }
  if (c->frequencyFlag != 0 && GetFrqLex(c->lexFile) == 0) return 0;
  return 1;
}

// The slots of lexPool count from 1, with slot 0 null, while those of matchPool count from 0. A
// failed load frees nothing here, so CloseLex is needed after it as well.
int GetLexicon(const char* name, MorfoContext* c) {
  if (ReadLexiconHeader(name, c) == 0 || ReadLexiconBlocks(c->cacheBudget, c) == 0) return 0;
  c->lexPool = static_cast<LexicalRecord*>(std::calloc(39, sizeof(LexicalRecord)));
  c->matchPool = static_cast<MatchRecord*>(std::calloc(20, sizeof(MatchRecord)));
  if (c->lexPool == nullptr || c->matchPool == nullptr) return 0;
  c->lexSlots[0] = nullptr;
  for (int i = 1; i <= 39; ++i) c->lexSlots[i] = &c->lexPool[i - 1];
  for (int i = 0; i < 20; ++i) c->matchSlots[i] = &c->matchPool[i];
  return 1;
}

// The pointers and the file number are reset after release, so a second call finds nothing to do.
void CloseLex(MorfoContext* c) {
  std::free(c->lexPool);
  std::free(c->matchPool);
  c->lexPool = nullptr;
  c->matchPool = nullptr;
  for (auto& s : c->lexSlots) s = nullptr;
  for (auto& s : c->matchSlots) s = nullptr;
  if (c->lexFile >= 0) SLClose(c->lexFile);
  c->lexFile = -1;
  free_lexicon(c);
}

// Consumes 256-byte records up to and including the first whose last byte is not '1'; the file
// then stands just after it.
int Skipheader(int32_t file) {
  unsigned char record[256];
  do {
    if (!read_exact(file, sizeof record, record)) return 0;
  } while (record[255] == '1');
  return 1;
}

// Bit stream readers.

void StartBits(BitCursor* k, const BlockEntry* b) {
  k->bit = 0;
  k->memory = k->current = b->memory;
  k->filePosition = b->filePosition;
  k->available = static_cast<int32_t>(b->held);
  k->consumed = 0;
  k->limit = uint64_t{b->size} * 8;
  k->failed = false;
}

// Refills the window for a cursor: unread bytes move to its front and new ones are read in behind
// them. The window is shared through c, so a refill for one cursor overwrites bytes another may
// still be reading.
int CheckPtr(BitCursor* k, MorfoContext* c) {
  if (c->windowFile < 0 || c->windowBuffer == nullptr) return 0;
  const int32_t keep = k->available > 0 ? k->available : 0;
  if (keep >= c->windowSize) return 0;
  uint32_t readPosition = 0;
  uint32_t toRead = 0;
  if (keep > 0) {
    std::memmove(c->windowBuffer, k->current, static_cast<size_t>(keep));
    readPosition = k->filePosition;
    toRead = c->windowSize - static_cast<uint32_t>(keep);
  } else {
    // available is zero or negative here, and a negative value counts bytes skipped past those at
    // hand: filePosition 1000 with available -20 reads from 1020.
    readPosition = static_cast<uint32_t>(int64_t{k->filePosition} - k->available);
    toRead = c->windowSize;
  }
  uint32_t got = toRead;
  const bool held = keep == 0 && c->windowValid != 0 && c->windowPos == readPosition;
  if (!held) {
    c->windowValid = 0;
    // The seek is left out when the last read of the file ended here.
    if (c->filePositionKnown == 0 || c->filePosition != readPosition) {
      c->filePositionKnown = 0;
      ++c->seeks;
      if (SLSeek(c->lexFile, readPosition, 0) != 0) return 0;
    }
    ++c->reads;
    c->filePositionKnown = 0;
    if (SLFRead(c->lexFile, toRead, c->windowBuffer + keep, &got) != 0) return 0;
    c->filePosition = readPosition + got;
    c->filePositionKnown = 1;
    c->windowPos = readPosition - static_cast<uint32_t>(keep);
    // Only a full read with nothing kept in front makes the window reusable, since then windowPos
    // alone describes its whole content.
    c->windowValid = keep == 0 && got == toRead ? 1 : 0;
  }
  k->memory = k->current = c->windowBuffer;
  k->available = keep + static_cast<int32_t>(got);
  k->filePosition = readPosition + got;
  return 1;
}

// Returns the next n bits, at most 32, lowest bit first, without moving on; IncrNBits does that. A
// failure also gives 0, so only failed tells it from a real 0, and it stays set until StartBits.
uint32_t UI4BGetNBits(int n, BitCursor* k, MorfoContext* c) {
  if (n == 0 || k->failed) return 0;
  if (k->consumed + static_cast<uint64_t>(n) > k->limit) {
    k->failed = true;
    return 0;
  }
  // With bit 6 and n 5 this is 18 / 8 = 2 bytes; the most is 5, for bit 7 and n 32, which fits the
  // 64-bit v.
  const int bytes = (k->bit + n + 7) / 8;
  if (k->available < bytes && (CheckPtr(k, c) == 0 || k->available < bytes)) {
    k->failed = true;
    return 0;
  }
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= uint64_t{k->current[i]} << (8 * i);
  v >>= k->bit;
  return static_cast<uint32_t>(n == 32 ? v : (v & ((uint64_t{1} << n) - 1)));
}

uint8_t UCGetNBits(int n, BitCursor* k, MorfoContext* c) { return static_cast<uint8_t>(UI4BGetNBits(n, k, c)); }
uint16_t UI2BGetNBits(int n, BitCursor* k, MorfoContext* c) { return static_cast<uint16_t>(UI4BGetNBits(n, k, c)); }

// Moves on by n bits: from bit 6, n = 20 gives t = 26, so bit 2 and 3 whole bytes. n may run past
// the bytes at hand, leaving available negative, but going past the block's limit sets failed.
void IncrNBits(uint64_t n, BitCursor* k) {
  const uint64_t t = k->bit + n;
  k->bit = static_cast<uint8_t>(t % 8);
  const uint64_t bytes = t / 8;
  k->consumed += n;
  const int64_t available = int64_t{k->available} - static_cast<int64_t>(bytes);
  if (available < -(int64_t{1} << 30) || k->consumed > k->limit) {
    k->failed = true;
    return;
  }
  k->available = static_cast<int32_t>(available);
  if (k->available >= 0) k->current += bytes;
  else k->current = k->memory;  // beyond the bytes at hand; the next read refills
}

}  // namespace lingu::finnish
