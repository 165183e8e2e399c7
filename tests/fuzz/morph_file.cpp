// The Hungarian and Polish module's morph data file reader over arbitrary
// files: the analyser either refuses the file with a failure code or opens
// it, and analysing words over what it read stays inside its buffers.
// Seeds are small well-formed files of both languages from the builder.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "modules/hungarian/analyser.h"
#include "tests/fuzz/input_directory.h"
#include "tools/lingu-build/morph_hungarian_source.h"
#include "tools/lingu-build/morph_hungarian_writer.h"

namespace {

// Stores each input as a morph data file and has the analyser open it twice, as module 14 and as
// module 21. Where the open succeeds, a fixed list of words and then words cut from the input
// itself are analysed before the analyser is finished. The seeds come from one small source text,
// compiled for both languages and at two block sizes.
std::string seed(bool hungarian, uint32_t blockSize) {
  lingu::build::MorphSource source;
  source.language = hungarian ? lingu::build::MorphLanguage::kHungarian : lingu::build::MorphLanguage::kPolish;
  lingu::build::parse_morph_source(
      "[stem-rows]\nnoun K 0x8102\nprefix P 0x8001\nverb T 0x0102\nnumber K 0x8106\n"
      "[ending-rows]\nplural k 0x8100 0x300\ncase c 0x8000 0\npast p 0x0100 0x300\nside x 0x0100 0x300\n"
      "[match]\nnominal K kca\nnominal P a\nverbal T pxd\n"
      "[stems]\nalma noun\nalmafa noun\nház noun\nmeg prefix\nad verb\nöt number\nabcdefghijklmnopqrstuvwxyzabcdef noun\n"
      "[middles]\nás noun side\n"
      "[endings]\nk plural\nok plural\nban case\nott past\n",
      "seed", source);
  const std::vector<unsigned char> bytes = lingu::build::build_morph_file(source, blockSize, nullptr);
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

extern "C" void LinguFuzzSeeds(std::vector<std::string>* seeds) {
  // Two block sizes and two languages give four seeds.
  for (uint32_t block : {64u, 256u}) {
    seeds->push_back(seed(true, block));
    seeds->push_back(seed(false, block));
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const lingu::fuzz::InputDirectory& input = lingu::fuzz::input_directory("morph", "morph.dat");
  FILE* f = std::fopen(input.file, "wb");
  // Going on without the file would test the bytes of an earlier input under this one's name, so
  // the run stops instead.
  if (f == nullptr) std::abort();
  if (size > 0) std::fwrite(data, 1, size, f);
  std::fclose(f);
  // The parity of the size picks the row, so both cache settings are reached without spending an
  // input byte on them.
  const int32_t caches[2][6] = {{0, 0, 0, 1, 1, 1}, {1, 1, 1, 0, 0, 0}};
  for (uint32_t module : {14u, 21u}) {
    lingu::hungarian::analyser* an = nullptr;
    // A refusal is a proper answer, and the other module still gets its turn with the same file.
    if (lingu::hungarian::an_init(&an, input.file, caches[size % 2], module) != 0) continue;
    // The long word has 64 letters, and its first 32 spell the longest stem in the seeds.
    static const char* const kWords[] = {"alma", "almafa", "almak", "házban", "megadott", "megadás", "öt",
                                         "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijkl", "a"};
    lingu::hungarian::AnalysisRecord records[8];
    for (const char* w : kWords)
      lingu::hungarian::an_analyze(an, reinterpret_cast<const unsigned char*>(w),
                                   static_cast<int32_t>(std::string(w).size()), 0, records, 8);
    // Words of ten bytes are taken at 0, 37, 74 and so on up to 370, at most eleven of them. An
    // input shorter than ten bytes gives none.
    for (size_t at = 0; at + 10 <= size && at < 400; at += 37) {
      unsigned char word[10];
      // A zero byte becomes 'a', so the word has no NUL within its stated ten bytes.
      for (int i = 0; i < 10; ++i) word[i] = data[at + i] == 0 ? 'a' : data[at + i];
      lingu::hungarian::an_analyze(an, word, 10, 0x100, records, 8);
    }
    lingu::hungarian::an_finish(an);
  }
  return 0;
}
