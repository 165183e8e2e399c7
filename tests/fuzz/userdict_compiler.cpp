// The dictionary compiler (what `lingu-build userdict` runs) over any bytes as
// its inputs: one or two dictionaries, word lists, text dictionaries or
// compressed ones, compiled into a word list, a text dictionary or a
// compressed dictionary through the compiler's own work files. The first
// byte picks the forms, the second where the input splits into the two
// dictionaries. Every input ends in an output or a clean status, and nothing
// is left in the work folder but what the harness wrote and asked for.
#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/userdict/applications.h"
#include "engine/userdict/compiler.h"

namespace {

struct Folder {
  std::string dir;
  uint16_t application = 0;
  Folder() {
    char pattern[] = "/tmp/lingu-fuzz-compiler-XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    dir = std::string(pattern) + "/";
    PdAppRequest app{};
    if (PDapp(&app, kPdAppRegister) != 0) std::abort();
    application = app.application;
  }
  ~Folder() {
    empty();
    rmdir(dir.c_str());
  }
  void empty() const {
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return;
    while (const dirent* e = readdir(d))
      if (e->d_name[0] != '.' || (e->d_name[1] != 0 && e->d_name[1] != '.'))
        unlink((dir + e->d_name).c_str());
    closedir(d);
  }
  void write(const char* name, const uint8_t* data, size_t size) const {
    FILE* out = std::fopen((dir + name).c_str(), "wb");
    if (out == nullptr) std::abort();
    std::fwrite(data, 1, size, out);
    std::fclose(out);
  }
};

Folder& folder() {
  static Folder f;
  return f;
}

constexpr uint8_t kInputTypes[] = {3, 4, 5, 7};
constexpr uint8_t kOutputTypes[] = {3, 4, 5};

void input(PdCompInput* in, const Folder& f, const char* name, uint8_t type) {
  std::strcpy(in->name, name);
  std::strcpy(in->dir, f.dir.c_str());
  in->type = type;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const Folder& f = folder();
  const uint8_t forms = data[0];
  const bool two = (forms & 0x40) != 0;
  const size_t body = size - 2;
  const size_t split = two ? body * data[1] / 255 : body;
  f.write("first", data + 2, split);
  PdCompRequest request{};
  input(&request.firstInput, f, "first", kInputTypes[forms & 3]);
  if (two) {
    f.write("second", data + 2 + split, body - split);
    input(&request.secondInput, f, "second", kInputTypes[(forms >> 2) & 3]);
  }
  std::strcpy(request.outName, "output");
  std::strcpy(request.outDir, f.dir.c_str());
  request.outType = kOutputTypes[((forms >> 4) & 3) % 3];
  if ((forms & 0x80) != 0) std::strcpy(request.duplicatesName, "duplicates");
  request.language = 16;
  request.hyphenChar = '=';
  request.blockSize = 128;
  request.application = f.application;
  PDcomp(&request);
  f.empty();
  return 0;
}

extern "C" void LinguFuzzSeeds(std::vector<std::string>* seeds) {
  const std::string words = "hello\nhy=phen=ation\nHello\nworld\nhello\n";
  const std::string text =
      "#HEADER START#2#16#3#4#=#300#65535#7#2#2#HEADER END#\r\n#teh#1#0000#the\r\n"
      "#Paris#0#0000\r\n#H=a=us#0#FFFF\r\n#Strasse#1#0000#Stra\xDF" "e\r\n#Paris#0#0001\r\n";
  seeds->push_back(std::string("\x10\x00", 2) + words);                 // words to text
  seeds->push_back(std::string("\x21\x00", 2) + text);                  // text to compressed
  seeds->push_back(std::string("\xC4\x60", 2) + words + text);          // two, duplicates
  seeds->push_back(std::string("\x51\x80", 2) + text + words);
}
