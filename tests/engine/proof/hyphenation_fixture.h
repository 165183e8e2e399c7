// Hyphenation files for tests: written by the data builder's file writer from
// hand-made entries, or laid out byte by byte, and loaded into a request.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/proof/hyphen_request.h"
#include "tests/support/temp_dir.h"
#include "tools/lingu-build/hyphenation_writer.h"

namespace lingu::test {

// A hyphenation request over a file in its own temporary directory.
class LoadedHyphenation {
 public:
  // Writes the bytes and loads them for `language`; `loaded()` tells whether
  // the load succeeded, `request()` has its status either way.
  LoadedHyphenation(const std::vector<unsigned char>& file, uint8_t language);
  explicit LoadedHyphenation(const build::HyphenationFileSpec& spec);
  ~LoadedHyphenation();
  LoadedHyphenation(const LoadedHyphenation&) = delete;
  LoadedHyphenation& operator=(const LoadedHyphenation&) = delete;

  bool loaded() const { return request_->patterns != nullptr; }
  IhRequest& request() { return *request_; }
  // Operation 1 on the word; the answer of IHhyp.
  int32_t run(const std::string& word);
  // The word with '-' at the breaks of `mask` ("" when IHhyp failed).
  std::string hyphenate(const std::string& word);
  // The changed spelling with '-' at the breaks of `changedMask`.
  std::string changed() const;

 private:
  TempDir dir_;
  IhRequest* request_;
};

// A split-pattern entry (kinds 1 and 2 and the others) for a fixture.
build::HyphenationEntry entry(uint8_t kind, const std::string& text = "", uint32_t payload = 0,
                              bool capital = false);

// A file specification with every split tried (margins 1 and 2), window 2.
build::HyphenationFileSpec small_spec(int16_t language, char variant = 0);

// A file laid out by hand, field by field, for the loader's checks.
struct RawHyphenationFile {
  uint16_t kind = 7;
  uint16_t language = 16;
  uint16_t format = 3;
  uint16_t version = 1;
  uint8_t variant = 0;
  uint16_t leftMargin = 1;
  uint16_t rightMargin = 2;
  uint16_t window = 2;
  uint16_t sizeHigh = 0;          // header 728: 1 adds 65536 to the data size
  bool dataSizeGiven = false;     // use dataSizeField instead of data.size()
  uint16_t dataSizeField = 0;
  int extraSizeField = -1;        // header 736; -1: extra.size()
  std::vector<unsigned char> codes;
  uint16_t offsets[256] = {};
  uint8_t lengths[256] = {};
  std::vector<unsigned char> extra;
  std::vector<uint32_t> keys;     // packed 3-byte keys
  std::vector<unsigned char> targets;  // 3 bytes per key
  std::vector<unsigned char> data;

  // Codes 1..255 expanding to the single bytes 0..254 (code c is byte c - 1).
  void single_byte_codes();
  void add_key(uint32_t key, uint32_t offset, uint8_t opening);
  std::vector<unsigned char> bytes() const;
};

}  // namespace lingu::test
