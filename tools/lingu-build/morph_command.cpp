// lingu-build morph: the morphological data of a language module, chosen by
// --lang. For Finnish (fi-FI): the morph file ("35-morph.dat") from the
// readable sources in data/morph/finnish/, or with --hyphenation the
// module's hyphenation file from TeX patterns.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/lingu-build/arguments.h"
#include "tools/lingu-build/morph_finnish_hyphenation.h"
#include "tools/lingu-build/morph_finnish_model.h"
#include "tools/lingu-build/morph_finnish_source.h"
#include "tools/lingu-build/output_file.h"
#include "tools/lingu-build/word_list.h"

namespace lingu::build {
namespace {

void help(std::FILE* out) {
  std::fprintf(out,
      "usage: lingu-build morph --lang fi-FI --source DIR --out FILE\n"
      "       lingu-build morph --lang fi-FI --hyphenation PATTERNS --out FILE\n"
      "\n"
      "Writes a language module's morphological data.\n"
      "\n"
      "  --lang L              the language (fi-FI: the Finnish module)\n"
      "  --source DIR          the readable sources (*.txt, data/morph/finnish)\n"
      "  --hyphenation FILE    TeX patterns (hyph-fi.pat.txt): write the module's\n"
      "                        hyphenation file instead of the morph file\n"
      "  --out FILE            the file to write\n"
      "  --quiet               print nothing but errors\n");
}

int run_finnish(const Arguments& a) {
  std::string error;
  std::vector<unsigned char> bytes;
  const std::string out = *a.value("out");
  if (a.has("hyphenation")) {
    std::string patterns;
    if (!read_whole_file(*a.value("hyphenation"), patterns, error) ||
        !write_finnish_hyphenation(patterns, *a.value("hyphenation"), bytes, error)) {
      std::fprintf(stderr, "lingu-build morph: %s\n", error.c_str());
      return 1;
    }
  } else {
    FinnishMorphData data;
    if (!read_finnish_sources(*a.value("source"), data, error) || !write_finnish_morph(data, bytes, error)) {
      std::fprintf(stderr, "lingu-build morph: %s\n", error.c_str());
      return 1;
    }
    if (!a.has("quiet"))
      std::printf("%s: %zu records, %zu stems, %zu spellings, %zu endings, %zu stem changes\n", out.c_str(),
                  data.records.size(), data.stems.size(), data.spellings.size(), data.endings.size(),
                  data.changes.size());
  }
  if (!write_file_atomically(out, bytes, error)) {
    std::fprintf(stderr, "lingu-build morph: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int run_morph_command(const std::vector<std::string>& args) {
  if (asks_for_help(args)) {
    help(stdout);
    return 0;
  }
  Arguments a;
  std::string error;
  if (!a.parse(args, {{"lang", true}, {"source", true}, {"hyphenation", true}, {"out", true}, {"quiet", false}},
               error)) {
    std::fprintf(stderr, "lingu-build morph: %s\n", error.c_str());
    return 2;
  }
  if (!a.has("lang") || !a.has("out") || (a.has("source") == a.has("hyphenation"))) {
    help(stderr);
    return 2;
  }
  const std::string lang = a.value("lang").value_or("");
  if (lang.compare("fi-FI") == 0 || lang.compare("fi") == 0) return run_finnish(a);
  std::fprintf(stderr, "lingu-build morph: no morphological data for language %s\n", lang.c_str());
  return 2;
}

}  // namespace lingu::build
