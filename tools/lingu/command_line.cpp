/*
 * Turns argv into a CommandLine in one pass from left to right, so the order of the words matters.
 * A non-empty word goes either to argument(), which takes the first plain word as the command and
 * collects later ones, or to option(), which fills a field, selects a command or consumes the next
 * word as a value. The first failure stores its message through fail() and ends the pass, leaving
 * the fields filled so far as they are. A pass that ends without a command fails too.
 */
#include "tools/lingu/command_line.h"

#include <cctype>
#include <cstdlib>

namespace lingu::host {
namespace {

// argument() refuses a first plain word that is not in this list; the names option_command()
// answers have to be in it as well to be usable in both forms.
const char* const kCommands[] = {"check", "list", "hyphenate", "pipe", "dicts", "config",
                                 "version", "help", "thesaurus", "thesaurus-edit"};

// Commands that read options of their own: what the global options do not
// take is handed to them in the arguments.
const char* const kCommandsWithOptions[] = {"thesaurus", "thesaurus-edit"};

// False for an empty command, so an option of a command's own is passed on only when it comes
// after the command word.
bool has_own_options(const std::string& command) {
  for (const char* c : kCommandsWithOptions)
    if (command == c) return true;
  return false;
}

std::string lower(std::string s) {
  // tolower is undefined for negative values other than EOF, so a byte such as 0xE9 goes through
  // unsigned char first.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The encoding a name stands for, or empty.
std::string encoding_named(const std::string& name) {
  const std::string n = lower(name);
  if (n == "utf-8" || n == "utf8") return "utf-8";
  if (n == "iso-8859-1" || n == "iso8859-1" || n == "latin1" || n == "latin-1" || n == "l1")
    return "iso-8859-1";
  return std::string();
}

bool is_command(const std::string& a) {
  for (const char* c : kCommands)
    if (a == c) return true;
  return false;
}

// The command an option selects, when it selects one.
const char* option_command(const std::string& a) {
  if (a == "-a") return "pipe";
  if (a == "-l") return "list";
  if (a == "-v" || a == "-vv" || a == "--version") return "version";
  if (a == "-h" || a == "--help") return "help";
  return nullptr;
}

// run() and value() share i_: when value() takes the following word it moves i_ on, so the loop
// does not read that word a second time as an argument.
class Parser {
 public:
  Parser(int argc, char** argv, CommandLine& out, std::string& error)
      : argc_(argc), argv_(argv), out_(out), error_(error) {}

  bool run() {
    for (i_ = 1; i_ < argc_; ++i_) {
      const std::string a = argv_[i_];
      if (a.empty()) continue;  // editors pass empty arguments in place of options
      // A lone "-" counts as a plain word, and after "--" so does everything, a second "--"
      // included.
      if (out_.wordsOnly || a == "-" || a[0] != '-') {
        if (!argument(a)) return false;
      } else if (a == "--") {
        out_.wordsOnly = true;
      } else if (!option(a)) {
        return false;
      }
    }
    if (out_.command.empty()) return fail("no command given");
    return true;
  }

 private:
  bool fail(const std::string& message) {
    error_ = message;
    return false;
  }

  bool argument(const std::string& a) {
    if (out_.command.empty() && !out_.wordsOnly) {
      if (!is_command(a)) return fail("unknown command " + a);
      out_.command = a;
      return true;
    }
    // Only words after "--" get here without a command: `lingu -- list` checks the word "list"
    // instead of running the list command.
    if (out_.command.empty()) out_.command = "check";
    out_.args.push_back(a);
    return true;
  }

  bool set_command(const char* command, const std::string& option) {
    // check gives way to a command option, so `check -l` becomes list, while `hyphenate -l` fails.
    // Naming the same command twice is accepted.
    if (!out_.command.empty() && out_.command != command && out_.command != "check")
      return fail("option " + option + " does not go with " + out_.command);
    out_.command = command;
    return true;
  }

  // The value of an option written as "-pVALUE", "--name=VALUE" or followed
  // by its value as the next argument.
  bool value(const std::string& a, size_t nameLength, std::string& into) {
    // With nameLength 6, "--lang=de" has '=' at index 6 and the value starts at 7; "-dde" with
    // nameLength 2 starts at 2. "--language" has 'u' where '=' must be, which is how longer names
    // that share a prefix are refused.
    if (a.size() > nameLength) {
      const size_t from = a[nameLength] == '=' ? nameLength + 1 : nameLength;
      if (a.compare(0, 2, "--") == 0 && a[nameLength] != '=') return fail("unknown option " + a);
      into = a.substr(from);
      return true;
    }
    if (i_ + 1 >= argc_) return fail("a value is missing after " + a);
    // The next word is taken whatever it looks like, even when it begins with '-'.
    into = argv_[++i_];
    return true;
  }

  // A prefix test only; value() decides whether the rest of the word is a value.
  static bool named(const std::string& a, const char* name) {
    const std::string n = name;
    return a.compare(0, n.size(), n) == 0;
  }

  bool option(const std::string& a) {
    if (const char* command = option_command(a)) return set_command(command, a);
    if (a == "-m" || a == "-B" || a == "-C" || a == "-S") return true;  // ispell's, no meaning here
    if (a == "-t") {
      out_.tex = true;
      return true;
    }
    if (named(a, "--lang") || named(a, "--dict")) return value(a, 6, out_.lang);
    if (named(a, "-d")) return value(a, 2, out_.lang);
    if (named(a, "--personal")) return value(a, 10, out_.personal) && not_empty(a, out_.personal);
    if (named(a, "-p")) return value(a, 2, out_.personal) && not_empty(a, out_.personal);
    if (named(a, "--data")) {
      out_.dataGiven = true;
      if (!value(a, 6, out_.data)) return false;
      return !out_.data.empty() || fail("--data names no directory");
    }
    if (named(a, "-w")) return value(a, 2, out_.extraChars);
    if (named(a, "--max")) {
      std::string n;
      if (!value(a, 5, n)) return false;
      char* end = nullptr;
      const long most = std::strtol(n.c_str(), &end, 10);
      // strtol stops at the first character it cannot use, so "12x" leaves end at 'x' and fails. A
      // number too large for long saturates and then fails the upper bound.
      if (n.empty() || *end != 0 || most < 1 || most > 9999)
        return fail("--max takes a number of letters from 1 to 9999: " + n);
      out_.maxLeading = static_cast<int>(most);
      return true;
    }
    if (named(a, "--dialect")) {
      std::string n;
      if (!value(a, 9, n)) return false;
      char* end = nullptr;
      const long word = std::strtol(n.c_str(), &end, 10);
      // 0 is refused because the field uses it to mean that no dialect was asked for.
      if (n.empty() || *end != 0 || word < 1 || word > 255)
        return fail("--dialect takes a dialect word from 1 to 255 (128, 64 ...): " + n);
      out_.dialect = static_cast<int>(word);
      return true;
    }
    if (named(a, "--encoding") || named(a, "-i")) {
      std::string name;
      if (!value(a, a[1] == 'i' ? 2 : 10, name)) return false;
      out_.encoding = encoding_named(name);
      if (out_.encoding.empty()) return fail("unknown encoding " + name + " (utf-8 or iso-8859-1)");
      return true;
    }
    // Tested after the global options, so `thesaurus --lang de` still sets lang here. A separate
    // value of a passed-on option follows it into args through argument(), which keeps their
    // order.
    if (has_own_options(out_.command)) {
      out_.args.push_back(a);
      return true;
    }
    return fail("unknown option " + a);
  }

  bool not_empty(const std::string& option, const std::string& v) {
    if (!v.empty()) return true;
    return fail("an empty value after " + option);
  }

  int argc_;
  char** argv_;
  int i_ = 1;
  CommandLine& out_;
  std::string& error_;
};

}  // namespace

bool parse_command_line(int argc, char** argv, CommandLine& out, std::string& error) {
  return Parser(argc, argv, out, error).run();
}

}  // namespace lingu::host
