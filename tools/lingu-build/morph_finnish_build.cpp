// lingu-build morph --lang fi-FI: the Finnish module's data: the morph file ("35-morph.dat") from the
// readable sources in data/morph/finnish/, or with --hyphenation the
// module's hyphenation file from TeX patterns.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/lingu-build/arguments.h"
#include "tools/lingu-build/hyphenation_liang.h"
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
      "       lingu-build morph --lang fi-FI --show-breaks PATTERNS < WORDS\n"
      "\n"
      "Writes a language module's morphological data.\n"
      "\n"
      "  --lang L              the language (fi-FI: the Finnish module)\n"
      "  --source DIR          the readable sources (*.txt, data/morph/finnish)\n"
      "  --hyphenation FILE    TeX patterns (hyph-fi.pat.txt): write the module's\n"
      "                        hyphenation file instead of the morph file\n"
      "  --show-breaks FILE    print the Liang hyphenation (margins 2/2) that TeX\n"
      "                        patterns give each word of standard input (UTF-8)\n"
      "  --out FILE            the file to write\n"
      "  --quiet               print nothing but errors\n");
}

// UTF-8 to the Western engine set and back (the Finnish letters lie in
// U+0080..U+00FF).
std::string to_engine(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    // Folds a two-byte sequence into one byte: C3 A4 becomes (3 << 6) | 24 = E4. Other bytes pass
    // unchanged, as does a lead byte at the very end.
    if ((c == 0xc2 || c == 0xc3) && i + 1 < utf8.size())
      out += static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3f));
    else
      out += static_cast<char>(c);
  }
  return out;
}

std::string to_utf8(const std::string& engine) {
  std::string out;
  // The unsigned loop variable keeps the shift below from working on a negative number. E4 becomes
  // C3 A4, the inverse of to_engine.
  for (unsigned char c : engine) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xc0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3f));
    }
  }
  return out;
}

int print_liang_breaks(const std::string& patternsPath) {
  std::string patterns, error;
  LiangHyphenator liang(14);
  // The patterns are parsed only if the file could be read; either failure leaves its reason in
  // `error`.
  if (!read_whole_file(patternsPath, patterns, error) || !liang.add_patterns(patterns, patternsPath, error)) {
    std::fprintf(stderr, "lingu-build morph: %s\n", error.c_str());
    return 1;
  }
  char line[4096];
  // One call takes at most 4095 characters, so a longer line is handled in pieces, each printed on
  // a line of its own.
  while (std::fgets(line, sizeof line, stdin) != nullptr) {
    std::string word(line);
    while (!word.empty() && (word.back() == '\n' || word.back() == '\r')) word.pop_back();
    // Converting first makes a letter such as ä one byte, so the margins of 2 count it as one
    // letter.
    const std::string engine = to_engine(word);
    std::printf("%s\n", to_utf8(lingu::build::show_breaks(engine, liang.breaks(engine, 2, 2))).c_str());
  }
  return 0;
}

// Relies on the option checks in run_morph_finnish and reads values without testing for them. The
// show-breaks case has to come first, because "out" may be missing there.
int run_finnish(const Arguments& a) {
  if (a.has("show-breaks")) return print_liang_breaks(*a.value("show-breaks"));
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
    // The writer runs only on sources that were read completely.
    if (!read_finnish_sources(*a.value("source"), data, error) || !write_finnish_morph(data, bytes, error)) {
      std::fprintf(stderr, "lingu-build morph: %s\n", error.c_str());
      return 1;
    }
    if (!a.has("quiet"))
      std::printf("%s: %zu records, %zu stems, %zu spellings, %zu endings, %zu stem changes\n", out.c_str(),
                  data.records.size(), data.stems.size(), data.spellings.size(), data.endings.size(),
                  data.changes.size());
  }
  // Both branches only fill `bytes`, so an error in reading or building returns before the output
  // file is touched.
  if (!write_file_atomically(out, bytes, error)) {
    std::fprintf(stderr, "lingu-build morph: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int run_morph_finnish(const std::vector<std::string>& args) {
  // Help is answered before parsing, so it works without the required options.
  if (asks_for_help(args)) {
    help(stdout);
    return 0;
  }
  Arguments a;
  std::string error;
  // The flag beside each name tells whether the option takes a value; "quiet" alone takes none.
  if (!a.parse(args, {{"lang", true}, {"source", true}, {"hyphenation", true}, {"out", true}, {"quiet", false},
                          {"show-breaks", true}},
               error)) {
    std::fprintf(stderr, "lingu-build morph: %s\n", error.c_str());
    return 2;
  }
  const bool showing = a.has("show-breaks");
  // The equality is true when both or neither of source and hyphenation are given, so exactly one
  // is required, together with "out". Showing breaks needs none of the three, only the language.
  if (!a.has("lang") || (!showing && (!a.has("out") || a.has("source") == a.has("hyphenation")))) {
    help(stderr);
    return 2;
  }
  const std::string lang = a.value("lang").value_or("");
  // Tags are compared whole and with case, so "fi-fi" ends in the error below with status 2.
  if (lang.compare("fi-FI") == 0 || lang.compare("fi") == 0) return run_finnish(a);
  std::fprintf(stderr, "lingu-build morph: no morphological data for language %s\n", lang.c_str());
  return 2;
}

}  // namespace lingu::build
