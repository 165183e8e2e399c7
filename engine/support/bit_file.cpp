#include "engine/support/bit_file.h"

#include <cstdlib>
#include <cstring>

#include "engine/support/files.h"

namespace {

using lingu::bit_file_take_word;

// A width of 1 to 16 bits and an even buffer of at least one word whose codes
// can be counted in the 16-bit codesLeft.
bool valid_geometry(int32_t bitsPerCode, uint32_t bufferSize) {
  if (bitsPerCode < 1 || bitsPerCode > 16) return false;
  if (bufferSize < 2 || bufferSize > 0xFFFEu || (bufferSize & 1u) != 0) return false;
  return bufferSize * 8u / static_cast<uint32_t>(bitsPerCode) <= 0xFFFFu;
}

bool valid_state(const BitFile* reader) {
  return reader->bitsPerCode >= 1 && reader->bitsPerCode <= 16 && reader->buffer != nullptr &&
         reader->bufferSize >= 2;
}

// After a failed seek or read nothing buffered can be trusted: the reader
// answers the end of the stream until the next successful SFSeekBF.
void mark_failed(BitFile* reader) {
  reader->codesLeft = 0;
  reader->bitsLeft = 0;
  reader->bitWord = 0;
  reader->code = 0;
  reader->bytesGot = 0;
  reader->cursor = reader->buffer;
  reader->streamRead = reader->streamLength;
}

// One allocation: the reader followed by its buffer.
BitFile* allocate_inline(uint32_t bufferSize) {
  auto* reader = static_cast<BitFile*>(std::calloc(1, sizeof(BitFile) + bufferSize));
  if (reader == nullptr) return nullptr;
  reader->buffer = reinterpret_cast<unsigned char*>(reader + 1);
  reader->bufferFlags = kBitFileInlineBuffer;
  reader->bufferSize = static_cast<uint16_t>(bufferSize);
  return reader;
}

}  // namespace

LINGU_API BitFile* SFAllocBF(int32_t streamFile, int32_t bitsPerCode, uint32_t bufferSize,
                             uint32_t streamLength, uint32_t streamOffset) {
  if (!valid_geometry(bitsPerCode, bufferSize)) return nullptr;
  BitFile* reader = allocate_inline(bufferSize);
  if (reader == nullptr) return nullptr;
  return SFInitBF(reader, streamFile, bitsPerCode, bufferSize, streamLength, streamOffset);
}

LINGU_API int32_t SFAllocBFObj(BitFile** reader, int32_t streamFile, int32_t bitsPerCode,
                               uint32_t bufferSize, uint32_t streamLength, uint32_t streamOffset) {
  if (reader == nullptr) return 8;
  *reader = SFAllocBF(streamFile, bitsPerCode, bufferSize, streamLength, streamOffset);
  return *reader == nullptr ? 8 : 0;
}

LINGU_API BitFile* SFInitBF(BitFile* reader, int32_t streamFile, int32_t bitsPerCode,
                            uint32_t bufferSize, uint32_t streamLength, uint32_t streamOffset) {
  if (reader == nullptr || !valid_geometry(bitsPerCode, bufferSize)) return nullptr;
  if (reader->buffer == nullptr || reader->bufferSize != bufferSize) {
    if ((reader->bufferFlags & kBitFileInlineBuffer) != 0) {
      BitFile* fresh = allocate_inline(bufferSize);
      if (fresh == nullptr) return nullptr;
      fresh->bufferFlags = reader->bufferFlags;
      std::free(reader);
      reader = fresh;
    } else {
      void* grown = std::realloc(reader->buffer, bufferSize);
      if (grown == nullptr) return nullptr;
      reader->buffer = static_cast<unsigned char*>(grown);
    }
  }
  reader->bitsPerCode = static_cast<int8_t>(bitsPerCode);
  reader->bitsLeft = 0;
  reader->codesLeft = 0;
  reader->code = 0;
  reader->bitWord = 0;
  reader->codeMask = static_cast<uint16_t>((1u << bitsPerCode) - 1u);
  reader->bufferSize = static_cast<uint16_t>(bufferSize);
  reader->cursor = reader->buffer + bufferSize;  // nothing buffered
  reader->streamOffset = streamOffset;
  reader->streamLength = streamLength;
  reader->streamFile = streamFile;
  reader->streamRead = 0;
  reader->bytesAsked = 0;
  reader->bytesGot = 0;
  return reader;
}

LINGU_API int32_t SFSeekBF(BitFile* reader, int32_t index, uint8_t whence) {
  if (reader == nullptr) return -1;
  if (whence != 0 && whence != 2) return -2;
  if (!valid_state(reader)) return -1;
  const int64_t width = reader->bitsPerCode;
  const int64_t total = int64_t{reader->streamLength} * 8 / width;
  int64_t target = index;
  if (whence == 2) target += total;
  if (target < 0 || target > total) {
    mark_failed(reader);
    return -1;
  }
  // The code that is next already: no file access.
  if (target != 0 && int64_t{reader->streamRead} * 8 / width - reader->codesLeft == target)
    return static_cast<int32_t>(target);

  const int64_t bit = target * width;
  const int64_t wordStart = (bit >> 4) * 2;  // the word holding the code's first bit
  const int bitsLeft = 16 - static_cast<int>(bit & 15);
  const int64_t position = int64_t{reader->streamOffset} + wordStart;
  if (wordStart > reader->streamLength || position > int64_t{UINT32_MAX} ||
      SLSeek(reader->streamFile, static_cast<uint32_t>(position), 0) != 0) {
    mark_failed(reader);
    return -1;
  }
  const int64_t remaining = reader->streamLength - wordStart;
  const auto n = static_cast<uint32_t>(remaining < reader->bufferSize ? remaining : reader->bufferSize);
  reader->cursor = reader->buffer;
  reader->bytesAsked = n;
  uint32_t got = 0;
  if (n > 0 && (SLRead(reader->streamFile, n, reader->buffer, &got) != 0 || got < n)) {
    mark_failed(reader);
    return -1;
  }
  reader->bytesGot = n;
  reader->streamRead = static_cast<uint32_t>(wordStart + n);
  reader->bitWord = 0;
  bit_file_take_word(reader);  // none when the stream ends at this word
  reader->bitsLeft = static_cast<int8_t>(bitsLeft);
  // Whole codes from the target on; fewer than two bytes left may leave none.
  const int64_t codes = ((int64_t{n} - 2) * 8 + bitsLeft) / width;
  reader->codesLeft = static_cast<uint16_t>(codes > 0 ? codes : 0);
  return static_cast<int32_t>(target);
}

LINGU_API int32_t _SF_FilBuffer(BitFile* reader) {
  if (reader == nullptr || !valid_state(reader)) return -1;
  if (reader->streamRead >= reader->streamLength) return -1;
  const int width = reader->bitsPerCode;
  // The bits of the current word not yet taken begin the next code; there are
  // fewer of them than a code has.
  const int missing = width - reader->bitsLeft;
  if (reader->bitsLeft < 0 || missing <= 0 || missing > 16) {
    mark_failed(reader);
    return -1;
  }
  const uint32_t remaining = reader->streamLength - reader->streamRead;
  const uint32_t n = remaining < reader->bufferSize ? remaining : reader->bufferSize;
  reader->cursor = reader->buffer;
  reader->bytesAsked = n;
  // The bytes come from where the stream continues, whatever else moved the
  // file's position since the last fill (and the first fill after SFInitBF
  // begins at the stream's start).
  const int64_t position = int64_t{reader->streamOffset} + reader->streamRead;
  uint32_t got = 0;
  if (position > int64_t{UINT32_MAX} ||
      SLSeek(reader->streamFile, static_cast<uint32_t>(position), 0) != 0 ||
      SLRead(reader->streamFile, n, reader->buffer, &got) != 0) {
    mark_failed(reader);
    return -2;
  }
  if (got < n) {
    mark_failed(reader);
    return -1;
  }
  // Bits that follow the code once its missing bits are taken; negative when
  // the stream ends inside the code.
  const int64_t following = int64_t{n} * 8 - missing;
  if (following < 0) {
    mark_failed(reader);
    return -1;
  }
  reader->bytesGot = n;
  reader->streamRead += n;
  const uint32_t high = static_cast<uint32_t>(reader->bitWord) << missing;
  bit_file_take_word(reader);  // n >= 1: the buffer holds at least one byte
  const int left = 16 - missing;
  reader->bitsLeft = static_cast<int8_t>(left);
  reader->codesLeft = static_cast<uint16_t>(following / width);
  reader->code = static_cast<uint16_t>((high | (static_cast<uint32_t>(reader->bitWord) >> left)) &
                                       reader->codeMask);
  return reader->code;
}

LINGU_API void SFReleaseBF(BitFile* reader) {
  if (reader == nullptr) return;
  if ((reader->bufferFlags & kBitFileInlineBuffer) != 0) {
    std::free(reader);
    return;
  }
  std::free(reader->buffer);
  std::memset(reader, 0, sizeof *reader);
}

LINGU_API void SFFreeBFObj(BitFile** reader) {
  if (reader == nullptr || *reader == nullptr) return;
  BitFile* doomed = *reader;
  // A reader with a separate buffer loses the buffer and then the record.
  if ((doomed->bufferFlags & kBitFileInlineBuffer) == 0) std::free(doomed->buffer);
  std::free(doomed);
}
