/*
 * Checks a reader that takes fixed-width codes, most significant bit first, out of a byte stream
 * inside a file. Each stream is written behind a prefix to a temporary file or replaced by a bad
 * handle, and the codes read are compared with an independent walk over the bits. A read gives a
 * code, -1 at the end or -2 when the file cannot be read; a seek gives the code index reached or a
 * negative value. The later tests cover who owns the reader and its buffer when it is set up again
 * or released.
 */
#include "engine/support/bit_file.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/support/files.h"
#include "tests/support/temp_dir.h"

namespace {

using lingu::bit_file_next_code;
using lingu::test::TempDir;

// Bytes in front of the stream, so the stream offset matters.
const std::string kPrefix = "HEADER--";

// The codes of a stream as a plain most-significant-bit-first bit walk.
std::vector<int32_t> expected_codes(const std::string& stream, int width) {
  std::vector<int32_t> codes;
  const size_t bits = stream.size() * 8;
  // Bits left over at the end that do not fill a code are dropped: 21 bytes at 5 bits give 33
  // codes and 3 unused bits.
  for (size_t start = 0; start + static_cast<size_t>(width) <= bits; start += static_cast<size_t>(width)) {
    int32_t code = 0;
    for (int k = 0; k < width; ++k) {
      const size_t bit = start + static_cast<size_t>(k);
      const auto byte = static_cast<unsigned char>(stream[bit >> 3]);
      // Bit 0 is the top bit of the first byte. Bit 10, for example, lies in byte 1 and is shifted
      // down by 7 - 2 = 5.
      code = (code << 1) | ((byte >> (7 - (bit & 7))) & 1);
    }
    codes.push_back(code);
  }
  return codes;
}

// The bytes depend on the seed alone, so a failure repeats exactly. The top byte of the state is
// taken because the low bits of such a generator repeat after a short period.
std::string pattern_bytes(size_t length, unsigned seed) {
  std::string bytes(length, '\0');
  uint32_t x = seed * 2654435761u + 12345u;
  for (auto& b : bytes) {
    x = x * 1103515245u + 12345u;
    b = static_cast<char>(x >> 24);
  }
  return bytes;
}

// A file holding the prefix and then `stream` (plus `tail`), open for reading.
class StreamFile {
 public:
  explicit StreamFile(const std::string& stream, const std::string& tail = "") {
    dir_.write("stream", kPrefix + stream + tail);
    // EXPECT rather than ASSERT, since a fatal assertion returns from its function and cannot be
    // used in a constructor.
    EXPECT_EQ(SLOpen(dir_.path().c_str(), "stream", &handle_, 0), 0);
  }
  // The body runs before the members are destroyed, so the handle is closed before the temporary
  // directory goes.
  ~StreamFile() {
    if (handle_ >= 0) SLClose(handle_);
  }
  int32_t handle() const { return handle_; }

 private:
  TempDir dir_;
  int32_t handle_ = -1;
};

struct ReaderDeleter {
  void operator()(BitFile* reader) const { SFReleaseBF(reader); }
};
using Reader = std::unique_ptr<BitFile, ReaderDeleter>;

// The length counts the stream's bytes only; the prefix is passed separately as the stream's
// offset. Declare the reader after its file, so that it is released while the handle is still
// open.
Reader make_reader(const StreamFile& file, int width, uint32_t bufferSize, size_t length) {
  return Reader(SFAllocBF(file.handle(), width, bufferSize, static_cast<uint32_t>(length),
                          static_cast<uint32_t>(kPrefix.size())));
}

TEST(BitFile, TwelveBitCodesReadBack) {
  const std::string stream = "\xAB\xCD\xEF";
  StreamFile file(stream);
  // A new reader must start at code 0 by itself, just as after a seek there.
  for (bool seekFirst : {false, true}) {
    Reader reader = make_reader(file, 12, 256, stream.size());
    ASSERT_NE(reader, nullptr);
    if (seekFirst) {
      ASSERT_EQ(SFSeekBF(reader.get(), 0, 0), 0);
    }
    EXPECT_EQ(bit_file_next_code(reader.get()), 0xABC);
    EXPECT_EQ(bit_file_next_code(reader.get()), 0xDEF);
    EXPECT_EQ(bit_file_next_code(reader.get()), -1);
    EXPECT_EQ(bit_file_next_code(reader.get()), -1);
  }
}

TEST(BitFile, SeekFindsTheWordOfTheCode) {
  const std::string stream = pattern_bytes(40, 1);
  StreamFile file(stream);
  Reader reader = make_reader(file, 12, 256, stream.size());
  ASSERT_NE(reader, nullptr);
  // Code 5 begins at bit 60: the word at bytes 6 and 7, 4 bits of it left.
  ASSERT_EQ(SFSeekBF(reader.get(), 5, 0), 5);
  // Bit 60 is 3 * 16 + 12: three 16-bit words are skipped and 12 bits of the fourth are already
  // used.
  EXPECT_EQ(reader->bitsLeft, 4);
  EXPECT_EQ(reader->streamRead, 40u);  // the word at byte 6 and the rest of the stream
  const std::vector<int32_t> codes = expected_codes(stream, 12);
  // This code takes the last 4 bits of one word and the first 8 of the next.
  EXPECT_EQ(bit_file_next_code(reader.get()), codes[5]);
  EXPECT_EQ(bit_file_next_code(reader.get()), codes[6]);
}

TEST(BitFile, SeekFromTheCurrentPositionIsRefused) {
  const std::string stream = pattern_bytes(16, 2);
  StreamFile file(stream);
  Reader reader = make_reader(file, 7, 256, stream.size());
  ASSERT_NE(reader, nullptr);
  ASSERT_EQ(SFSeekBF(reader.get(), 3, 0), 3);
  // The copy is taken in mid-stream, so a refused seek that reset or moved the position would show
  // up in the comparison.
  const BitFile before = *reader;
  for (uint8_t whence : {uint8_t{1}, uint8_t{3}, uint8_t{255}}) {
    EXPECT_EQ(SFSeekBF(reader.get(), 1, whence), -2);
    EXPECT_EQ(std::memcmp(&before, reader.get(), sizeof before), 0);
  }
}

TEST(BitFile, SeekToTheNextCodeReadsNothing) {
  const std::string stream = pattern_bytes(64, 3);
  const std::vector<int32_t> codes = expected_codes(stream, 9);
  StreamFile file(stream);
  Reader reader = make_reader(file, 9, 16, stream.size());
  ASSERT_NE(reader, nullptr);
  ASSERT_EQ(SFSeekBF(reader.get(), 10, 0), 10);
  for (int i = 10; i < 13; ++i) ASSERT_EQ(bit_file_next_code(reader.get()), codes[i]);
  // With no usable file a seek that touched the file would fail.
  reader->streamFile = -1;
  // Codes 10 to 12 have been read, so 13 is the next one and the seek has nothing to do.
  EXPECT_EQ(SFSeekBF(reader.get(), 13, 0), 13);
  EXPECT_EQ(bit_file_next_code(reader.get()), codes[13]);
  // The next code is now 14, so this is a real jump; it needs the file and fails on the handle of
  // -1.
  EXPECT_EQ(SFSeekBF(reader.get(), 20, 0), -1);
}

TEST(BitFile, OtherReadsOfTheFileBetweenFillsDoNotDisturbTheStream) {
  const std::string stream = pattern_bytes(40, 8);
  const std::vector<int32_t> codes = expected_codes(stream, 8);
  StreamFile file(stream);
  // A 4-byte buffer holds four of these codes, so the 40 codes need many refills.
  Reader reader = make_reader(file, 8, 4, stream.size());
  ASSERT_NE(reader, nullptr);
  for (size_t i = 0; i < codes.size(); ++i) {
    if (i % 3 == 0) {
      // The owner reads another part of the same file.
      char header[4];
      uint32_t count = 0;
      // This leaves the file position at byte 4, inside the prefix. At code 12, where the buffer
      // is used up as well, a refill that relied on the current position would return prefix
      // bytes, so the reader has to seek before it fills.
      ASSERT_EQ(SLSeek(file.handle(), 0, 0), 0);
      ASSERT_EQ(SLRead(file.handle(), sizeof header, header, &count), 0);
    }
    ASSERT_EQ(bit_file_next_code(reader.get()), codes[i]) << i;
  }
  EXPECT_EQ(bit_file_next_code(reader.get()), -1);
}

TEST(BitFile, SeekFromTheEnd) {
  const std::string stream = pattern_bytes(21, 4);
  const std::vector<int32_t> codes = expected_codes(stream, 5);  // 33 codes, 3 bits over
  StreamFile file(stream);
  Reader reader = make_reader(file, 5, 256, stream.size());
  ASSERT_NE(reader, nullptr);
  // The offset is added to the number of whole codes, 33 - 1 = 32; the 3 spare bits do not count
  // as a code.
  ASSERT_EQ(SFSeekBF(reader.get(), -1, 2), 32);
  EXPECT_EQ(bit_file_next_code(reader.get()), codes[32]);
  EXPECT_EQ(bit_file_next_code(reader.get()), -1);
  EXPECT_EQ(SFSeekBF(reader.get(), -33, 2), 0);
  EXPECT_EQ(bit_file_next_code(reader.get()), codes[0]);
  // One step before code 0 is refused, not clamped to the start.
  EXPECT_EQ(SFSeekBF(reader.get(), -34, 2), -1);
}

// Every width, several buffer sizes and stream lengths (odd ones and ones
// that end inside a code): reading straight through and after seeks gives the
// codes of a plain bit walk and then -1.
struct StreamCase {
  int width;
  uint32_t bufferSize;
};

class Streams : public ::testing::TestWithParam<StreamCase> {};

TEST_P(Streams, ReadThroughAndAfterSeeks) {
  const StreamCase& c = GetParam();
  for (size_t length : {size_t{0}, size_t{1}, size_t{2}, size_t{3}, size_t{7}, size_t{64}, size_t{301}}) {
    SCOPED_TRACE("length " + std::to_string(length));
    const std::string stream = pattern_bytes(length, static_cast<unsigned>(length + 31 * c.width));
    const std::vector<int32_t> codes = expected_codes(stream, c.width);
    // The tail is readable data right behind the stream, so the reader has to stop at the length
    // it was given and not at the end of the file.
    StreamFile file(stream, "TAIL");
    Reader reader = make_reader(file, c.width, c.bufferSize, length);
    ASSERT_NE(reader, nullptr);

    std::vector<int32_t> got;
    // One turn more than there are codes, enough to see the -1. A reader that does not stop leaves
    // the loop with one code too many and fails the comparison.
    for (size_t guard = 0; guard <= codes.size(); ++guard) {
      const int32_t code = bit_file_next_code(reader.get());
      if (code < 0) {
        EXPECT_EQ(code, -1);
        break;
      }
      got.push_back(code);
    }
    EXPECT_EQ(got, codes);
    EXPECT_EQ(bit_file_next_code(reader.get()), -1);

    const auto total = static_cast<int32_t>(codes.size());
    for (int32_t index : {0, 1, total / 3, total / 2, total - 2, total - 1, total}) {
      // Short streams make some of these positions negative or too large. With no codes at all,
      // only position 0 is left.
      if (index < 0 || index > total) continue;
      // The position just after the last code is a valid target, and the next read there gives -1.
      ASSERT_EQ(SFSeekBF(reader.get(), index, 0), index);
      // At most 40 codes are checked per seek, since 301 bytes at width 1 hold 2408. Even at that
      // width 40 codes are 5 bytes, more than the 2- and 4-byte buffers hold.
      for (int32_t i = index; i < total && i < index + 40; ++i)
        ASSERT_EQ(bit_file_next_code(reader.get()), codes[static_cast<size_t>(i)]) << "from " << index;
      if (index + 40 >= total) {
        EXPECT_EQ(bit_file_next_code(reader.get()), -1);
      }
    }
    // Beyond the last code there is nothing to position to.
    EXPECT_EQ(SFSeekBF(reader.get(), total + 1, 0), -1);
    EXPECT_EQ(bit_file_next_code(reader.get()), -1);
    EXPECT_EQ(SFSeekBF(reader.get(), -1, 0), -1);
  }
}

std::vector<StreamCase> all_stream_cases() {
  std::vector<StreamCase> cases;
  // All sizes are even, as the reader requires. At 2 bytes the buffer is a single 16-bit word, so
  // a code that crosses words also crosses a refill.
  for (int width = 1; width <= 16; ++width)
    for (uint32_t size : {2u, 4u, 6u, 256u}) cases.push_back({width, size});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(BitFile, Streams, ::testing::ValuesIn(all_stream_cases()),
                         [](const ::testing::TestParamInfo<StreamCase>& info) {
                           // Names such as w12_b256 keep to letters, digits and underscores, as
                           // the framework requires, and differ for each pair of width and size.
                           std::string name = "w";
                           name += std::to_string(info.param.width);
                           name += "_b";
                           name += std::to_string(info.param.bufferSize);
                           return name;
                         });

TEST(BitFile, PositionsPastTheLastCodeNeverReadPastTheBuffer) {
  // Targets in the stream's last word but beyond its codes: the 16-bit count of
  // codes left would wrap if computed from fewer than two bytes.
  struct Case {
    size_t length;
    int width;
    int32_t index;
  };
  // In the second case 3 bytes hold 6 codes of 4 bits. Code 7 would start at bit 28, which is 12
  // bits into the word at byte 2, but only 8 bits exist there; 8 - 12 is negative and would become
  // a huge unsigned count.
  for (const Case& c : {Case{4, 4, 9}, Case{3, 4, 7}, Case{1, 3, 3}, Case{5, 16, 3}}) {
    const std::string stream = pattern_bytes(c.length, 9);
    StreamFile file(stream);
    Reader reader = make_reader(file, c.width, 2, c.length);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(SFSeekBF(reader.get(), c.index, 0), -1);
    EXPECT_EQ(bit_file_next_code(reader.get()), -1);
    EXPECT_EQ(reader->codesLeft, 0);
  }
}

TEST(BitFile, AnOverstatedCodeCountStopsAtTheEndOfTheBuffer) {
  // Owners handle the fields directly; a count of codes that the buffer does
  // not hold ends the stream instead of reading behind the buffer.
  const std::string stream = pattern_bytes(20, 10);
  const std::vector<int32_t> codes = expected_codes(stream, 5);
  StreamFile file(stream);
  Reader reader = make_reader(file, 5, 4, stream.size());
  ASSERT_NE(reader, nullptr);
  ASSERT_EQ(SFSeekBF(reader.get(), 0, 0), 0);
  // The buffer holds 32 bits, six whole codes of 5 bits, so this count promises far more than is
  // there.
  reader->codesLeft = 60000;
  int32_t code = 0;
  size_t read = 0;
  while ((code = bit_file_next_code(reader.get())) >= 0) {
    // Guards the lookup in the expected codes should the reader run on.
    ASSERT_LT(read, codes.size());
    EXPECT_EQ(code, codes[read]);
    ++read;
  }
  EXPECT_EQ(code, -1);
  EXPECT_LE(read, size_t{7});  // at most the 32 bits of the buffer
  EXPECT_EQ(bit_file_next_code(reader.get()), -1);
  // Code 8 starts at bit 40, behind the first 4 bytes, so the seek has to load the buffer again
  // and set a true count.
  EXPECT_EQ(SFSeekBF(reader.get(), 8, 0), 8);  // a seek recovers
  EXPECT_EQ(bit_file_next_code(reader.get()), codes[8]);
}

TEST(BitFile, ATruncatedFileEndsTheStream) {
  // The stream claims 100 bytes; the file holds 10 of them.
  const std::string stream = pattern_bytes(10, 5);
  const std::vector<int32_t> codes = expected_codes(stream, 8);
  StreamFile file(stream);
  Reader reader = make_reader(file, 8, 4, 100);
  ASSERT_NE(reader, nullptr);
  for (int i = 0; i < 8; ++i) ASSERT_EQ(bit_file_next_code(reader.get()), codes[static_cast<size_t>(i)]);
  // The file still has bytes 8 and 9, but a short refill ends the stream as a whole, so these two
  // codes are not handed out.
  EXPECT_EQ(bit_file_next_code(reader.get()), -1);  // the refill of bytes 8-11 is short
  EXPECT_EQ(bit_file_next_code(reader.get()), -1);
  EXPECT_EQ(SFSeekBF(reader.get(), 50, 0), -1);
  EXPECT_EQ(bit_file_next_code(reader.get()), -1);
  EXPECT_EQ(SFSeekBF(reader.get(), 2, 0), 2);  // a good seek recovers
  EXPECT_EQ(bit_file_next_code(reader.get()), codes[2]);
}

TEST(BitFile, AFailingReadAnswersMinusTwo) {
  // Making a reader does not touch the file, so a bad handle shows only at the first read.
  Reader reader(SFAllocBF(-1, 8, 4, 100, 0));
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(bit_file_next_code(reader.get()), -2);
  // The error is reported once; after it the stream counts as ended.
  EXPECT_EQ(bit_file_next_code(reader.get()), -1);
  EXPECT_EQ(SFSeekBF(reader.get(), 3, 0), -1);
}

TEST(BitFile, UnusableGeometryMakesNoReader) {
  struct Case {
    int32_t width;
    uint32_t bufferSize;
  };
  // A width must be 1 to 16 bits, and a buffer size even, not zero and below 65536. The codes in a
  // full buffer must also fit a 16-bit count: 8192 bytes at width 1 make 65536 codes, one too
  // many.
  for (const Case& c : {Case{0, 256}, Case{17, 256}, Case{-1, 256}, Case{12, 0}, Case{12, 1},
                        Case{12, 255}, Case{12, 65536}, Case{1, 8192}, Case{16, 0x10000}}) {
    EXPECT_EQ(SFAllocBF(0, c.width, c.bufferSize, 10, 0), nullptr) << c.width << " " << c.bufferSize;
    // A value other than null, so that the test sees the failed call clear the pointer.
    BitFile* reader = reinterpret_cast<BitFile*>(0x1);
    EXPECT_EQ(SFAllocBFObj(&reader, 0, c.width, c.bufferSize, 10, 0), 8);
    EXPECT_EQ(reader, nullptr);
  }
  Reader largest(SFAllocBF(0, 2, 0x3FFE, 10, 0));  // 65528 codes still count in 16 bits
  EXPECT_NE(largest, nullptr);
}

TEST(BitFile, ReinitWithAnotherSizeMovesTheInlineReader) {
  const std::string stream = pattern_bytes(50, 6);
  const std::vector<int32_t> codes = expected_codes(stream, 11);
  StreamFile file(stream);
  BitFile* reader = nullptr;
  // The reader and its buffer come as one block, with the buffer directly behind the structure.
  ASSERT_EQ(SFAllocBFObj(&reader, file.handle(), 11, 8, 50, static_cast<uint32_t>(kPrefix.size())), 0);
  ASSERT_NE(reader, nullptr);
  BitFile* same = SFInitBF(reader, file.handle(), 11, 8, 50, static_cast<uint32_t>(kPrefix.size()));
  EXPECT_EQ(same, reader);
  // The inline buffer cannot change size in place, so the caller must go on with the returned
  // pointer; from here on the old one is neither used nor released.
  BitFile* moved = SFInitBF(reader, file.handle(), 11, 64, 50, static_cast<uint32_t>(kPrefix.size()));
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(moved->bufferSize, 64);
  EXPECT_EQ(moved->bufferFlags & kBitFileInlineBuffer, kBitFileInlineBuffer);
  EXPECT_EQ(moved->buffer, reinterpret_cast<unsigned char*>(moved + 1));
  // Nothing is buffered after the set-up, so the first read fills the buffer from the start of the
  // stream.
  EXPECT_EQ(moved->codesLeft, 0);
  for (size_t i = 0; i < codes.size(); ++i) ASSERT_EQ(bit_file_next_code(moved), codes[i]);
  EXPECT_EQ(bit_file_next_code(moved), -1);
  // A failed re-initialisation leaves the reader as it was.
  EXPECT_EQ(SFInitBF(moved, file.handle(), 40, 64, 50, 0), nullptr);
  EXPECT_EQ(moved->bitsPerCode, 11);
  SFReleaseBF(moved);  // one block: the sanitizer build reports a leak or a bad free otherwise
}

TEST(BitFile, ACallersReaderGetsASeparateBuffer) {
  const std::string stream = pattern_bytes(30, 7);
  const std::vector<int32_t> codes = expected_codes(stream, 6);
  StreamFile file(stream);
  BitFile reader;
  // The reader must be cleared before its first set-up, which would otherwise find stray values in
  // the buffer pointer and flags.
  std::memset(&reader, 0, sizeof reader);
  ASSERT_EQ(SFInitBF(&reader, file.handle(), 6, 4, 30, static_cast<uint32_t>(kPrefix.size())), &reader);
  ASSERT_NE(reader.buffer, nullptr);
  EXPECT_EQ(reader.bufferFlags & kBitFileInlineBuffer, 0);
  // Here only the buffer changes size; the structure is the caller's and stays where it is, so the
  // same address comes back.
  ASSERT_EQ(SFInitBF(&reader, file.handle(), 6, 10, 30, static_cast<uint32_t>(kPrefix.size())), &reader);
  for (size_t i = 0; i < codes.size(); ++i) ASSERT_EQ(bit_file_next_code(&reader), codes[i]);
  EXPECT_EQ(bit_file_next_code(&reader), -1);
  // Releases the buffer and clears the fields but does not free the structure, which is on the
  // stack.
  SFReleaseBF(&reader);
  EXPECT_EQ(reader.buffer, nullptr);
  EXPECT_EQ(reader.bufferSize, 0);
  EXPECT_EQ(bit_file_next_code(&reader), -1);  // a cleared reader reads nothing
}

TEST(BitFile, FreeObjFreesAndKeepsThePointer) {
  BitFile* reader = SFAllocBF(0, 8, 16, 10, 0);
  ASSERT_NE(reader, nullptr);
  BitFile* kept = reader;
  SFFreeBFObj(&reader);
  // The pointer still holds the old address although the memory is gone, so a caller must not use
  // it again.
  EXPECT_EQ(reader, kept);
  BitFile* none = nullptr;
  // Null is accepted at both levels, as a pointer to a null reader and as no pointer at all.
  SFFreeBFObj(&none);
  SFFreeBFObj(nullptr);
  SFReleaseBF(nullptr);
}

}  // namespace
