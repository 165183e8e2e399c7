// The Finnish module's morph file loader over arbitrary files: the open
// either fails or loads, and analysing a fixed list of words over what it
// loaded answers without reading outside its tables, recursing without end
// or hanging. Seeds are morph files the builder writes from a small source,
// at two lexicon budgets (the input's first byte chooses).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/proof/language_modules.h"
#include "engine/support/charset.h"
#include "tests/fuzz/input_directory.h"
#include "tools/lingu-build/morph_finnish_model.h"
#include "tools/lingu-build/morph_finnish_source.h"

namespace {

// Each stems line names a record declared above it, and the endings test or set the word and
// plural sets from the top, so a renamed record or set must change in both places.
const char* const kSource = R"(
set word 1
set plural 4
record noun - 00 05 00
record verb - 00 09 00
record abbr - 80 31 00
record grad TO 00 05 20
stems noun talo tie koira kissa tiedosto hakemisto komentotulkki
stems verb käyttä poista luo
stems grad kat
stems abbr esim
spelling ja 5
spelling ei 3
ending - if=word features=20
ending n if=word features=21
ending ssa if=word features=17 then=plural
ending i if=plural features=26
ending a if=word features=16
ending taan if=word features=1,43
change A mode=3 modeset=40-47
change O mode=3 modeset=40-47
change E mode=3 modeset=40-47
change TO drop=1 replace=TO offset=0
change TE drop=2 replace=TTA if=1,32,43 mode=1
)";

std::string seed() {
  lingu::build::FinnishMorphData data;
  std::string error;
  std::vector<unsigned char> bytes;
  // A source the parser or writer refuses aborts here, so a bad edit to kSource shows at once
  // instead of giving empty seeds.
  if (!lingu::build::parse_finnish_source(kSource, "seed", data, error) ||
      !lingu::build::write_finnish_morph(data, bytes, error))
    std::abort();
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

extern "C" void LinguFuzzSeeds(std::vector<std::string>* seeds) {
  const std::string s = seed();
  // The same file is stored twice, behind an even and an odd first byte. The byte is built with a
  // count because a plain literal holding only NUL would append nothing.
  seeds->push_back(std::string(1, '\0') + s);
  seeds->push_back(std::string(1, '\1') + s);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const lingu::fuzz::InputDirectory& input = lingu::fuzz::input_directory("fimorph", "35-morph.dat");
  FILE* f = std::fopen(input.file, "wb");
  if (f == nullptr) std::abort();
  // A one-byte input still leaves a file behind, an empty one, which the open must cope with too.
  if (size > 1) std::fwrite(data + 1, 1, size - 1, f);
  std::fclose(f);
  std::vector<unsigned char> context(kMorfoContextBytes, 0);
  // calloc zeroes the request, so fields not set below, such as hyphenate, stay 0.
  MorfoRequest* q = static_cast<MorfoRequest*>(std::calloc(1, sizeof(MorfoRequest)));
  q->op = 1;
  // Only the lowest bit counts: an even first byte gives budget 0, an odd one 1048576.
  q->budget = (data[0] & 1) != 0 ? 1 << 20 : 0;
  q->context = reinterpret_cast<MorfoContext*>(context.data());
  q->attrTable = SLLngToA(14);
  std::snprintf(q->morphDir, sizeof q->morphDir, "%s", input.path);
  std::snprintf(q->morphName, sizeof q->morphName, "35-morph.dat");
  // Nonzero means the file was loaded. After a refusal neither the word loop nor operation 2 runs,
  // and only the request is freed.
  if (Morfo(q) != 0) {
    static const char* const kWords[] = {"talo", "talossa", "taloissa", "katossa", "talokoira", "esim", "esim:ssä",
                                         "ja", "käytetään", "talossä", "12:ssa", "-talo-", "vaaan", "maa'an",
                                         "TALOSSA", "koirakissatalotie", "x", "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkk"};
    for (const char* w : kWords) {
      q->op = 3;
      // Clearing the whole field keeps the tail of a longer word, such as "koirakissatalotie",
      // from staying behind "x". The strcpy has no bound, so a word added to the list must fit the
      // field with its terminator.
      std::memset(q->word, 0, sizeof q->word);
      std::strcpy(reinterpret_cast<char*>(q->word), w);
      q->wordLen = static_cast<uint16_t>(std::strlen(w));
      q->retryAllowed = 1;
      Morfo(q);
    }
    q->op = 2;
    Morfo(q);
  }
  std::free(q);
  return 0;
}
