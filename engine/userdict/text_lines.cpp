// The header line and the entry lines of a text dictionary.
#include <cstring>

#include "engine/userdict/table.h"
#include "engine/userdict/text_format.h"

namespace {

constexpr char kHeaderStart[] = "#HEADER START";
constexpr char kHeaderEnd[] = "HEADER END#";

bool field_end(char c) { return c == '#' || c == '\r' || c == '\n' || c == 0; }

// One '#'-separated field of a header line: its first byte is always text.
struct Field {
  const char* text;
  int length;
};

// Takes the field that begins after the '#' at `*pos`; false at the line's end.
bool take_field(const char* line, int* pos, Field* field) {
  int start = *pos + 1;
  if (line[start] == 0) return false;
  int end = start + 1;
  while (line[end] != 0 && line[end] != '#') ++end;
  field->text = line + start;
  field->length = end - start;
  *pos = end;
  return line[end] == '#';
}

// A field of decimal digits whose value is at most `limit`.
bool number_field(const Field& field, uint32_t limit, uint32_t* value) {
  if (field.length < 1 || field.length > 5) return false;
  uint32_t v = 0;
  for (int i = 0; i < field.length; ++i) {
    char c = field.text[i];
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint32_t>(c - '0');
  }
  if (v > limit) return false;
  *value = v;
  return true;
}

// A hyphen character must leave the lines parseable: no '#', line end or NUL.
bool usable_hyphen(unsigned char c) { return c != '#' && c != '\r' && c != '\n' && c != 0; }

}  // namespace

using namespace lingu;
using namespace lingu::LINGU_INSTANCE_NS;

int32_t PDatoi(const char* text, uint16_t* value) {
  uint16_t v = 0;
  for (; *text >= '0' && *text <= '9'; ++text) v = static_cast<uint16_t>(v * 10 + (*text - '0'));
  *value = v;
  return 0;
}

int32_t PDatobyte(const char* text, uint8_t* value) {
  uint8_t v = 0;
  for (; *text >= '0' && *text <= '9'; ++text) v = static_cast<uint8_t>(v * 10 + (*text - '0'));
  *value = v;
  return 0;
}

int32_t PDashead(const char* line, PdDbRequest* request) {
  DictionarySlot* slot = open_slot(request->did);
  if (slot == nullptr) return 8;
  if (std::strncmp(line, kHeaderStart, 13) != 0 || line[13] != '#') return 8;
  int pos = 13;
  Field version;
  if (!take_field(line, &pos, &version) || version.length != 1) return 8;
  if (version.text[0] < '1' || version.text[0] > '9') return 8;
  const bool current = version.text[0] >= '2';

  // Fields 3 to 11 of the current line, or 3 to 6 of the older one.
  const int fields = current ? 9 : 4;
  uint32_t values[9] = {};
  unsigned char hyphen = 0;
  for (int f = 0; f < fields; ++f) {
    Field field;
    if (!take_field(line, &pos, &field)) return 8;
    if (f == 3) {
      if (field.length != 1) return 8;
      hyphen = static_cast<unsigned char>(field.text[0]);
      continue;
    }
    // Field 7 is a 16-bit word, field 8 a signed byte written as its 16-bit value.
    const uint32_t limit = (f == 4 || f == 5 || f == 7) ? 65535 : 255;
    if (!number_field(field, limit, &values[f])) return 8;
  }
  if (line[pos] != '#' || std::strncmp(line + pos + 1, kHeaderEnd, 11) != 0) return 8;
  if (!usable_hyphen(hyphen)) return 8;
  if (current && values[8] > kPdDataBytes) return 8;

  slot->language = static_cast<uint8_t>(values[0]);
  slot->headerByte1 = static_cast<uint8_t>(values[1]);
  slot->headerByte2 = static_cast<uint8_t>(values[2]);
  slot->hyphenChar = hyphen;
  if (current) {
    slot->headerWord = static_cast<uint16_t>(values[4]);
    slot->headerSigned = static_cast<int8_t>(static_cast<uint8_t>(values[5] & 0xFF));
    slot->headerByte3 = static_cast<uint8_t>(values[6]);
    slot->dataBytes = static_cast<uint8_t>(values[8]);
  } else {
    slot->dataBytes = 0;
  }
  return 303;
}

int32_t PDasparse(const char* line, unsigned char* word, uint8_t* hasReplacement,
                  uint8_t* negative, unsigned char* replacement, uint16_t* replacementLength,
                  uint8_t dataBytes, char* data) {
  *negative = 0;
  *hasReplacement = 0;
  word[0] = 0;
  replacement[0] = 0;
  *replacementLength = 0;
  if (data != nullptr) data[0] = 0;
  if (line[0] != '#') return 8;
  int pos = 1;
  int n = 0;
  while (!field_end(line[pos])) {
    if (n == kPdMarkedWordLength) return 8;
    word[n++] = static_cast<unsigned char>(line[pos++]);
  }
  word[n] = 0;
  if (line[pos] != '#') return 0;
  ++pos;
  if (field_end(line[pos]) && line[pos] != '#') return 0;
  if (line[pos] == '1') *negative = 1;
  ++pos;
  if (line[pos] != '#') return 0;
  ++pos;
  if (dataBytes > 0) {
    const int digits = 2 * (dataBytes > kPdDataBytes ? kPdDataBytes : dataBytes);
    n = 0;
    while (!field_end(line[pos])) {
      if (n == digits) return 8;
      data[n++] = line[pos++];
    }
    data[n] = 0;
    if (line[pos] != '#') return 0;
    ++pos;
  }
  *hasReplacement = 1;
  n = 0;
  while (!field_end(line[pos])) {
    if (n == kPdReplacementLength) return 8;
    replacement[n++] = static_cast<unsigned char>(line[pos++]);
  }
  replacement[n] = 0;
  *replacementLength = static_cast<uint16_t>(n);
  return 0;
}
