/*
 * Turns the bytes of a dictionary file into a header and a list of record texts, and builds the
 * header bytes for writing. ReadAll fetches the bytes up to a size limit, and Parse splits them,
 * using ParseHeader to find where the records start. Numbers of two bytes have the high byte
 * first, both in the header and before each record.
 */
#include "component/dictionary_file.h"

#include <algorithm>
#include <cstring>

namespace dicfile {

namespace {

// The caller makes sure that two bytes are there. Without the unsigned casts, a byte from 0x80 up
// could be sign-extended and spoil the result.
uint16_t u16At(const std::string& b, size_t at) {
  return static_cast<uint16_t>((static_cast<unsigned char>(b[at]) << 8) |
                               static_cast<unsigned char>(b[at + 1]));
}

bool isMagic(const std::string& bytes, size_t at, size_t length) {
  return length == 6 && (bytes.compare(at, 6, kMagicPositive) == 0 ||
                         bytes.compare(at, 6, kMagicNegative) == 0);
}

}  // namespace

// The 11 bytes are the length 6, six magic bytes, two of language and one of kind. The size test
// comes first because the fixed offsets rely on it. Language 0x0400 is taken as 255.
bool ParseHeader(const std::string& bytes, Header& header) {
  if (bytes.size() < 11) return false;
  if (!isMagic(bytes, 2, u16At(bytes, 0))) return false;
  const uint8_t kind = static_cast<unsigned char>(bytes[10]);
  if (kind > kKindMixed) return false;
  int16_t language = static_cast<int16_t>(u16At(bytes, 8));
  header.language = language == 0x0400 ? 255 : language;
  header.kind = kind;
  return true;
}

Content Parse(const std::string& bytes) {
  Content content;
  size_t at = 0;
  if (ParseHeader(bytes, content.header)) {
    content.hasHeader = true;
    at = 11;
  }
  // Without a recognised header the records start at byte 0. Bytes 00 03 'c' 'a' 't' give "cat"
  // and move on by 5. A file ending inside a record sets cut, an excessive length sets status;
  // records found before either are kept.
  while (at < bytes.size()) {
    if (bytes.size() - at < 2) {
      content.cut = true;
      break;
    }
    const size_t length = u16At(bytes, at);
    if (length > kMaxRecordText) {
      content.status = kBadRecordLength;
      break;
    }
    if (bytes.size() - at - 2 < length) {
      content.cut = true;
      break;
    }
    std::string text = bytes.substr(at + 2, length);
    at += 2 + length;
    text.resize(std::strlen(text.c_str()));  // ends at its first NUL
    if (!text.empty()) content.records.push_back(std::move(text));
  }
  return content;
}

uint32_t ReadAll(ZqStream& stream, std::string& bytes, bool& tooLong) {
  bytes.clear();
  tooLong = false;
  char buffer[65536];
  while (bytes.size() < kMaxFileBytes) {
    size_t want = std::min(sizeof buffer, kMaxFileBytes - bytes.size());
    size_t got = stream.Read(buffer, want);
    bytes.append(buffer, got);
    if (got < want) break;
  }
  // A full buffer does not tell a file of exactly the limit from a longer one, so one more byte is
  // tried.
  if (bytes.size() >= kMaxFileBytes && !stream.IsEof()) {
    char probe;
    if (stream.Read(&probe, 1) == 1) tooLong = true;
  }
  const uint32_t error = stream.GetError();
  return error == ZqStream::kEndOfFile ? 0 : error;
}

// Kinds other than positive share one magic, and the kind byte tells them apart. Language 255
// becomes 00 FF.
std::string HeaderBytes(int16_t language, uint8_t kind) {
  std::string out;
  out.push_back(0);
  out.push_back(6);
  out += kind == kKindPositive ? kMagicPositive : kMagicNegative;
  out.push_back(static_cast<char>(static_cast<uint16_t>(language) >> 8));
  out.push_back(static_cast<char>(static_cast<uint16_t>(language) & 0xFF));
  out.push_back(static_cast<char>(kind));
  return out;
}

}  // namespace dicfile
