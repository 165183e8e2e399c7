// lingu-build userdict: user dictionaries between their forms through the
// engine's own dictionary compiler: a word list or a text dictionary into a
// compressed dictionary, a compressed dictionary back into text, and two
// dictionaries merged into one.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/support/stale_files.h"
#include "engine/userdict/applications.h"
#include "engine/userdict/compiler.h"
#include "tools/lingu-build/arguments.h"
#include "tools/lingu-build/output_file.h"
#include "tools/lingu-build/word_list.h"

namespace lingu::build {
namespace {

// The defaults quoted here (auto, compressed, language 16, 128-byte blocks) and the exit statuses
// are set separately in run_userdict_command, and the names of the forms in kInputKinds and
// kOutputKinds, so a change there has to be repeated in this text.
void help(std::FILE* out) {
  std::fprintf(out,
      "usage: lingu-build userdict --input FILE --output FILE [options]\n"
      "\n"
      "Converts a user dictionary between its forms with the engine's dictionary\n"
      "compiler: a word list (one word a line) or a text dictionary (a header line\n"
      "and '#word#flag...' entry lines) into a compressed dictionary, a compressed\n"
      "dictionary back into text, or two dictionaries merged into one. Entries come\n"
      "out sorted; '=' inside a word marks a hyphenation point.\n"
      "\n"
      "  --input FILE        the dictionary to convert\n"
      "  --merge FILE        a second dictionary merged with the first\n"
      "  --output FILE       the file to write (replaced when it exists)\n"
      "  --from KIND         the inputs' form: auto (default), words, text, compressed,\n"
      "                      older (the older compressed form, never detected)\n"
      "  --to KIND           compressed (default), text or words\n"
      "  --language N        engine language number (default 16, English)\n"
      "  --block-size N      bytes per block of a compressed output (default 128)\n"
      "  --duplicates FILE   entry lines dropped as duplicates go here\n"
      "  --8bit              text is in the host's 8-bit set already (default: UTF-8,\n"
      "                      converted to and from the host set, Windows-1252)\n"
      "  --quiet             print nothing but errors\n"
      "\n"
      "Exit status: 0 written, 1 the dictionary could not be converted, 2 wrong usage.\n");
}

// Code points of Windows-1252 bytes 0x80 to 0x9F (0: unused).
constexpr uint16_t kHigh1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Turns Windows-1252 bytes into UTF-8, for results on their way out of the work directory. Two-
// and three-byte sequences are enough, because every code point in kHigh1252 is below 0x10000.
std::string host_to_utf8(const std::string& host) {
  std::string out;
  out.reserve(host.size() + host.size() / 8);
  for (unsigned char c : host) {
    uint32_t cp = c;
    // Outside 0x80 to 0x9F the byte value is already the code point. Byte 0x80 becomes U+20AC and
    // is written as E2 82 AC; an unused byte such as 0x81 has 0 in the table and comes out as '?',
    // so a NUL never enters the text.
    if (c >= 0x80 && c < 0xA0) cp = kHigh1252[c - 0x80] != 0 ? kHigh1252[c - 0x80] : '?';
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

// Words for the status PDcomp leaves in the request. Codes not listed share the general message,
// which is why the caller prints the number as well.
const char* status_text(uint16_t code) {
  switch (code) {
    case 1010: return "a file could not be read";
    case 1011: return "a file could not be written";
    case 1012: return "a file could not be opened or created";
    case 1019: return "no free temporary file name";
    case 1030: return "out of memory";
    case 1120: return "a word cannot be written in the file's character set";
    case 5101: return "an entry line is malformed (or a word holds a control character)";
    case 5102: return "a word is longer than 64 letters";
    case 5107: return "the dictionary exceeds a limit of the compressed form";
    case 5109: return "a line is longer than a dictionary line can be";
    case 5111: return "the language has no character-set conversion";
    case 5115: return "the header line cannot be read";
    case 5119: return "a compiler step failed";
    case 5120: return "the output exists";
    default: return "the dictionary could not be converted";
  }
}

// Pairs a --from or --to word with the type number put into the compiler request. No kind uses 0,
// so run_userdict_command can take 0 to mean that no name matched.
struct Kind {
  const char* name;
  uint8_t type;
};
constexpr Kind kInputKinds[] = {{"words", 3}, {"text", 4}, {"compressed", 5}, {"older", 7}};
// The older compressed form is missing here because it can be read but not asked for as output.
constexpr Kind kOutputKinds[] = {{"words", 3}, {"text", 4}, {"compressed", 5}};

// The form of a dictionary file, by its first bytes.
uint8_t detect(const std::string& bytes) {
  // A file shorter than 13 bytes simply compares unequal, so an empty file falls through to the
  // word list.
  if (bytes.compare(0, 13, "#HEADER START") == 0) return 4;
  // The compressed mark sits at offset 414 and is 18 bytes long, hence the 432. The size has to be
  // tested first, since compare throws when the offset lies beyond the end of the string. A file
  // in the older form matches neither mark and would be taken for a word list, so it needs --from
  // older.
  if (bytes.size() >= 432 && bytes.compare(414, 18, "#HEADER COMP START") == 0) return 5;
  return 3;
}

// Owns what one run needs and must give back: the work directory, an open descriptor on it and the
// registration with the dictionary engine. The destructor releases them on every return path,
// including after a make that failed halfway, because each member keeps its empty value until its
// resource exists.
class Workspace {
 public:
  ~Workspace() {
    std::error_code ignored;
    // The folder goes before its descriptor is closed, so the hold taken in make lasts as long as
    // the folder does. Removal errors are dropped, since a destructor has nobody to report them
    // to.
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
    if (held_ >= 0) ::close(held_);
    // Application 0 means that make did not get as far as registering, so there is nothing to
    // remove.
    if (app_ != 0) {
      PdAppRequest remove{};
      remove.application = app_;
      PDapp(&remove, kPdAppRemove);
    }
  }
  // A fresh directory beside `output`, so a finished file is renamed into place.
  bool make(const std::string& output, std::string& error) {
    std::filesystem::path parent = std::filesystem::path(output).parent_path();
    if (parent.empty()) parent = ".";
    // Work folders of runs that were killed go first.
    lingu::instance_proof::remove_stale(parent.string().c_str(), is_work_folder, true);
    std::string pattern = (parent / (std::string(kWorkPrefix) + "XXXXXX")).string();
    // mkdtemp replaces the six X in place, so it needs a writable buffer with its own terminating
    // NUL rather than the string's contents.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back(0);
    if (mkdtemp(name.data()) == nullptr) {
      error = "cannot make a work directory beside " + output;
      return false;
    }
    // The trailing slash is part of the value: file names are appended directly to dir() here, and
    // the compiler request receives the same string as its directory.
    dir_ = std::string(name.data()) + "/";
    held_ = ::open(name.data(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    lingu::instance_proof::hold_live(held_);
    PdAppRequest app{};
    if (PDapp(&app, kPdAppRegister) != 0) {
      error = "cannot register with the user-dictionary engine";
      return false;
    }
    app_ = app.application;
    return true;
  }
  const std::string& dir() const { return dir_; }
  uint16_t application() const { return app_; }

 private:
  static constexpr char kWorkPrefix[] = ".lingu-userdict-";
  // mkdtemp's names of the work folders.
  static bool is_work_folder(const char* name) {
    // The sizeof counts the terminating NUL, so one is taken off to get 16 characters. A matching
    // name therefore has exactly 22, the last six letters or digits. The test is strict because
    // remove_stale is given it to choose folders in the user's own output directory.
    const size_t n = sizeof kWorkPrefix - 1;
    if (std::strncmp(name, kWorkPrefix, n) != 0 || std::strlen(name) != n + 6) return false;
    for (size_t i = n; i < n + 6; ++i)
      if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
    return true;
  }

  std::string dir_;
  int held_ = -1;
  uint16_t app_ = 0;
};

// Copies text with its NUL into a fixed field of a request. Text that does not fit leaves the
// target untouched and gives false: a field of 8 bytes takes at most 7 characters.
bool copy_name(char* target, size_t size, const std::string& text) {
  if (text.size() + 1 > size) return false;
  std::memcpy(target, text.c_str(), text.size() + 1);
  return true;
}

// Puts one input into the work directory as the compiler reads it.
bool stage_input(const std::string& path, uint8_t type, bool utf8, const Workspace& work,
                 const std::string& name, PdCompInput* input, std::string& error) {
  std::string bytes;
  if (!read_whole_file(path, bytes, error)) return false;
  // Only word lists and text dictionaries are converted. The compressed forms are binary, and
  // treating their bytes as UTF-8 would reject or change them.
  if (utf8 && (type == 3 || type == 4)) {
    std::string host;
    if (utf8_to_host(bytes, host) == HostConversion::invalid_utf8) {
      error = path + ": not valid UTF-8 (use --8bit for 8-bit text)";
      return false;
    }
    bytes.swap(host);
  }
  const std::vector<unsigned char> data(bytes.begin(), bytes.end());
  // The compiler gets a copy under a short fixed name in the work directory, so the user's file is
  // only read and its own name and path never have to fit the request's fields.
  if (!write_file_atomically(work.dir() + name, data, error)) return false;
  copy_name(input->name, sizeof input->name, name);
  copy_name(input->dir, sizeof input->dir, work.dir());
  input->type = type;
  return true;
}

}  // namespace

int run_userdict_command(const std::vector<std::string>& args) {
  if (asks_for_help(args)) {
    help(stdout);
    return 0;
  }
  Arguments arguments;
  std::string error;
  const std::vector<OptionSpec> specs = {
      {"input", true},      {"merge", true},      {"output", true}, {"from", true},
      {"to", true},         {"language", true},   {"block-size", true},
      {"duplicates", true}, {"8bit", false},      {"quiet", false}};
  // Every check that answers 2 comes before the Workspace is made, so a wrong command line leaves
  // nothing on disk and registers nothing with the engine.
  if (!arguments.parse(args, specs, error)) {
    std::fprintf(stderr, "lingu-build userdict: %s\n", error.c_str());
    return 2;
  }
  if (!arguments.has("input") || !arguments.has("output")) {
    std::fprintf(stderr, "lingu-build userdict: --input and --output are needed (see --help)\n");
    return 2;
  }
  const std::string input = *arguments.value("input");
  const std::string output = *arguments.value("output");
  long language = 16;
  long blockSize = 128;
  if (arguments.has("language") && !parse_integer(*arguments.value("language"), 0, 37, language)) {
    std::fprintf(stderr, "lingu-build userdict: --language takes 0 to 37\n");
    return 2;
  }
  // The upper bound is the largest value a uint16_t holds, and the language limit of 37 fits a
  // uint8_t, so the narrowing casts into the request below lose nothing.
  if (arguments.has("block-size") &&
      !parse_integer(*arguments.value("block-size"), 64, 65535, blockSize)) {
    std::fprintf(stderr, "lingu-build userdict: --block-size takes 64 to 65535\n");
    return 2;
  }
  const std::string from = arguments.has("from") ? *arguments.value("from") : "auto";
  const std::string to = arguments.has("to") ? *arguments.value("to") : "compressed";
  uint8_t fromType = 0;
  uint8_t toType = 0;
  for (const Kind& k : kInputKinds)
    if (from == k.name) fromType = k.type;
  for (const Kind& k : kOutputKinds)
    if (to == k.name) toType = k.type;
  // A fromType of 0 is an error only when the word was not "auto"; with "auto" it stays 0 and the
  // input loop calls detect. When both words are unknown the message names the --to one.
  if ((fromType == 0 && from != "auto") || toType == 0) {
    std::fprintf(stderr, "lingu-build userdict: unknown form '%s'\n",
                 toType == 0 ? to.c_str() : from.c_str());
    return 2;
  }
  const bool utf8 = !arguments.has("8bit");
  const bool quiet = arguments.has("quiet");

  // From here on a plain return is enough to clean up: the destructor removes the staged inputs,
  // the result and the registration.
  Workspace work;
  if (!work.make(output, error)) {
    std::fprintf(stderr, "lingu-build userdict: %s\n", error.c_str());
    return 1;
  }
  PdCompRequest request{};
  std::vector<std::string> inputs = {input};
  if (arguments.has("merge")) inputs.push_back(*arguments.value("merge"));
  for (size_t k = 0; k < inputs.size(); ++k) {
    // The type starts afresh for each input, so with auto a word list can be merged with a
    // compressed dictionary. An explicit --from applies to both inputs.
    uint8_t type = fromType;
    if (type == 0) {
      std::string bytes;
      if (!read_whole_file(inputs[k], bytes, error)) {
        std::fprintf(stderr, "lingu-build userdict: %s\n", error.c_str());
        return 1;
      }
      type = detect(bytes);
    }
    PdCompInput* slot = k == 0 ? &request.firstInput : &request.secondInput;
    if (!stage_input(inputs[k], type, utf8, work, "input" + std::to_string(k + 1), slot, error)) {
      std::fprintf(stderr, "lingu-build userdict: %s\n", error.c_str());
      return 1;
    }
  }
  const std::string made = "output";
  // Only a compressed result gets the .sd suffix, so the name is read back from request.outName
  // later instead of being built a second time.
  copy_name(request.outName, sizeof request.outName, toType == 5 ? made + ".sd" : made);
  copy_name(request.outDir, sizeof request.outDir, work.dir());
  request.outType = toType;
  request.language = static_cast<uint8_t>(language);
  // The same '=' that marks a hyphenation point inside a word in the help text.
  request.hyphenChar = '=';
  request.blockSize = static_cast<uint16_t>(blockSize);
  request.application = work.application();
  // The field stays empty unless the option is given. The compiler is handed a fixed name in the
  // work directory, and the user's path is used only once the run has succeeded.
  if (arguments.has("duplicates")) copy_name(request.duplicatesName, sizeof request.duplicatesName, "duplicates");
  // Output files are written only after this succeeds, so a failed conversion leaves an existing
  // --output file as it was.
  if (PDcomp(&request) != 0) {
    std::fprintf(stderr, "lingu-build userdict: %s (status %u)\n",
                 status_text(request.status.statusCode), request.status.statusCode);
    return 1;
  }

  std::string bytes;
  if (!read_whole_file(work.dir() + request.outName, bytes, error)) {
    std::fprintf(stderr, "lingu-build userdict: %s\n", error.c_str());
    return 1;
  }
  // The reverse of the conversion in stage_input. A compressed result is binary and is passed on
  // byte for byte, as is everything under --8bit.
  if (utf8 && toType != 5) bytes = host_to_utf8(bytes);
  if (!write_file_atomically(output, std::vector<unsigned char>(bytes.begin(), bytes.end()), error)) {
    std::fprintf(stderr, "lingu-build userdict: %s\n", error.c_str());
    return 1;
  }
  if (arguments.has("duplicates")) {
    std::string dups;
    // A duplicates file that cannot be read is not a failure: the run still ends with 0, and a
    // file already at the --duplicates path is left alone.
    if (read_whole_file(work.dir() + "duplicates", dups, error)) {
      if (utf8) dups = host_to_utf8(dups);
      if (!write_file_atomically(*arguments.value("duplicates"),
                                 std::vector<unsigned char>(dups.begin(), dups.end()), error)) {
        std::fprintf(stderr, "lingu-build userdict: %s\n", error.c_str());
        return 1;
      }
    }
  }
  // The size is that of the bytes written, after the UTF-8 conversion, so it can exceed the
  // compiler's own result.
  if (!quiet)
    std::printf("%s: %zu bytes, %s\n", output.c_str(), bytes.size(),
                toType == 5 ? "compressed dictionary" : toType == 4 ? "text dictionary" : "word list");
  return 0;
}

}  // namespace lingu::build
