/*
 * Builds the binary data files that the module tests open. The ModuleFiles constructor does all of
 * this work: it parses readable sources, passes them to the builder functions and writes the
 * results into its temporary directory, so the paths it offers lead to finished files once it
 * returns. Hungarian takes everything from the source tree, while Polish takes words and patterns
 * from the constants here and only its rules from the tree. The two conversion functions switch
 * the host encoding to code page 4250 before each use, so they do not depend on what ran earlier.
 */
#include "tests/modules/hungarian/module_fixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "tools/lingu-build/morph_hungarian_source.h"
#include "tools/lingu-build/morph_hungarian_writer.h"
#include "tools/lingu-build/rule_source.h"
#include "tools/lingu-build/rule_tables.h"
#include "tools/lingu/encoding.h"

namespace lingu::test {
namespace {

std::string read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // Without the exception a missing source would read as an empty string and look like a source
  // with no entries.
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

// Every row name used under [stems] and [endings] is declared in one of the two row sections above
// them. "ipad" and "iPad" differ only in case and are separate entries.
const char* const kPolishTestSource = R"(
[stem-rows]
whole-nominal A 0x8002
whole-verbal  A 0x0002
noun          N 0x8002
verb          T 0x0002
[ending-rows]
case          c 0x8000 0
person        r 0x0000 0
[match]
nominal A a
verbal  A a
nominal N ca
verbal  T ra
[stems]
tekst noun
tekstu whole-nominal
słowo whole-nominal
być whole-verbal
był verb
jest whole-verbal
wieś noun
kot noun
będzie whole-verbal
Bedzie whole-nominal
ipad whole-nominal
iPad whole-nominal
[endings]
u case
em case
y case
a person
o person
)";

const char* const kPolishTestPatterns = "#SEG\n#FIN\n#HYP\n#AMB\n";

std::string cp4250(const std::string& utf8) {
  lingu::host::use_code_page_4250(true);
  std::string out;
  for (size_t at = 0; at < utf8.size();) {
    const lingu::host::Decoded d = lingu::host::decode_one(utf8, at);
    // A decoded byte of 0 becomes '?', so the result has no NUL inside that would cut it short
    // when used as a C string.
    out += static_cast<char>(d.byte == 0 ? '?' : d.byte);
    at += static_cast<size_t>(d.size);
  }
  return out;
}

std::string utf8_of(const std::string& text) {
  lingu::host::use_code_page_4250(true);
  return lingu::host::to_utf8(text);
}

ModuleFiles::ModuleFiles(bool hungarian, unsigned blockSize) : prefix_(hungarian ? "36" : "48") {
  using namespace lingu::build;
  MorphSource source;
  source.language = hungarian ? MorphLanguage::kHungarian : MorphLanguage::kPolish;
  const std::string root = LINGU_SOURCE_DIR;
  std::string patterns;
  if (hungarian) {
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(root + "/data/morph/hungarian"))
      if (e.path().extension() == ".txt") files.push_back(e.path().string());
    // A directory is listed in no fixed order. Sorting makes the parse order, and with it the
    // built file, the same on every machine. The pattern file lies in the same directory but ends
    // in .hyph, so the .txt filter leaves it out.
    std::sort(files.begin(), files.end());
    // All files add to the same source object, so the database is built from their sum.
    for (const std::string& f : files) parse_morph_source(read(f), f, source);
    patterns = read(root + "/data/morph/hungarian/patterns.hyph");
  } else {
    parse_morph_source(kPolishTestSource, "polish-test", source);
    patterns = kPolishTestPatterns;
  }
  write(morph(), build_morph_file(source, blockSize, nullptr));
  write(hyph(), build_morph_patterns(source.language, patterns));
  RuleSource rules;
  std::string error;
  // The parser reports failure by its result and a message. Throwing stops the test before it can
  // run without language tables.
  if (!parse_rule_source(read(root + (hungarian ? "/data/rules/hungarian.rules" : "/data/rules/polish.rules")),
                         &rules, &error))
    throw std::runtime_error(error);
  write(dir_.file(prefix_ + "-spell.dat"), build_language_tables(rules));
}

}  // namespace lingu::test
