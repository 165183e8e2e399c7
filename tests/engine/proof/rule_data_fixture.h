// Language data files for the tests of the engine call interface: a small
// main lexicon made by the data builder, with the rule part that the builder
// writes from a rule source, and helpers that add or damage sections.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/proof/app_table.h"
#include "engine/proof/call_blocks.h"
#include "tests/support/temp_dir.h"

namespace lingu::test {

using Bytes = std::vector<unsigned char>;

// The repository's English rule source.
std::string english_rules();

// A main lexicon of a few words; `options` is what it supports (header 478).
Bytes lexicon_image(int16_t language, uint16_t options);
// The lexicon with the rule part built from `rules`.
Bytes data_file(const std::string& rules, int16_t language = 16, uint16_t options = 0xC0);

uint32_t directory_offset(const Bytes& file);
uint32_t tables_offset(const Bytes& file);

// Appends `bytes` at the end of the file (4-byte aligned); answers its offset.
uint32_t append(Bytes& file, const Bytes& bytes);

struct Contraction {
  std::string word;
  Bytes codes;
  std::string expansions;  // separated by '$'
};
// Appends a contraction table whose slots are filled by the engine's probing;
// `pad` bytes of filler record data come first, so later records lie beyond
// the first page.
void add_contractions(Bytes& file, const std::vector<Contraction>& entries, uint16_t modulus,
                      uint16_t probeLimit, uint16_t mask, uint32_t pad = 0);
// Appends a character table whose class words are `classes`.
void add_char_table(Bytes& file, const uint32_t classes[256]);

// An application and a database opened on a data file in a temporary directory.
class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  const TempDir& dir() const { return dir_; }
  uint8_t app() const { return app_.appId; }
  PrAppElem* element() const { return PRGetAppElem(app_.appId); }

  // Writes the file as "01-spell.dat" and fills `io` to open it.
  void prepare(_PR_DB_IO& io, const Bytes& file, uint8_t language = 16, int16_t options = 128);
  // Prepares and opens; answers PRdb's class.
  int32_t open(_PR_DB_IO& io, const Bytes& file, uint8_t language = 16, int16_t options = 128);
  int32_t close(_PR_DB_IO& io);

 private:
  TempDir dir_;
  _PR_APP_IO app_{};
  _SLFSPEC lexicon_{};
  std::string name_ = "01-spell.dat";
};

}  // namespace lingu::test
