// The files of the component layer's user dictionaries.
//
// A file begins with a header of 11 bytes: u16 6, the magic "DKTQN2"
// (positive) or "DKTQN5" (negative or mixed), the i16 language (0x0400 read
// as 255) and a kind byte: 0 positive, 1 negative, 2 mixed. Then come the
// entry records, each a u16 length (0 to 255) and that many bytes of text in
// encoding 9, to the end of the file. A negative entry is written as its
// word, "==" and its replacement. Files named ".dcn" and ".dcp" may lack
// the header. Numbers are big-endian.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/tools/stream.h"

namespace dicfile {

constexpr uint32_t kBadRecordLength = 0xb0f;   // a record of 256 bytes or more
constexpr uint32_t kNoStream = 0xFFFFFFFF;     // the file cannot be opened
constexpr size_t kMaxRecordText = 255;
constexpr size_t kMaxFileBytes = 4u << 20;     // more than any dictionary of 2000 entries
constexpr char kMagicPositive[] = "DKTQN2";
constexpr char kMagicNegative[] = "DKTQN5";
constexpr uint8_t kKindPositive = 0, kKindNegative = 1, kKindMixed = 2;

struct Header {
  int16_t language = 255;
  uint8_t kind = kKindPositive;
};

// The header at the start of the bytes, when the first record is a magic
// and the three bytes after it form a language and a kind byte 0 to 2.
bool ParseHeader(const std::string& bytes, Header& header);

// What a file's bytes hold.
struct Content {
  bool hasHeader = false;
  Header header;
  std::vector<std::string> records;  // texts cut at their first NUL; empty ones left out
  uint32_t status = 0;               // 0, or kBadRecordLength
  bool cut = false;                  // the last record was cut short
};
Content Parse(const std::string& bytes);

// Reads a whole stream, at most kMaxFileBytes; answers the stream's error
// (0 when it ended cleanly) and sets tooLong when bytes were left unread.
uint32_t ReadAll(ZqStream& stream, std::string& bytes, bool& tooLong);

// The header's bytes.
std::string HeaderBytes(int16_t language, uint8_t kind);

}  // namespace dicfile
