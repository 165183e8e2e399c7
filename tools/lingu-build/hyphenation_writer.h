// Writes the engine's hyphenation data file ("NN-hyph.dat") from its entries:
// the blocks of entries under their 2- or 3-letter keys, sorted and front
// coded, the whole entry stream compressed into at most 255 byte-string codes,
// the index, the exception table and the header. Also builds exception tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace lingu::build {

// Entry kinds of the file, as the lookup reads them.
enum HyphenationKind : uint8_t {
  kHyphBreak = 1,          // split pattern: raises mark A
  kHyphNoBreak = 2,        // split pattern: raises mark B
  kHyphWholeWord = 3,      // word beginning: the whole word; mask XOR-ed into the word's
  kHyphChange = 4,         // split: spelling change, the changed word hyphenated again
  kHyphChangeGiven = 5,    // split: spelling change with its own mask
  kHyphAltI = 6,           // alternative mask, variant 'i'
  kHyphAltH = 7,           // alternative mask, variant 'h'
  kHyphBoundary = 8,       // word beginning: a prefix boundary
  kHyphElision = 9,        // leading elision (2-byte mask)
  kHyphSuffix = 10,        // suffix on the reversed word (2-byte mask)
};

struct HyphenationEntry {
  // Letters, each byte 15 or above; the blank stands for the space beyond the
  // word. Kinds 4 and 5: the context, a blank, the replacement.
  std::string text;
  uint8_t kind = kHyphBreak;
  bool capital = false;   // the capital flag of word-beginning entries
  uint32_t payload = 0;   // the mask: 2 bytes for kinds 9 and 10, 4 for 3 to 7
};

// A key: three letters, or two letters and 0.
constexpr uint32_t hyphenation_key(unsigned char a, unsigned char b, unsigned char c = 0) {
  return (uint32_t{a} << 16) | (uint32_t{b} << 8) | c;
}

struct HyphenationFileSpec {
  int16_t language = 0;
  char variant = 0;            // 'i' or 'h' switch rules on; 0 none
  uint16_t leftMargin = 2;     // first split position tried
  uint16_t rightMargin = 4;    // split positions stop before length - rightMargin + 2
  uint16_t window = 8;         // context width
  uint16_t version = 1;
  std::map<uint32_t, std::vector<HyphenationEntry>> blocks;  // by key
  std::vector<unsigned char> exceptions;  // exception table: empty or a power of two
  std::size_t maxDataCodes = 0x1FFFF;     // codes of data allowed; never more than the format's
};

struct HyphenationFileStats {
  std::size_t keys = 0;
  std::size_t entries = 0;
  std::size_t streamBytes = 0;   // entry bytes before compression
  std::size_t dataBytes = 0;     // codes
  std::size_t codeTableBytes = 0;
  std::size_t fileBytes = 0;
};

// Entries too many for the file: more than 131071 codes of data or more than
// 65535 keys. Fewer or shorter entries may fit.
struct HyphenationFileTooLarge : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The file's bytes. Throws std::runtime_error when the entries do not fit the
// format (a text over 63 letters or with a byte below 15, more than 255
// distinct bytes), HyphenationFileTooLarge for more than 131071 codes of data
// or too many keys.
std::vector<unsigned char> write_hyphenation_file(const HyphenationFileSpec& spec,
                                                  HyphenationFileStats* stats = nullptr);

// An exception table listing `words` (engine set, as the lookup will test
// them): the smallest power of two, at least 16 bytes, in which every word
// finds its place. Words the lookup counts as listed anyway need none.
// Throws std::runtime_error when 32768 bytes are not enough.
std::vector<unsigned char> build_exception_table(const std::vector<std::string>& words);

}  // namespace lingu::build
