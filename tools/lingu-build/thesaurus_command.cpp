// lingu-build thesaurus: a thesaurus database of the reference engine, from
// WordNet 3.0 (English) or OpenThesaurus's text form (German).
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "tools/lingu-build/arguments.h"
#include "tools/lingu-build/correction_sources.h"
#include "tools/lingu-build/correction_tables.h"
#include "tools/lingu-build/output_file.h"
#include "tools/lingu-build/thesaurus_display.h"

#include "tools/lingu-build/thesaurus_inflections.h"
#include "tools/lingu-build/thesaurus_sources.h"
#include "tools/lingu-build/word_list.h"

namespace lingu::build {
namespace {

// The option texts here and the option table given to parse() below must be changed together.
// --source is missing from this text because it is not meant to be typed: the command makes it out
// of the second value of --from.
void help(std::FILE* out) {
  std::fprintf(out,
      "usage: lingu-build thesaurus --from wordnet DIR --lang TAG -o FILE\n"
      "       lingu-build thesaurus --from openthesaurus FILE --lang TAG -o FILE\n"
      "\n"
      "Writes a thesaurus database (reference/FORMAT.md): one entry per synset,\n"
      "the word index with every member word (and, from WordNet, the inflected\n"
      "forms with their base forms) and, from WordNet, a table of contents of the\n"
      "parts of speech and lexicographer files.\n"
      "\n"
      "  --from wordnet DIR         WordNet's database directory (data.*, *.exc),\n"
      "                             for example /usr/share/wordnet\n"
      "  --from openthesaurus FILE  OpenThesaurus's text form, for example\n"
      "                             /usr/share/openthesaurus-de/openthesaurus.txt\n"
      "  --lang TAG                 en-US, en-GB (WordNet) or de-DE (OpenThesaurus)\n"
      "  --labels FILE              OpenThesaurus's usage labels (default: the list\n"
      "                             in the source tree, data/thesaurus/)\n"
      "  --corrections DIR          the correction sources of the language (pass\n"
      "                             table, fragments) for the alternatives of a\n"
      "                             misspelt word (default: data/corrections/ in the\n"
      "                             source tree); --corrections none leaves them out\n"
      "  --rings                    a database of synonym rings (type 8): each\n"
      "                             synset's words linked into a ring, no entry texts\n"
      "  --display FILE             the display description (default: wordnet.display\n"
      "                             or german.display in data/thesaurus/)\n"
      "  --full-text                also the full-text index of the Boolean search\n"
      "                             and the concept query (WordNet)\n"
      "  --stop-words FILE          its stop list (default: data/thesaurus/\n"
      "                             stopwords-en.txt)\n"
      "  --abbreviations FILE       its abbreviation list (default: data/thesaurus/\n"
      "                             abbreviations-en.txt)\n"
      "  --inflections FILE         also the concept query's inflection model\n"
      "                             (inflect.dat, WordNet)\n"
      "  --related FILE             also its related-words database (WordNet)\n"
      "  -o, --out FILE             the database to write\n"
      "  --quiet                    print nothing but errors\n"
      "\n"
      "Exit status: 0 written, 1 the input could not be read or built, 2 wrong usage.\n");
}

// Prints to stderr and returns 2, so a caller can leave with one return statement. It is for
// mistakes on the command line; input that cannot be read or built prints its own message and
// returns 1.
int usage_error(const std::string& message) {
  std::fprintf(stderr, "lingu-build thesaurus: %s\n", message.c_str());
  std::fprintf(stderr, "try: lingu-build thesaurus --help\n");
  return 2;
}

}  // namespace

// One ThesaurusData is carried through the whole run: the source reader fills it, the correction
// tables are derived from its index, then rings, display tables and full-text lists are added, and
// only then is it serialised and written. The inflection model and related-words database come
// last. Each step returns at its first failure, so the order decides which error is reported.
int run_thesaurus_command(const std::vector<std::string>& rawArgs) {
  // Tested before parsing, so that help is given even when required options are absent.
  if (asks_for_help(rawArgs)) {
    help(stdout);
    return 0;
  }
  // "--from KIND PATH" carries two values; the path goes in as its own option.
  std::vector<std::string> args;
  // Rewrites the arguments into the form the parser takes, one value per option. For example,
  // --from wordnet DIR -o FILE becomes --from=wordnet --source=DIR --out FILE.
  for (std::size_t i = 0; i < rawArgs.size(); ++i) {
    // Both values must be present for the rewrite. With only one, as in a command line ending in
    // --from wordnet, the option is passed on unchanged, no source option arises, and the check
    // after parsing reports it.
    if (rawArgs[i] == "--from" && i + 2 < rawArgs.size()) {
      args.push_back("--from=" + rawArgs[i + 1]);
      args.push_back("--source=" + rawArgs[i + 2]);
      // Steps over the two values; the loop's own increment passes --from itself, so a --from at
      // index 0 continues at index 3.
      i += 2;
    } else if (rawArgs[i] == "-o") {
      args.push_back("--out");
    } else {
      args.push_back(rawArgs[i]);
    }
  }
  Arguments a;
  std::string error;
  // true marks an option that takes a value, false a plain switch. An option added to the help
  // text has to be entered here as well.
  if (!a.parse(args,
               {{"from", true}, {"source", true}, {"lang", true}, {"labels", true},
                {"corrections", true}, {"rings", false}, {"display", true}, {"out", true},
                {"quiet", false}, {"full-text", false}, {"stop-words", true},
                {"abbreviations", true}, {"inflections", true}, {"related", true}},
               error))
    return usage_error(error);
  // These three checks come before the values are dereferenced below, which relies on the options
  // being present.
  if (!a.has("from") || !a.has("source")) return usage_error("--from KIND PATH is required");
  if (!a.has("out")) return usage_error("-o FILE is required");
  if (!a.has("lang")) return usage_error("--lang TAG is required");
  const std::string kind = *a.value("from");
  const std::string source = *a.value("source");
  const std::string lang = *a.value("lang");
  const bool quiet = a.has("quiet");
  // A steady clock, so that setting the system time during a long build cannot distort the
  // reported duration.
  auto started = std::chrono::steady_clock::now();

  ThesaurusData data;
  if (kind == "wordnet") {
    // The tag is checked before the source is read, so a wrong combination ends with status 2
    // without any reading.
    if (lang != "en-US" && lang != "en-GB") return usage_error("WordNet builds en-US or en-GB");
    WordNetCounts counts;
    if (!read_wordnet(source, data, counts, error)) {
      std::fprintf(stderr, "lingu-build thesaurus: %s\n", error.c_str());
      return 1;
    }
    // The two English tags share everything else in this command: the same reader, attributes and
    // default files. The tag itself is not consulted again after this line.
    data.identifier = lang == "en-US" ? 1 : 44;
    data.attributes = 0x40;
    if (!quiet)
      std::printf("%zu synsets, %zu lemmas (%zu over 64 letters left out), %zu forms (%zu from "
                  "exception lists)\n",
                  counts.synsets, counts.lemmas, counts.longLemmas, counts.forms, counts.exceptions);
  } else if (kind == "openthesaurus") {
    if (lang != "de-DE") return usage_error("OpenThesaurus builds de-DE");
    std::string text, labelText;
    if (!read_whole_file(source, text, error)) {
      std::fprintf(stderr, "lingu-build thesaurus: %s\n", error.c_str());
      return 1;
    }
    std::string labelsPath = a.has("labels") ? *a.value("labels")
                                             : std::string(LINGU_SOURCE_DIR) +
                                                   "/data/thesaurus/openthesaurus-labels.txt";
    if (!read_whole_file(labelsPath, labelText, error)) {
      std::fprintf(stderr, "lingu-build thesaurus: %s\n", error.c_str());
      return 1;
    }
    OpenThesaurusCounts counts;
    // The reader receives only the text, not where it came from, so the message below puts the
    // source path in front of its error.
    if (!read_openthesaurus(text, read_label_list(labelText), data, counts, error)) {
      std::fprintf(stderr, "lingu-build thesaurus: %s: %s\n", source.c_str(), error.c_str());
      return 1;
    }
    data.identifier = 49;
    data.attributes = 0;
    if (!quiet)
      std::printf("%zu synsets, %zu terms, %zu labels; %zu lines with characters written out, "
                  "%zu with characters dropped; %zu terms without an index word\n",
                  counts.lines, counts.terms, counts.labels, counts.mappedLines,
                  counts.droppedLines, counts.skippedTerms);
  } else {
    // Past this point kind is one of the two known names, which lets later choices test for
    // wordnet alone and treat the rest as OpenThesaurus.
    return usage_error("--from takes wordnet or openthesaurus");
  }
  // The index's correction tables, from the language's correction sources
  // and the lowered index words.
  const std::string corrections = a.has("corrections")
                                      ? *a.value("corrections")
                                      : std::string(LINGU_SOURCE_DIR) + "/data/corrections";
  // The word none is compared literally, so a directory of that name has to be given as ./none.
  // When it is chosen, the four table fields set below are left as the source reader left them.
  if (corrections != "none") {
    CorrectionSources sources;
    // data.language is not set in this function, so this step has to follow the source reader.
    if (!read_correction_sources(corrections, static_cast<int16_t>(data.language), "", sources,
                                 error)) {
      std::fprintf(stderr, "lingu-build thesaurus: %s\n", error.c_str());
      return 1;
    }
    // One lowered word per index entry, in index order. Words that differ only in case therefore
    // appear more than once; nothing is sorted or removed here.
    std::vector<std::string> lowered;
    lowered.reserve(data.index.size());
    for (const auto& e : data.index) lowered.push_back(thesaurus_lower(e.word, data.language));
    try {
      CorrectionSections tables = make_correction_sections(sources, lowered);
      data.fragmentRecords = tables.fragments;
      data.passTable = tables.passes;
      data.beginningTable = tables.wordBeginnings;
      data.beginnings = tables.beginnings;
    } catch (const std::exception& failure) {
      std::fprintf(stderr, "lingu-build thesaurus: %s\n", failure.what());
      return 1;
    }
  }
  // Works on data in place and after the correction tables, so those are made from the index as
  // the reader left it, while the writer and related_words() get the data with rings.
  if (a.has("rings")) make_rings(data);
  std::string displayPath = a.has("display")
                                ? *a.value("display")
                                : std::string(LINGU_SOURCE_DIR) + "/data/thesaurus/" +
                                      (kind == "wordnet" ? "wordnet" : "german") + ".display";
  std::string displayText;
  DisplayTables display;
  // The description is compiled only if it could be read; either step leaves its reason in error,
  // so one message serves both.
  if (!read_whole_file(displayPath, displayText, error) ||
      !compile_display(displayText, displayPath, &display, error)) {
    std::fprintf(stderr, "lingu-build thesaurus: %s\n", error.c_str());
    return 1;
  }
  data.automaton = display.automaton;
  data.grammar = display.grammar;
  if (a.has("full-text")) {
    const std::string dataDir = std::string(LINGU_SOURCE_DIR) + "/data/thesaurus/";
    std::string stopText, abbreviationText;
    // The two lists are read only when the full-text index is asked for. If the stop list fails,
    // the abbreviations are not tried, and error still describes the first failure.
    if (!read_whole_file(a.has("stop-words") ? *a.value("stop-words") : dataDir + "stopwords-en.txt",
                         stopText, error) ||
        !read_whole_file(a.has("abbreviations") ? *a.value("abbreviations")
                                                : dataDir + "abbreviations-en.txt",
                         abbreviationText, error)) {
      std::fprintf(stderr, "lingu-build thesaurus: %s\n", error.c_str());
      return 1;
    }
    data.fullText = true;
    data.stopWords = read_label_list(stopText);
    data.abbreviations = read_label_list(abbreviationText);
  }
  ThesaurusFigures figures;
  std::vector<unsigned char> bytes;
  // The whole database is built in memory first, so an exception from the writer returns before
  // the output file is touched.
  try {
    bytes = write_thesaurus(data, &figures);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "lingu-build thesaurus: %s\n", e.what());
    return 1;
  }
  if (!write_file_atomically(*a.value("out"), bytes, error)) {
    std::fprintf(stderr, "lingu-build thesaurus: %s\n", error.c_str());
    return 1;
  }
  // The main database is already written here, so a failure while making a companion file returns
  // 1 with the --out file in place.
  try {
    if (a.has("inflections")) {
      if (kind != "wordnet") return usage_error("--inflections needs --from wordnet");
      InflectionFigures inflections;
      // Takes the WordNet directory rather than data, which is why the kind is checked first.
      std::vector<unsigned char> model = write_inflections(source, &inflections);
      if (!write_file_atomically(*a.value("inflections"), model, error)) {
        std::fprintf(stderr, "lingu-build thesaurus: %s\n", error.c_str());
        return 1;
      }
      if (!quiet)
        std::printf("%s: %zu bytes, %zu exception forms in %zu buckets (%zu left out, %zu without "
                    "a signature)\n",
                    a.value("inflections")->c_str(), inflections.bytes, inflections.forms,
                    inflections.buckets, inflections.skipped, inflections.unsigned_);
    }
    if (a.has("related")) {
      if (kind != "wordnet") return usage_error("--related needs --from wordnet");
      ThesaurusFigures relatedFigures;
      // The related words go through the same writer as the main database, but with figures of
      // their own; reusing figures would overwrite the numbers printed in the closing line.
      std::vector<unsigned char> related = write_thesaurus(related_words(data), &relatedFigures);
      if (!write_file_atomically(*a.value("related"), related, error)) {
        std::fprintf(stderr, "lingu-build thesaurus: %s\n", error.c_str());
        return 1;
      }
      if (!quiet)
        std::printf("%s: %zu bytes, %zu words with related words\n", a.value("related")->c_str(),
                    relatedFigures.fileBytes, relatedFigures.entries);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "lingu-build thesaurus: %s\n", e.what());
    return 1;
  }
  // The time runs from before the source was read to after the companion files were written, not
  // just the main build.
  double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (!quiet)
    std::printf("%s: %zu bytes, %zu entries, %zu index entries in %zu blocks, longest index "
                "word %zu, longest headword %zu, entry-list size %zu (%.1f s)\n",
                a.value("out")->c_str(), figures.fileBytes, figures.entries,
                figures.indexEntries, figures.blocks, figures.longestIndexWord,
                figures.longestHeadword, figures.entryListSize, seconds);
  return 0;
}

}  // namespace lingu::build
