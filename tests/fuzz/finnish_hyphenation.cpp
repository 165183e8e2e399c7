// The Finnish module's hyphenation file loader over arbitrary files, and the
// hyphenator over what it loaded: a refusal or a load, then breaks for a
// fixed list of words without reading outside the tables or hanging. Seeds
// are files the builder writes from a few TeX patterns.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "modules/finnish/morfo_context.h"
#include "tests/fuzz/input_directory.h"
#include "tools/lingu-build/morph_finnish_hyphenation.h"

extern "C" void LinguFuzzSeeds(std::vector<std::string>* seeds) {
  for (const char* patterns : {"1ta\n1do\n1to\n1st2r\n", ".ab1c\na2b\n1ko\nä2y\ny1a2\n", ""}) {
    std::vector<unsigned char> bytes;
    std::string error;
    if (!lingu::build::write_finnish_hyphenation(patterns, "seed", bytes, error)) std::abort();
    seeds->push_back(std::string(bytes.begin(), bytes.end()));
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const lingu::fuzz::InputDirectory& input = lingu::fuzz::input_directory("fihyph", "35-hyph.dat");
  FILE* f = std::fopen(input.file, "wb");
  if (f == nullptr) std::abort();
  if (size > 0) std::fwrite(data, 1, size, f);
  std::fclose(f);
  auto* h = static_cast<lingu::finnish::HyphenationState*>(std::calloc(1, sizeof(lingu::finnish::HyphenationState)));
  if (lingu::finnish::inithyphen(input.path, "35-hyph.dat", h) != 0) {
    static const char* const kWords[] = {"TIEDOSTOA", "KOMENTOTULKKI", "TALO[[", "KA1LA", "A", "..", "ABC-DEF",
                                         "KAKAKAKAKAKAKAKAKAKAKAKAKAKAKAKAKAKAKAKAKAKAKAKAKAKAKAKAKAKAKAKA"};
    for (const char* w : kWords) {
      uint32_t mask[2] = {0, 0};
      lingu::finnish::Hyphenate(reinterpret_cast<const unsigned char*>(w), nullptr, mask, 0, h, 2, 2);
      lingu::finnish::Hyphenate(reinterpret_cast<const unsigned char*>(w), nullptr, mask, 1, h, 1, 1);
    }
  }
  lingu::finnish::EndHyphen(h);
  std::free(h);
  return 0;
}
