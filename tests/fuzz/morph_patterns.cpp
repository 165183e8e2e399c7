// The Hungarian and Polish hyphenator's pattern file and user-list loaders
// over arbitrary files: a failure code or a loaded hyphenator, and words
// hyphenated over what it loaded stay inside their mark buffers.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "modules/hungarian/hyphenator.h"
#include "modules/hungarian/suggester.h"
#include "tests/fuzz/input_directory.h"
#include "tools/lingu-build/morph_hungarian_writer.h"

// Writes each input to one file and loads it in three roles: as the hyphenator's patterns, as the
// hyphenator's user list, and as a user list parsed into a separate dictionary. This is done for
// the Hungarian and the Polish module in turn. The character set is made first and finished last,
// since both the hyphenator and the dictionary are built on it. One seed is a compiled pattern
// file and the other a plain text list.
extern "C" void LinguFuzzSeeds(std::vector<std::string>* seeds) {
  const std::vector<unsigned char> bytes = lingu::build::build_morph_patterns(
      lingu::build::MorphLanguage::kHungarian, "#SEG\nmeg|\nház|+tar\n#FIN\nság\n#HYP\nasz-szony*\nal-ma\n#AMB\nbrid=dzsel\n");
  seeds->push_back(std::string(bytes.begin(), bytes.end()));
  seeds->push_back("alma korte\nab-c--d=e\n\n   \t\nx y z\n");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lingu::hungarian;
  const lingu::fuzz::InputDirectory& input = lingu::fuzz::input_directory("pattern", "patterns.dat");
  FILE* f = std::fopen(input.file, "wb");
  if (f == nullptr) std::abort();
  if (size > 0) std::fwrite(data, 1, size, f);
  std::fclose(f);
  for (uint32_t module : {kModuleHungarian, kModulePolish}) {
    const CharsetRequest request{'.', ',', '-', '-', '-', module, kCodePage4250};
    charset* set = nullptr;
    // The request holds nothing from the input, so a failure here is not the input's doing.
    if (charset_init(&set, &request) != 0) std::abort();
    hyphenator* h = nullptr;
    // The same path is given for patterns and user list, so the second loader is reached only by
    // bytes the first lets through.
    if (hyphen_init(&h, set, input.file, input.file, kHyphLoadUser) == 0) {
      // One literal is split after \xB6 because the c that follows would otherwise be read as
      // another hex digit.
      static const char* const kWords[] = {"asszonyokkal", "almafa", "briddzsel", "meghaz", "a", "xx-yy/zz",
                                           "tekstu", ("zrobili\xB6" "cie"), "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"};
      for (const char* w : kWords) {
        char word[66] = {}, boundary[66], hyphens[66];
        // At most 64 bytes go into a zeroed array of 66, so the copy ends in a NUL.
        std::strncpy(word, w, 64);
        // Both mark buffers start as blanks for every word, so no marks carry over from the word
        // before.
        std::memset(boundary, ' ', sizeof boundary);
        std::memset(hyphens, ' ', sizeof hyphens);
        WordBlock b{};
        b.word = word;
        b.boundary = boundary;
        b.hyphens = hyphens;
        b.length = static_cast<int32_t>(std::strlen(word));
        b.tokenEnd = b.length;
        hyphen_ate(h, &b);
        hyphen_user(h, &b);
      }
      hyphen_finish(h);
    }
    cdict user;
    // The dictionary is loaded even when the hyphenator refused the file, so plain text lists get
    // tested too.
    cdict_init(&user, set, 256, 32, 0);
    user_list_load(&user, input.file, suggest_parse_user);
    cdict_finish(&user);
    charset_finish(set);
  }
  return 0;
}
