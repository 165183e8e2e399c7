// lingu: the command-line host of the proofing engine, and a drop-in ispell
// or aspell for editors (lingu -a, lingu -l). `lingu --help` and the manual
// page (tools/lingu/lingu.1) say what each command and option does.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tools/lingu/addins_command.h"
#include "tools/lingu/breaks.h"
#include "tools/lingu/command_line.h"
#include "tools/lingu/component_host.h"
#include "tools/lingu/encoding.h"
#include "tools/lingu/grammar_command.h"
#include "tools/lingu/personal_dictionary.h"
#include "tools/lingu/pipe_mode.h"
#include "tools/lingu/service_speller.h"
#include "tools/lingu/session.h"
#include "tools/lingu/speller.h"
#include "tools/lingu/thesaurus_info.h"
#include "tools/lingu/thesaurus_personal.h"
#include "tools/lingu/version.h"
#include "tools/lingu/words.h"

#ifndef LINGU_DEFAULT_DATA
#define LINGU_DEFAULT_DATA "build/data"
#endif

namespace {

using lingu::host::CommandLine;
using lingu::host::Session;
using lingu::host::Speller;
using lingu::host::Word;
using lingu::host::WordChecker;

constexpr const char* kUsage =
    "usage: lingu check [OPTION...] [FILE|WORD...]\n"
    "       lingu list [OPTION...] [FILE...]        (also: lingu -l)\n"
    "       lingu hyphenate [--max N] [OPTION...] [WORD...]\n"
    "       lingu pipe [OPTION...]                  (also: lingu -a)\n"
    "       lingu thesaurus --info [--lang TAG] [--data DIR]\n"
    "       lingu grammar [--help] ...   checks grammar and style (see lingu grammar --help)\n"
    "       lingu rules [--lang TAG] [--data DIR]\n"
    "       lingu options [NAME=VALUE...]\n"
    "       lingu dict [new NAME [--negative|--mixed] [--lang TAG] | add NAME WORD [REPLACEMENT]\n"
    "                  | remove NAME WORD | show NAME]\n"
    "       lingu addins\n"
    "       lingu dicts | lingu config KEY | lingu --version | lingu --help\n"
    "\n"
    "  check      checks the files or words given, or the text on standard input,\n"
    "             and prints each wrong word with its proposals: \"word: proposals\",\n"
    "             or \"FILE:LINE:COLUMN: word: proposals\" for files (exit status 1\n"
    "             when a word is wrong). An argument that names an existing file is\n"
    "             read as a file; after \"--\" every argument is a word\n"
    "  list       prints each wrong word of the files given or of standard input,\n"
    "             once per occurrence, one a line, without proposals. Letters the\n"
    "             language's character set has no place for (Windows-1252; Czech\n"
    "             ISO 8859-2, Russian 8859-5, Greek 8859-7) separate words and are\n"
    "             not checked: check, list and hyphenate name them on standard error\n"
    "  hyphenate  prints the words given, or the words of standard input, one a\n"
    "             line, with a '-' wherever a word may be broken: hy-phen-ation.\n"
    "             A word whose spelling changes when it is broken is printed as\n"
    "             the word, a colon and the changed spelling with its breaks:\n"
    "             Stoffetzen: Stoff-fet-zen. A word that cannot be hyphenated (no\n"
    "             hyphenation data for the language, a word too long for the\n"
    "             engine, which takes at most 64 letters) is printed unchanged\n"
    "             with a note on standard error, and the exit status is 1\n"
    "  pipe       speaks the ispell pipe protocol (-a) that editors use\n"
    "  thesaurus  --info: opens the language's thesaurus database and prints its\n"
    "             facts; a damaged file prints the engine's codes (exit status 2)\n"
    "  options    prints the linguistic options as NAME=VALUE, or sets the ones\n"
    "             given for later runs\n"
    "  dict       lists the dictionaries (name, language, kind, active, entries,\n"
    "             location); new makes and activates a dictionary in the user's\n"
    "             directory (--dict-dir DIR, else $LINGU_DICT_DIR, else\n"
    "             ~/.local/share/lingu/dict); add, remove and show edit and print one.\n"
    "             The options live in $LINGU_CONFIG, else ~/.config/lingu/registry\n"
    "  addins     lists the add-in libraries (*.so) of the addin folders of the data\n"
    "             directory, its dict/ and the user's dictionary directory: index,\n"
    "             name and what each offers, or why it was refused (a file or\n"
    "             folder that others can write, a link, not owned by the user or\n"
    "             root). lingu options OtherLinguIndex=N selects one\n"
    "  dicts      lists the languages; config KEY prints a setting (dict-dir and\n"
    "             data-dir: the editors' folder of the data, lang, encoding), as\n"
    "             Aspell's clients ask\n"
    "\n"
    "  -d, --lang, --dict TAG   en-US (default), en-GB, fr-FR, de-DE (German in\n"
    "                           the traditional spelling), hu-HU, pl-PL, fi-FI,\n"
    "                           it-IT, ca-ES, es-ES, pt-PT, pt-BR, da-DK, nl-NL, sv-SE, nb-NO or nn-NO\n"
    "                           (Norwegian bokmaal and nynorsk), el-GR, cs-CZ, ru-RU;\n"
    "                           also en_US, en, en_GB, american, british, fr,\n"
    "                           french, de, german, hu, hungarian, pl, polish, fi,\n"
    "                           finnish, it, italian, ca, catalan, da, danish, nl,\n"
    "                           dutch, sv, swedish, nb, no, bokmal, norwegian, nn,\n"
    "                           nynorsk\n"
    "  --dialect WORD           the dialect word asked of the engine instead of the\n"
    "                           language's own 128: 64 reads Russian with yo, Catalan\n"
    "                           l.l as l middle-dot l, French, Spanish and Greek\n"
    "                           capitals without their accents\n"
    "  -p, --personal FILE      the personal dictionary: words added in pipe mode\n"
    "                           with * or & (saved with #) go into it; FILE is\n"
    "                           made on the first word when it does not exist\n"
    "                           or is empty.\n"
    "                           Default: personal.dic in the user's dictionary\n"
    "                           directory ($LINGU_DICT_DIR, else\n"
    "                           ~/.local/share/lingu/dict), made and activated on\n"
    "                           the first word. A FILE that is a plain word list\n"
    "                           (one word a line) is read and kept as it is; it\n"
    "                           takes the words the dictionary cannot\n"
    "  --max N                  hyphenate: only the last break that leaves at most\n"
    "                           N letters before it (hyphen-ation for 8)\n"
    "  --encoding, -i ENC       utf-8 (default) or iso-8859-1, for input and output\n"
    "  -t                       TeX mode: \\commands, their [...] arguments and %\n"
    "                           comments are not checked (in pipe mode also + and -)\n"
    "  -w CHARS                 further characters that belong to words\n"
    "  -m, -B, -C, -S           accepted for ispell's clients; they change nothing\n"
    "  --data DIR               the data directory; else $LINGU_DATA, else the\n"
    "                           build's data\n"
    "\n"
    "Letters joined by '-', '/' or an apostrophe reach the engine as one word\n"
    "(l'homme, input/output). URLs, e-mail addresses and file paths are not\n"
    "checked; in English digits separate words (unless IsSpellWithDigits is on:\n"
    "then such words are checked whole). Words in capitals and words with\n"
    "digits are flagged only with IsSpellUpperCase and IsSpellWithDigits (lingu\n"
    "options).\n";

int usage_error(const std::string& message) {
  std::fprintf(stderr, "lingu: %s\n(lingu --help lists the commands and options)\n",
               message.c_str());
  return 2;
}

// The language tag as Aspell's clients name it: en_US.
std::string protocol_name(const std::string& tag) {
  std::string out = tag;
  for (char& c : out)
    if (c == '-') c = '_';
  return out;
}

std::string join(const std::vector<std::string>& list) {
  std::string out;
  for (const std::string& p : list) {
    if (!out.empty()) out += ", ";
    out += lingu::host::to_utf8(p);
  }
  return out;
}

// Where the wrong words of a text are printed: `file` names the file, empty
// for words and standard input.
struct Report {
  bool list = false;  // list mode: the word alone
  std::string file;
  int wrong = 0;
  bool failed = false;
};

// Says on standard error which letters of the line its language's
// character set cannot hold: they separate words and are not checked.
void report_outside_letters(std::string_view line, size_t lineNumber, const std::string& file) {
  const std::vector<lingu::host::OutsideLetter> letters = lingu::host::outside_letters(line);
  if (letters.empty()) return;
  std::fflush(stdout);
  for (const lingu::host::OutsideLetter& l : letters) {
    const std::string where =
        lineNumber == 0 ? std::string(line) + ": "
                        : (file.empty() ? std::string("line ") : file + ":") +
                              std::to_string(lineNumber) + ":" + std::to_string(l.offset + 1) + ": ";
    std::fprintf(stderr, "lingu: %s%s is outside %s and is not checked\n", where.c_str(),
                 l.utf8.c_str(), lingu::host::host_set_name());
  }
}

// Checks the words of one line as the cutter hands them over and prints
// the wrong ones.
struct LineCheck : lingu::host::WordSink {
  LineCheck(Session& s, Report& report, size_t number) : session(s), r(report), lineNumber(number) {}
  void take(const lingu::host::WordView& w) override {
    // A word of the text seen before: its kind alone, remembered.
    Speller::Kind kind;
    Session::Lookup lookup;
    if (session.remembered_kind(w.host, !r.list, kind, &lookup) &&
        (kind == Speller::Kind::kCorrect || r.list)) {
      if (kind == Speller::Kind::kCorrect) return;
      ++r.wrong;
      session.write_line(w.utf8);
      return;
    }
    const Speller::Verdict v = session.check(w.host, !r.list, lookup);
    if (v.kind == Speller::Kind::kCorrect) return;
    const std::string utf8(w.utf8);
    if (v.kind == Speller::Kind::kFailure) {
      std::fprintf(stderr, "lingu: %s: %s\n", utf8.c_str(), v.failure.c_str());
      r.failed = true;
      return;
    }
    ++r.wrong;
    if (r.list) {
      session.write_line(utf8);
      return;
    }
    const std::string proposals =
        v.proposals.empty() ? std::string("(no proposals)") : join(v.proposals);
    if (r.file.empty())
      session.write_line(utf8 + ": " + proposals);
    else
      session.write_line(r.file + ":" + std::to_string(lineNumber) + ":" +
                         std::to_string(w.offset + 1) + ": " + utf8 + ": " + proposals);
  }
  Session& session;
  Report& r;
  size_t lineNumber;
};

void check_line(Session& session, std::string_view line, size_t lineNumber, Report& r) {
  report_outside_letters(line, lineNumber, r.file);
  LineCheck check(session, r, lineNumber);
  session.cut_line(line, check);
}

void check_stream(Session& session, std::FILE* in, Report& r) {
  std::string_view line;
  size_t number = 0;
  while (session.read_line(in, line)) check_line(session, line, ++number, r);
}

// Whether an argument names something in the file system (then it is read
// as a file, and must be one).
bool names_a_file(const std::string& arg) {
  struct stat st;
  return stat(arg.c_str(), &st) == 0;
}

bool check_file(Session& session, const std::string& path, Report& r) {
  struct stat st;
  std::FILE* in = nullptr;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
      (in = std::fopen(path.c_str(), "re")) == nullptr) {
    std::fprintf(stderr, "lingu: %s: not a readable file\n", path.c_str());
    return false;
  }
  r.file = path;
  check_stream(session, in, r);
  const bool ok = !std::ferror(in);
  std::fclose(in);
  if (!ok) std::fprintf(stderr, "lingu: %s: %s\n", path.c_str(), std::strerror(errno));
  r.file.clear();
  return ok;
}

int run_check(Session& session, const CommandLine& c) {
  Report r;
  r.list = c.command == "list";
  bool filesOk = true;
  if (c.args.empty()) check_stream(session, stdin, r);
  for (const std::string& arg : c.args) {
    if (!c.wordsOnly && arg == "-")
      check_stream(session, stdin, r);
    else if (!c.wordsOnly && names_a_file(arg))
      filesOk = check_file(session, arg, r) && filesOk;
    else
      check_line(session, arg, 0, r);
  }
  if (!filesOk) return 2;
  if (r.failed) return 3;
  // Wrong words make check's status 1; list answers 0, as Aspell's list
  // does (editors take any other status for a failed check).
  return r.wrong > 0 && !r.list ? 1 : 0;
}

// The breaks of one word (without a hyphen of its own) as printed, in the
// spelling it takes at a break when that differs (`changed` is then set);
// false when it was printed unchanged.
bool hyphenated(WordChecker& speller, const Word& w, const CommandLine& c, bool& unavailableNoted,
                std::string& out, bool& changed) {
  changed = false;
  const Speller::Breaks b =
      c.maxLeading > 0 ? speller.hyphenate_before(w.host, c.maxLeading) : speller.hyphenate(w.host);
  switch (b.kind) {
    case Speller::Breaks::Kind::kDone:
      if (!b.marked.empty())
        out = b.marked;
      else if (b.changed.empty())
        out = lingu::host::with_breaks_utf8(w.utf8, b.mask);
      else {
        out = lingu::host::with_breaks_host(b.changed, b.changedMask);
        changed = true;
      }
      return true;
    case Speller::Breaks::Kind::kUnavailable:
      if (!unavailableNoted) {
        std::fflush(stdout);
        std::fprintf(stderr,
                     "lingu: no usable hyphenation data for %s (%s); "
                     "words are printed unchanged\n",
                     c.lang.c_str(), speller.hyphenationFile().c_str());
        unavailableNoted = true;
      }
      break;
    case Speller::Breaks::Kind::kFailure:
      std::fflush(stdout);
      std::fprintf(stderr, "lingu: %s: not hyphenated: %s\n", w.utf8.c_str(), b.failure.c_str());
      break;
  }
  out = w.utf8;
  return false;
}

// Prints the words of one line with their breaks, a word with hyphens of
// its own (well-known) on one line with its hyphens kept; answers false when
// a word was printed unchanged. A word whose spelling (or a part's) changes
// at a break is printed as written, then the whole word as broken
// (Haus-Zucker: Haus-Zuk-ker).
bool hyphenate_line(Session& session, const std::string& line, const CommandLine& c,
                    bool& unavailableNoted) {
  bool ok = true;
  report_outside_letters(line, 0, {});
  for (const Word& w : session.words(line)) {
    // Each part between the word's own hyphens is hyphenated alone.
    std::string text;
    size_t hostFrom = 0;
    size_t utf8From = 0;
    bool anyChanged = false;
    for (;;) {
      const size_t hostTo = w.host.find('-', hostFrom);
      const size_t utf8To = w.utf8.find('-', utf8From);
      Word part;
      part.host = w.host.substr(hostFrom, hostTo == std::string::npos ? hostTo : hostTo - hostFrom);
      part.utf8 = w.utf8.substr(utf8From, utf8To == std::string::npos ? utf8To : utf8To - utf8From);
      part.offset = 0;
      std::string marked = part.utf8;
      bool changed = false;
      if (!part.host.empty())
        ok = hyphenated(session.speller(), part, c, unavailableNoted, marked, changed) && ok;
      anyChanged = anyChanged || changed;
      text += marked;
      if (hostTo == std::string::npos || utf8To == std::string::npos) break;
      text += '-';
      hostFrom = hostTo + 1;
      utf8From = utf8To + 1;
    }
    session.write_line(anyChanged ? w.utf8 + ": " + text : text);
  }
  return ok;
}

int run_hyphenate(Session& session, const CommandLine& c) {
  bool ok = true;
  bool unavailableNoted = false;
  if (!c.args.empty()) {
    for (const std::string& word : c.args) ok = hyphenate_line(session, word, c, unavailableNoted) && ok;
  } else {
    std::string line;
    while (session.read_line(stdin, line)) ok = hyphenate_line(session, line, c, unavailableNoted) && ok;
  }
  return ok ? 0 : 1;
}

// The exit status once everything is printed: output that could not be
// written (standard output closed, a full disk) is an error of its own.
int finish(int status) {
  errno = 0;
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return status;
  const int error = errno;
  std::fprintf(stderr, "lingu: cannot write to standard output: %s\n",
               error != 0 ? std::strerror(error) : "write error");
  return 4;
}

std::string data_directory(const CommandLine& c) {
  if (c.dataGiven) return c.data;
  const char* env = std::getenv("LINGU_DATA");
  return env != nullptr && env[0] != 0 ? env : LINGU_DEFAULT_DATA;
}

// What is wrong with the data when the engine cannot open it, which file,
// and how to rebuild it (English is built by default, another language by
// its tag).
std::string data_problem(const std::string& dir, const std::string& file, const std::string& engine,
                         const std::string& tag) {
  const std::string path = dir + (dir.empty() || dir.back() == '/' ? "" : "/") + file;
  struct stat st;
  std::string what;
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    what = "the data directory " + dir + " does not exist";
  else if (stat(path.c_str(), &st) != 0)
    what = path + " is missing";
  else if (!S_ISREG(st.st_mode))
    what = path + " is not a regular file";
  else
    what = path + " is damaged or not a data file of this version";
  const std::string lang = tag == "en-US" || tag == "en-GB" ? "" : " --lang " + tag;
  return what + " (" + engine + "); ./run rebuilds the data (tools/build-data" + lang + " --out " + dir + ")";
}

// lingu config KEY: the settings Aspell's clients ask for.
int run_config(const CommandLine& c) {
  if (c.args.size() != 1) return usage_error("config takes one key");
  const std::string& key = c.args[0];
  if (key == "dict-dir" || key == "data-dir")
    std::printf("%s/editors\n", data_directory(c).c_str());
  else if (key == "lang")
    std::printf("%s\n", protocol_name(c.lang).c_str());
  else if (key == "encoding")
    std::printf("%s\n", c.encoding.c_str());
  else
    return usage_error("unknown key " + key);
  return 0;
}

// Whether a boolean linguistic option is on.
bool option_on(lingu::host::ComponentHost& host, const char16_t* name) {
  const XobAny value = host.properties()->getPropertyValue(name);
  const bool* on = std::get_if<bool>(&value.value());
  return on != nullptr && *on;
}

// Where the grammar checker's command (grammar or rules) stands, when it is
// the command: the first argument that is neither an option nor an
// option's value; 0 when it is another command.
int grammar_command_at(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--data" || a == "--lang" || a == "--dict-dir") {
      ++i;
      continue;
    }
    if (a.rfind("--", 0) == 0) continue;
    return a == "grammar" || a == "rules" ? i : 0;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The component layer's commands and the grammar checker's read their own
  // command line.
  if (lingu::host::ComponentCommandOf(argc, argv) != nullptr)
    return lingu::host::RunComponentCommand(argc, argv, LINGU_DEFAULT_DATA);
  if (lingu::host::IsAddinsCommand(argc, argv))
    return lingu::host::RunAddinsCommand(argc, argv, LINGU_DEFAULT_DATA);
  if (const int at = grammar_command_at(argc, argv); at > 0) {
    // The grammar checker reads its options after its command: the options
    // written before it (lingu --data DIR grammar) go after it.
    std::vector<char*> args(argv, argv + argc);
    args.erase(args.begin() + at);
    args.insert(args.begin() + 1, argv[at]);
    return lingu::host::run_grammar_command(argc, args.data(), LINGU_DEFAULT_DATA);
  }
  CommandLine c;
  std::string error;
  if (!lingu::host::parse_command_line(argc, argv, c, error)) return usage_error(error);
  if (c.command == "help") {
    std::printf("%s", kUsage);
    return finish(0);
  }
  if (c.command == "version") {
    std::printf("%s\n%s\n", lingu::host::kBanner, lingu::host::kAspellCompatibility);
    return finish(0);
  }
  if (c.command == "dicts") {
    for (const std::string& name : lingu::host::language_names()) std::printf("%s\n", name.c_str());
    return finish(0);
  }
  if (c.command == "config") return finish(run_config(c));
  if (c.command == "thesaurus") {
    // --personal names a personal thesaurus dictionary here.
    std::vector<std::string> args = c.args;
    if (!c.personal.empty()) args.insert(args.begin(), {"--personal", c.personal});
    return finish(lingu::host::run_thesaurus(c.lang, data_directory(c), args));
  }
  if (c.command == "thesaurus-edit")
    return finish(lingu::host::run_thesaurus_edit(c.lang, data_directory(c), c.args));
  if (c.command == "pipe" && !c.args.empty()) return usage_error("pipe takes no words");
  const lingu::host::LanguageFiles* files = lingu::host::language_of(c.lang);
  if (files == nullptr && lingu::host::without_data(c.lang) != nullptr) {
    std::fprintf(stderr, "lingu: %s\n", lingu::host::without_data(c.lang));
    return finish(2);
  }
  if (files == nullptr)
    return usage_error("unknown language (en-US, en-GB, fr-FR, de-DE, hu-HU, pl-PL, fi-FI, it-IT, "
                       "ca-ES, es-ES, pt-PT, pt-BR, da-DK, nl-NL, sv-SE, nb-NO, nn-NO, el-GR, "
                       "cs-CZ or ru-RU): " + c.lang);
  // Hungarian and Polish words cross in the module's own code page.
  lingu::host::use_code_page_4250(files->language == 4 || files->language == 18);
  lingu::host::use_code_page_8859_7(files->language == 15);
  lingu::host::use_code_page_8859_2(files->language == 1);   // Czech
  lingu::host::use_code_page_8859_5(files->language == 2);   // Russian

  const std::string data = data_directory(c);
  // The component layer: the options, the dictionary list and the
  // services. The registry is written only when this run makes the user's
  // personal dictionary (its name joins the active ones).
  lingu::host::ComponentHost host(lingu::host::SettingsFrom(data, ""));
  host.SetSaveRegistry(false);
  if (!host.ok()) {
    std::fprintf(stderr, "lingu: the component could not be set up\n");
    return 3;
  }
  const bool spellUpperCase = option_on(host, u"IsSpellUpperCase");
  const bool spellWithDigits = option_on(host, u"IsSpellWithDigits");
  const bool hyphenating = c.command == "hyphenate";
  std::unique_ptr<WordChecker> checker;
  // Another dialect than the language's own is asked of the engine itself:
  // the services ask for each language's own.
  lingu::host::LanguageFiles chosen = *files;
  if (c.dialect != 0) chosen.dialect = static_cast<int16_t>(c.dialect);
  const bool services = c.dialect == 0 && lingu::host::services_serve(*files, hyphenating);
  if (services)
    checker = lingu::host::ServiceSpeller::open(host, *files, error);
  else
    checker = Speller::open(data, chosen, error, hyphenating);
  if (checker == nullptr) {
    const bool noDialect = error.find(" has no dialect ") != std::string::npos;
    std::fprintf(stderr, "lingu: %s\n",
                 noDialect ? error.c_str() : data_problem(data, files->lexicon, error, files->tag).c_str());
    return 2;
  }
  lingu::host::PersonalDictionary personal;
  const bool withPersonal = !hyphenating;
  if (withPersonal &&
      !personal.open(host, c.personal, lingu::host::language_number(files->tag), error)) {
    std::fprintf(stderr, "lingu: personal dictionary: %s\n", error.c_str());
    return 2;
  }
  Session session(*checker, withPersonal ? &personal : nullptr, c.encoding == "iso-8859-1");
  session.tex = c.tex;
  session.extraChars = c.extraChars;
  // English words with digits are checked as Aspell checks them, letters
  // only, unless IsSpellWithDigits asks for such words to be checked whole;
  // other languages' engines judge numbered words (1st, 3fach) whole, and
  // flag them only with IsSpellWithDigits.
  session.digitsSeparate = files->language == 16 && !spellWithDigits;
  // The services apply the spell options themselves; the engine's call
  // interface does not.
  session.acceptAllCapitals = !services && !spellUpperCase;
  session.acceptDigits = !services && !spellWithDigits;
  // Finnish writes endings after a colon (EU:ssa): the colon belongs to the word.
  session.colonJoins = files->language == 14;
  session.ellJoins = files->language == 3;
  int status = 0;
  if (c.command == "check" || c.command == "list")
    status = run_check(session, c);
  else if (hyphenating)
    status = run_hyphenate(session, c);
  else
    status = lingu::host::run_pipe(session, protocol_name(files->tag), c.encoding);
  host.SetSaveRegistry(personal.made());
  if (!host.finish())
    std::fprintf(stderr, "lingu: cannot write the registry %s\n", host.settings().registryPath.c_str());
  return finish(status);
}
