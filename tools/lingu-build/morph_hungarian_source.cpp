/*
 * Reads the text sources of the Hungarian and Polish morph data into a MorphSource and converts
 * words between UTF-8 and one-byte internal codes. parse_morph_source goes through a file line by
 * line, and the current section decides how the fields are read. Row sections give names to
 * numbered rows; stems, middles and endings then refer to those names and store the row numbers as
 * little-endian bytes beside the word. One MorphSource can collect several files, but a row has to
 * be defined before it is used. Errors in the text end parsing with an exception that gives file
 * and line.
 */
#include "tools/lingu-build/morph_hungarian_source.h"

#include <sstream>
#include <stdexcept>

namespace lingu::build {
namespace {

// One letter with its code in each alphabet. A code of 0 means that the alphabet lacks the letter,
// and morph_to_internal then rejects the word.
struct Letter {
  uint32_t codePoint;
  uint8_t hungarian;
  uint8_t polish;
};

// The accented letters of the two alphabets and their internal codes.
const Letter kLetters[] = {
    {0xE1, 0xA0, 0xA0}, {0xC1, 0x8F, 0xB5}, {0xE4, 0x84, 0},    {0xC4, 0x8E, 0},    {0xE9, 0x82, 0x82},
    {0xC9, 0x90, 0x90}, {0xED, 0xA1, 0},    {0xCD, 0x8D, 0},    {0xF3, 0xA2, 0xA2}, {0xD3, 0x95, 0xE0},
    {0xF6, 0x94, 0x94}, {0xD6, 0x99, 0x99}, {0x151, 0x93, 0},   {0x150, 0xA7, 0},   {0xFA, 0xA3, 0},
    {0xDA, 0x97, 0},    {0xFC, 0x81, 0x81}, {0xDC, 0x9A, 0x9A}, {0x171, 0x96, 0},   {0x170, 0x98, 0},
    {0x105, 0, 0xA5},   {0x104, 0, 0xA4},   {0x107, 0, 0x86},   {0x106, 0, 0x8F},   {0x119, 0, 0xA9},
    {0x118, 0, 0xA8},   {0x142, 0, 0x88},   {0x141, 0, 0x9D},   {0x144, 0, 0xE4},   {0x143, 0, 0xE3},
    {0x15B, 0, 0x98},   {0x15A, 0, 0x97},   {0x17A, 0, 0xAB},   {0x179, 0, 0x8D},   {0x17C, 0, 0xBE},
    {0x17B, 0, 0xBD},
};

// Decodes the UTF-8 sequence at i, which must be inside s, and moves i past it. The bytes C5 82
// give 5 << 6 | 2 = 0x142. On false, i may already have moved, so the caller has to give up on the
// string.
bool next_code_point(const std::string& s, size_t& i, uint32_t& cp) {
  const auto c = static_cast<unsigned char>(s[i]);
  int extra = 0;
  if (c < 0x80) { cp = c; }
  else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; extra = 1; }
  else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; extra = 2; }
  else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; extra = 3; }
  else return false;
  ++i;
  for (int k = 0; k < extra; ++k, ++i) {
    // Catches both a string that ends inside a sequence and a byte that isn't a continuation byte.
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
  }
  return true;
}

// Stops at three bytes, which is enough for the letters of the table (up to 0x17C) and the
// replacement character 0xFFFD.
void append_utf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

uint16_t parse_number(const std::string& text, const std::string& where) {
  size_t used = 0;
  unsigned long v = 0;
  try {
    // Base 0 lets the prefix choose: 0x10 is 16, 010 is octal 8 and 10 is ten. used then shows
    // whether the whole field was consumed, so "12x" is refused.
    v = std::stoul(text, &used, 0);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used != text.size() || v > 0xFFFF) throw std::runtime_error(where + ": not a 16-bit number: " + text);
  return static_cast<uint16_t>(v);
}

uint8_t parse_class(const std::string& text, const std::string& where) {
  // The comparison with a space shuts out control characters as well as the space itself.
  if (text.size() != 1 || static_cast<unsigned char>(text[0]) >= 0x80 || text[0] <= ' ')
    throw std::runtime_error(where + ": a class is one ASCII character: " + text);
  return static_cast<uint8_t>(text[0]);
}

std::vector<unsigned char> le16(uint16_t a) {
  return {static_cast<unsigned char>(a & 0xFF), static_cast<unsigned char>(a >> 8)};
}

}  // namespace

bool MorphEntry::operator<(const MorphEntry& o) const {
  // Unsigned byte order of the words (std::string compares char, which may
  // be signed).
  const size_t n = word.size() < o.word.size() ? word.size() : o.word.size();
  for (size_t i = 0; i < n; ++i) {
    const auto a = static_cast<unsigned char>(word[i]), b = static_cast<unsigned char>(o.word[i]);
    if (a != b) return a < b;
  }
  if (word.size() != o.word.size()) return word.size() < o.word.size();
  // The bytes of info are compared in stored order, not as numbers. Row 256 (00 01) therefore
  // sorts before row 1 (01 00) when the words are equal.
  return info < o.info;
}

// ASCII is its own code in both languages. 0 means that the alphabet has no such letter: 0x105 is
// 0xA5 for Polish but 0 for Hungarian.
uint8_t morph_internal_code(MorphLanguage language, uint32_t cp) {
  if (cp < 0x80) return static_cast<uint8_t>(cp);
  for (const Letter& l : kLetters)
    if (l.codePoint == cp) return language == MorphLanguage::kHungarian ? l.hungarian : l.polish;
  return 0;
}

// Every accepted code point becomes exactly one byte. On false, out holds just the part converted
// so far and shouldn't be used.
bool morph_to_internal(MorphLanguage language, const std::string& utf8, std::string& out) {
  out.clear();
  for (size_t i = 0; i < utf8.size();) {
    uint32_t cp = 0;
    if (!next_code_point(utf8, i, cp)) return false;
    const uint8_t code = morph_internal_code(language, cp);
    if (code == 0) return false;
    out += static_cast<char>(code);
  }
  return true;
}

std::string morph_to_utf8(MorphLanguage language, const std::string& internal) {
  std::string out;
  for (unsigned char c : internal) {
    if (c < 0x80) {
      out += static_cast<char>(c);
      continue;
    }
    uint32_t cp = 0xFFFD;
    // The zeros in the table can't match, because c is at least 0x80 here. No code occurs twice
    // within a column, so at most one letter fits; without a match the replacement character
    // stays.
    for (const Letter& l : kLetters)
      if ((language == MorphLanguage::kHungarian ? l.hungarian : l.polish) == c) cp = l.codePoint;
    append_utf8(out, cp);
  }
  return out;
}

void add_morph_stem(MorphSource& source, const std::string& word, uint16_t row) {
  source.stems.push_back({word, le16(row)});
}

// Endings are stored back to front, so "ban" becomes "nab". The word must already be in internal
// codes: with one byte per letter, reversing bytes can't split a letter.
void add_morph_ending(MorphSource& source, const std::string& word, uint16_t row) {
  source.endings.push_back({std::string(word.rbegin(), word.rend()), le16(row)});
}

// The section is local to the call, so each file needs its own section line before its first data
// line. Row names and numbers live in source and carry over from one file to the next.
void parse_morph_source(const std::string& text, const std::string& name, MorphSource& source) {
  std::istringstream in(text);
  std::string line, section;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    const std::string where = name + ":" + std::to_string(number);
    // A '#' starts a comment anywhere in the line, so no word or class can contain one.
    const size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream fields(line);
    std::vector<std::string> f;
    for (std::string w; fields >> w;) f.push_back(w);
    if (f.empty()) continue;
    if (f[0].front() == '[') {
      if (f.size() != 1 || f[0].back() != ']') throw std::runtime_error(where + ": bad section line");
      section = f[0].substr(1, f[0].size() - 2);
      continue;
    }
    // Converts a word and insists on 1 to 64 internal bytes, which is also its number of letters.
    auto internal = [&](const std::string& word) {
      std::string out;
      if (!morph_to_internal(source.language, word, out) || out.empty() || out.size() > 64)
        throw std::runtime_error(where + ": not a word of the language: " + word);
      return out;
    };
    auto stem_row = [&](const std::string& n) {
      auto it = source.stemRowNames.find(n);
      if (it == source.stemRowNames.end()) throw std::runtime_error(where + ": unknown stem row " + n);
      return it->second;
    };
    auto ending_row = [&](const std::string& n) {
      auto it = source.endingRowNames.find(n);
      if (it == source.endingRowNames.end()) throw std::runtime_error(where + ": unknown ending row " + n);
      return it->second;
    };
    if (section == "stem-rows") {
      if (f.size() != 3) throw std::runtime_error(where + ": expected: name class category");
      if (source.stemRowNames.count(f[0]) != 0) throw std::runtime_error(where + ": row named twice: " + f[0]);
      // A row's number is its position in the table, so it must be taken before the push_back
      // below. Rows of later files continue the count.
      source.stemRowNames[f[0]] = static_cast<uint16_t>(source.stemRows.size());
      source.stemRows.push_back({parse_class(f[1], where), parse_number(f[2], where)});
    } else if (section == "ending-rows") {
      if (f.size() != 4) throw std::runtime_error(where + ": expected: name class category mask");
      if (source.endingRowNames.count(f[0]) != 0) throw std::runtime_error(where + ": row named twice: " + f[0]);
      source.endingRowNames[f[0]] = static_cast<uint16_t>(source.endingRows.size());
      source.endingRows.push_back({parse_class(f[1], where), parse_number(f[2], where), parse_number(f[3], where)});
    } else if (section == "match") {
      if (f.size() != 3 || (f[0] != "verbal" && f[0] != "nominal"))
        throw std::runtime_error(where + ": expected: verbal|nominal left-class right-classes");
      const int m = f[0] == "nominal" ? 1 : 0;
      const uint8_t left = parse_class(f[1], where);
      // Each character of the third field is a class of its own: "nominal A BC" adds the pairs A-B
      // and A-C to match[1].
      for (char c : f[2]) source.match[m].insert({left, parse_class(std::string(1, c), where)});
    } else if (section == "stems") {
      if (f.size() < 2) throw std::runtime_error(where + ": expected: word row...");
      const std::string w = internal(f[0]);
      // A word listed with several rows becomes one entry for each row.
      for (size_t k = 1; k < f.size(); ++k) add_morph_stem(source, w, stem_row(f[k]));
    } else if (section == "middles") {
      if (f.size() != 3) throw std::runtime_error(where + ": expected: word stem-row ending-row");
      std::vector<unsigned char> info = le16(stem_row(f[1]));
      const std::vector<unsigned char> second = le16(ending_row(f[2]));
      // A middle morpheme carries four bytes, the stem row and then the ending row: rows 3 and 258
      // give 03 00 02 01. Its word is stored forwards, unlike an ending.
      info.insert(info.end(), second.begin(), second.end());
      source.middles.push_back({internal(f[0]), info});
    } else if (section == "endings") {
      if (f.size() < 2) throw std::runtime_error(where + ": expected: ending row...");
      const std::string w = internal(f[0]);
      for (size_t k = 1; k < f.size(); ++k) add_morph_ending(source, w, ending_row(f[k]));
    } else {
      // Also reached by data before the first section line. A misspelt section name is noticed
      // here, at the first data line under it, and not at the section line itself.
      throw std::runtime_error(where + ": line outside a known section");
    }
  }
}

}  // namespace lingu::build
