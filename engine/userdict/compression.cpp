/*
 * Turns a text user dictionary into one compressed file in passes that hand their results on
 * through work files. The split pass parses the lines, stores each word as its difference from the
 * one before, and sets replacement texts and word beginnings apart. The count pass gathers byte
 * frequencies for a Huffman code, and the encode pass packs the records into blocks of one size
 * that can each be decoded alone. PDCompress runs these in order, then has the sections joined
 * behind a blank header. The real header is written last, because its offsets and counts are known
 * only then.
 */
#include "engine/userdict/compression.h"

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/support/byte_order.h"
#include "engine/support/charset.h"
#include "engine/support/files.h"
#include "engine/support/text.h"
#include "engine/userdict/beginnings_builder.h"
#include "engine/userdict/compiler_files.h"
#include "engine/userdict/compressed_format.h"
#include "engine/userdict/hyphen_marks.h"
#include "engine/userdict/table.h"
#include "engine/userdict/text_format.h"

namespace lingu::LINGU_INSTANCE_NS {
namespace {

using namespace lingu::sd;

// The writer empties its buffer once it holds this many bytes; the reader refills by as many.
constexpr uint32_t kPiece = 65536;
// Longest entry record: lead byte, 64 letters, terminator, flags, capital
// map, hyphen points, replacement reference, 12 data bytes, reserved byte.
constexpr int kMaxRecord = 1 + kMaxEntryWord + 1 + 1 + 8 + 8 + 6 + kPdDataBytes + 1;
constexpr char kHeaderText[] = "Lingu compressed user dictionary";
constexpr char kReferenceHeaderText[] = "Lingu compressed thesaurus dictionary";

// Stores the code in the status and gives 8, the failure answer of every pass, so that a caller
// can return it in one step.
int32_t fail(PdStatus* status, uint16_t code) {
  pd_fail(*status, code);
  return 8;
}

// Appends bytes to a file in large pieces.
class Writer {
 public:
  // The spare 512 bytes take the put that crosses the limit without the buffer growing, as long as
  // that put is no longer than this.
  explicit Writer(int32_t handle) : handle_(handle) { buffer_.reserve(kPiece + 512); }
  bool put(const void* bytes, size_t n) {
    const auto* p = static_cast<const unsigned char*>(bytes);
    buffer_.insert(buffer_.end(), p, p + n);
    return buffer_.size() < kPiece || flush();
  }
  // Must be called before the file is closed: there is no destructor to write what is still
  // buffered.
  bool flush() {
    const bool ok = write_all(handle_, buffer_.data(), static_cast<uint32_t>(buffer_.size()));
    // Emptied even when the write failed, so the bytes are lost and the caller has to give up.
    buffer_.clear();
    return ok;
  }

 private:
  int32_t handle_;
  std::vector<unsigned char> buffer_;
};

// Reads a file in large pieces.
class Reader {
 public:
  // The buffer starts empty, with at_ equal to size_, so the first get reads from the file.
  explicit Reader(int32_t handle) : handle_(handle), buffer_(kPiece) {}
  // Exactly n bytes; false at the end or on a failure (`failed` tells which).
  bool get(void* out, uint32_t n) {
    auto* o = static_cast<unsigned char*>(out);
    while (n > 0) {
      if (at_ == size_) {
        uint32_t got = 0;
        if (SLFRead(handle_, kPiece, buffer_.data(), &got) != 0) {
          failed = true;
          return false;
        }
        at_ = 0;
        size_ = got;
        // No bytes and no error is the end of the file, also when part of the n bytes has been
        // copied already; `failed` stays false.
        if (got == 0) return false;
      }
      uint32_t take = size_ - at_;
      if (take > n) take = n;
      std::memcpy(o, buffer_.data() + at_, take);
      o += take;
      at_ += take;
      n -= take;
    }
    return true;
  }
  bool failed = false;

 private:
  int32_t handle_;
  std::vector<unsigned char> buffer_;
  uint32_t at_ = 0;
  uint32_t size_ = 0;
};

bool open_existing(const char* dir, const char* name, int32_t* handle, bool truncate) {
  *handle = -1;
  // Read and write access serves both uses: the passes empty their work files first, while the
  // header writer keeps the contents.
  const uint32_t flags = kSlOpenReadWrite | (truncate ? kSlOpenTruncate : 0u);
  return SLOpen(dir, name, handle, flags) == 0 && *handle >= 0;
}

unsigned char hex_value(char c) {
  // Takes 0-9 and capital A-F only: 'F' is 70, less 55 gives 15. Other characters give meaningless
  // values, so the digits must be checked before.
  return static_cast<unsigned char>(c >= '0' && c <= '9' ? c - '0' : c - 55);
}

// The four letters of a word's beginning, blank padded.
void beginning_of(const unsigned char* word, int length, unsigned char key[4]) {
  // The word "at" gives 'a', 't' and two blanks. No letter of an entry is below a blank, so these
  // keys sort in the same order as the words.
  for (int k = 0; k < 4; ++k) key[k] = k < length ? word[k] : ' ';
}

// Bits of the code of `bytes`.
uint32_t code_bits(const unsigned char* bytes, size_t n, const HuffmanCode* codes) {
  uint32_t bits = 0;
  for (size_t i = 0; i < n; ++i) bits += codes[bytes[i]].codeBits;
  return bits;
}

}  // namespace

// Length of the common beginning of two zero-terminated words: "walked" and "walking" give 4.
// Equal words stop at the terminator, and the limit of 255 keeps the count from wrapping.
uint8_t sddiff(const unsigned char* a, const unsigned char* b) {
  uint8_t n = 0;
  while (a[n] != 0 && a[n] == b[n] && n < 255) ++n;
  return n;
}

void compressed_names(const char* outName, char* output, char* base) {
  const size_t n = strnlen(outName, 255);
  size_t dot = 0;
  // Searches backwards from the last character to index 1. A dot at index 0 does not begin an
  // extension, and an empty name skips the loop.
  for (size_t i = n; i-- > 1;) {
    if (outName[i] == '.') {
      dot = i;
      break;
    }
  }
  // "words.new" gives the output "words.new" and the base "words"; a plain "words" gives
  // "words.sd" and "words". At most 255 characters are taken, so each buffer needs room for 259
  // bytes.
  if (dot != 0) {
    std::memcpy(output, outName, n);
    output[n] = 0;
    std::memcpy(base, outName, dot);
    base[dot] = 0;
  } else {
    std::memcpy(base, outName, n);
    base[n] = 0;
    std::memcpy(output, outName, n);
    // Four bytes, so the terminator of the literal is copied too.
    std::memcpy(output + n, ".sd", 4);
  }
}

}  // namespace lingu::LINGU_INSTANCE_NS

using namespace lingu;
using namespace lingu::LINGU_INSTANCE_NS;
using namespace lingu::sd;

int32_t PDcompSplitPass(PdCompRequest* request, const uint32_t* attributes, const char* dir,
                        int32_t input, const char* recordName, const char* altName,
                        const char* beginningsName, uint8_t* anyReplacement,
                        uint32_t* negativeCount, PdStatus* status, const HeaderValues* values) {
  *anyReplacement = 0;
  *negativeCount = 0;
  int32_t alt = -1;
  int32_t records = -1;
  int32_t beginnings = -1;
  // The guard holds the addresses of the handles and so closes whatever is open on an early
  // return; a handle set to -1 counts as closed.
  OpenHandles files(&alt, &records, &beginnings);
  if (!open_existing(dir, altName, &alt, true) || !open_existing(dir, recordName, &records, true) ||
      !open_existing(dir, beginningsName, &beginnings, true))
    return fail(status, kPdOpenFailed);
  Writer altOut(alt);
  Writer recordOut(records);
  Writer beginningOut(beginnings);

  const uint8_t dataBytes = values->dataBytes;
  // The data array and the longest record have room for kPdDataBytes only, so a larger count must
  // stop here.
  if (dataBytes > kPdDataBytes) return fail(status, kPdBadHeader);
  // The header line is read whole and dropped.
  LineReader reader(input, 0);
  std::vector<char> line(kCompilerLine + 1);
  int n = 0;
  LineReader::Result r = reader.next(line.data(), &n);
  if (r != LineReader::kLine) return fail(status, r == LineReader::kTooLong ? kPdLongLine : kPdReadFailed);

  unsigned char word[kPdWordBufferSize];
  unsigned char previous[kPdWordBufferSize] = {0};
  int previousLength = 0;
  unsigned char replacement[kPdReplacementLength + 1];
  char digits[2 * kPdDataBytes + 1];
  unsigned char lastBeginning[4] = {0, 0, 0, 0};
  bool anyBeginning = false;
  uint32_t altPosition = 0;
  unsigned char record[kMaxRecord + 8];
  for (;;) {
    r = reader.next(line.data(), &n);
    if (r == LineReader::kEnd) break;
    if (r == LineReader::kFailed) return fail(status, kPdReadFailed);
    if (r == LineReader::kTooLong) return fail(status, kPdLongLine);
    if (n >= 2 && line[0] == '#' && line[1] == '#') continue;
    // Word and replacement text alike into the engine's character set.
    if (SLchcnv(reinterpret_cast<unsigned char*>(line.data()), static_cast<int16_t>(n),
                reinterpret_cast<unsigned char*>(line.data()), 1, request->language) != 0)
      return fail(status, kPdNoConversion);
    uint8_t negative = 0;
    uint8_t hasReplacement = 0;
    uint16_t replacementLength = 0;
    if (PDasparse(line.data(), word, &hasReplacement, &negative, replacement, &replacementLength,
                  dataBytes, digits) != 0)
      return fail(status, kPdBadEntryLine);
    unsigned char data[kPdDataBytes] = {0};
    if (dataBytes > 0) {
      char padded[2 * kPdDataBytes + 1];
      // Missing digits on the right count as zeros: "A5" with two data bytes gives A5 00. All
      // positions are converted, but only the first dataBytes go into the record.
      std::memset(padded, '0', sizeof padded);
      std::memcpy(padded, digits, strnlen(digits, 2 * kPdDataBytes));
      for (int k = 0; k < kPdDataBytes; ++k)
        data[k] = static_cast<unsigned char>(hex_value(padded[2 * k]) * 16 + hex_value(padded[2 * k + 1]));
    }
    uint8_t flags = 0;
    if (negative) flags = kFlagNegative;
    uint32_t altOffset = 0;
    if (hasReplacement) {
      *anyReplacement = 1;
      flags |= kFlagReplacement;
      // The offset counts from the start of the replacement file, which later becomes section F.
      // Texts of 5 and 7 bytes get offsets 0 and 5. They are stored without a terminator, so the
      // record carries the length.
      altOffset = altPosition;
      if (!altOut.put(replacement, replacementLength)) return fail(status, kPdWriteFailed);
      altPosition += replacementLength;
    }
    const size_t marked = std::strlen(reinterpret_cast<char*>(word));
    HyphenMask hyphens{};
    const int length = PDhypstrip(word, &hyphens, '=');
    // A shorter word after stripping means that marks were taken out: "hy=phen" goes from 7 to 6
    // letters, and its points are then kept in the record.
    if (static_cast<size_t>(length) < marked) flags |= kFlagHyphens;
    if (length == 0) continue;  // nothing but hyphen marks: no entry
    // A word of the compressed form holds at most 64 letters, none below a
    // blank (the decoder takes such bytes for the end of the word).
    if (length > kMaxEntryWord) return fail(status, kPdBadWord);
    for (int k = 0; k < length; ++k)
      if (word[k] < 0x20) return fail(status, kPdBadEntryLine);
    uint32_t capitals[2] = {0, 0};
    // Has to run before the letters are made small below, since it reads the capitals from the
    // word itself. The last position is an index, hence length - 1.
    const int caseClass = SLcap(word, 0, static_cast<int16_t>(length - 1), capitals, attributes);
    for (int k = 0; k < length; ++k)
      if (attributes[word[k]] & kAttrCapital) word[k] = static_cast<unsigned char>(word[k] + 32);
    if (dataBytes > 0) flags |= kFlagData;
    // Only class 3 stores the map of capitals; the other classes are told by the two class bits of
    // the lead byte alone.
    if (caseClass == 3) flags |= kFlagCapitals;
    // Counted after the skip of lines with nothing but hyphen marks, so the number covers only
    // entries that are written.
    if (negative) ++*negativeCount;
    // The entries must come in the order a lookup walks them.
    if (previousLength > 0) {
      const int shorter = length < previousLength ? length : previousLength;
      // Compared as bytes, after capitals are made small and marks removed. "cat" before "cats"
      // passes, the reverse stops the run, and equal words are accepted.
      const int c = std::memcmp(word, previous, static_cast<size_t>(shorter));
      if (c < 0 || (c == 0 && length < previousLength)) return fail(status, kPdStepFailed);
    }
    // After "walked", the word "walking" shares 4 letters, so 2 are dropped from the end of the
    // old word and "ing" is stored.
    int common = sddiff(previous, word);
    int drop = previousLength - common;
    // Reached only when a word of 64 letters is followed by one with a different first letter; the
    // largest other drop is 63.
    if (drop > 63) {
      // A drop count has six bits: the entry spells its whole word and opens
      // a block of its own.
      common = 0;
      drop = 0;
    }
    int at = 0;
    // The class takes the top two bits and the drop count the lower six: class 1 with a drop of 2
    // gives 66.
    record[at++] = static_cast<unsigned char>(caseClass * 64 + drop);
    std::memcpy(record + at, word + common, static_cast<size_t>(length - common));
    at += length - common;
    record[at++] = 0;
    // The optional fields follow in a fixed order: capitals, hyphens, replacement, data. The flags
    // alone tell which are present, so a reader must step through them in this order.
    record[at++] = flags;
    if (flags & kFlagCapitals) {
      write_be32(record + at, capitals[0]);
      write_be32(record + at + 4, capitals[1]);
      at += 8;
    }
    if (flags & kFlagHyphens) {
      write_be32(record + at, hyphens.bits[0]);
      write_be32(record + at + 4, hyphens.bits[1]);
      at += 8;
    }
    if (flags & kFlagReplacement) {
      write_be32(record + at, altOffset);
      write_be16(record + at + 4, replacementLength);
      at += 6;
    }
    if (flags & kFlagData) {
      std::memcpy(record + at, data, dataBytes);
      at += dataBytes;
    }
    unsigned char key[4];
    beginning_of(word, length, key);
    // Since the words are sorted, equal beginnings lie next to each other, and comparing with the
    // last one is enough to write each just once.
    if (!anyBeginning || std::memcmp(key, lastBeginning, 4) != 0) {
      if (!beginningOut.put(key, 4)) return fail(status, kPdWriteFailed);
      std::memcpy(lastBeginning, key, 4);
      anyBeginning = true;
    }
    // The terminator is copied too, because sddiff stops at it in the next round.
    std::memcpy(previous, word, static_cast<size_t>(length) + 1);
    previousLength = length;
    unsigned char lengths[4];
    // Each item in the work file is record length, word length, whole word, record. The word is
    // kept whole because the encode pass needs it where a block opens.
    write_be16(lengths, static_cast<uint16_t>(at));
    write_be16(lengths + 2, static_cast<uint16_t>(length));
    if (!recordOut.put(lengths, 4) || !recordOut.put(word, static_cast<size_t>(length)) ||
        !recordOut.put(record, static_cast<size_t>(at)))
      return fail(status, kPdWriteFailed);
  }
  if (!altOut.flush() || !recordOut.flush() || !beginningOut.flush())
    return fail(status, kPdWriteFailed);
  // All three are closed even if one fails, and a failed close fails the pass, as buffered data
  // may not have reached the disk.
  bool closed = true;
  for (int32_t* h : {&alt, &records, &beginnings}) {
    if (SLClose(*h) != 0) closed = false;
    *h = -1;
  }
  if (!closed) return fail(status, kPdCloseFailed);
  return 0;
}

int32_t PDcompCountPass(const char* dir, const char* recordName, const char* countedName,
                        uint32_t counters[256], PdStatus* status) {
  int32_t in = -1;
  int32_t out = -1;
  OpenHandles files(&in, &out);
  if (SLOpen(dir, recordName, &in, kSlOpenReadOnly) != 0 || in < 0 ||
      !open_existing(dir, countedName, &out, true))
    return fail(status, kPdOpenFailed);
  Reader reader(in);
  Writer writer(out);
  unsigned char lengths[4];
  unsigned char word[kPdWordBufferSize];
  unsigned char record[kMaxRecord + 8];
  while (reader.get(lengths, 4)) {
    const uint16_t recordLength = read_be16(lengths);
    const uint16_t wordLength = read_be16(lengths + 2);
    // The lengths are checked before they are used to fill the fixed buffers. Three bytes are the
    // least a record can have: lead byte, terminator and flags.
    if (recordLength > kMaxRecord || wordLength > kMaxEntryWord || recordLength < 3)
      return fail(status, kPdReadFailed);
    if (!reader.get(word, wordLength) || !reader.get(record, recordLength))
      return fail(status, kPdReadFailed);
    // Counts the letters stored after the lead byte. Letters are at least 0x20, so the count stops
    // at the terminator: "ing" gives 3, a repeated word 0.
    uint16_t suffix = 0;
    while (1 + suffix < recordLength && record[1 + suffix] > 10) ++suffix;
    // These are the bytes of the records as split. A block's first entry is later spelled out in
    // full, so the counts come close to what is encoded but do not match it exactly.
    for (uint16_t i = 0; i < recordLength; ++i) ++counters[record[i]];
    // The encode pass reads these eight bytes by position, so both passes must agree on the
    // layout: record length, word length, a zero, suffix length.
    unsigned char head[8];
    write_be16(head, recordLength);
    write_be16(head + 2, wordLength);
    write_be16(head + 4, 0);
    write_be16(head + 6, suffix);
    if (!writer.put(head, 8) || !writer.put(word, wordLength) || !writer.put(record, recordLength))
      return fail(status, kPdWriteFailed);
  }
  if (reader.failed) return fail(status, kPdReadFailed);
  if (!writer.flush()) return fail(status, kPdWriteFailed);
  const bool closed = SLClose(out) == 0;
  out = -1;
  if (!closed) return fail(status, kPdCloseFailed);
  return 0;
}

int32_t PDcompEncodePass(const char* dir, const char* countedName, const char* indexName,
                         const char* blocksName, const HuffmanCode* codes, uint16_t blockSize,
                         uint16_t* blockCount, PdStatus* status) {
  *blockCount = 0;
  if (blockSize < 3) return fail(status, kPdStepFailed);
  int32_t in = -1;
  int32_t index = -1;
  int32_t blocks = -1;
  OpenHandles files(&in, &index, &blocks);
  if (SLOpen(dir, countedName, &in, kSlOpenReadOnly) != 0 || in < 0 ||
      !open_existing(dir, indexName, &index, true) || !open_existing(dir, blocksName, &blocks, true))
    return fail(status, kPdOpenFailed);
  BitBuffer* coded = OpenOutputBuffer(blockSize);
  if (coded == nullptr) return fail(status, kPdNoMemory);
  // Frees the bit buffer on every return, including the failures inside the loop.
  struct Buffer {
    BitBuffer* b;
    ~Buffer() { CloseOutputBuffer(b); }
  } codedOwner{coded};
  Reader reader(in);
  Writer indexOut(index);
  Writer blockOut(blocks);
  std::vector<unsigned char> raw;
  raw.reserve(kRawBlockBytes + 1);
  std::vector<unsigned char> block(blockSize);
  // Bits of the content's code, and of what every content's code ends with.
  uint32_t rawBits = 0;
  const uint32_t endBits = codes[0].codeBits + codes[kHuffmanEnd].codeBits;
  uint32_t blockTotal = 0;
  // The byte limit leaves room for the zero that write_block adds. The code is rounded up to whole
  // bytes, with two more held back: in a block of 512 bytes, content and end code may take 4080
  // bits, as 510 + 2 is 512, and one bit more does not fit.
  auto fits = [&](size_t bytes, uint32_t bits) {
    return bytes < kRawBlockBytes && 2u + (bits + endBits + 7u) / 8u <= blockSize;
  };
  auto write_block = [&]() -> bool {
    raw.push_back(0);
    // The index of the added zero, not the number of bytes, is what the compressor is given.
    const uint16_t last = static_cast<uint16_t>(raw.size() - 1);
    compress_buffer(raw.data(), last, coded, codes);
    // The last, partly filled byte is kept too, so the block holds its whole code.
    FlushOutputBuffer(coded);
    const uint32_t used = coded->index;
    std::memcpy(block.data(), coded->data, used);
    // Filled up to the full size, so that block n begins at n times the block size within its
    // section. The subtraction relies on fits having kept the code within the block.
    std::memset(block.data() + used, 0xFF, blockSize - used);
    raw.clear();
    rawBits = 0;
    return blockOut.put(block.data(), blockSize);
  };
  unsigned char head[8];
  unsigned char word[kPdWordBufferSize];
  unsigned char record[kMaxRecord + 8];
  unsigned char opening[kMaxRecord + kMaxEntryWord + 8];
  bool blockOpen = false;
  while (reader.get(head, 8)) {
    const uint16_t recordLength = read_be16(head);
    const uint16_t wordLength = read_be16(head + 2);
    const uint16_t suffix = read_be16(head + 6);
    // The terminator must lie inside the record, as everything from it onwards is copied when a
    // block opens.
    if (recordLength > kMaxRecord || wordLength > kMaxEntryWord || wordLength == 0 ||
        1u + suffix >= recordLength)
      return fail(status, kPdReadFailed);
    if (!reader.get(word, wordLength) || !reader.get(record, recordLength))
      return fail(status, kPdReadFailed);
    // An entry whose drop count did not fit spells its whole word: it opens
    // a block of its own.
    const bool spellsWhole = (record[0] & 63) == 0 && suffix == wordLength &&
                             std::memcmp(record + 1, word, wordLength) == 0;
    // The first attempt either adds the entry to the open block or closes that block; the second
    // then finds none open and starts a new one with the same entry.
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (blockOpen && !spellsWhole) {
        const uint32_t bits = code_bits(record, recordLength, codes);
        if (fits(raw.size() + recordLength, rawBits + bits)) {
          raw.insert(raw.end(), record, record + recordLength);
          rawBits += bits;
          break;
        }
      }
      if (blockOpen) {
        if (!write_block()) return fail(status, kPdWriteFailed);
        blockOpen = false;
        continue;
      }
      // The first entry of a block spells its whole word.
      size_t n = 0;
      // The class bits stay and the drop count becomes 0, so 66 turns into 64: inside its block
      // this entry has no word before it.
      opening[n++] = static_cast<unsigned char>(record[0] & 0xC0);
      std::memcpy(opening + n, word, wordLength);
      n += wordLength;
      // What follows the suffix is the terminator, the flags and the optional fields. For "ing"
      // with no options that is 6 - 4 = 2 bytes, and the opening record of "walking" has 1 + 7 + 2
      // = 10.
      const size_t rest = recordLength - (1u + suffix);
      std::memcpy(opening + n, record + 1 + suffix, rest);
      n += rest;
      const uint32_t bits = code_bits(opening, n, codes);
      // An entry too large for an empty block can be stored nowhere, so the block size is too
      // small for this dictionary.
      if (!fits(n, bits)) return fail(status, kPdStoreFull);
      if (blockTotal >= kMaxBlocks) return fail(status, kPdStoreFull);
      // One key for each block, in block order: entry n of the index belongs to block n and holds
      // the beginning of its first word.
      unsigned char key[4];
      beginning_of(word, wordLength, key);
      if (!indexOut.put(key, 4)) return fail(status, kPdWriteFailed);
      raw.insert(raw.end(), opening, opening + n);
      rawBits = bits;
      ++blockTotal;
      blockOpen = true;
      break;
    }
  }
  if (reader.failed) return fail(status, kPdReadFailed);
  // The last block; an empty dictionary writes one block of no entries while
  // its block count stays 0.
  if (!write_block()) return fail(status, kPdWriteFailed);
  if (!indexOut.flush() || !blockOut.flush()) return fail(status, kPdWriteFailed);
  bool closed = true;
  for (int32_t* h : {&in, &index, &blocks}) {
    // A failed close of the input is let pass, since it was only read; the other two were written
    // and must close well.
    if (SLClose(*h) != 0 && h != &in) closed = false;
    *h = -1;
  }
  if (!closed) return fail(status, kPdCloseFailed);
  *blockCount = static_cast<uint16_t>(blockTotal);
  return 0;
}

int32_t PDcompAssemble(uint8_t anyReplacement, const char* dir, const char* outputName,
                       const char* blocksName, const char* tableName, const char* indexName,
                       const char* countsName, const char* altName, unsigned char header[1024],
                       PdStatus* status) {
  int32_t out = -1;
  if (!open_existing(dir, outputName, &out, true)) return fail(status, kPdOpenFailed);
  struct File {
    int32_t* h;
    ~File() {
      if (*h >= 0) SLClose(*h);
    }
  } owner{&out};
  unsigned char zeros[kHeaderSize] = {};
  // Holds the place of the header, so that the section offsets counted from here are already those
  // of the finished file.
  if (!write_all(out, zeros, kHeaderSize)) return fail(status, kPdWriteFailed);
  uint32_t length = kHeaderSize;
  const char* sections[5] = {blocksName, tableName, indexName, countsName, altName};
  const uint32_t fields[4] = {kOffsetA, kOffsetB, kOffsetC, kOffsetD};
  uint32_t starts[6] = {};
  for (int s = 0; s < 5; ++s) {
    // Each section begins where the one before ended: with a header of 1024 bytes and 10240 bytes
    // of blocks, A is 1024 and B is 11264.
    starts[s] = length;
    if (s < 4) write_be32(header + fields[s], length);
    if (s == 3) write_be32(header + kOffsetE, length);  // D is empty: E begins where it does
    if (s == 4) {
      write_be32(header + kOffsetF, length);
      // With no replacement texts, section F begins at the end of the file and is empty.
      if (anyReplacement != 1) break;
    }
    int32_t in = -1;
    if (SLOpen(dir, sections[s], &in, kSlOpenReadOnly) != 0 || in < 0)
      return fail(status, kPdOpenFailed);
    const uint16_t code = copy_rest(in, out);
    SLClose(in);
    if (code != 0) return fail(status, code);
    // The write position after the copy gives the start of the next section, so no section length
    // has to be passed in.
    if (SLFpos(out, &length) != 0) return fail(status, kPdReadFailed);
    starts[s + 1] = length;
  }
  // Both lengths go into 16-bit header fields and are refused when too large instead of being cut.
  // The index has 4 bytes for each block, so 16383 blocks fit with 65532 bytes and 16384 do not.
  const uint32_t beginningsLength = starts[2] - starts[1];
  const uint32_t indexLength = starts[3] - starts[2];
  if (beginningsLength > kMaxBeginningTable || indexLength > 0xFFFF)
    return fail(status, kPdStoreFull);
  write_be16(header + kBeginningsLength, static_cast<uint16_t>(beginningsLength));
  write_be16(header + kBlockIndexLength, static_cast<uint16_t>(indexLength));
  const bool closed = SLClose(out) == 0;
  out = -1;
  if (!closed) return fail(status, kPdWriteFailed);
  return 0;
}

int32_t PDWriteSDHead(uint32_t negativeCount, uint8_t language, uint16_t blockCount,
                      uint16_t blockSize, const char* dir, const char* outputName,
                      unsigned char header[1024], PdStatus* status, const HeaderValues* values) {
  int32_t out = -1;
  // Opened without emptying, because the sections are already in the file and only the header at
  // its start is replaced.
  if (!open_existing(dir, outputName, &out, false)) return fail(status, kPdOpenFailed);
  const char* text = kReferenceInstance ? kReferenceHeaderText : kHeaderText;
  // The text field is filled with blanks first; the text goes in without its terminator.
  std::memset(header + kTextField, ' ', kTextFieldSize);
  std::memcpy(header + kTextField, text, std::strlen(text));
  header[kEndMarks] = 0x1A;
  header[kEndMarks + 1] = 0x1A;
  write_be16(header + kFileKind, kFileKindValue);
  header[kLanguage] = language;
  write_be16(header + kBlockSize, blockSize);
  write_be16(header + kHeaderTwo, 2);
  std::memcpy(header + kMarker, kMarkerText, kMarkerSize);
  header[kMarker + kMarkerSize] = 0;
  header[kKeyLength] = kKeyLengthValue;
  write_be16(header + kBlockCount, blockCount);
  write_be16(header + kLongestWord, kLongestWordValue);
  // The count has one byte: a dictionary with more negative entries states
  // 255, so its negative-entry filter is never left out.
  header[kNegatives] = static_cast<unsigned char>(negativeCount > kMaxNegativeCount
                                                      ? kMaxNegativeCount
                                                      : negativeCount);
  // These values come from the caller and are passed through unchanged; the header already holds
  // the offsets and section lengths that PDcompAssemble put there.
  write_be16(header + kHeaderWord, values->headerWord);
  header[kHeaderByte3] = values->headerByte3;
  header[kDataBytes] = values->dataBytes;
  write_be16(header + kHeaderSigned, static_cast<uint16_t>(static_cast<int16_t>(values->headerSigned)));
  const bool written = SLSeek(out, 0, 0) == 0 && write_all(out, header, kHeaderSize);
  // Closed before either result is looked at, so the file does not stay open after a failed write.
  const bool closed = SLClose(out) == 0;
  if (!written || !closed) return fail(status, kPdWriteFailed);
  return 0;
}

int32_t PDCompress(PdCompRequest* request, const uint32_t* attributes, int32_t* input,
                   HeaderValues* values) {
  PdStatus* status = &request->status;
  char output[264];
  char base[264];
  compressed_names(request->outName, output, base);
  const std::string b = base;
  const std::string altName = b + ".alt";
  const std::string tsdName = b + ".tsd";
  const std::string cntName = b + ".cnt";
  const std::string cdsName = b + ".cds";
  const std::string psdName = b + ".psd";
  const std::string isdName = b + ".isd";
  WorkFiles work(request->outDir);
  // The input belongs to this function once it is called: it is closed on every way out, and the
  // caller's handle then reads kClosedFile.
  auto close_input = [&]() {
    if (*input >= 0) SLClose(*input);
    *input = kClosedFile;
  };
  // The output and the work files are made under their names first, each
  // only where no file of that name exists; all of them go again on failure.
  int32_t h = -1;
  std::string recordName;
  std::string countedName;
  for (const std::string* name : {&b, &altName, &tsdName, &cntName, &cdsName, &psdName, &isdName}) {
    // The base name in the list only stands for the output, whose name may have an extension of
    // its own; the other names are used as they are.
    const std::string& made = name == &b ? std::string(output) : *name;
    const uint16_t code = work.make_named(made, &h);
    if (code != 0) {
      close_input();
      return fail(status, code);
    }
    work.close(&h);
  }
  uint16_t code = work.make_temporary(&recordName, &h);
  if (code == 0) {
    work.close(&h);
    code = work.make_temporary(&countedName, &h);
    work.close(&h);
  }
  if (code != 0) {
    close_input();
    return fail(status, code);
  }
  const char* dir = request->outDir;

  uint8_t anyReplacement = 0;
  uint32_t negatives = 0;
  if (PDcompSplitPass(request, attributes, dir, *input, recordName.c_str(), altName.c_str(),
                      tsdName.c_str(), &anyReplacement, &negatives, status, values) != 0) {
    close_input();
    return 8;
  }
  const bool inputClosed = SLClose(*input) == 0;
  *input = kClosedFile;
  if (!inputClosed) return fail(status, kPdCloseFailed);

  uint32_t counters[256];
  // Starting at 1 gives a count even to byte values that occur in no record. One of them can still
  // turn up when a block's first entry is spelled out.
  for (uint32_t& c : counters) c = 1;
  if (PDcompCountPass(dir, recordName.c_str(), countedName.c_str(), counters, status) != 0)
    return 8;
  // The counted file now holds all that the records held, so the disk space can be given back
  // early.
  work.remove(recordName);

  // The code: scaled counts, halved until no code is longer than 16 bits.
  HuffmanNode scaled[kHuffmanNodes] = {};
  scale_counts(counters, scaled);
  HuffmanNode nodes[kHuffmanNodes];
  int16_t root = 0;
  for (;;) {
    // The tree is built in a copy, so that each round starts from the plain counts and not from
    // the nodes of the rejected tree.
    std::memcpy(nodes, scaled, sizeof nodes);
    root = build_tree(nodes);
    const int depth = longest_code(nodes, root);
    if (depth >= 1 && depth <= kHuffmanMaxBits) break;
    if (depth < 1) return fail(status, kPdStepFailed);
    // Rounding up keeps every count at 1 or more: 5 becomes 3, then 2, then 1. The counts draw
    // closer together with each round, which makes the longest code shorter.
    for (int i = 0; i < 256; ++i)
      if (scaled[i].count > 1) scaled[i].count = static_cast<uint16_t>((scaled[i].count + 1) / 2);
  }
  BitOutputFile* countsFile = OpenOutputBitFile(dir, cntName.c_str());
  if (countsFile == nullptr) return fail(status, kPdOpenFailed);
  // The counts written must be those of the accepted tree, since a reader builds its decoding tree
  // from them.
  const int32_t countsWritten = output_counts(countsFile, scaled);
  // The close comes first in the test, so the file is closed even when writing the counts failed.
  if (CloseOutputBitFile(countsFile) != 0 || countsWritten != 0)
    return fail(status, kPdWriteFailed);
  HuffmanCode codes[kHuffmanSymbols] = {};
  convert_tree_to_code(nodes, codes, 0, 0, root);

  uint16_t blockCount = 0;
  if (PDcompEncodePass(dir, countedName.c_str(), psdName.c_str(), cdsName.c_str(), codes,
                       request->blockSize, &blockCount, status) != 0)
    return 8;
  work.remove(countedName);

  // Unlike the passes, this call answers with the status code itself, which is put into the status
  // here.
  const int32_t table = PDngrams(dir, tsdName.c_str(), dir, isdName.c_str());
  if (table != 0) return fail(status, static_cast<uint16_t>(table));

  // Filled in two steps: PDcompAssemble enters the offsets and section lengths, then PDWriteSDHead
  // adds the rest and writes it, so the two calls cannot change places.
  unsigned char header[kHeaderSize] = {};
  if (PDcompAssemble(anyReplacement, dir, output, cdsName.c_str(), isdName.c_str(),
                     psdName.c_str(), cntName.c_str(), altName.c_str(), header, status) != 0)
    return 8;
  if (PDWriteSDHead(negatives, request->language, blockCount, request->blockSize, dir, output,
                    header, status, values) != 0)
    return 8;
  // Only the output stays.
  work.keep(output);
  // Has to come after keep, or the finished dictionary would be removed with the work files.
  work.clear();
  return 0;
}
