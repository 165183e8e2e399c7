// lingu-build lexicon: the main lexicon of a language data file, from plain
// word lists.
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/support/charset.h"
#include "tools/lingu-build/arguments.h"
#include "tools/lingu-build/break_spellings.h"
#include "tools/lingu-build/clitic_sources.h"
#include "tools/lingu-build/greek_facts.h"
#include "tools/lingu-build/russian_yo.h"
#include "tools/lingu-build/compound_data.h"
#include "tools/lingu-build/file_digest.h"
#include "tools/lingu-build/correction_sources.h"
#include "tools/lingu-build/correction_tables.h"
#include "tools/lingu-build/lexicon_entries.h"
#include "tools/lingu-build/lexicon_file.h"
#include "tools/lingu-build/output_file.h"
#include "tools/lingu-build/word_features.h"
#include "tools/lingu-build/word_list.h"

namespace lingu::build {
namespace {

// The ranges given in this text are written out a second time in the checks of
// run_lexicon_command, such as 64 to 16384 for --block-size. A limit that changes has to change in
// both places, and in the message of the failing check.
constexpr const char* kHelp =
    "usage: lingu-build lexicon --language N --list FILE --out FILE [options]\n"
    "\n"
    "Writes the main lexicon of a language data file (kind 6) from a plain word\n"
    "list: UTF-8 text, one word a line.\n"
    "\n"
    "  --language N             engine language number (16 English, 6 German ...)\n"
    "  --list FILE              the lexicon's word list\n"
    "  --out FILE               the data file to write (replaced only when complete)\n"
    "  --dialect D              the list's dialect: us (first dialect, bit 0x80) or\n"
    "                           british (second dialect, bit 0x40); also first,\n"
    "                           second, 0x80, 0x40. Without it every word belongs\n"
    "                           to every dialect.\n"
    "  --other-dialect-list FILE\n"
    "                           the other dialect's list: words in both lists get\n"
    "                           both dialects' usage bits (needs --dialect); its\n"
    "                           own words do not enter the lexicon\n"
    "  --both-dialects          the other dialect's own words enter the lexicon\n"
    "                           too, with its usage bit alone (one file for both\n"
    "                           dialects: Norwegian bokmaal and nynorsk)\n"
    "  --no-skip-directories    plain blocks (lexicon version 5) instead of blocks\n"
    "                           with skip directories (version 6)\n"
    "  --code-width N           bits per code, 9 to 12 (default: the width that\n"
    "                           gives the smallest file)\n"
    "  --block-size N           bytes per block, 64 to 16384 (default 1024)\n"
    "  --anchor-limit N         entries sharing fewer than N letters with the one\n"
    "                           before are skip-directory anchors, 4 to 8 (default 4)\n"
    "  --supported-options N    the options the lexicon supports (default 128)\n"
    "  --en-mark C|M|none       the mark \"EN\" + C or M at byte 405 (default C for\n"
    "                           English, none for other languages)\n"
    "  --corrections DIR        also write the correction data: the word-beginning\n"
    "                           table and the pass table, fragment table and fixed-\n"
    "                           correction list of the language's sources in DIR\n"
    "                           (data/corrections; see data/README.md)\n"
    "  --clitics FILE           also write the clitic table of the language's clitic\n"
    "                           source and give every entry its clitic code\n"
    "                           (data/clitics; see data/README.md)\n"
    "  --compounds FILE         also write the compound data of the language's\n"
    "                           compound source, with the first and last parts\n"
    "                           the list's compounds attest (data/compounds)\n"
    "  --features FILE          French, Spanish, Italian, Portuguese (with --clitics):\n"
    "                           gender, number and noun-phrase roles of listed\n"
    "                           words (see data/README.md)\n"
    "  --changes FILE           spelling changes at a break (data/hyphenation), with\n"
    "  --patterns FILE          the hyphenation patterns that place the breaks (and\n"
    "  --exceptions FILE        their exception list): also write an entry, flagged\n"
    "                           with its break, for every spelling a word takes\n"
    "                           where a line breaks it (Zucker: Zuk-ker)\n"
    "  --left-min N, --right-min N\n"
    "                           letters such a break leaves on each side (default 2)\n"
    "  --quiet                  print nothing but errors\n"
    "\n"
    "Each word is converted to the host's 8-bit set (Windows-1252), the\n"
    "typographic apostrophe to \"'\", then to the engine's set of the language.\n"
    "Words with a character outside those sets, with a character that is not a\n"
    "letter, apostrophe, hyphen or period, without a letter, or longer than 63\n"
    "bytes are dropped and counted. An unreadable list, invalid UTF-8 or a line\n"
    "longer than 1024 bytes stops the build (exit status 1) and leaves no output.\n"
    "\n"
    "Examples:\n"
    "  lingu-build lexicon --language 16 --dialect us \\\n"
    "      --list /usr/share/dict/american-english \\\n"
    "      --other-dialect-list /usr/share/dict/british-english --out 01-spell.dat\n"
    "  lingu-build lexicon --language 16 --dialect british \\\n"
    "      --list /usr/share/dict/british-english \\\n"
    "      --other-dialect-list /usr/share/dict/american-english --out 44-spell.dat\n";

// The flag beside each name tells whether the option takes a value. run_lexicon_command
// dereferences a.value(...) once has() has answered yes, so an option read that way must stay
// marked true here. A new option needs an entry here, a paragraph in kHelp and its own check
// below.
const std::vector<OptionSpec> kOptions = {
    {"help", false},          {"language", true},           {"list", true},
    {"out", true},            {"dialect", true},            {"other-dialect-list", true},
    {"no-skip-directories", false}, {"code-width", true},   {"block-size", true},
    {"anchor-limit", true},
    {"supported-options", true},    {"en-mark", true},      {"quiet", false},
    {"corrections", true},    {"clitics", true},            {"compounds", true},
    {"both-dialects", false}, {"features", true},
    {"changes", true},        {"patterns", true},           {"exceptions", true},
    {"left-min", true},       {"right-min", true},
};

// Exit status 2 marks a command line that cannot be used. Scripts can tell it from status 1, which
// failure() gives for input that could not be read or built.
int usage_error(const std::string& message) {
  std::fprintf(stderr, "lingu-build lexicon: %s\n(see lingu-build lexicon --help)\n", message.c_str());
  return 2;
}

// Both helpers return the exit status so that a caller can print and leave in one statement, as in
// "return failure(error)".
int failure(const std::string& message) {
  std::fprintf(stderr, "lingu-build lexicon: error: %s\n", message.c_str());
  return 1;
}

// Accepts the dialect by name or by the value of its bit, in hexadecimal or decimal: "us",
// "first", "0x80" and "128" all give 0x80. On any other text the answer is false and dialect keeps
// its old value.
bool parse_dialect(const std::string& text, uint8_t& dialect) {
  if (text == "us" || text == "first" || text == "0x80" || text == "128") dialect = kDialectFirst;
  else if (text == "british" || text == "second" || text == "0x40" || text == "64") dialect = kDialectSecond;
  else return false;
  return true;
}

void print_list(const WordList& list) {
  std::printf("  %-20s %zu words on %zu lines of %s (%zu bytes)\n", "read", list.words.size(),
              list.lines, list.path.c_str(), list.fileBytes);
  std::printf("  %-20s %zu\n", "dropped", list.dropped_total());
  // The loop starts at reason 1, so slot 0 of the drop counters is not shown. Reasons that dropped
  // no word are passed over, and the others show the first word they dropped as an example.
  for (int r = 1; r < kDropReasons; ++r) {
    if (list.dropped[static_cast<std::size_t>(r)] == 0) continue;
    std::printf("    %zu with %s, e.g. \"%s\"\n", list.dropped[static_cast<std::size_t>(r)],
                drop_reason_text(static_cast<DropReason>(r)),
                list.firstDropped[static_cast<std::size_t>(r)].c_str());
  }
  if (list.emptyLines > 0) std::printf("    (%zu empty lines skipped)\n", list.emptyLines);
}

// Removes the words that end in an apostrophe or a hyphen; answers how many.
std::size_t drop_word_pieces(WordList& list) {
  const std::size_t before = list.words.size();
  // The last engine byte decides: "l'" and "demi-" go, while "l'eau" stays because its apostrophe
  // is inside. The test for an empty word must come first, since back() needs at least one byte.
  std::erase_if(list.words, [](const WordListLine& w) {
    return !w.engine.empty() && (w.engine.back() == '\'' || w.engine.back() == '-');
  });
  return before - list.words.size();
}

}  // namespace

// Works in one direction: options are checked, lists are read, make_entries builds the entry set,
// and the language and option branches then alter that set in a fixed order before build_lexicon
// turns it into bytes. A branch that changes entries calls finish_entries afterwards, because sort
// order and attribute numbers depend on the fields it touched. The answer is the exit status: 0
// done, 1 bad input, 2 bad usage.
int run_lexicon_command(const std::vector<std::string>& args) {
  const auto started = std::chrono::steady_clock::now();
  Arguments a;
  std::string error;
  if (!a.parse(args, kOptions, error)) return usage_error(error);
  // Help is answered before the required options are looked for, so "--help" works on its own.
  if (a.has("help")) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  for (const char* required : {"language", "list", "out"})
    if (!a.has(required)) return usage_error(std::string("--") + required + " is required");

  LexiconOptions options;
  // One scratch variable serves the integer options. Each value is copied into its own field right
  // after its check, before the next parse overwrites it, and the checked range makes the
  // narrowing cast lossless.
  long number = 0;
  if (!parse_integer(*a.value("language"), 1, 37, number))
    return usage_error("--language must be an engine language number");
  options.language = static_cast<int16_t>(number);
  // This comes before the first word list is read, because the words pass through the host's 8-bit
  // set on their way to the engine's set.
  use_host_set_of(options.language);
  // Zero means that no dialect was given. make_entries then leaves the dialect bits empty, and the
  // attribute records mark such words as belonging to every dialect.
  uint8_t dialect = 0;
  if (a.has("dialect") && !parse_dialect(*a.value("dialect"), dialect))
    return usage_error("--dialect must be us, british, first, second, 0x80 or 0x40");
  // Without a dialect for the main list there would be no opposite bit to give the other list's
  // words, so the combination is refused here.
  if (a.has("other-dialect-list") && dialect == 0)
    return usage_error("--other-dialect-list needs --dialect");
  options.skipDirectories = !a.has("no-skip-directories");
  if (a.has("code-width")) {
    if (!parse_integer(*a.value("code-width"), kMinCodeWidth, kMaxCodeWidth, number))
      return usage_error("--code-width must be 9 to 12");
    options.codeWidth = static_cast<int>(number);
  }
  if (a.has("block-size")) {
    if (!parse_integer(*a.value("block-size"), 64, 16384, number))
      return usage_error("--block-size must be 64 to 16384");
    options.blockSize = static_cast<std::size_t>(number);
  }
  if (a.has("anchor-limit")) {
    if (!parse_integer(*a.value("anchor-limit"), 4, 8, number))
      return usage_error("--anchor-limit must be 4 to 8");
    options.anchorLimit = static_cast<std::size_t>(number);
  }
  if (a.has("supported-options")) {
    if (!parse_integer(*a.value("supported-options"), 0, 0xFFFF, number))
      return usage_error("--supported-options must be 0 to 65535");
    options.supportedOptions = static_cast<uint16_t>(number);
  }
  // The mark is settled in two steps: first the default of the language, "C" for English and empty
  // for the rest, then --en-mark, which replaces or clears it. "none" therefore matters for
  // English, where leaving the option out still gives "C".
  options.mark.clear();
  if (options.language == kEnglish) options.mark.push_back('C');
  if (a.has("en-mark")) {
    const std::string mark = a.value("en-mark").value_or("");
    if (mark == "none") options.mark.clear();
    else if (mark == "C" || mark == "M") options.mark = mark;
    else return usage_error("--en-mark must be C, M or none");
  }
  const bool quiet = a.has("quiet");
  const std::string out = *a.value("out");

  WordList primary;
  if (!read_word_list(*a.value("list"), options.language, primary, error)) return failure(error);
  WordList other;
  const bool haveOther = a.has("other-dialect-list");
  if (haveOther && !read_word_list(*a.value("other-dialect-list"), options.language, other, error))
    return failure(error);
  // A list can be readable and still yield nothing, when all its lines are empty or dropped.
  // Stopping here keeps the later steps from running on an empty set. The other dialect's list may
  // be empty, since it only adds to the main one.
  if (primary.words.empty()) return failure("no word of " + primary.path + " can go into a lexicon");

  CliticSource clitics;
  // This buffer, like the correction and compound sections further down, is declared at function
  // level because options keeps only a pointer to it. It has to stay alive and unchanged until
  // build_lexicon has run.
  std::vector<unsigned char> cliticSection;
  std::size_t pieces = 0;
  if (a.has("clitics")) {
    if (!read_clitic_source(*a.value("clitics"), clitics, error)) return failure(error);
    // The source names its own language. Codes made for one language would be read with another
    // one's bit layout: Portuguese keeps the enclitic kind in bits 0-2, the others in bits 4-6.
    if (clitics.language != options.language)
      return failure(*a.value("clitics") + " is the clitic source of another language");
    // Pieces of words (l', aujourd', demi-) never reach the lexicon alone: the
    // word layer splits elisions and hyphens off before it looks words up.
    pieces = drop_word_pieces(primary);
    // Both lists lose their pieces. Otherwise --both-dialects could bring back, from the other
    // list, a piece just removed from the main one. Only the main list's count goes into the
    // report.
    if (haveOther) drop_word_pieces(other);
  }
  if (a.has("both-dialects") && !haveOther)
    return usage_error("--both-dialects needs --other-dialect-list");
  // From here on set is the working copy that the branches below change. It arrives sorted and
  // with its records numbered, so a run without any of those branches can go straight to
  // build_lexicon.
  EntrySet set = make_entries(primary, haveOther ? &other : nullptr, dialect, options.language,
                              a.has("both-dialects"));
  constexpr int16_t kRussian = 2;
  if (options.language == kRussian) {
    // Folding changes the stored letters, and with them the sort order, so the entries are sorted
    // and numbered again before anything else reads them.
    const YoFolding yo = fold_russian_yo(set.entries);
    set.records.clear();
    finish_entries(set.entries, set.records, options.language);
    if (!quiet)
      std::fprintf(stderr, "lingu-build: %zu words with yo stored with ye and its place, %zu written with ye merged into them\n",
                   yo.folded, yo.merged);
  }
  constexpr int16_t kGreek = 15;
  if (options.language == kGreek) {
    apply_greek_facts(set.entries, SLLngToA(static_cast<uint8_t>(options.language)));
    set.records.clear();
    finish_entries(set.entries, set.records, options.language);
  }
  if (a.has("clitics")) {
    // The codes become part of the attribute records, so they are set on the entries first and the
    // records are numbered afresh. Words that differed in nothing but their clitic code now need
    // separate records.
    apply_clitic_codes(clitics, set.entries, SLLngToA(static_cast<uint8_t>(options.language)));
    set.records.clear();
    finish_entries(set.entries, set.records, options.language);
    cliticSection = make_clitic_section(clitics.clitics);
    options.clitics = &cliticSection;
  }
  if (a.has("features")) {
    const int16_t l = options.language;
    // The numbers are French, Spanish, Italian and Portuguese, in the order of the help text. The
    // clitic branch has already run at this point, so the features are applied to entries that
    // carry their clitic codes.
    if (!a.has("clitics") || (l != 5 && l != 8 && l != 9 && l != 12))
      return usage_error("--features needs --clitics and a language of 5, 8, 9 or 12");
    std::vector<WordFeatures> features;
    if (!read_word_features(*a.value("features"), l, features, error)) return failure(error);
    // A feature line for a word outside the list stops the build instead of being passed over. The
    // feature file and the word list therefore have to be kept in step.
    if (const std::size_t missing = apply_word_features(features, set.entries); missing != 0)
      return failure(std::to_string(missing) + " words of " + *a.value("features") +
                     " are not in the list");
    set.records.clear();
    finish_entries(set.entries, set.records, options.language);
  }
  CorrectionSources sources;
  CorrectionSections corrections;
  if (a.has("corrections")) {
    // A dialect's own sources are named after it: english-us.fixed ...
    std::string variant;
    // The variant selects the dialect's own sources. English with bit 0x40 gives "british",
    // another language with the same bit gives "second", and no dialect leaves the variant empty.
    if (dialect != 0) {
      if (options.language == kEnglish) variant = dialect == kDialectFirst ? "us" : "british";
      else variant = dialect == kDialectFirst ? "first" : "second";
    }
    if (!read_correction_sources(*a.value("corrections"), options.language, variant, sources, error))
      return failure(error);
    // The correction data is made from the letters as they stand now, sorted and in small form.
    // Entries added later, for linking elements and for spellings at a break, are not in this
    // copy, so moving this branch below the others would change the tables.
    std::vector<std::string> stored;
    stored.reserve(set.entries.size());
    for (const LexiconEntry& e : set.entries) stored.push_back(e.letters);
    try {
      corrections = make_correction_sections(sources, stored);
    } catch (const std::exception& e) {
      return failure(e.what());
    }
    options.corrections = &corrections;
  }
  CompoundSource compoundSource;
  CompoundSections compoundSections;
  CompoundFacts compoundFacts;
  if (a.has("compounds")) {
    if (!read_compound_source(*a.value("compounds"), compoundSource, error)) return failure(error);
    if (compoundSource.language != options.language)
      return failure(*a.value("compounds") + " is the compound source of another language");
    try {
      // Marking can add entries as well as set bits, so the set is sorted and numbered again
      // before make_compound_sections reads it. All three calls share one try block, which turns
      // an exception, such as the one for too many attribute records, into exit status 1.
      compoundFacts = mark_compound_parts(compoundSource, set.entries,
                                          SLLngToA(static_cast<uint8_t>(options.language)));
      set.records.clear();
      finish_entries(set.entries, set.records, options.language);
      compoundSections = make_compound_sections(compoundSource, set.entries);
    } catch (const std::exception& e) {
      return failure(e.what());
    }
    options.compounds = &compoundSections;
    if (compoundFacts.firstPartsLeftOut > 0)
      std::fprintf(stderr,
                   "lingu-build lexicon: the first-part filter is full: %zu first parts kept, %zu "
                   "less productive ones left out\n",
                   compoundFacts.firstParts, compoundFacts.firstPartsLeftOut);
  }
  BreakSpellingFacts breakFacts;
  const bool breakSpellings = a.has("changes");
  // This branch comes last among those that change entries, so the spellings it adds do not reach
  // the correction tables or the compound parts made above.
  if (breakSpellings) {
    if (!a.has("patterns")) return usage_error("--changes needs --patterns");
    const int16_t lang = options.language;
    std::string text;
    std::vector<SpellingChange> rules;
    ThreeLetterSettings threes;
    const std::string changes = *a.value("changes");
    // One text buffer is refilled for the rules, the patterns and the exceptions in turn, and each
    // is parsed before the next file is read. The || order matters: a file that could not be read
    // is not parsed, and error keeps the message of the step that failed.
    if (!read_whole_file(changes, text, error) ||
        !parse_spelling_changes(text, changes, lang, rules, error, &threes))
      return failure(error);
    LiangHyphenator tex(lang);
    const std::string patterns = *a.value("patterns");
    if (!read_whole_file(patterns, text, error) || !tex.add_patterns(text, patterns, error))
      return failure(error);
    if (a.has("exceptions")) {
      const std::string exceptions = *a.value("exceptions");
      if (!read_whole_file(exceptions, text, error) || !tex.add_exceptions(text, exceptions, error))
        return failure(error);
    }
    // Both minimums start at 2, and the loop writes through the pointers only for options that
    // were given. With --left-min 3 alone, the pair becomes 3 and 2. The upper limit is the
    // largest mark an entry's tail can hold.
    long leftMin = 2, rightMin = 2;
    for (const auto& [name, value] : {std::pair{"left-min", &leftMin}, std::pair{"right-min", &rightMin}}) {
      if (a.has(name) && !parse_integer(*a.value(name), 1, kMaxBreakMark, *value))
        return usage_error(std::string("--") + name + " must be 1 to 31");
    }
    std::vector<ThreeLetterBreak> found;
    if (threes.derive) {
      std::vector<std::string> words;
      words.reserve(set.entries.size());
      // Only entries with mark 0 are taken, because a nonzero mark belongs to a spelling that
      // exists just at a line break. The spelling is passed, not the stored letters, so capitals
      // are kept.
      for (const LexiconEntry& e : set.entries)
        if (e.breakMark == 0) words.push_back(e.spelling);
      found = find_three_letter_breaks(words, lang, threes.excluded);
    }
    // The new spellings join set.entries, so sorting and numbering have to follow. The try block
    // is needed because the larger set may call for more attribute records than finish_entries
    // allows.
    breakFacts = add_break_spellings(rules, found, tex, static_cast<int>(leftMin),
                                     static_cast<int>(rightMin), set.entries, lang);
    set.records.clear();
    try {
      finish_entries(set.entries, set.records, options.language);
    } catch (const std::exception& e) {
      return failure(e.what());
    }
  }
  // build_lexicon relies on the last finish_entries call: entries in order, and each attribute
  // number pointing into set.records. A new branch that changes entries belongs above this line
  // and has to end with that call.
  BuiltLexicon built = build_lexicon(set.entries, set.records, options);
  append_digest(built.bytes);
  // This is the only place that touches the output path. Every earlier return leaves an existing
  // file as it was, and the digest has to be appended before the bytes are written.
  if (!write_file_atomically(out, built.bytes, error)) return failure(error);

  // With --quiet the run ends here, after the file has been written, so everything below only
  // reports and cannot change the result.
  if (quiet) return 0;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("lingu-build lexicon: wrote %s\n", out.c_str());
  print_list(primary);
  if (haveOther) {
    std::printf("  other dialect list   %zu words of %s", other.words.size(), other.path.c_str());
    if (other.dropped_total() > 0) std::printf(" (%zu dropped)", other.dropped_total());
    std::printf("\n");
  }
  if (set.duplicates > 0) std::printf("  %-20s %zu\n", "duplicates", set.duplicates);
  std::printf("  %-20s %zu (%zu homographs", "entries", built.entries, set.homographs);
  if (dialect != 0) {
    const char* mine = dialect == kDialectFirst ? "first" : "second";
    // The first figure follows the main list's dialect: firstOnly for "us", secondOnly for
    // "british". Without a dialect the counters stay at zero, and the clause is left out.
    std::printf("; %zu %s dialect only, %zu both", dialect == kDialectFirst ? set.firstOnly : set.secondOnly,
                mine, set.both);
  }
  std::printf(")\n");
  std::printf("  %-20s %zu\n", "attribute records", built.records);
  // The option pointers double as a record of what was built: a null pointer means the branch did
  // not run, and its lines are left out.
  if (options.compounds != nullptr) {
    std::printf("  %-20s %zu first parts (%zu more entries for their linking elements), %zu last "
                "parts; filter of %zu cells\n",
                "compounds", compoundFacts.firstParts, compoundFacts.extraEntries,
                compoundFacts.lastParts, compoundSections.filter.size());
  }
  if (breakSpellings) {
    std::printf("  %-20s %zu by a rule, %zu with two of three equal letters (%zu listed as words "
                "already, %zu breaking after letter %d left out)\n",
                "spellings at a break", breakFacts.ruleSpellings, breakFacts.threeLetters,
                breakFacts.alreadyListed, breakFacts.beyondMark, kMaxBreakMark);
  }
  if (options.clitics != nullptr) {
    std::printf("  %-20s %zu clitics (%zu bytes)\n", "clitic table", clitics.clitics.size(),
                cliticSection.size());
    std::printf("  %-20s %zu (words ending in an apostrophe or a hyphen)\n", "pieces left out",
                pieces);
  }
  if (options.corrections != nullptr) {
    std::printf("  %-20s %zu beginnings in %zu lead pairs (%zu bytes)\n", "word beginnings",
                corrections.beginnings, corrections.leadPairs, corrections.wordBeginnings.size());
    std::printf("  %-20s %zu passes from %s\n", "corrections", sources.passes.size(),
                sources.passesFile.c_str());
    // The passes line is printed whenever corrections were built, while the fragment and fixed
    // lists appear only if a file name was recorded for them. Their empty label lines them up
    // under "corrections".
    if (!sources.fragmentsFile.empty())
      std::printf("  %-20s %zu fragments from %s\n", "", sources.fragments.size(),
                  sources.fragmentsFile.c_str());
    if (!sources.fixedFile.empty())
      std::printf("  %-20s %zu fixed corrections from %s\n", "", sources.fixed.size(),
                  sources.fixedFile.c_str());
  }
  std::printf("  %-20s %zu of %zu bytes, %s\n", "blocks", built.blocks, options.blockSize,
              options.skipDirectories ? "with skip directories (version 6)" : "plain (version 5)");
  if (options.skipDirectories) std::printf("  %-20s %zu\n", "anchors", built.anchors);
  std::printf("  %-20s width %d: %zu literals, %zu pairs; %zu codes for %zu coded bytes\n", "codes",
              built.codeWidth, built.literals, built.pairs, built.codes, built.streamBytes);
  // The size is compared with the whole main list as read, dropped lines included: 250000 bytes
  // from a list of 1000000 print as 25.0%. The divisor is not zero, since a list without usable
  // words was refused earlier.
  std::printf("  %-20s %zu bytes = %.1f%% of the plain list (%zu bytes)\n", "file size",
              built.bytes.size(), 100.0 * static_cast<double>(built.bytes.size()) /
                                      static_cast<double>(primary.fileBytes),
              primary.fileBytes);
  std::printf("  %-20s %.2f s\n", "time", seconds);
  return 0;
}

}  // namespace lingu::build
