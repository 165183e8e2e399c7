// lingu-build morph --lang hu-HU|pl-PL: the Hungarian and Polish module's
// files from their readable sources.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/lingu-build/arguments.h"
#include "tools/lingu-build/morph_hungarian_source.h"
#include "tools/lingu-build/morph_hungarian_writer.h"
#include "tools/lingu-build/morph_polish_import.h"
#include "tools/lingu-build/output_file.h"
#include "tools/lingu-build/rule_source.h"
#include "tools/lingu-build/rule_tables.h"

namespace lingu::build {
namespace {

void help(std::FILE* out) {
  std::fprintf(out,
      "usage: lingu-build morph --lang hu-HU|pl-PL --source DIR --out FILE [options]\n"
      "\n"
      "Writes the Hungarian or Polish morph data file (36-morph.dat, 48-morph.dat)\n"
      "from the readable sources: every *.txt file of DIR, read in name order (rows,\n"
      "class matches, stems, middle morphemes and endings; see data/README.md).\n"
      "\n"
      "  --source DIR        the readable sources\n"
      "  --out FILE          the morph data file to write\n"
      "  --block-size N      bytes per database block (default 1024)\n"
      "  --paradigms FILE    Polish: form, lemma and tag lines (tab-separated) of a\n"
      "                      dictionary dump, imported through the tag rules of the\n"
      "                      sources\n"
      "  --whole-words FILE  Polish: a word list whose words the paradigms miss are\n"
      "                      stored whole as stems of class A\n"
      "  --patterns FILE     readable hyphenation patterns; with --hyph-out\n"
      "  --hyph-out FILE     the module's pattern file to write\n"
      "  --rules FILE        a rule source (as for lingu-build rules); with --spell-out\n"
      "  --spell-out FILE    the language tables file to write (tables at byte 0)\n"
      "  --quiet             print nothing but errors\n"
      "\n"
      "Exit status: 0 written, 1 the sources could not be built, 2 wrong usage.\n");
}

// Opened in binary mode so that the bytes reach the parsers unchanged on every platform. A file
// that can't be opened raises an exception that names its path.
std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Turns the writer's false-plus-message result into an exception, so the calls below need no
// checks of their own.
void write(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::string error;
  if (!write_file_atomically(path, bytes, error)) throw std::runtime_error(error);
}

}  // namespace

// Returns 2 for wrong usage and 1 when the directory yields no sources. Later failures, such as an
// unreadable file or a bad source line, leave as std::runtime_error, so the caller has to catch
// them.
int run_morph_hungarian_polish(const std::vector<std::string>& args, const std::string& language) {
  // Tested before parsing, so help works even when required options are absent.
  if (asks_for_help(args)) {
    help(stdout);
    return 0;
  }
  Arguments arguments;
  std::string error;
  // The flag says whether the option takes a value. "lang" is listed although the language arrives
  // as a parameter, because args is parsed against this list.
  const std::vector<OptionSpec> specs = {
      {"lang", true},      {"source", true},    {"out", true},       {"block-size", true},
      {"paradigms", true}, {"whole-words", true}, {"patterns", true}, {"hyph-out", true},
      {"rules", true},     {"spell-out", true}, {"quiet", false}};
  if (!arguments.parse(args, specs, error)) {
    std::fprintf(stderr, "lingu-build morph: %s\n", error.c_str());
    return 2;
  }
  if (!arguments.has("source") || !arguments.has("out")) {
    std::fprintf(stderr, "lingu-build morph: --source and --out are needed\n");
    return 2;
  }
  // Comparing the two answers with != catches exactly the case where one option of a pair is given
  // without the other. The later sections rely on this when they read the partner's value
  // unchecked.
  if (arguments.has("patterns") != arguments.has("hyph-out") || arguments.has("rules") != arguments.has("spell-out")) {
    std::fprintf(stderr, "lingu-build morph: --patterns goes with --hyph-out, --rules with --spell-out\n");
    return 2;
  }
  long blockSize = 1024;
  // Without the option the default of 1024 stays. The accepted range also makes the later cast to
  // uint32_t lossless.
  if (arguments.has("block-size") && !parse_integer(*arguments.value("block-size"), 64, 65536, blockSize)) {
    std::fprintf(stderr, "lingu-build morph: --block-size must be 64 to 65536\n");
    return 2;
  }
  const bool quiet = arguments.has("quiet");
  MorphSource source;
  // Any language other than hu-HU is treated as Polish, so the caller must pass only these two.
  source.language = language == "hu-HU" ? MorphLanguage::kHungarian : MorphLanguage::kPolish;
  const std::string dir = *arguments.value("source");
  std::vector<std::string> files;
  std::error_code ec;
  // Looks at the directory itself, not at subdirectories. With ec, a directory that can't be
  // opened ends in the message below and status 1 instead of an exception.
  for (const auto& e : std::filesystem::directory_iterator(dir, ec))
    if (e.is_regular_file() && e.path().extension() == ".txt") files.push_back(e.path().string());
  if (ec || files.empty()) {
    std::fprintf(stderr, "lingu-build morph: no sources (*.txt) in %s\n", dir.c_str());
    return 1;
  }
  // Directory order is unspecified, and the order matters: rows are numbered as they are read, and
  // a row must be defined before a line uses its name. Sorting makes the output reproducible and
  // lets file names control the sequence.
  std::sort(files.begin(), files.end());
  for (const std::string& f : files) parse_morph_source(read_text(f), f, source);
  // Has to come after the source files are parsed, since the import works through their tag rules,
  // and before build_morph_file, which takes the completed source.
  if (arguments.has("paradigms")) {
    if (source.language != MorphLanguage::kPolish) throw std::runtime_error("--paradigms is for Polish");
    const PolishImportFigures figures =
        import_polish_paradigms(*arguments.value("paradigms"), arguments.value("whole-words").value_or(""), source);
    if (!quiet)
      std::printf("paradigms: %llu forms of %llu lemmas; %llu paradigms with classes, %llu lemmas as stems of them, "
                  "%llu forms stored whole; %llu list words stored whole, %llu skipped\n",
                  static_cast<unsigned long long>(figures.forms), static_cast<unsigned long long>(figures.lemmas),
                  static_cast<unsigned long long>(figures.paradigms), static_cast<unsigned long long>(figures.stems),
                  static_cast<unsigned long long>(figures.wholeForms), static_cast<unsigned long long>(figures.whole),
                  static_cast<unsigned long long>(figures.skipped));
  }
  MorphFileFigures figures;
  // The morph file is written before the patterns and rules are handled, so a failure in those
  // later steps leaves it in place.
  write(*arguments.value("out"), build_morph_file(source, static_cast<uint32_t>(blockSize), &figures));
  if (!quiet)
    std::printf("%s: %u stems, %u middle morphemes, %u endings; %u + %u + %u blocks, %u bytes\n",
                arguments.value("out")->c_str(), figures.stems, figures.middles, figures.endings, figures.stemBlocks,
                figures.middleBlocks, figures.endingBlocks, figures.bytes);
  if (arguments.has("patterns")) {
    const std::vector<unsigned char> bytes = build_morph_patterns(source.language, read_text(*arguments.value("patterns")));
    write(*arguments.value("hyph-out"), bytes);
    if (!quiet) std::printf("%s: %zu bytes\n", arguments.value("hyph-out")->c_str(), bytes.size());
  }
  if (arguments.has("rules")) {
    RuleSource rules;
    const std::string path = *arguments.value("rules");
    // The parser's message gets the path in front, as the exception is all the caller sees.
    if (!parse_rule_source(read_text(path), &rules, &error)) throw std::runtime_error(path + ": " + error);
    const std::vector<unsigned char> tables = build_language_tables(rules);
    write(*arguments.value("spell-out"), tables);
    if (!quiet) std::printf("%s: %zu bytes\n", arguments.value("spell-out")->c_str(), tables.size());
  }
  return 0;
}

}  // namespace lingu::build
