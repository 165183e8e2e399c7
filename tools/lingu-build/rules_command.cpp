// lingu-build rules: the rule part of a language data file (rule section
// directory, language tables, message texts and explanation entries), merged
// into the main lexicon that `lingu-build lexicon` wrote.
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/lingu-build/affix_table.h"
#include "tools/lingu-build/arguments.h"
#include "tools/lingu-build/ending_table.h"
#include "tools/lingu-build/modification_table.h"
#include "tools/lingu-build/expression_rules.h"
#include "tools/lingu-build/file_digest.h"
#include "tools/lingu-build/grammar_source.h"
#include "tools/lingu-build/output_file.h"
#include "tools/lingu-build/punctuation_rules.h"
#include "tools/lingu-build/rule_source.h"
#include "tools/lingu-build/rule_tables.h"

namespace lingu::build {
namespace {

// --out may name the lexicon because run_rules_command has read that file into memory before it
// writes anything.
constexpr const char* kHelp =
    "usage: lingu-build rules --lexicon FILE --source FILE --out FILE [--quiet]\n"
    "\n"
    "Adds the rule part to a language data file: the rule section directory, the\n"
    "language tables with the rule classes and subtypes, their severities and\n"
    "default switches, the variant list, the message texts and the explanation\n"
    "entries, all read from a rule source (data/rules/*.rules, described in\n"
    "data/README.md). Sections without a source are written empty.\n"
    "\n"
    "  --lexicon FILE   the main lexicon written by `lingu-build lexicon`; a rule\n"
    "                   part it already carries is replaced\n"
    "  --source FILE    the language's rule source\n"
    "  --grammar FILE   the language's grammar source (data/grammar/*.grammar):\n"
    "                   character classes, special words, contractions,\n"
    "                   suppressions and ignorable classes\n"
    "  --triggers FILE  the language's triggered rules (data/grammar/*.triggers):\n"
    "                   trigger words and predicates, conditions, suggestions\n"
    "  --punctuation FILE  the language's punctuation rules (data/grammar/\n"
    "                   *.punctuation): mark pairs and triples, brackets and quotes\n"
    "  --expressions FILE  the language's expression rules (data/grammar/\n"
    "                   *.expressions): token patterns and what they raise\n"
    "  --endings FILE   the variant's ending table (data/grammar/*.endings):\n"
    "                   endings of rejected words and their replacements\n"
    "  --modifications FILE  a Romance language's alternative modification table\n"
    "                   (see data/README.md): the words around a suggestion\n"
    "                   that change with it\n"
    "  --affixes FILE   the language's affix table (data/grammar/*.affixes): the\n"
    "                   endings and leading parts cut off to find a word's stems\n"
    "  --out FILE       the complete data file (may be the lexicon itself; it is\n"
    "                   replaced only when complete)\n"
    "  --quiet          print nothing but errors\n"
    "\n"
    "Example:\n"
    "  lingu-build rules --lexicon 01-spell.dat --source data/rules/english.rules \\\n"
    "      --out 01-spell.dat\n";

// The flag is true for options whose value run_rules_command reads and false for plain switches. A
// new option needs its entry here as well as its handling there.
const std::vector<OptionSpec> kOptions = {
    {"help", false}, {"lexicon", true}, {"source", true}, {"out", true}, {"quiet", false},
    {"grammar", true}, {"triggers", true}, {"punctuation", true}, {"expressions", true}, {"endings", true}, {"modifications", true},
    {"affixes", true},
};

// Exit status 2 is kept for a wrong command line; files and sources that cannot be used end with 1
// through failure.
int usage_error(const std::string& message) {
  std::fprintf(stderr, "lingu-build rules: %s\n(see lingu-build rules --help)\n", message.c_str());
  return 2;
}

int failure(const std::string& message) {
  std::fprintf(stderr, "lingu-build rules: error: %s\n", message.c_str());
  return 1;
}

// Binary mode keeps the bytes as stored, which the lexicon needs for its fixed offsets. The
// previous content of bytes is replaced. An empty file counts as read, so rejecting it is left to
// the later steps.
bool read_file(const std::string& path, std::vector<unsigned char>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

// Reads and parses all inputs first, then builds the file in memory and writes it at the very end,
// so a failure before that leaves the output path untouched. Answers the exit status: 0 for
// success or help, 1 for a failure, 2 for a usage error.
int run_rules_command(const std::vector<std::string>& args) {
  Arguments arguments;
  std::string error;
  if (!arguments.parse(args, kOptions, error)) return usage_error(error);
  // Tested before the required options so that --help works alone.
  if (arguments.has("help")) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  // The unconditional dereferences of value below rely on this loop; the optional files are
  // dereferenced only once has has answered true.
  for (const char* name : {"lexicon", "source", "out"})
    if (!arguments.has(name)) return usage_error(std::string("--") + name + " is required");
  const std::string lexiconPath = *arguments.value("lexicon");
  const std::string sourcePath = *arguments.value("source");
  const std::string outPath = *arguments.value("out");

  std::vector<unsigned char> lexicon;
  if (!read_file(lexiconPath, lexicon)) return failure("cannot read " + lexiconPath);
  std::vector<unsigned char> sourceBytes;
  if (!read_file(sourcePath, sourceBytes)) return failure("cannot read " + sourcePath);
  RuleSource source;
  const std::string text(sourceBytes.begin(), sourceBytes.end());
  if (!parse_rule_source(text, &source, &error)) return failure(sourcePath + ": " + error);
  // Has to precede the merge, which adds to the end of these bytes; append_digest is called on the
  // finished file instead.
  drop_digest(lexicon);
  GrammarSource grammar;
  const bool withGrammar = arguments.has("grammar");
  // This flag, not the content of grammar, decides later whether a pointer is passed, so an empty
  // grammar that parses still counts as given.
  if (withGrammar) {
    const std::string grammarPath = *arguments.value("grammar");
    std::vector<unsigned char> grammarBytes;
    if (!read_file(grammarPath, grammarBytes)) return failure("cannot read " + grammarPath);
    if (!parse_grammar_source(std::string(grammarBytes.begin(), grammarBytes.end()), &grammar, &error))
      return failure(grammarPath + ": " + error);
  }
  // Only parsed here. assemble_triggers needs the rule source as well and runs in the try block
  // with the other building steps.
  TriggerSource triggerSource;
  const bool withTriggers = arguments.has("triggers");
  if (withTriggers) {
    const std::string path = *arguments.value("triggers");
    std::vector<unsigned char> bytes;
    if (!read_file(path, bytes)) return failure("cannot read " + path);
    if (!parse_trigger_source(std::string(bytes.begin(), bytes.end()), &triggerSource, &error))
      return failure(path + ": " + error);
  }
  PunctuationSource punctuation;
  const bool withPunctuation = arguments.has("punctuation");
  if (withPunctuation) {
    const std::string path = *arguments.value("punctuation");
    std::vector<unsigned char> bytes;
    if (!read_file(path, bytes)) return failure("cannot read " + path);
    if (!parse_punctuation_source(std::string(bytes.begin(), bytes.end()), &punctuation, &error))
      return failure(path + ": " + error);
  }
  ExpressionSource expressions;
  const bool withExpressions = arguments.has("expressions");
  if (withExpressions) {
    const std::string path = *arguments.value("expressions");
    std::vector<unsigned char> bytes;
    if (!read_file(path, bytes)) return failure("cannot read " + path);
    if (!parse_expression_source(std::string(bytes.begin(), bytes.end()), &expressions, &error))
      return failure(path + ": " + error);
  }
  std::vector<EndingEntry> endings;
  const bool withEndings = arguments.has("endings");
  if (withEndings) {
    const std::string path = *arguments.value("endings");
    std::vector<unsigned char> bytes;
    if (!read_file(path, bytes)) return failure("cannot read " + path);
    if (!parse_ending_source(std::string(bytes.begin(), bytes.end()), &endings, &error))
      return failure(path + ": " + error);
  }
  std::vector<AffixEntry> affixes;
  const bool withAffixes = arguments.has("affixes");
  if (withAffixes) {
    const std::string path = *arguments.value("affixes");
    std::vector<unsigned char> bytes;
    if (!read_file(path, bytes)) return failure("cannot read " + path);
    if (!parse_affix_source(std::string(bytes.begin(), bytes.end()), &affixes, &error))
      return failure(path + ": " + error);
  }
  // The last input: from here on no source file is read, and the remaining failures come from
  // building or writing.
  ModificationSource modifications;
  const bool withModifications = arguments.has("modifications");
  if (withModifications) {
    const std::string path = *arguments.value("modifications");
    std::vector<unsigned char> bytes;
    if (!read_file(path, bytes)) return failure("cannot read " + path);
    if (!parse_modification_source(std::string(bytes.begin(), bytes.end()), &modifications, &error))
      return failure(path + ": " + error);
  }
  // Declared outside the try block because the digest, the write and the summary need it after
  // building.
  std::vector<unsigned char> file;
  try {
    // Has to outlive the merge, which gets only a pointer to it. It is assembled from the same
    // source that is merged, because merge_rule_sections throws unless classRules has one entry
    // per class.
    TriggerSections sections;
    if (withTriggers) sections = assemble_triggers(triggerSource, source);
    // Moving hands the bytes over without a copy, so lexicon must not be used after this call. A
    // null pointer means that the option was not given.
    file = merge_rule_sections(std::move(lexicon), source, withGrammar ? &grammar : nullptr,
                               withTriggers ? &sections : nullptr);
    // These follow the merge because it cuts an earlier rule part through to the end of the file
    // and starts a zeroed directory; sections added to the lexicon beforehand could be cut off
    // with the old part.
    if (withPunctuation) append_punctuation_section(file, build_punctuation_section(punctuation));
    if (withExpressions) append_expression_section(file, build_expression_section(expressions));
    if (withEndings) append_ending_table(file, build_ending_table(endings));
    if (withAffixes) append_affix_table(file, build_affix_table(affixes));
    if (withModifications) append_modification_table(file, build_modification_table(modifications));
  } catch (const std::exception& e) {
    // Limits exceeded in the table code arrive here as std::runtime_error and end with status 1,
    // before the output has been touched.
    return failure(e.what());
  }
  // Comes after the last section is appended and before the write, so it sees the complete
  // content.
  append_digest(file);
  if (!write_file_atomically(outPath, file, error)) return failure(error);
  // Silences only this summary; the errors above are printed regardless.
  if (!arguments.has("quiet")) {
    // Counts the subtypes listed, not the slots in the tables: a class with only subtypes 1, 2 and
    // 5 adds 3 here but takes 5 rule slots in the layout.
    std::size_t rules = 0;
    for (const RuleClass& c : source.classes) rules += c.subtypes.size();
    std::printf("%s: %zu rule classes, %zu rules, %zu explanations, %zu bytes\n", outPath.c_str(),
                source.classes.size(), rules, source.explanations.size(), file.size());
  }
  return 0;
}

}  // namespace lingu::build
