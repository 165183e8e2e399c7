// lingu: the command-line host of the proofing engine.
//
//   lingu check [--lang en-US] [--data DIR] [WORD...]
//       checks the words given, or the text on standard input, and prints each
//       wrong word with its proposals
//   lingu hyphenate [--lang en-US] [--data DIR] [WORD...]
//       prints each word given, or each word of standard input, with its break
//       points (hy-phen-ation)
//   lingu pipe [--lang en-US] [--data DIR]
//       speaks the ispell pipe protocol that editors use
//   lingu options [NAME=VALUE...]     the linguistic options
//   lingu dict [new|add|remove|show]  the user dictionaries
//
// The data directory is --data, else the environment variable LINGU_DATA,
// else the data that the build made.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tools/lingu/breaks.h"
#include "tools/lingu/component_host.h"
#include "tools/lingu/encoding.h"
#include "tools/lingu/service_speller.h"
#include "tools/lingu/speller.h"
#include "tools/lingu/words.h"

#ifndef LINGU_DEFAULT_DATA
#define LINGU_DEFAULT_DATA "build/data"
#endif

namespace {

using lingu::host::Speller;

constexpr const char* kUsage =
    "usage: lingu check [--lang TAG] [--data DIR] [WORD...]\n"
    "       lingu hyphenate [--lang TAG] [--data DIR] [WORD...]\n"
    "       lingu pipe [--lang TAG] [--data DIR]\n"
    "       lingu options [NAME=VALUE...]\n"
    "       lingu dict [new NAME [--negative|--mixed] [--lang TAG] | add NAME WORD [REPLACEMENT]\n"
    "                  | remove NAME WORD | show NAME]\n"
    "\n"
    "  check      checks the words given, or the text on standard input, and prints\n"
    "             each wrong word with its proposals (exit status 1 when one is wrong)\n"
    "  hyphenate  prints the words given, or the words of standard input, one a\n"
    "             line, with a '-' wherever a word may be broken: hy-phen-ation.\n"
    "             A word whose spelling changes when it is broken is printed as\n"
    "             the word, a colon and the changed spelling with its breaks:\n"
    "             Zucker: Zuk-ker. A word that cannot be hyphenated (no\n"
    "             hyphenation data for the language, a word too long for the\n"
    "             engine, which takes at most 64 letters) is printed unchanged\n"
    "             with a note on standard error, and the exit status is 1\n"
    "  pipe       speaks the ispell pipe protocol (-a) that editors use\n"
    "  options    prints the linguistic options as NAME=VALUE, or sets the ones\n"
    "             given for later runs\n"
    "  dict       lists the dictionaries (name, language, kind, active, entries,\n"
    "             location); new makes and activates a dictionary in the user's\n"
    "             directory (--dict-dir DIR, else $LINGU_DICT_DIR, else\n"
    "             ~/.local/share/lingu/dict); add, remove and show edit and print one.\n"
    "             The options live in $LINGU_CONFIG, else ~/.config/lingu/registry\n"
    "\n"
    "  --max N      hyphenate: only the break nearest before N letters\n"
    "  --lang TAG   en-US (default) or en-GB\n"
    "  --data DIR   the data directory; else $LINGU_DATA, else the build's data\n";

struct Options {
  std::string command;
  std::string lang = "en-US";
  std::string data;
  int maxLeading = -1;  // hyphenate --max N: the one break before N letters
  std::vector<std::string> words;
};

int usage_error(const char* message, const std::string& detail = std::string()) {
  std::fprintf(stderr, "lingu: %s%s\n\n%s", message, detail.c_str(), kUsage);
  return 2;
}

std::string join(const std::vector<std::string>& list) {
  std::string out;
  for (const std::string& p : list) {
    if (!out.empty()) out += ", ";
    out += lingu::host::to_utf8(p);
  }
  return out;
}

// Prints the wrong words of one line; answers false on an engine failure.
bool check_line(auto& speller, const std::string& line, int& wrong) {
  for (const lingu::host::Word& w : lingu::host::split_words(line)) {
    Speller::Verdict v = speller.check(w.host, true);
    if (v.kind == Speller::Kind::kCorrect) continue;
    if (v.kind == Speller::Kind::kFailure) {
      std::fprintf(stderr, "lingu: %s: %s\n", w.utf8.c_str(), v.failure.c_str());
      return false;
    }
    ++wrong;
    const std::string proposals = v.proposals.empty() ? std::string("(no proposals)") : join(v.proposals);
    std::printf("%s: %s\n", w.utf8.c_str(), proposals.c_str());
  }
  return true;
}

int run_check(auto& speller, const Options& o) {
  int wrong = 0;
  bool ok = true;
  if (!o.words.empty()) {
    for (const std::string& word : o.words) ok = check_line(speller, word, wrong) && ok;
  } else {
    std::string line;
    while (ok && std::getline(std::cin, line)) ok = check_line(speller, line, wrong);
  }
  std::fflush(stdout);
  if (!ok) return 3;
  return wrong > 0 ? 1 : 0;
}

// Prints the words of one line with their breaks; answers false when one of
// them was printed unchanged. The note on missing hyphenation data is given
// once.
bool hyphenate_line(auto& speller, const std::string& line, const Options& o,
                    bool& unavailableNoted) {
  bool ok = true;
  for (const lingu::host::Word& w : lingu::host::split_words(line)) {
    const Speller::Breaks b = speller.hyphenate(w.host);
    switch (b.kind) {
      case Speller::Breaks::Kind::kDone:
        if (b.changed.empty())
          std::printf("%s\n", lingu::host::with_breaks_utf8(w.utf8, b.mask).c_str());
        else
          std::printf("%s: %s\n", w.utf8.c_str(),
                      lingu::host::with_breaks_host(b.changed, b.changedMask).c_str());
        continue;
      case Speller::Breaks::Kind::kUnavailable:
        if (!unavailableNoted) {
          std::fflush(stdout);
          std::fprintf(stderr,
                       "lingu: no usable hyphenation data for %s (%s); "
                       "words are printed unchanged\n",
                       o.lang.c_str(), speller.hyphenationFile().c_str());
          unavailableNoted = true;
        }
        break;
      case Speller::Breaks::Kind::kFailure:
        std::fflush(stdout);
        std::fprintf(stderr, "lingu: %s: not hyphenated: %s\n", w.utf8.c_str(), b.failure.c_str());
        break;
    }
    std::printf("%s\n", w.utf8.c_str());
    ok = false;
  }
  return ok;
}

int run_hyphenate(auto& speller, const Options& o) {
  bool ok = true;
  bool unavailableNoted = false;
  if (!o.words.empty()) {
    for (const std::string& word : o.words)
      ok = hyphenate_line(speller, word, o, unavailableNoted) && ok;
  } else {
    std::string line;
    while (std::getline(std::cin, line))
      ok = hyphenate_line(speller, line, o, unavailableNoted) && ok;
  }
  std::fflush(stdout);
  return ok ? 0 : 1;
}

int run_pipe(auto& speller) {
  std::printf("@(#) International Ispell Version 3.1.20 (but really lingu 0.1)\n");
  std::fflush(stdout);
  bool terse = false;
  std::set<std::string> accepted;
  std::string line;
  while (std::getline(std::cin, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) {
      const char c = line[0];
      if (c == '!') { terse = true; continue; }
      if (c == '%') { terse = false; continue; }
      if (c == '*' || c == '@') {
        for (const lingu::host::Word& w : lingu::host::split_words(line.substr(1)))
          if (speller.accept(w.host, c == '*')) accepted.insert(w.host);
        continue;
      }
      if (c == '#') {
        if (!speller.store()) std::fprintf(stderr, "lingu: the personal dictionary was not stored\n");
        continue;
      }
      if ( c == '~' || c == '+' || c == '-' || c == '&' || c == '$') continue;
    }
    // Offsets count the characters of the line as sent, the '^' included.
    size_t shift = 0;
    if (!line.empty() && line[0] == '^') {
      line.erase(0, 1);
      shift = 1;
    }
    for (const lingu::host::Word& w : lingu::host::split_words(line)) {
      Speller::Verdict v = accepted.count(w.host) != 0 ? Speller::Verdict{}
                                                       : speller.check(w.host, true);
      if (v.kind == Speller::Kind::kCorrect || v.kind == Speller::Kind::kFailure) {
        if (v.kind == Speller::Kind::kFailure)
          std::fprintf(stderr, "lingu: %s: %s\n", w.utf8.c_str(), v.failure.c_str());
        if (!terse) std::printf("*\n");
        continue;
      }
      if (v.proposals.empty())
        std::printf("# %s %zu\n", w.utf8.c_str(), w.offset + shift);
      else
        std::printf("& %s %zu %zu: %s\n", w.utf8.c_str(), v.proposals.size(), w.offset + shift,
                    join(v.proposals).c_str());
    }
    std::printf("\n");
    std::fflush(stdout);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (lingu::host::ComponentCommandOf(argc, argv) != nullptr)
    return lingu::host::RunComponentCommand(argc, argv, LINGU_DEFAULT_DATA);
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::printf("%s", kUsage);
      return 0;
    }
    if (a == "--lang" || a == "--data") {
      if (i + 1 >= argc) return usage_error("a value is missing after ", a);
      (a == "--lang" ? o.lang : o.data) = argv[++i];
    } else if (a == "--max" && o.command == "hyphenate") {
      if (i + 1 >= argc) return usage_error("a value is missing after ", a);
      char* end = nullptr;
      const long n = std::strtol(argv[++i], &end, 10);
      if (end == argv[i] || *end != 0 || n < 0 || n > 32767) return usage_error("--max takes 0 to 32767: ", argv[i]);
      o.maxLeading = static_cast<int>(n);
    } else if (a.rfind("--lang=", 0) == 0) {
      o.lang = a.substr(7);
    } else if (a.rfind("--data=", 0) == 0) {
      o.data = a.substr(7);
    } else if (o.command.empty()) {
      if (a == "-a") {
        o.command = "pipe";  // ispell's own name of the pipe mode
      } else {
        o.command = a;
      }
    } else if (a.size() > 1 && a[0] == '-' && o.words.empty() && a != "-") {
      return usage_error("unknown option ", a);
    } else {
      o.words.push_back(a);
    }
  }
  if (o.command != "check" && o.command != "hyphenate" && o.command != "pipe")
    return o.command.empty() ? usage_error("no command given")
                             : usage_error("unknown command ", o.command);
  if (o.command == "pipe" && !o.words.empty()) return usage_error("pipe takes no words");
  const lingu::host::LanguageFiles* files = lingu::host::language_of(o.lang);
  if (files == nullptr) return usage_error("unknown language (en-US or en-GB): ", o.lang);
  if (o.data.empty()) {
    const char* env = std::getenv("LINGU_DATA");
    o.data = env != nullptr && env[0] != 0 ? env : LINGU_DEFAULT_DATA;
  }
  std::string error;
  std::unique_ptr<lingu::host::ServiceSpeller> speller =
      lingu::host::ServiceSpeller::open(o.data, files->tag, error, o.maxLeading);
  if (speller == nullptr) {
    std::fprintf(stderr, "lingu: %s\n", error.c_str());
    return 2;
  }
  int status = 0;
  if (o.command == "check") {
    status = run_check(*speller, o);
  } else if (o.command == "hyphenate") {
    status = run_hyphenate(*speller, o);
  } else {
    status = run_pipe(*speller);
  }
  if (!speller->finish()) std::fprintf(stderr, "lingu: the options could not be saved\n");
  return status;
}
