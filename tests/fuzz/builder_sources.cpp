// The data builder's readers of readable sources, each over any bytes: rule
// sources (data/rules), the three correction sources (data/corrections), and
// TeX hyphenation patterns and exceptions, which a Liang hyphenator built
// from them then uses. The first byte picks the reader. Every input gives a
// result or a clean error message.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/lingu-build/correction_sources.h"
#include "tools/lingu-build/hyphenation_liang.h"
#include "tools/lingu-build/rule_source.h"
#include "tools/lingu-build/rule_tables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string error;
  switch (data[0] % 6) {
    case 0: {
      lingu::build::RuleSource source;
      // A source that parses is one the builder writes tables from.
      if (lingu::build::parse_rule_source(text, &source, &error)) {
        try {
          lingu::build::build_language_tables(source);
        } catch (const std::exception&) {
        }
      }
      break;
    }
    case 1: {
      std::vector<lingu::build::CorrectionPass> passes;
      lingu::build::parse_pass_source(text, "fuzz.passes", passes, error);
      break;
    }
    case 2: {
      std::vector<lingu::build::CorrectionFragment> fragments;
      lingu::build::parse_fragment_source(text, "fuzz.fragments", 16, fragments, error);
      break;
    }
    case 3: {
      std::vector<lingu::build::FixedCorrection> fixed;
      lingu::build::parse_fixed_source(text, "fuzz.fixed", 16, fixed, error);
      break;
    }
    default: {
      // Patterns (4) or exceptions (5), then breaks of a few words.
      lingu::build::LiangHyphenator tex(16);
      const bool read = data[0] % 6 == 4 ? tex.add_patterns(text, "fuzz.pat", error)
                                         : tex.add_exceptions(text, "fuzz.hyp", error);
      if (read)
        for (const char* word : {"hyphenation", "associate", "a", "table", "project"})
          tex.breaks(word, 2, 3);
      break;
    }
  }
  return 0;
}

namespace {

// The project's own sources, each behind the byte that picks its reader.
void add_file(std::vector<std::string>* seeds, char reader, const std::string& path) {
  std::ifstream in(std::string(LINGU_SOURCE_DIR) + "/" + path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!text.empty()) seeds->push_back(std::string(1, reader) + text);
}

}  // namespace

extern "C" void LinguFuzzSeeds(std::vector<std::string>* seeds) {
  add_file(seeds, 0, "data/rules/english.rules");
  add_file(seeds, 1, "data/corrections/english.passes");
  add_file(seeds, 2, "data/corrections/english.fragments");
  add_file(seeds, 3, "data/corrections/english-us.fixed");
  add_file(seeds, 4, "build/cache/hyphenation/hyph-en-us.pat.txt");
  add_file(seeds, 5, "build/cache/hyphenation/hyph-en-us.hyp.txt");
  seeds->push_back(std::string(1, '\0') +
                   "language 16\nname English\npermissions 128 64\n"
                   "variant 16 128 US English\nclass 1 Spelling\nseverity 1\n"
                   "rule 1.1 Unknown word\n  message: Not ALT1 but REF1.\n  detail: FIL1.\n"
                   "explanation 1\n  text 16 dialect 64: British.\n  text 16: Any.\n");
  seeds->push_back(std::string(1, '\1') + "pass  fixed       0       0   0   0   0   0    0   0   0   0   yes\n");
  seeds->push_back(std::string(1, '\2') + "ph f any\ngh f end\n");
  seeds->push_back(std::string(1, '\3') + "teh the\nrecieve receive\n");
  seeds->push_back(std::string(1, '\4') + ".ach4 .ad4der a1b 2bc 1tion hy3ph he2n\n");
  seeds->push_back(std::string(1, '\5') + "as-so-ciate project ta-ble\n");
}
