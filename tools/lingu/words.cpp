#include "tools/lingu/words.h"

#include "tools/lingu/encoding.h"

namespace lingu::host {
namespace {

bool letter_or_digit(unsigned char b) {
  if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9')) return true;
  switch (b) {
    case 0x83: case 0x8A: case 0x8C: case 0x8E: case 0x9A: case 0x9C: case 0x9E: case 0x9F:
    case 0xAA: case 0xB5: case 0xBA:
      return true;
    default:
      return b >= 0xC0 && b != 0xD7 && b != 0xF7;
  }
}

struct Char {
  unsigned char byte;
  size_t at;    // byte position in the line
  int size;     // bytes
};

}  // namespace

std::vector<Word> split_words(std::string_view line, bool colonInside) {
  std::vector<Char> chars;
  for (size_t at = 0; at < line.size();) {
    const Decoded d = decode_one(line, at);
    chars.push_back({d.byte == 0x92 ? static_cast<unsigned char>('\'') : d.byte, at, d.size});
    at += static_cast<size_t>(d.size);
  }
  std::vector<Word> words;
  size_t i = 0;
  while (i < chars.size()) {
    if (!letter_or_digit(chars[i].byte)) {
      ++i;
      continue;
    }
    const size_t start = i;
    size_t end = i;  // one past the last character of the word
    while (end < chars.size()) {
      if (letter_or_digit(chars[end].byte)) {
        ++end;
      } else if ((chars[end].byte == '\'' || (colonInside && chars[end].byte == ':')) && end + 1 < chars.size() &&
                 letter_or_digit(chars[end + 1].byte)) {
        end += 2;
      } else {
        break;
      }
    }
    Word w;
    w.offset = start;
    for (size_t k = start; k < end; ++k) w.host += static_cast<char>(chars[k].byte);
    const size_t from = chars[start].at;
    const size_t to = chars[end - 1].at + static_cast<size_t>(chars[end - 1].size);
    w.utf8 = std::string(line.substr(from, to - from));
    words.push_back(std::move(w));
    i = end;
  }
  return words;
}

}  // namespace lingu::host
