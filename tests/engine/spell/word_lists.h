// Plain word lists (UTF-8, one word a line) as engine text of English.
#pragma once

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/support/charset.h"

namespace lingu::test {

inline constexpr uint8_t kEnglish = 16;

// The system's American and British English word lists (Debian's wamerican
// and wbritish), which the round-trip tests build their lexicons from.
inline constexpr const char* kAmerican = "/usr/share/dict/american-english";
inline constexpr const char* kBritish = "/usr/share/dict/british-english";

// UTF-8 to the host's 8-bit set (Windows-1252), then to the engine's set.
inline bool engine_word(const std::string& utf8, std::string* out) {
  static const std::map<uint32_t, unsigned char> kExtras = {
      {0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85},
      {0x2020, 0x86}, {0x2021, 0x87}, {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A},
      {0x2039, 0x8B}, {0x0152, 0x8C}, {0x017D, 0x8E}, {0x2018, 0x91}, {0x2019, '\''},
      {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95}, {0x2013, 0x96}, {0x2014, 0x97},
      {0x02DC, 0x98}, {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B}, {0x0153, 0x9C},
      {0x017E, 0x9E}, {0x0178, 0x9F}};
  std::string host;
  for (size_t i = 0; i < utf8.size();) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    uint32_t cp;
    int n;
    if (c < 0x80) { cp = c; n = 1; }
    else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; n = 2; }
    else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; n = 3; }
    else return false;
    if (i + n > utf8.size()) return false;
    for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += n;
    if (cp < 0x80 || (cp >= 0xA0 && cp < 0x100)) {
      host += static_cast<char>(cp);
    } else if (kExtras.count(cp) != 0) {
      host += static_cast<char>(kExtras.at(cp));
    } else {
      return false;
    }
  }
  if (host.empty() || host.size() > 63) return false;
  std::vector<unsigned char> converted(host.size() + 1);
  if (SLchcnv(reinterpret_cast<const unsigned char*>(host.data()), static_cast<int16_t>(host.size()),
              converted.data(), 1, kEnglish) != 0)
    return false;
  out->assign(reinterpret_cast<char*>(converted.data()), host.size());
  return true;
}

inline std::vector<std::string> read_list(const char* path) {
  std::vector<std::string> words;
  std::ifstream in(path);
  std::string line, word;
  while (std::getline(in, line))
    if (engine_word(line, &word)) words.push_back(word);
  return words;
}

}  // namespace lingu::test
