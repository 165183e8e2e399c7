// Helpers for the tests of compressed dictionaries and the compiler: compile
// a text into a compressed dictionary, list one back, and read the text
// forms' entry lines.
#pragma once

#include <algorithm>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/userdict/compiler.h"
#include "tests/engine/userdict/userdict_fixture.h"

namespace lingu::test {

inline constexpr uint8_t kWordListType = 3;
inline constexpr uint8_t kTextType = 4;
inline constexpr uint8_t kCompressedType = 5;

class CompressedTest : public UserDictTest {
 protected:
  // A request from `in` (in the temporary directory) to `out`.
  PdCompRequest comp_request(const std::string& in, uint8_t inType, const std::string& out,
                             uint8_t outType, uint16_t blockSize = 128) {
    PdCompRequest r{};
    std::strcpy(r.firstInput.name, in.c_str());
    std::strcpy(r.firstInput.dir, dir_.path().c_str());
    r.firstInput.type = inType;
    std::strcpy(r.outName, out.c_str());
    std::strcpy(r.outDir, dir_.path().c_str());
    r.outType = outType;
    r.language = kEnglish;
    r.hyphenChar = '=';
    r.blockSize = blockSize;
    r.application = app_;
    return r;
  }
  static void second(PdCompRequest* r, const std::string& in, uint8_t type, const std::string& dir) {
    std::strcpy(r->secondInput.name, in.c_str());
    std::strcpy(r->secondInput.dir, dir.c_str());
    r->secondInput.type = type;
  }

  // Compiles `text` (written to in.dic) into `out`; the answer of PDcomp.
  int32_t compile_text(const std::string& text, const std::string& out, uint8_t inType = kTextType,
                       uint16_t blockSize = 128) {
    dir_.write("in.dic", text);
    last_comp_ = comp_request("in.dic", inType, out, kCompressedType, blockSize);
    return PDcomp(&last_comp_);
  }
  // Lists compressed `in` as a text dictionary `out` and reads it.
  std::string list_back(const std::string& in, const std::string& out = "back.dic") {
    last_comp_ = comp_request(in, kCompressedType, out, kTextType);
    if (PDcomp(&last_comp_) != 0) return "";
    return dir_.read(out);
  }

  // The lines of a text after its header line, without their line ends.
  static std::vector<std::string> entry_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    bool first = true;
    while (std::getline(in, line)) {
      while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
      if (first) {
        first = false;
        if (line.rfind("#HEADER START", 0) == 0) continue;
      }
      if (!line.empty()) lines.push_back(line);
    }
    return lines;
  }
  static std::string header_of(const std::string& text) { return text.substr(0, text.find('\n') + 1); }

  // Files of the temporary directory, sorted.
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    std::string cmd;
    DIR* d = opendir(dir_.path().c_str());
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    return names;
  }

  PdCompRequest last_comp_{};
};

// Words of a word list in the engines' 8-bit set (Latin-1 here): UTF-8
// lines that convert, of 1 to `longest` letters.
inline std::vector<std::string> latin1_words(const std::string& path, size_t limit,
                                             size_t longest = 64) {
  std::vector<std::string> words;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line) && words.size() < limit) {
    std::string out;
    bool ok = true;
    for (size_t i = 0; i < line.size() && ok; ++i) {
      unsigned char c = static_cast<unsigned char>(line[i]);
      if (c < 0x80) {
        if (c == '#' || c == '=' || c < 0x20) ok = false;
        out += static_cast<char>(c);
      } else if ((c == 0xC2 || c == 0xC3) && i + 1 < line.size()) {
        unsigned char d = static_cast<unsigned char>(line[++i]);
        out += static_cast<char>(c == 0xC2 ? d : d + 0x40);
      } else {
        ok = false;
      }
    }
    if (ok && !out.empty() && out.size() <= longest) words.push_back(out);
  }
  return words;
}

}  // namespace lingu::test
