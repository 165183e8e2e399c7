// A small reader of the main-lexicon format for the builder's tests, written
// from the format's description (bit stream, code expansion, the four-step
// entry reader, skip directories), so that the builder's output is checked
// against the format rather than against the builder's own code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lingu::test {

struct ReadEntry {
  std::string letters;         // as the reader holds them: capitals lowered
  uint32_t map[2] = {0, 0};    // capital map
  bool storedCapitals = false; // header bit 6
  int mark = 0;
  int attributeNumber = 0;
  std::size_t kept = 0;
  bool operator==(const ReadEntry& o) const {
    return letters == o.letters && map[0] == o.map[0] && map[1] == o.map[1] &&
           attributeNumber == o.attributeNumber && mark == o.mark;
  }
};

class FormatReader {
 public:
  // `combineTopBit`: at each header the top bit of the map is ORed with
  // header bit 7 instead of being replaced by it (the builder must give the
  // same maps either way).
  FormatReader(const std::vector<unsigned char>& file, const uint32_t* attributes,
               bool combineTopBit = false);

  unsigned u16(std::size_t offset) const;
  std::size_t block_size() const { return u16(392); }
  std::size_t block_count() const { return u16(502); }
  int width() const { return static_cast<int>(u16(524)); }
  bool directories() const { return u16(388) == 6; }
  std::size_t data_area() const { return (u16(394) + block_count()) * block_size(); }
  // Offset of a data-area section by its position in the section order
  // (0 pre-fill, 1 code text, 2 code table, 3 code lengths, 4 block index,
  // 5 word beginnings, 6 attribute records, ...).
  std::size_t section(int index) const;
  std::size_t section_size(int index) const;

  // The text of a code, expanded with an explicit stack of pending halves.
  std::string expand(unsigned code) const;
  int literal_limit() const;

  // Decodes every entry of block k. Sets `error` (non-empty) on a fault.
  std::vector<ReadEntry> decode_block(std::size_t k, std::string& error) const;
  // Follows the skip directory of block k: for every anchor but the last,
  // the entry that a jump from it lands on (decoded from the directory
  // entry with the anchor's state as the previous entry).
  std::vector<ReadEntry> jump_targets(std::size_t k, const std::vector<ReadEntry>& entries,
                                      std::string& error) const;
  // The block's key in the block index.
  std::string block_key(std::size_t k) const;
  const unsigned char* block(std::size_t k) const { return file_.data() + 1024 + k * block_size(); }

 private:
  struct State {
    std::string letters;
    std::size_t previousLength = 0;
    bool previousStored = false;
    uint32_t map[2] = {0, 0};
  };
  // Runs the four-step reader over `text` from `start`; appends entries.
  void read_entries(const std::string& text, std::size_t start, State& state,
                    std::vector<ReadEntry>& out, std::size_t maxEntries) const;
  std::vector<unsigned> read_codes(const unsigned char* block, std::size_t fromBit,
                                   std::size_t endByte) const;

  const std::vector<unsigned char>& file_;
  const uint32_t* attributes_;
  bool combineTopBit_;
};

}  // namespace lingu::test
