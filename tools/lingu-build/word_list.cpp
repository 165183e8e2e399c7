/*
 * Turns UTF-8 word lists into words in the engine's own bytes. Each line is decoded to code
 * points, mapped to the 8-bit host set of the language, converted by SLchcnv and tested against
 * the character attributes; a word that fails is counted under a reason, while bad UTF-8 or an
 * overlong line stops the parse. The host set is one variable shared by the whole file, so
 * use_host_set_of must run before utf8_to_host, and two languages cannot be converted at the same
 * time.
 */
#include "tools/lingu-build/word_list.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "engine/support/charset.h"

namespace lingu::build {
namespace {

// Code points of Windows-1252 bytes 0x80 to 0x9F; 0 where the byte is unused.
constexpr uint16_t kWindows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 88-8F
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 98-9F
};

// The host set of the language being built (the ISO 8859 part, 0 for
// Windows-1252).
int hostSet = 0;

// The ISO 8859-7 byte of a code point, or -1 (the typographic apostrophe
// is the apostrophe).
int greek_byte(uint32_t cp) {
  if (cp < 0x80) return static_cast<int>(cp);
  switch (cp) {
    case 0xA0: case 0xA3: case 0xA6: case 0xA7: case 0xA8: case 0xA9: case 0xAB: case 0xAC:
    case 0xAD: case 0xB0: case 0xB1: case 0xB2: case 0xB3: case 0xB7: case 0xBB: case 0xBD:
      return static_cast<int>(cp);
    case 0x2018: return 0xA1;
    case 0x2019: return '\'';
    case 0x20AC: return 0xA4;
    case 0x20AF: return 0xA5;
    case 0x037A: return 0xAA;
    case 0x2015: return 0xAF;
    case 0x0387: return 0xB7;  // the Greek ano teleia is the middle dot
    default: break;
  }
  // The letters keep their order, so one offset serves the range: U+0386 becomes 0xB6. The three
  // excluded points would land on 0xB7, 0xBB and 0xBD, which belong to the middle dot, the right
  // guillemet and one half.
  if (cp >= 0x0384 && cp <= 0x038F && cp != 0x0387 && cp != 0x038B && cp != 0x038D)
    return static_cast<int>(cp - 0x0384 + 0xB4);
  // U+03A2 is unassigned in Unicode, and its place, 0xD2, is empty in the set too. U+03B1 becomes
  // 0xE1.
  if (cp >= 0x0390 && cp <= 0x03CE && cp != 0x03A2) return static_cast<int>(cp - 0x0390 + 0xC0);
  return -1;
}

// Code points of ISO 8859-2 bytes 0xA0 to 0xFF (Czech).
constexpr uint16_t kIso8859_2High[96] = {
    0x00A0, 0x0104, 0x02D8, 0x0141, 0x00A4, 0x013D, 0x015A, 0x00A7,  // A0
    0x00A8, 0x0160, 0x015E, 0x0164, 0x0179, 0x00AD, 0x017D, 0x017B,  // A8
    0x00B0, 0x0105, 0x02DB, 0x0142, 0x00B4, 0x013E, 0x015B, 0x02C7,  // B0
    0x00B8, 0x0161, 0x015F, 0x0165, 0x017A, 0x02DD, 0x017E, 0x017C,  // B8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,  // C0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,  // C8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,  // D0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,  // D8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,  // E0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,  // E8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,  // F0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,  // F8
};

// The ISO 8859-2 byte of a code point, or -1 (the typographic apostrophe
// is the apostrophe).
int central_european_byte(uint32_t cp) {
  if (cp < 0x80) return static_cast<int>(cp);
  if (cp == 0x2019) return '\'';
  for (int i = 0; i < 96; ++i)
    if (kIso8859_2High[i] == cp) return 0xA0 + i;
  return -1;
}

// The ISO 8859-5 byte of a code point, or -1: the Cyrillic letters from
// U+0401 lie in order from 0xA1 (the typographic apostrophe is the
// apostrophe).
int cyrillic_byte(uint32_t cp) {
  if (cp < 0x80) return static_cast<int>(cp);
  switch (cp) {
    case 0x2019: return '\'';
    case 0x00A0: return 0xA0;
    case 0x00AD: return 0xAD;
    case 0x2116: return 0xF0;
    case 0x00A7: return 0xFD;
    default: break;
  }
  // The excluded points would fall on 0xAD, 0xF0 and 0xFD, which hold the soft hyphen, the numero
  // sign and the section sign returned above. U+0410 becomes 0xB0.
  if (cp >= 0x0401 && cp <= 0x045F && cp != 0x040D && cp != 0x0450 && cp != 0x045D)
    return static_cast<int>(cp - 0x0400 + 0xA0);
  return -1;
}

// The byte of a code point in the language's host set (Windows-1252 unless
// the language writes another script), or -1.
int host_byte(uint32_t cp) {
  if (hostSet == 7) return greek_byte(cp);
  if (hostSet == 2) return central_european_byte(cp);
  if (hostSet == 5) return cyrillic_byte(cp);
  // Windows-1252 agrees with Unicode in these ranges. The control characters U+0080 to U+009F are
  // left to the table, where none of them occurs, so they give -1.
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (int i = 0; i < 32; ++i)
    if (kWindows1252High[i] != 0 && kWindows1252High[i] == cp) return 0x80 + i;
  return -1;
}

constexpr unsigned char kHostApostrophe = 0x92;
constexpr int16_t kCatalan = 3;
constexpr unsigned char kMiddleDot = 0xB7;

// Catalan's l·l: the middle dot between two l (either capital) stays in the
// word, as the engine's Catalan lexicon writes it.
bool catalan_ela_geminada(const std::string& word, std::size_t dot) {
  // The two bounds keep dot - 1 and dot + 1 inside the word. In "col·legi" the dot is at index 3
  // with an l on either side, so it stays; a dot at the start or end of a word does not.
  if (dot == 0 || dot + 1 >= word.size()) return false;
  const auto ell = [](char c) { return c == 'l' || c == 'L'; };
  return ell(word[dot - 1]) && ell(word[dot + 1]);
}

// Tells whether a byte may stand in a stored word. It says yes to punctuation as well, so
// convert_word checks separately that there is a letter.
bool is_holdable(unsigned char b, const uint32_t* attributes) {
  if (b == '\'' || b == '-' || b == '.') return true;
  const uint32_t a = attributes[b];
  if ((a & kAttrLetter) == 0) return false;
  // A capital is stored in its small form (code + 32); it must have one.
  if ((a & kAttrCapital) != 0) return b + 32 <= 255 && (attributes[b + 32] & kAttrSmall) != 0;
  return true;
}

}  // namespace

// The setting stays until the next call. Languages other than these three use Windows-1252, which
// is also what holds before the first call.
void use_host_set_of(int16_t language) {
  hostSet = language == 15 ? 7 : language == 1 ? 2 : language == 2 ? 5 : 0;
}

// Decodes strictly and keeps going past characters the host set lacks, putting '?' in their place,
// so that invalid UTF-8 later in the text is still found and reported ahead of unmappable. After
// invalid_utf8, host holds only the part before the fault.
HostConversion utf8_to_host(std::string_view utf8, std::string& host) {
  host.clear();
  bool unmappable = false;
  std::size_t i = 0;
  const std::size_t n = utf8.size();
  while (i < n) {
    const auto b0 = static_cast<unsigned char>(utf8[i]);
    uint32_t cp = 0;
    std::size_t extra = 0;
    uint32_t minimum = 0;
    if (b0 < 0x80) {
      cp = b0;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
      cp = b0 & 0x1Fu; extra = 1; minimum = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      cp = b0 & 0x0Fu; extra = 2; minimum = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      cp = b0 & 0x07u; extra = 3; minimum = 0x10000;
    } else {
      return HostConversion::invalid_utf8;
    }
    // Since i is below n the subtraction cannot wrap, and a sequence cut off at the end of the
    // text is refused before its missing bytes are read.
    if (extra > n - i - 1) return HostConversion::invalid_utf8;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto b = static_cast<unsigned char>(utf8[i + k]);
      if ((b & 0xC0) != 0x80) return HostConversion::invalid_utf8;
      cp = (cp << 6) | (b & 0x3Fu);
    }
    // The minimum catches overlong forms the lead byte lets through: E0 80 80 decodes to 0, below
    // 0x800. Surrogates and values above U+10FFFF are not characters either.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
      return HostConversion::invalid_utf8;
    i += extra + 1;
    const int byte = host_byte(cp);
    if (byte < 0) {
      unmappable = true;
      host.push_back('?');
    } else {
      host.push_back(static_cast<char>(byte));
    }
  }
  return unmappable ? HostConversion::unmappable : HostConversion::ok;
}

const char* drop_reason_text(DropReason reason) {
  switch (reason) {
    case DropReason::kept: return "kept";
    case DropReason::not_in_host_set: return "a character outside the host's 8-bit set";
    case DropReason::not_holdable: return "a character that is not a letter, apostrophe, hyphen or period";
    case DropReason::no_letter: return "no letter";
    case DropReason::too_long: return "longer than 63 bytes";
  }
  return "?";
}

// Gives the engine spelling of one word, or the reason it cannot be stored. The result is assigned
// only at the end, so engine is empty for every reason but kept. The tests run in a fixed order,
// and a word with several faults is reported under the first one met.
DropReason convert_word(std::string_view utf8, int16_t language, const uint32_t* attributes,
                        std::string& engine) {
  engine.clear();
  std::string host;
  use_host_set_of(language);
  if (utf8_to_host(utf8, host) != HostConversion::ok) return DropReason::not_in_host_set;
  // Windows-1252 has its own byte for the typographic apostrophe, which is_holdable would not
  // recognise as an apostrophe; the other host sets have already mapped it to the plain one.
  for (char& c : host)
    if (static_cast<unsigned char>(c) == kHostApostrophe) c = '\'';
  // Bounds the length before it is narrowed to int16_t for SLchcnv. The limit for a stored word is
  // tested at the end.
  if (host.size() > kMaxLineLength) return DropReason::too_long;
  std::string out(host.size() + 1, '\0');
  if (SLchcnv(reinterpret_cast<const unsigned char*>(host.data()), static_cast<int16_t>(host.size()),
              reinterpret_cast<unsigned char*>(out.data()), 1, language) != 0)
    return DropReason::not_in_host_set;
  out.resize(host.size());
  bool letter = false;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto b = static_cast<unsigned char>(out[i]);
    // The dot is accepted without counting as a letter, and only between two l; elsewhere it goes
    // through is_holdable like any other byte.
    if (language == kCatalan && b == kMiddleDot && catalan_ela_geminada(out, i)) continue;
    if (!is_holdable(b, attributes)) return DropReason::not_holdable;
    if ((attributes[b] & kAttrLetter) != 0) letter = true;
  }
  if (!letter) return DropReason::no_letter;
  if (out.size() > kMaxWordLength) return DropReason::too_long;
  engine = std::move(out);
  return DropReason::kept;
}

std::size_t WordList::dropped_total() const {
  std::size_t total = 0;
  // Starts at 1 because index 0 is no drop reason: parse_word_list adds to a counter only for
  // words that were not kept.
  for (std::size_t i = 1; i < dropped.size(); ++i) total += dropped[i];
  return total;
}

bool parse_word_list(std::string_view text, const std::string& name, int16_t language,
                     WordList& list, std::string& error) {
  list = WordList{};
  list.path = name;
  list.fileBytes = text.size();
  use_host_set_of(language);
  const uint32_t* attributes = SLLngToA(language);
  if (attributes == nullptr) {
    error = "engine language " + std::to_string(language) + " has no character tables";
    return false;
  }
  // Removed before the first line is cut, or the mark would become part of the first word and have
  // it dropped.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // byte order mark
  std::size_t lineNumber = 0;
  std::string host;
  while (!text.empty()) {
    ++lineNumber;
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // At a line end the newline goes too, so a file ending in one does not yield an extra empty
    // line.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // A line this long means the input is something else, so the whole parse fails instead of
    // dropping one word.
    if (line.size() > kMaxLineLength) {
      error = name + ":" + std::to_string(lineNumber) + ": line longer than " +
              std::to_string(kMaxLineLength) + " bytes; not a word list";
      return false;
    }
    // Only the validity matters here. An unmappable character is left to convert_word, which drops
    // that word and lets the list go on.
    if (utf8_to_host(line, host) == HostConversion::invalid_utf8) {
      error = name + ":" + std::to_string(lineNumber) + ": invalid UTF-8";
      return false;
    }
    if (line.empty()) {
      ++list.emptyLines;
      continue;
    }
    ++list.lines;
    WordListLine word;
    word.line = lineNumber;
    const DropReason reason = convert_word(line, language, attributes, word.engine);
    if (reason == DropReason::kept) {
      list.words.push_back(std::move(word));
    } else {
      const auto r = static_cast<std::size_t>(reason);
      // Keeps the first line dropped for each reason as an example, in the UTF-8 it was written
      // in.
      if (list.dropped[r]++ == 0) list.firstDropped[r] = std::string(line);
    }
  }
  return true;
}

bool read_word_list(const std::string& path, int16_t language, WordList& list, std::string& error) {
  std::string text;
  if (!read_whole_file(path, text, error)) return false;
  return parse_word_list(text, path, language, list, error);
}

bool read_whole_file(const std::string& path, std::string& bytes, std::string& error) {
  bytes.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      // A read interrupted by a signal has transferred nothing and is simply repeated.
      if (errno == EINTR) continue;
      // The message is built before the descriptor is closed, because close may change errno.
      // Bytes read up to then stay in the output string.
      error = "cannot read " + path + ": " + std::strerror(errno);
      ::close(fd);
      return false;
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return true;
}

}  // namespace lingu::build
