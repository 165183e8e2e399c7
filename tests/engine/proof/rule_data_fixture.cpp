/*
 * Makes language data files in memory and opens them through the engine's call interface. A
 * three-word lexicon is merged with rule sections parsed from a rule source, and further tables
 * can be appended, with the directory inside the file updated to point to them. Engine keeps an
 * application open for its lifetime, writes the finished bytes to its own temporary directory and
 * opens databases on them. Sections have to be added before the bytes are handed to prepare or
 * open, which write them to disk.
 */
#include "tests/engine/proof/rule_data_fixture.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "engine/proof/database.h"
#include "engine/support/byte_order.h"
#include "engine/support/charset.h"
#include "engine/support/hash.h"
#include "tools/lingu-build/lexicon_entries.h"
#include "tools/lingu-build/lexicon_file.h"
#include "tools/lingu-build/rule_source.h"
#include "tools/lingu-build/rule_tables.h"

namespace lingu::test {

// A source that cannot be opened gives an empty string and no error here.
std::string english_rules() {
  std::ifstream in(LINGU_SOURCE_DIR "/data/rules/english.rules", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes lexicon_image(int16_t language, uint16_t options) {
  const uint32_t* attributes = SLLngToA(language);
  std::vector<build::LexiconEntry> entries;
  for (const char* word : {"colour", "hello", "world"}) {
    entries.push_back(build::make_entry(word, attributes));
    entries.back().dialects = 0;
  }
  std::vector<build::AttributeRecord> records;
  build::finish_entries(entries, records, language);
  build::LexiconOptions lexicon;
  lexicon.language = language;
  lexicon.supportedOptions = options;
  return build::build_lexicon(entries, records, lexicon).bytes;
}

// A rule source that does not parse throws with the parser's message, so a mistake in a test's
// rules shows up before the engine is called.
Bytes data_file(const std::string& rules, int16_t language, uint16_t options) {
  build::RuleSource source;
  std::string error;
  if (!build::parse_rule_source(rules, &source, &error)) throw std::runtime_error(error);
  return build::merge_rule_sections(lexicon_image(language, options), source);
}

// The 16-bit big-endian value counts units of 512 bytes: a stored 5 means offset 2560. The tables
// offset is stored the same way, inside the directory.
uint32_t directory_offset(const Bytes& file) { return 512u * read_be16(file.data() + 1000); }

uint32_t tables_offset(const Bytes& file) {
  return 512u * read_be16(file.data() + directory_offset(file) + 754);
}

// Growing the vector can move its storage, so pointers into `file` taken earlier must be fetched
// again. A file of 10 bytes is padded to 12, and 12 is the answer.
uint32_t append(Bytes& file, const Bytes& bytes) {
  while (file.size() % 4 != 0) file.push_back(0);
  const uint32_t at = static_cast<uint32_t>(file.size());
  file.insert(file.end(), bytes.begin(), bytes.end());
  return at;
}

// A record is three length bytes (word, expansions, codes), then the word, the codes and the
// expansions; note that the lengths and the data differ in order. Index and data sizes and record
// positions go into 16-bit fields, so the data must stay below 65536 bytes and `modulus` below
// 16384, and `modulus` must not be 0.
void add_contractions(Bytes& file, const std::vector<Contraction>& entries, uint16_t modulus,
                      uint16_t probeLimit, uint16_t mask, uint32_t pad) {
  Bytes data(pad, 'x');
  Bytes index(4u * modulus, 0);
  for (const Contraction& c : entries) {
    const uint32_t position = static_cast<uint32_t>(data.size());
    data.push_back(static_cast<unsigned char>(c.word.size()));
    data.push_back(static_cast<unsigned char>(c.expansions.size()));
    data.push_back(static_cast<unsigned char>(c.codes.size()));
    data.insert(data.end(), c.word.begin(), c.word.end());
    data.insert(data.end(), c.codes.begin(), c.codes.end());
    data.insert(data.end(), c.expansions.begin(), c.expansions.end());
    uint16_t h = 0;
    uint16_t x = 0;
    SLfun(reinterpret_cast<const unsigned char*>(c.word.data()), 0,
          static_cast<int16_t>(c.word.size() - 1), &h, &x);
    const int64_t m = h & mask;
    int64_t step = mask / 2 - m;
    int64_t slot = x % modulus;
    // A zero slot is free. After a collision the step grows by 2 * m: with mask 7, m 2, modulus 11
    // and first slot 4, the step starts at 1, becomes 5 and leads to slot 9, then becomes 9 and
    // leads to slot 7. A probeLimit of 1 allows the first slot alone.
    for (uint32_t probe = 1;; ++probe) {
      unsigned char* at = index.data() + 4 * slot;
      if (read_be32(at) == 0) {
        write_be16(at, h);
        write_be16(at + 2, static_cast<uint16_t>(position));
        break;
      }
      at[0] |= 0x80;  // the chain goes on past this slot
      if (probe >= probeLimit) throw std::runtime_error("contraction table too full");
      step += 2 * m;
      slot = ((slot + step) % modulus + modulus) % modulus;
    }
  }
  const uint32_t indexAt = append(file, index);
  const uint32_t dataAt = append(file, data);
  // Taken after both appends, which may have moved the file's storage.
  unsigned char* dir = file.data() + directory_offset(file);
  write_be16(dir + 700, modulus);
  write_be16(dir + 702, probeLimit);
  write_be16(dir + 704, mask);
  write_be16(dir + 706, static_cast<uint16_t>(index.size()));
  write_be32(dir + 708, indexAt);
  write_be16(dir + 712, static_cast<uint16_t>(data.size()));
  write_be32(dir + 714, dataAt);
}

// The class words follow 16 zero bytes, so the word of character k lies at 16 + 4 * k in the
// block: 276 for 'A' (65).
void add_char_table(Bytes& file, const uint32_t classes[256]) {
  Bytes block(16, 0);
  for (int k = 0; k < 256; ++k) {
    unsigned char word[4];
    write_be32(word, classes[k]);
    block.insert(block.end(), word, word + 4);
  }
  const uint32_t at = append(file, block);
  unsigned char* dir = file.data() + directory_offset(file);
  write_be16(dir + 736, 16);
  write_be32(dir + 738, at);
}

// lexicon_.name points into name_'s own buffer, so name_ must not change or move while the engine
// is in use.
Engine::Engine() {
  app_.flags = 1;  // texts stay in the engine's code
  if (PRapp(&app_, 1, 0) != 0) throw std::runtime_error("PRapp open failed");
  lexicon_.name = name_.data();
  SLpthcpy(lexicon_.path, dir_.path().c_str());
}

Engine::~Engine() { PRapp(&app_, 2, 0); }

// Clearing `io` first keeps the results of an earlier open out of this one. `io` then points to
// lexicon_, so the Engine must outlive its use. Callers can set more fields before they call PRdb
// themselves.
void Engine::prepare(_PR_DB_IO& io, const Bytes& file, uint8_t language, int16_t options) {
  dir_.write(name_, std::string(file.begin(), file.end()));
  io = _PR_DB_IO{};
  io.appId = app_.appId;
  io.special[3] = 255;
  io.extraByte = 1;
  io.extraWord = 30;
  io.numberFormat = 6;
  io.language = language;
  io.optionsAsked = options;
  io.dialectAsked = 128;
  io.cacheBytes = 8192;
  io.lexicon = &lexicon_;
}

int32_t Engine::open(_PR_DB_IO& io, const Bytes& file, uint8_t language, int16_t options) {
  prepare(io, file, language, options);
  return PRdb(&io, 1, 0);
}

int32_t Engine::close(_PR_DB_IO& io) { return PRdb(&io, 2, 0); }

}  // namespace lingu::test
