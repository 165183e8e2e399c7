// lingu-build hyphenation: a language's hyphenation file ("NN-hyph.dat") from
// TeX hyphenation patterns (hyph-utf8's text exports) applied to a word list.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/support/charset.h"
#include "tools/lingu-build/arguments.h"
#include "tools/lingu-build/file_digest.h"
#include "tools/lingu-build/hyphenation_changes.h"
#include "tools/lingu-build/hyphenation_compiler.h"
#include "tools/lingu-build/hyphenation_liang.h"
#include "tools/lingu-build/hyphenation_triples.h"
#include "tools/lingu-build/output_file.h"
#include "tools/lingu-build/word_list.h"

namespace lingu::build {
namespace {

// The caller picks the stream: standard output when help was asked for, the error stream after a
// bad command line.
void help(std::FILE* out) {
  std::fprintf(out,
      "usage: lingu-build hyphenation --patterns FILE [--exceptions FILE] --words FILE\n"
      "                               --output FILE [options]\n"
      "\n"
      "Writes a hyphenation data file: the breaks that the TeX patterns (and their\n"
      "exception list) give every word of the word list, compiled into the engine's\n"
      "split patterns, with whole-word entries where those still differ.\n"
      "\n"
      "  --patterns FILE     TeX patterns, one a line, UTF-8 (hyph-xx.pat.txt)\n"
      "  --exceptions FILE   TeX exceptions, one hyphenated word a line (hyph-xx.hyp.txt)\n"
      "  --words FILE        the language's word list, UTF-8, one word a line\n"
      "  --output FILE       the file to write\n"
      "  --language N        engine language number (default 16, English)\n"
      "  --variant C         variant letter of the file (default i; 'none' for none)\n"
      "  --left-min N        letters before a break (TeX's lefthyphenmin, default 2)\n"
      "  --right-min N       letters after a break (TeX's righthyphenmin, default 3)\n"
      "  --window N          context width (default: chosen on held-out words)\n"
      "  --entry-cost X      cost of an entry in wrong splits (default: chosen likewise)\n"
      "  --no-corrections    no whole-word entries for list words\n"
      "  --changes FILE      spelling changes at a break (data/hyphenation/LANG.changes)\n"
      "  --quiet             print nothing but errors\n");
}

// strtod leaves `end` at the first character it could not use, so empty text and trailing
// characters are both refused: "0.5x" stops at the x and fails. Zero is refused too, because a
// cost of 0 tells compile_hyphenation to choose one itself. `value` is overwritten even when the
// result is false.
bool parse_cost(const std::string& text, double& value) {
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return end != text.c_str() && *end == '\0' && value > 0 && value < 1000;
}

}  // namespace

// Returns 0 on success or help, 2 for a command line it cannot use, and 1 when an input cannot be
// read or parsed or the output cannot be written. What compile_hyphenation throws is not caught
// here and passes to the caller.
int run_hyphenation_command(const std::vector<std::string>& args) {
  if (asks_for_help(args)) {
    help(stdout);
    return 0;
  }
  Arguments arguments;
  std::string error;
  const std::vector<OptionSpec> specs = {
      {"patterns", true},   {"exceptions", true}, {"words", true},       {"output", true},
      {"language", true},   {"variant", true},    {"left-min", true},    {"right-min", true},
      {"window", true},     {"entry-cost", true}, {"no-corrections", false}, {"quiet", false},
      {"changes", true}};
  if (!arguments.parse(args, specs, error)) {
    std::fprintf(stderr, "lingu-build hyphenation: %s\n", error.c_str());
    help(stderr);
    return 2;
  }
  // The later code dereferences the values of these three options without asking again, so it
  // relies on this check.
  for (const char* needed : {"patterns", "words", "output"})
    if (!arguments.has(needed)) {
      std::fprintf(stderr, "lingu-build hyphenation: --%s is needed\n", needed);
      help(stderr);
      return 2;
    }
  long language = 16;
  long leftMin = 2;
  long rightMin = 3;
  // A window or cost left at 0 makes compile_hyphenation choose it by trials; the ranges accepted
  // below exclude 0, so a user cannot ask for that by number.
  long window = 0;
  double cost = 0;
  // Each number is parsed only if its option was given, so the defaults above survive otherwise.
  // The window's range, 2 to 40, is the one compile_hyphenation enforces with an exception.
  if ((arguments.has("language") && !parse_integer(*arguments.value("language"), 0, 37, language)) ||
      (arguments.has("left-min") && !parse_integer(*arguments.value("left-min"), 1, 20, leftMin)) ||
      (arguments.has("right-min") && !parse_integer(*arguments.value("right-min"), 1, 20, rightMin)) ||
      (arguments.has("window") && !parse_integer(*arguments.value("window"), 2, 40, window)) ||
      (arguments.has("entry-cost") && !parse_cost(*arguments.value("entry-cost"), cost))) {
    std::fprintf(stderr, "lingu-build hyphenation: a number is out of range\n");
    return 2;
  }
  use_host_set_of(static_cast<int16_t>(language));
  char variant = 'i';
  if (arguments.has("variant")) {
    const std::string v = *arguments.value("variant");
    if (v == "none") {
      // Zero, not the character '0', stands for a file without a variant letter.
      variant = 0;
    } else if (v.size() == 1) {
      variant = v[0];
    } else {
      std::fprintf(stderr, "lingu-build hyphenation: --variant takes one letter or 'none'\n");
      return 2;
    }
  }
  const auto lang = static_cast<int16_t>(language);
  // A number within 0..37 may still have no tables. Stopping here gives a plain message, where
  // compile_hyphenation would throw.
  if (SLLngToA(lang) == nullptr) {
    std::fprintf(stderr, "lingu-build hyphenation: engine language %ld has no character tables\n",
                 language);
    return 2;
  }
  const bool quiet = arguments.has("quiet");

  // `source` and the layout callback below keep pointers to this object, so it has to outlive the
  // compile call.
  LiangHyphenator tex(lang);
  std::string text;
  const std::string patterns = *arguments.value("patterns");
  if (!read_whole_file(patterns, text, error) || !tex.add_patterns(text, patterns, error)) {
    std::fprintf(stderr, "lingu-build hyphenation: %s\n", error.c_str());
    return 1;
  }
  if (arguments.has("exceptions")) {
    const std::string exceptions = *arguments.value("exceptions");
    if (!read_whole_file(exceptions, text, error) || !tex.add_exceptions(text, exceptions, error)) {
      std::fprintf(stderr, "lingu-build hyphenation: %s\n", error.c_str());
      return 1;
    }
  }
  WordList list;
  if (!read_word_list(*arguments.value("words"), lang, list, error)) {
    std::fprintf(stderr, "lingu-build hyphenation: %s\n", error.c_str());
    return 1;
  }

  HyphenationSource source;
  source.language = lang;
  source.variant = variant;
  source.leftMin = static_cast<int>(leftMin);
  source.rightMin = static_cast<int>(rightMin);
  source.tex = &tex;
  // The words must be in place before the changes are handled: the search for three equal letters
  // reads them at once, and the callback reads them later through a pointer.
  for (const WordListLine& line : list.words) source.words.push_back(line.engine);
  if (arguments.has("changes")) {
    const std::string changes = *arguments.value("changes");
    std::vector<SpellingChange> rules;
    ThreeLetterSettings threes;
    if (!read_whole_file(changes, text, error) ||
        !parse_spelling_changes(text, changes, lang, rules, error, &threes)) {
      std::fprintf(stderr, "lingu-build hyphenation: %s\n", error.c_str());
      return 1;
    }
    // These entries do not depend on the context width, so they are made once, now. The callback
    // later removes some of them again, at keys where a seam was found.
    add_spelling_changes(rules, lang, source.extraEntries);
    std::vector<ThreeLetterBreak> found;
    if (threes.derive) found = find_three_letter_breaks(source.words, lang, threes.excluded);
    const std::vector<std::string>* words = &source.words;
    const LiangHyphenator* hyphenator = &tex;
    const bool derive = threes.derive;
    // The compiler calls this once the window is settled, since the contexts depend on it. It can
    // be called a second time, on fresh blocks, when whole-word entries do not fit, so it changes
    // none of its captures, and its report may then print twice. `rules` and `found` are copied
    // because they end with this block; the words and the hyphenator outlive the compile call and
    // are held by pointer.
    source.layoutEntries = [rules, found, words, hyphenator, derive, lang, quiet](
                               const HyphenationFileSpec& spec,
                               std::map<uint32_t, std::vector<HyphenationEntry>>& blocks) {
      // This works on the blocks after the rules' general entries were added, because it replaces
      // those entries at the seam keys.
      const SeamFacts seams = keep_changes_off_seams(rules, *words, *hyphenator, lang, spec, blocks);
      if (!quiet && seams.keys != 0)
        std::printf("  %zu list places break behind a rule's letters (a seam): %zu keys change "
                    "by %zu entries, %zu other places out of their reach\n",
                    seams.seams, seams.keys, seams.entries, seams.unreached);
      if (!derive) return;
      const std::size_t added = add_three_letter_breaks(found, *words, lang, spec, blocks);
      if (!quiet)
        std::printf("  %zu list words written with two of three equal letters, %zu of them "
                    "changed at the break\n",
                    found.size(), added);
    };
  }
  HyphenationCompileOptions options;
  options.window = static_cast<int>(window);
  options.entryCost = cost;
  options.corrections = !arguments.has("no-corrections");
  // When quiet, the callback stays empty, which the compiler tests before each report.
  if (!quiet) options.progress = [](const std::string& line) { std::printf("  %s\n", line.c_str()); };

  if (!quiet)
    std::printf("%zu patterns, %zu exceptions, %zu list words\n", tex.pattern_count(),
                tex.exceptions().size(), list.words.size());
  HyphenationCompileResult result = compile_hyphenation(source, options);
  const std::string output = *arguments.value("output");
  // The agreement figures were already measured on the bytes without the digest.
  append_digest(result.file);
  if (!write_file_atomically(output, result.file, error)) {
    std::fprintf(stderr, "lingu-build hyphenation: %s\n", error.c_str());
    return 1;
  }
  if (!quiet) {
    // The counts have different bases: `result.words` counts distinct lower-case words, while
    // `a.words` counts written forms, so a word listed both with and without a capital is one
    // there and two here. The printed cost can be higher than the one the trials chose, as the
    // compiler doubles it until the split patterns fit.
    const HyphenationAgreement& a = result.listAgreement;
    std::printf(
        "%s: %zu bytes; window %d, entry cost %.2f; %zu distinct words, %zu split entries, "
        "%zu whole-word entries, %zu keys\n"
        "list words: %zu of %zu hyphenated as TeX does (%.3f %% of breaks found, %.3f %% wrong)\n",
        output.c_str(), result.file.size(), result.window, result.entryCost, result.words,
        result.splitEntries, result.corrections, result.stats.keys, a.exactWords, a.words,
        100.0 * a.found_share(), 100.0 * a.wrong_share());
    // Whole-word entries are dropped all together, so the count of them printed above is then 0.
    if (result.correctionsLeftOut != 0)
      std::printf("%zu whole-word entries left out: the file cannot hold them beside the split "
                  "patterns\n",
                  result.correctionsLeftOut);
    // A whole-word entry's mask holds 32 bits, one per break position from the word's start. A
    // word that differs at the break after letter 33 gets no entry at all, even if it also differs
    // earlier.
    if (result.uncorrectable != 0)
      std::printf("%zu list words differ beyond position 32, out of reach of whole-word entries\n",
                  result.uncorrectable);
  }
  return 0;
}

}  // namespace lingu::build
