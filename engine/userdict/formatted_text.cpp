/*
 * Turns a dictionary text into sorted, uniform entry lines behind one header line, and reads and
 * writes such headers. CreateFormattedRD sorts the input into a temporary file, passes each line
 * through BuildForm into a second one, and copies that behind the header, which has to wait
 * because it carries the count of negative entries. header_line and PDreadHead share one field
 * order, so a change to either needs the same change in the other.
 */
#include "engine/userdict/formatted_text.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/support/charset.h"
#include "engine/support/files.h"
#include "engine/userdict/compiler_files.h"
#include "engine/userdict/external_sort.h"
#include "engine/userdict/hyphen_marks.h"
#include "engine/userdict/table.h"
#include "engine/userdict/text_format.h"

namespace lingu::LINGU_INSTANCE_NS {
namespace {

constexpr char kHeaderStart[] = "#HEADER START";
constexpr char kHeaderEnd[] = "HEADER END";

int32_t fail(PdCompRequest* request, uint16_t code) {
  pd_fail(request->status, code);
  return 8;
}

}  // namespace

// The '#' goes behind the digits and the NUL is left uncounted, so the next call writes over it:
// 12 at position 16 gives 12# and moves the position to 19.
void FillHeadStr(uint16_t value, char* buffer, uint16_t* position) {
  const uint16_t n = PDitoa(value, buffer + *position);
  *position = static_cast<uint16_t>(*position + n);
  buffer[(*position)++] = '#';
  buffer[*position] = 0;
}

// Needs at most 79 bytes and a NUL: 16 for the start, six for each of the eight numbers (65535 and
// '#'), two for the hyphen character and 13 for the end.
int header_line(const HeaderValues& v, char* line) {
  uint16_t at = 0;
  std::memcpy(line, "#HEADER START#2#", 16);
  at = 16;
  FillHeadStr(v.language, line, &at);
  FillHeadStr(v.headerByte1, line, &at);
  FillHeadStr(v.headerByte2, line, &at);
  line[at++] = static_cast<char>(v.hyphenChar);
  line[at++] = '#';
  FillHeadStr(v.headerWord, line, &at);
  // A negative value goes out as its 16-bit pattern, so -1 is written as 65535.
  FillHeadStr(static_cast<uint16_t>(static_cast<int16_t>(v.headerSigned)), line, &at);
  FillHeadStr(v.headerByte3, line, &at);
  FillHeadStr(v.negativeCount, line, &at);
  FillHeadStr(v.dataBytes, line, &at);
  std::memcpy(line + at, "HEADER END#\r\n", 13);
  at = static_cast<uint16_t>(at + 13);
  line[at] = 0;
  return at;
}

int32_t BuildForm(const char* line, char* formatted, uint8_t dataBytes, uint16_t* formattedLength,
                  uint8_t* negative, uint8_t hyphen) {
  return reform_line(line, dataBytes, dataBytes, formatted, formattedLength, negative, hyphen);
}

// PDasparse splits the line into its parts, which are put together again in a fixed order. With
// dataBytes 1 and outBytes 2 the digits 1f become 1f00; with outBytes below dataBytes the last
// digits are cut off.
int32_t reform_line(const char* line, uint8_t dataBytes, uint8_t outBytes, char* formatted,
                    uint16_t* formattedLength, uint8_t* negative, uint8_t hyphen) {
  std::string entry;
  if (line[0] != '#') entry.push_back('#');
  entry.append(line);
  unsigned char word[kPdWordBufferSize];
  unsigned char replacement[kPdReplacementLength + 1];
  char data[2 * kPdDataBytes + 1];
  uint8_t hasReplacement = 0;
  uint16_t replacementLength = 0;
  *negative = 0;
  if (dataBytes > kPdDataBytes || outBytes > kPdDataBytes) return 8;
  if (PDasparse(entry.c_str(), word, &hasReplacement, negative, replacement, &replacementLength,
                dataBytes, data) != 0)
    return 8;
  if (hyphen != '=' && hyphen != 0)
    for (unsigned char* p = word; *p != 0; ++p)
      if (*p == hyphen) *p = '=';
  char digits[2 * kPdDataBytes + 1];
  std::memset(digits, '0', 2 * kPdDataBytes);
  digits[2 * kPdDataBytes] = 0;
  if (dataBytes > 0) {
    const size_t n = strnlen(data, 2 * kPdDataBytes);
    std::memcpy(digits, data, n);
  }
  int at = 0;
  formatted[at++] = '#';
  const size_t wordLength = std::strlen(reinterpret_cast<const char*>(word));
  std::memcpy(formatted + at, word, wordLength);
  at += static_cast<int>(wordLength);
  formatted[at++] = '#';
  formatted[at++] = *negative ? '1' : '0';
  if (outBytes > 0) {
    formatted[at++] = '#';
    std::memcpy(formatted + at, digits, 2u * outBytes);
    at += 2 * outBytes;
  }
  *formattedLength = static_cast<uint16_t>(at);
  // Added after formattedLength is set, so the replacement lies outside the length that
  // CreateFormattedRD compares.
  if (hasReplacement) {
    formatted[at++] = '#';
    std::memcpy(formatted + at, replacement, replacementLength);
    at += replacementLength;
  }
  formatted[at++] = '\r';
  formatted[at++] = '\n';
  formatted[at] = 0;
  return 0;
}

// Sorting comes first because duplicates are found by comparing neighbours. The input is closed on
// failure as well as on success.
int32_t CreateFormattedRD(PdCompRequest* request, int32_t* input, int32_t output,
                          uint32_t headerLength, HeaderValues* values) {
  WorkFiles work(request->outDir);
  std::string sortedName;
  int32_t sorted = kClosedFile;
  uint16_t code = work.make_temporary(&sortedName, &sorted);
  if (code != 0) {
    SLClose(*input);
    *input = kClosedFile;
    return fail(request, code);
  }
  // The input is in the file's character set already: it is sorted in the
  // engine's order but written as it stands.
  const int32_t sortAnswer =
      PDExtSort(*input, headerLength, 0, 0, sorted, request->outDir, 0,
                attributes_of(request->language), request->language, kPdKindTextDictionary);
  SLClose(*input);
  *input = kClosedFile;
  if (sortAnswer != 0) return fail(request, static_cast<uint16_t>(sortAnswer));

  int32_t duplicates = kClosedFile;
  // The handle can still be negative after this succeeds; the loop then looks for no duplicates
  // and keeps them in the output.
  if (!open_for_append(request->outDir, request->duplicatesName, &duplicates))
    return fail(request, kPdOpenFailed);
  OpenHandles closeDuplicates(&duplicates);

  // Taken before the loop, as the field is set to '=' further down while the lines still carry the
  // input's character.
  const uint8_t hyphen = values->hyphenChar;
  std::string bodyName;
  int32_t body = kClosedFile;
  code = work.make_temporary(&bodyName, &body);
  if (code != 0) return fail(request, code);

  LineReader reader(sorted, 0);
  std::vector<char> line(kCompilerLine + 1);
  std::vector<char> formatted(kCompilerLine + 4);
  std::vector<char> previous(kCompilerLine + 4);
  std::vector<char> out;
  uint16_t previousLength = 0;
  bool havePrevious = false;
  uint32_t negatives = 0;
  for (;;) {
    int n = 0;
    const LineReader::Result r = reader.next(line.data(), &n);
    if (r == LineReader::kEnd) break;
    if (r == LineReader::kFailed) return fail(request, kPdReadFailed);
    if (r == LineReader::kTooLong) return fail(request, kPdLongLine);
    uint16_t length = 0;
    uint8_t negative = 0;
    if (BuildForm(line.data(), formatted.data(), values->dataBytes, &length, &negative, hyphen) != 0)
      return fail(request, kPdBadEntryLine);
    const size_t total = std::strlen(formatted.data());
    if (total > static_cast<size_t>(kCompilerLine) + 2) return fail(request, kPdLongLine);
    if (duplicates >= 0 && havePrevious) {
      // The longer length is used so that a line which is merely the beginning of the other does
      // not match. Lines with the same word, flag and data but different replacements count as
      // duplicates.
      const size_t span = length > previousLength ? length : previousLength;
      if (std::memcmp(formatted.data(), previous.data(), span) == 0) {
        if (!write_all(duplicates, formatted.data(), static_cast<uint32_t>(total)))
          return fail(request, kPdWriteFailed);
        // previous stays as it was, so a third equal line is again compared with the one that was
        // kept. A dropped line does not add to negatives.
        continue;
      }
    }
    if (negative) ++negatives;
    out.insert(out.end(), formatted.data(), formatted.data() + total);
    if (out.size() >= 65536) {
      if (!write_all(body, out.data(), static_cast<uint32_t>(out.size())))
        return fail(request, kPdWriteFailed);
      out.clear();
    }
    std::memcpy(previous.data(), formatted.data(), total + 1);
    previousLength = length;
    havePrevious = true;
  }
  if (!write_all(body, out.data(), static_cast<uint32_t>(out.size())))
    return fail(request, kPdWriteFailed);
  work.remove(sortedName);

  // The header line, then the entry lines behind it.
  values->language = request->language;
  values->hyphenChar = '=';
  // The header field has 16 bits: 70000 negative entries are recorded as 65535.
  values->negativeCount = static_cast<uint16_t>(negatives > 0xFFFF ? 0xFFFF : negatives);
  char header[96];
  const int headerBytes = header_line(*values, header);
  if (SLSeek(output, 0, 0) != 0 || !write_all(output, header, static_cast<uint32_t>(headerBytes)))
    return fail(request, kPdWriteFailed);
  if (SLSeek(body, 0, 0) != 0) return fail(request, kPdReadFailed);
  code = copy_rest(body, output);
  if (code != 0) return fail(request, code);
  if (SLSeek(output, 0, 0) != 0) return fail(request, kPdWriteFailed);
  return 0;
}

}  // namespace lingu::LINGU_INSTANCE_NS

using namespace lingu;
using namespace lingu::LINGU_INSTANCE_NS;

// Reads a block, looks for the line end in it and seeks back to just behind it. The seek is
// absolute, so position has to match the handle's place on entry. With max 8, the bytes ab CR LF
// CR LF cd give ab with one CR LF and move position by 6.
int32_t PDGets(char* buffer, int32_t max, uint32_t* position, int32_t handle) {
  if (buffer == nullptr || max < 1 || position == nullptr) return 8;
  uint32_t got = 0;
  if (SLFRead(handle, static_cast<uint32_t>(max), buffer, &got) != 0 || got == 0) return 8;
  int i = 0;
  while (i < static_cast<int>(got) && buffer[i] != '\r' && buffer[i] != '\n') ++i;
  if (i == static_cast<int>(got)) {
    buffer[got] = 0;
    *position += got;
    return 0;
  }
  int k = i;
  while (k < static_cast<int>(got) && (buffer[k] == '\r' || buffer[k] == '\n' || buffer[k] == 0)) ++k;
  *position += static_cast<uint32_t>(k);
  if (SLSeek(handle, *position, 0) != 0) return 8;
  // The NUL lands at index max at the furthest, the buffer's last byte. A line end found at max -
  // 1 leaves no room for the pair, and the line comes back without it.
  if (max >= i + 2) {
    buffer[i] = '\r';
    buffer[i + 1] = '\n';
    buffer[i + 2] = 0;
  } else {
    buffer[i] = 0;
  }
  return 0;
}

// Goes through header_line so that the layout is kept in one place. After a failed write the
// record's handle is negative, and a later call answers 8 at once.
int32_t PDWriteRDHead(HeaderLineRecord* record) {
  if (record == nullptr || record->handle < 0) return 8;
  HeaderValues v{};
  v.language = record->language;
  v.hyphenChar = record->hyphenChar;
  v.dataBytes = record->dataBytes;
  v.negativeCount = record->negativeCount;
  v.headerByte3 = record->headerByte3;
  v.headerSigned = record->headerSigned;
  v.headerByte1 = record->headerByte1;
  v.headerByte2 = record->headerByte2;
  v.headerWord = record->headerWord;
  char line[96];
  const int n = header_line(v, line);
  if (!write_all(record->handle, line, static_cast<uint32_t>(n))) {
    record->handle = kClosedFile;
    return 8;
  }
  return 0;
}

// Lays out version 1 with four fields: language, two zeros and the hyphen character, the number
// PDreadHead expects for that version. The line has 37 to 39 bytes, so its length fits lineLength.
int32_t PDWriteOldRDHead(HeaderLineRecord* record, uint8_t* lineLength) {
  if (record == nullptr || record->handle < 0) return 8;
  char line[64];
  uint16_t at = 0;
  std::memcpy(line, "#HEADER START#1#", 16);
  at = 16;
  FillHeadStr(record->language, line, &at);
  std::memcpy(line + at, "0#0#", 4);
  at = static_cast<uint16_t>(at + 4);
  line[at++] = static_cast<char>(record->hyphenChar);
  line[at++] = '#';
  std::memcpy(line + at, "HEADER END#\r\n", 13);
  at = static_cast<uint16_t>(at + 13);
  if (!write_all(record->handle, line, at)) {
    record->handle = kClosedFile;
    return 8;
  }
  if (lineLength != nullptr) *lineLength = static_cast<uint8_t>(at);
  return 0;
}

// Works on a copy and stores it at the end, so a line that fails halfway leaves the caller's
// values untouched. pos stands on the '#' that closes the text read last.
int32_t PDreadHead(const char* line, HeaderValues* values) {
  if (line == nullptr || values == nullptr) return 8;
  if (line[0] != '#' || std::strncmp(line, kHeaderStart, 13) != 0 || line[13] != '#') return 8;
  // A field runs from the byte after its '#' to the next '#'; its first byte
  // is always text, so a hyphen character may be '#'.
  int pos = 13;
  auto field = [&](const char** text, int* length) -> bool {
    const int start = pos + 1;
    if (line[start] == 0 || line[start] == '\r' || line[start] == '\n') return false;
    // The search starts one byte in, so ### reads as the '#' before the field, the hyphen
    // character '#' and the closing '#'.
    int end = start + 1;
    while (line[end] != 0 && line[end] != '#') ++end;
    if (line[end] != '#') return false;
    *text = line + start;
    *length = end - start;
    pos = end;
    return true;
  };
  const char* text = nullptr;
  int length = 0;
  if (!field(&text, &length)) return 8;
  const bool older = text[0] < '2';
  const int count = older ? 4 : 9;
  HeaderValues v = *values;
  for (int f = 0; f < count; ++f) {
    if (!field(&text, &length)) return 8;
    uint8_t b = 0;
    uint16_t w = 0;
    switch (f) {
      case 0: PDatobyte(text, &b); v.language = b; break;
      case 1: PDatobyte(text, &b); v.headerByte1 = b; break;
      case 2: PDatobyte(text, &b); v.headerByte2 = b; break;
      case 3: v.hyphenChar = static_cast<uint8_t>(text[0]); break;
      case 4: PDatoi(text, &w); v.headerWord = w; break;
      case 5: PDatobyte(text, &b); v.headerSigned = static_cast<int8_t>(b); break;
      case 6: PDatobyte(text, &b); v.headerByte3 = b; break;
      case 7: PDatoi(text, &w); v.negativeCount = w; break;
      case 8: PDatobyte(text, &b); v.dataBytes = b; break;
      default: break;
    }
  }
  // The older form has no such fields; clearing them keeps the caller's earlier values from
  // showing through.
  if (older) {
    v.dataBytes = 0;
    v.headerWord = 0;
    v.headerSigned = 0;
    v.headerByte3 = 0;
  }
  // Entry data holds at most 12 bytes.
  if (v.dataBytes > kPdDataBytes || v.hyphenChar == 0) return 8;
  // pos is on the last field's '#', so the ten bytes of the end mark begin at pos + 1 and its '#'
  // is at pos + 11.
  if (std::strncmp(line + pos + 1, kHeaderEnd, 10) != 0 || line[pos + 11] != '#') return 8;
  *values = v;
  return 303;
}

// j stands one past the right-hand byte. Five bytes swap 0 with 4 and 1 with 3, and the middle
// stays; an empty or one-byte word is left as it is.
void PDstrrev(unsigned char* word) {
  if (word == nullptr) return;
  const size_t n = strnlen(reinterpret_cast<const char*>(word), kPdWordLength);
  for (size_t i = 0, j = n; i + 1 < j; ++i, --j) {
    const unsigned char t = word[i];
    word[i] = word[j - 1];
    word[j - 1] = t;
  }
}
