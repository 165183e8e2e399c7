// The two thesaurus source readers over any text: OpenThesaurus lines, and
// a WordNet directory whose data.noun and noun.exc are the input; what they
// read is written as a database, or refused with an error, never more.
#define LINGU_REFERENCE 1

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/fuzz/input_directory.h"
#include "tools/lingu-build/thesaurus_sources.h"

namespace {

// Replaces the whole file, in binary mode so that line ends and control bytes reach the reader
// unchanged. A file that cannot be opened ends the harness, since the reader would otherwise run
// on stale or absent data.
void write(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) std::abort();
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// Data without entries is skipped. A std::runtime_error counts as a proper refusal, while any
// other exception escapes and ends the run. What is written must be at least 1024 bytes long.
void build(const lingu::build::ThesaurusData& data) {
  if (data.entries.empty()) return;
  try {
    std::vector<unsigned char> bytes = lingu::build::write_thesaurus(data, nullptr);
    if (bytes.size() < 1024) std::abort();
  } catch (const std::runtime_error&) {
    // Refused with a message: fine.
  }
}

}  // namespace

extern "C" void LinguFuzzSeeds(std::vector<std::string>* seeds) {
  seeds->push_back(std::string("\x01") +
                   "Auto;Wagen (ugs.);Karre (ugs., abwertend);Kraftfahrzeug (Hauptform)\n"
                   "(sich) freuen;jubeln (geh.)\n# comment\n");
  // The first byte is even and so selects WordNet; the later 01 byte separates data.noun from
  // noun.exc. That byte is its own literal because the "e" of "entities" is a hex digit and would
  // be read into the escape.
  seeds->push_back(std::string("\x02") +
                   "  1 This software and database is being provided\n"
                   "00001740 03 n 01 entity 0 003 ~ 00001930 n 0000 ~ 00002137 n 0000 ! 00001930 n 0101 | "
                   "that which is perceived\n"
                   "00001930 03 n 02 physical_entity 0 Thing 0 001 @ 00001740 n 0000 | an entity\n"
                   "00002137 03 n 01 abstraction 0 001 @ 00001740 n 0000 | a general concept; \"x\"\n"
                   "\x01" "entities entity\nthings thing\n");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  // The first byte only selects the reader and is not part of the text: odd goes to OpenThesaurus,
  // even to WordNet.
  if (data[0] % 2 == 1) {
    lingu::build::ThesaurusData d;
    lingu::build::OpenThesaurusCounts counts;
    std::string error;
    if (lingu::build::read_openthesaurus(text, {"ugs.", "geh.", "abwertend"}, d, counts, error))
      build(d);
    return 0;
  }
  const lingu::fuzz::InputDirectory& where = lingu::fuzz::input_directory("wordnet", "data.noun");
  std::string dir = where.path;
  // Text before the first 01 byte becomes data.noun and the rest noun.exc: "abc\x01de" gives "abc"
  // and "de". Without that byte, split is npos, so substr takes the whole text and noun.exc is
  // written empty.
  size_t split = text.find('\x01');
  write(dir + "data.noun", text.substr(0, split));
  write(dir + "noun.exc", split == std::string::npos ? "" : text.substr(split + 1));
  // The other parts of speech are written empty, so the directory has the same set of files for
  // every input and the result depends on the noun data alone.
  for (const char* f : {"data.verb", "data.adj", "data.adv", "verb.exc", "adj.exc", "adv.exc"})
    write(dir + f, "");
  lingu::build::ThesaurusData d;
  lingu::build::WordNetCounts counts;
  std::string error;
  if (lingu::build::read_wordnet(dir, d, counts, error)) build(d);
  // Removes the files written beside data.noun, which is the input file named to input_directory
  // and stays in place.
  for (const char* f : {"data.verb", "data.adj", "data.adv", "noun.exc", "verb.exc", "adj.exc", "adv.exc"})
    std::remove((dir + f).c_str());
  return 0;
}
