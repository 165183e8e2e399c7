// Reader of a coded stream in a reference database file: codes of 1 to 16
// bits packed without gaps, most significant bit first, into big-endian 16-bit
// words. The reader holds one buffer of the file's bytes, refills it on
// demand and can jump to the n-th code. The reader does not own the file.
//
// This reader belongs to the reference engine only.
#pragma once

#include "engine/support/instance.h"

#include <cstdint>

struct BitFile {
  int8_t bitsPerCode;      // bits per code, 1 to 16
  int8_t bitsLeft;         // bits of bitWord not yet taken
  uint16_t codesLeft;      // whole codes still in the buffer
  uint16_t code;           // the code being read
  uint16_t bitWord;        // the current 16-bit word
  uint16_t codeMask;       // (1 << bitsPerCode) - 1
  unsigned char* cursor;   // next 16-bit word of the buffer
  unsigned char* buffer;
  uint16_t bufferFlags;    // bit 0: the buffer lies behind the reader, same allocation
  uint16_t bufferSize;     // bytes, even
  uint32_t streamOffset;   // file offset of the stream
  uint32_t streamRead;     // bytes of the stream read into buffers so far
  uint32_t streamLength;   // bytes of the stream
  uint32_t bytesAsked;     // bytes asked by the last fill of the buffer
  uint32_t bytesGot;       // bytes the last fill got: the buffer's valid bytes
  int32_t streamFile;      // the open file
};

inline constexpr uint16_t kBitFileInlineBuffer = 0x0001;

// A new reader with its buffer in the same allocation, or null (no memory, a
// width outside 1 to 16, or a buffer size that is odd, below 2, above 65534 or
// holding more than 65535 codes).
LINGU_API BitFile* SFAllocBF(int32_t streamFile, int32_t bitsPerCode, uint32_t bufferSize,
                             uint32_t streamLength, uint32_t streamOffset);
// As SFAllocBF; 0, or 8 with *reader null.
LINGU_API int32_t SFAllocBFObj(BitFile** reader, int32_t streamFile, int32_t bitsPerCode,
                               uint32_t bufferSize, uint32_t streamLength, uint32_t streamOffset);
// Sets a reader up for a stream, resizing its buffer when needed: the reader
// (a new address when it had to be reallocated), or null with the old reader
// untouched.
LINGU_API BitFile* SFInitBF(BitFile* reader, int32_t streamFile, int32_t bitsPerCode,
                            uint32_t bufferSize, uint32_t streamLength, uint32_t streamOffset);
// Positions at code `index` (whence 0) or at the number of codes plus `index`
// (whence 2): the index, -1 beyond the stream or when seeking or reading
// fails, -2 for any other whence.
LINGU_API int32_t SFSeekBF(BitFile* reader, int32_t index, uint8_t whence);
// Refills the buffer from the stream's next bytes (the file is positioned at
// streamOffset + streamRead first) and answers the next code: -1 at the end of
// the stream, on a short read or when the stream ends inside the code, -2 when
// positioning or reading fails.
LINGU_API int32_t _SF_FilBuffer(BitFile* reader);
// Frees a reader made by SFAllocBF, or only the separate buffer of another
// reader (which is then cleared).
LINGU_API void SFReleaseBF(BitFile* reader);
// Frees *reader when it is not null; *reader keeps its value.
LINGU_API void SFFreeBFObj(BitFile** reader);

namespace lingu {

// The next 16-bit word at the cursor, read big-endian byte by byte; a lone
// last byte is the word's high half. False when the buffer holds no more.
inline bool bit_file_take_word(BitFile* reader) {
  const unsigned char* end = reader->buffer + reader->bytesGot;
  if (reader->cursor == nullptr || reader->cursor < reader->buffer || reader->cursor >= end)
    return false;
  unsigned int word = static_cast<unsigned int>(reader->cursor[0]) << 8;
  if (reader->cursor + 1 < end) word |= reader->cursor[1];
  reader->cursor += 2;
  reader->bitWord = static_cast<uint16_t>(word);
  return true;
}

// Fields that do not describe a readable state end the stream: reads answer
// -1 until the next successful SFSeekBF.
inline void bit_file_stop(BitFile* reader) {
  reader->codesLeft = 0;
  reader->streamRead = reader->streamLength;
}

// Takes the next code of the stream: the code, -1 at the end of the stream or
// on a short read, -2 when the read fails.
inline int32_t bit_file_next_code(BitFile* reader) {
  if (reader->codesLeft == 0) return _SF_FilBuffer(reader);
  const int width = reader->bitsPerCode;
  if (width < 1 || width > 16 || reader->bitsLeft < 0 || reader->bitsLeft > 16) {
    bit_file_stop(reader);
    return -1;
  }
  --reader->codesLeft;
  int left = reader->bitsLeft - width;
  if (left >= 0) {
    reader->bitsLeft = static_cast<int8_t>(left);
    reader->code = static_cast<uint16_t>((reader->bitWord >> left) & reader->codeMask);
    return reader->code;
  }
  // The code runs on into the next word: its high part comes from this one.
  uint32_t high = static_cast<uint32_t>(reader->bitWord) << -left;
  if (!bit_file_take_word(reader)) {
    bit_file_stop(reader);
    return -1;
  }
  left += 16;
  reader->bitsLeft = static_cast<int8_t>(left);
  reader->code = static_cast<uint16_t>((high | (static_cast<uint32_t>(reader->bitWord) >> left)) &
                                       reader->codeMask);
  return reader->code;
}

}  // namespace lingu
