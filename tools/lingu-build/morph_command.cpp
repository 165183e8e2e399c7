// lingu-build morph: the morph data file of a language module, chosen by
// --lang. Hungarian and Polish: "36-morph.dat" / "48-morph.dat" from the
// readable sources (and, for Polish, the paradigms imported from a dictionary
// dump), with the module's pattern file and the language tables file.
// Finnish: "35-morph.dat" from data/morph/finnish, or the module's
// hyphenation file.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/lingu-build/arguments.h"

namespace lingu::build {

int run_morph_hungarian_polish(const std::vector<std::string>& args, const std::string& language);
int run_morph_finnish(const std::vector<std::string>& args);

namespace {

void help(std::FILE* out) {
  std::fprintf(out,
      "usage: lingu-build morph --lang TAG [options]\n"
      "\n"
      "Writes the morph data file of a language module. TAG chooses the module:\n"
      "  hu-HU, pl-PL   the Hungarian and Polish module (lingu-build morph --lang hu-HU --help)\n"
      "  fi-FI          the Finnish module (lingu-build morph --lang fi-FI --help)\n");
}

// The language tag among the arguments, or empty.
std::string language_of(const std::vector<std::string>& args) {
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--lang" && i + 1 < args.size()) return args[i + 1];
    if (args[i].rfind("--lang=", 0) == 0) return args[i].substr(7);
  }
  return "";
}

}  // namespace

int run_morph_command(const std::vector<std::string>& args) {
  const std::string language = language_of(args);
  if (language == "hu-HU" || language == "pl-PL") return run_morph_hungarian_polish(args, language);
  if (language == "fi-FI" || language == "fi") return run_morph_finnish(args);
  if (language.empty() && asks_for_help(args)) {
    help(stdout);
    return 0;
  }
  std::fprintf(stderr, "lingu-build morph: --lang must name a module language (hu-HU, pl-PL or fi-FI)\n");
  return 2;
}

}  // namespace lingu::build
