// lingu grammar: reads UTF-8 text on standard input and walks it with the
// grammar engine's buffer call, one sentence per call, in windows of at most
// 65,535 bytes, printing one line per finding:
//
//   LINE:COL CLASS.SUBTYPE MESSAGE: "FLAGGED" -> ALT1 | ALT2
//
// lingu rules lists the language's rule classes with their names and states.
#include "tools/lingu/grammar_command.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/grammar/buffer_call.h"
#include "engine/grammar/proofreader_dicts.h"
#include "engine/grammar/rule_control.h"
#include "engine/proof/error_record.h"
#include "engine/proof/message_texts.h"
#include "engine/proof/string_list.h"
#include "tools/lingu/encoding.h"
#include "tools/lingu/speller.h"

namespace lingu::host {
namespace {

constexpr const char* kUsage =
    "usage: lingu grammar [--lang en-US|en-GB] [--data DIR] [--level spelling|grammar|style]\n"
    "                     [--spell-only] [--off CLASS.SUBTYPE]... [--dict FILE] [--max-words N]\n"
    "       lingu rules [--lang en-US|en-GB] [--data DIR]\n"
    "\n"
    "  grammar  reads UTF-8 text on standard input and prints one line per finding:\n"
    "           LINE:COL CLASS.SUBTYPE MESSAGE: \"FLAGGED\" -> ALT1 | ALT2\n"
    "           (positions count characters from 1; exit status 1 when something\n"
    "           was found)\n"
    "  rules    lists the rule classes with their names and states\n"
    "\n"
    "  --level LEVEL      spelling, grammar or style (default)\n"
    "  --spell-only       the fast spelling pass (no sentences, no grammar)\n"
    "  --off C.S          switches rule C.S (or class C) off; may be repeated\n"
    "  --dict FILE        opens FILE as a user dictionary\n"
    "  --max-words N      flags sentences of more than N words (default: no limit)\n";

// The largest value that fits io.length and io.pos, which are given 16-bit values. The zero byte
// put after each window is not counted in it.
constexpr uint32_t kWindow = 65535;

// Standard input whole, read in blocks: a stream read byte by byte took a
// third of a spell-only run over a long text.
std::string read_standard_input() {
  std::string all;
  char block[65536];
  size_t n;
  while ((n = std::fread(block, 1, sizeof block, stdin)) > 0) all.append(block, n);
  return all;
}

// function is the level passed to PRbuf: 12 spelling, 13 grammar, 14 style. off holds pairs of
// class and subtype, where subtype 0 means the whole class. maxWords 0 sets no limit.
struct Options {
  std::string command;
  std::string lang = "en-US";
  std::string data;
  int16_t function = 14;
  bool spellOnly = false;
  std::vector<std::pair<int, int>> off;
  std::string dict;
  int16_t maxWords = 0;
};

// The engine language of the data opened: messages, rule names and
// alternatives are asked for in it, so that they reach the host in the
// language's host set (ISO 8859-7 for Greek), which to_utf8 reads.
int16_t engineLanguage = 16;

int usage(const std::string& message) {
  std::fprintf(stderr, "lingu: %s\n\n%s", message.c_str(), kUsage);
  return 2;
}

std::string status_text(const _PR_STATUS& s) {
  return "status " + std::to_string(s.errorNumber) + " (class " + std::to_string(s.statusClass) +
         ", function " + std::to_string(s.functionId) + ")";
}

// The input in the host's code, one byte per character; a NUL (which would
// end the engine's buffer) becomes a blank.
std::string to_host(const std::string& utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t at = 0; at < utf8.size();) {
    // Each character becomes one byte, whatever its length in UTF-8, so an offset in the result
    // counts characters and the printed columns do too.
    const Decoded d = decode_one(utf8, at);
    at += d.size > 0 ? static_cast<size_t>(d.size) : 1;
    // byte is 0 for a NUL, for invalid input and for a character the host set lacks. at is already
    // past the character, so utf8[at - 1] is its last byte, and that is zero for the NUL alone;
    // the other two become '?'.
    out.push_back(d.byte == 0 ? (at == 0 ? ' ' : (utf8[at - 1] == 0 ? ' ' : '?'))
                              : static_cast<char>(d.byte));
  }
  return out;
}

// Turns an offset in the host text into a line and a column, both counted from 1. starts_ holds
// the offset of each line's first character in rising order.
class Lines {
 public:
  explicit Lines(const std::string& text) {
    starts_.push_back(0);
    for (size_t k = 0; k < text.size(); ++k)
      if (text[k] == '\n') starts_.push_back(k + 1);
  }
  std::pair<size_t, size_t> at(size_t offset) const {
    size_t lo = 0, hi = starts_.size();
    while (hi - lo > 1) {
      const size_t mid = (lo + hi) / 2;
      if (starts_[mid] <= offset) lo = mid;
      else hi = mid;
    }
    return {lo + 1, offset - starts_[lo] + 1};
  }

 private:
  std::vector<size_t> starts_;
};

// Collects the class names in the host set, not in UTF-8. If the listing fails, the map stays
// empty and message_of has its fixed text to fall back on.
std::map<int, std::string> class_names(uint8_t app, uint8_t db) {
  std::map<int, std::string> names;
  _PR_RULE_IO io{};
  io.appId = app;
  io.dbId = db;
  io.ruleClass = 0;
  io.textLanguage = engineLanguage;
  io.maxRecords = 255;
  if (PRrule(&io, 1024, 1) == 0)
    for (const PRruleInfo* r = io.records; r != nullptr; r = r->next)
      names[r->number] = r->text != nullptr ? reinterpret_cast<const char*>(r->text) : "";
  PRrule(&io, 17, 0);
  return names;
}

std::string message_of(uint8_t app, uint8_t db, _PR_ERROR* e, const std::map<int, std::string>& names) {
  _PR_ERR_IO io{};
  io.appId = app;
  io.dbId = db;
  io.error = e;
  io.wanted1 = 16;
  io.language = engineLanguage;  // the message texts reach the host in its set
  io.variant = 128;
  std::string text;
  if (PRerr(&io, 16, 1) == 0 && io.texts1[0] != nullptr)
    text = to_utf8(reinterpret_cast<const char*>(io.texts1[0]));
  PRerr(&io, 17, 0);
  if (text.empty()) {
    auto it = names.find(e->ruleClass);
    text = it != names.end() ? to_utf8(it->second) : std::string("(no message)");
  }
  return text;
}

int run_rules(Speller& s) {
  _PR_RULE_IO io{};
  io.appId = s.appId();
  io.dbId = s.dbId();
  io.textLanguage = engineLanguage;
  io.maxRecords = 255;
  const int32_t rc = PRrule(&io, 1024, 1);
  // 4 is let through like 0, and the records that came with it are printed.
  if (rc != 0 && rc != 4) {
    std::fprintf(stderr, "lingu: listing the rules failed: %s\n", status_text(io.status).c_str());
    return 3;
  }
  for (const PRruleInfo* r = io.records; r != nullptr; r = r->next)
    std::printf("%3u %-40s %s\n", r->number,
                to_utf8(r->text != nullptr ? reinterpret_cast<const char*>(r->text) : "").c_str(),
                (r->state & 8) != 0 ? "off" : "on");
  PRrule(&io, 17, 0);
  return 0;
}

// Switches rules, opens the dictionary, then reads the input and walks it sentence by sentence; a
// bad rule or dictionary therefore ends the run before any input is read. Returns 0 for no
// findings, 1 for some, 2 when the setup fails and 3 when the engine fails on the text.
int run_grammar(Speller& s, const Options& o) {
  for (const auto& [c, t] : o.off) {
    _PR_RULE_IO io{};
    io.appId = s.appId();
    io.dbId = s.dbId();
    io.ruleClass = static_cast<uint8_t>(c);
    io.subtype = static_cast<uint8_t>(t);
    io.switchBits = 8;
    // The last argument tells a whole class (1) from a single subtype (2). --off 7 switches class
    // 7, --off 7.2 only its subtype 2.
    if (PRrule(&io, 512, t == 0 ? 1 : 2) != 0) {
      std::fprintf(stderr, "lingu: --off %d.%d: no such rule (%s)\n", c, t, status_text(io.status).c_str());
      return 2;
    }
  }
  // These stay outside the block below because pd points at dictFile and dictFile at the
  // characters of dictName, and pd is used again for the closing call at the end.
  _SLFSPEC dictFile{};
  std::string dictName;
  _PR_PD_IO pd{};
  bool dictOpen = false;
  if (!o.dict.empty()) {
    const size_t slash = o.dict.rfind('/');
    std::string dir = slash == std::string::npos ? std::string("./") : o.dict.substr(0, slash + 1);
    dictName = slash == std::string::npos ? o.dict : o.dict.substr(slash + 1);
    if (dir.size() >= sizeof dictFile.path) return usage("dictionary directory too long");
    std::snprintf(dictFile.path, sizeof dictFile.path, "%s", dir.c_str());
    dictFile.name = dictName.data();
    pd.appId = s.appId();
    pd.file = &dictFile;
    pd.language = 16;
    pd.dictType = std::ifstream(o.dict).good() ? 1 : 2;  // detect the type, or a new one
    pd.saveForm = 4;                                       // text
    if (PRpd(&pd, 1, 0) != 0) {
      std::fprintf(stderr, "lingu: cannot open the dictionary %s: %s\n", o.dict.c_str(),
                   status_text(pd.status).c_str());
      return 2;
    }
    dictOpen = true;
  }
  const std::map<int, std::string> names = class_names(s.appId(), s.dbId());
  const std::string input = read_standard_input();
  std::string text = to_host(input);
  // Built from the host text and not from the UTF-8 input, because the engine's offsets refer to
  // the host text.
  const Lines lines(text);
  int16_t limits[4] = {0, 0, 0, o.maxWords};
  uint8_t layout[6] = {0, 1, 0, 0, 0, 0};
  _PR_BUF_IO io{};
  io.appId = s.appId();
  io.dbId = s.dbId();
  io.limits = limits;
  io.layout = layout;
  io.hostLanguage = static_cast<uint8_t>(engineLanguage);  // alternatives in its host set
  // --spell-only wins over --level. It shares function 12 with the spelling level, but mode 8 sets
  // it apart.
  const int16_t function = o.spellOnly ? 12 : o.function;
  const uint16_t mode = o.spellOnly ? 8 : 0;
  size_t base = 0;
  int found = 0;
  int status = 0;
  std::vector<unsigned char> window;
  bool forceEnd = false;
  // base is where the window starts in text, and io.pos is how far the engine has come in the
  // window. When a window ends inside a sentence, the next one starts at that sentence, so windows
  // overlap. With 100,000 bytes and the last whole sentence of the first window ending at 65,000,
  // base becomes 65,000 and the second window holds the remaining 35,000.
  while (base < text.size()) {
    const size_t n = text.size() - base < kWindow ? text.size() - base : kWindow;
    window.assign(text.begin() + static_cast<std::ptrdiff_t>(base),
                  text.begin() + static_cast<std::ptrdiff_t>(base + n));
    window.push_back(0);
    const bool realEnd = base + n == text.size();
    io.text = window.data();
    io.length = static_cast<uint16_t>(n);
    io.pos = 0;
    for (;;) {
      // With 32 the engine takes the end of the window as the end of the text; without it, an
      // unfinished sentence is left for the next window.
      io.options = realEnd || forceEnd ? 32 : 0;
      const int32_t rc = PRbuf(&io, function, mode);
      if (rc == 200) {
        // The spell-only pass tells where to resume; a sentence answers 0.
        io.pos = static_cast<uint16_t>(io.pos + io.consumed);
        if (realEnd) {
          base = text.size();
        } else if (io.pos == 0) {
          // A full window that gives no sentence is checked as one.
          forceEnd = true;
          continue;
        } else {
          base += io.pos;
        }
        break;
      }
      if (rc != 0) {
        std::fprintf(stderr, "lingu: the grammar check failed: %s\n", status_text(io.status).c_str());
        status = 3;
        base = text.size();
        break;
      }
      // The forced end holds for one sentence; what follows it in this window may be cut off
      // again.
      forceEnd = false;
      for (_PR_ERROR* e = io.errors; e != nullptr; e = e->next) {
        // e->offset counts from the start of the sentence, io.pos from the start of the window and
        // base from the start of the text.
        const size_t at = base + io.pos + e->offset;
        const auto [line, column] = lines.at(at);
        const std::string flagged =
            at < text.size() ? to_utf8(text.substr(at, e->length)) : std::string();
        std::string out = std::to_string(line) + ":" + std::to_string(column) + " " +
                          std::to_string(e->ruleClass) + "." + std::to_string(e->ruleSubtype) + " " +
                          message_of(s.appId(), s.dbId(), e, names) + ": \"" + flagged + "\"";
        std::string alts;
        if (e->alternatives != nullptr)
          for (uint16_t k = 0; k < e->alternatives->slotCount; ++k) {
            const unsigned char* a = lingu::instance_proof::string_list_text(e->alternatives, k);
            if (a == nullptr) continue;
            alts += (alts.empty() ? "" : " | ") + to_utf8(reinterpret_cast<const char*>(a));
          }
        if (!alts.empty()) out += " -> " + alts;
        std::printf("%s\n", out.c_str());
        ++found;
      }
      PRbuf(&io, 17, 0);
      // Without progress the same call would be repeated for ever, so the run ends with status 3.
      if (io.consumed == 0) {
        std::fprintf(stderr, "lingu: the grammar check made no progress at %zu\n", base + io.pos);
        status = 3;
        base = text.size();
        break;
      }
      io.pos = static_cast<uint16_t>(io.pos + io.consumed);
      if (io.pos >= io.length) {
        base += io.pos;
        break;
      }
    }
  }
  std::fflush(stdout);
  if (dictOpen) PRpd(&pd, 2, 0);
  // A failure outranks the findings already printed, so 1 is returned only for a run without an
  // engine failure.
  if (status != 0) return status;
  return found > 0 ? 1 : 0;
}

}  // namespace

// argc has to be at least 2, as argv[1] is taken as the command. An option that belongs to grammar
// alone is an unknown argument for rules.
int run_grammar_command(int argc, char** argv, const char* defaultData) {
  Options o;
  o.command = argv[1];
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      std::printf("%s", kUsage);
      return 0;
    } else if (a == "--lang") {
      if (!value(o.lang)) return usage("--lang needs a value");
    } else if (a == "--data") {
      if (!value(o.data)) return usage("--data needs a value");
    } else if (a == "--level" && o.command == "grammar") {
      if (!value(v)) return usage("--level needs a value");
      if (v == "spelling") o.function = 12;
      else if (v == "grammar") o.function = 13;
      else if (v == "style") o.function = 14;
      else return usage("unknown level " + v);
    } else if (a == "--spell-only" && o.command == "grammar") {
      o.spellOnly = true;
    } else if (a == "--off" && o.command == "grammar") {
      if (!value(v)) return usage("--off needs CLASS.SUBTYPE");
      char* end = nullptr;
      const long c = std::strtol(v.c_str(), &end, 10);
      long t = 0;
      // 7.2 gives class 7 and subtype 2; a plain 7 leaves t at 0, the whole class. Anything left
      // after the numbers is refused.
      if (*end == '.') t = std::strtol(end + 1, &end, 10);
      if (*end != 0 || c < 1 || c > 255 || t < 0 || t > 255) return usage("bad rule " + v);
      o.off.emplace_back(static_cast<int>(c), static_cast<int>(t));
    } else if (a == "--dict" && o.command == "grammar") {
      if (!value(o.dict)) return usage("--dict needs a file");
    } else if (a == "--max-words" && o.command == "grammar") {
      if (!value(v)) return usage("--max-words needs a number");
      char* end = nullptr;
      const long n = std::strtol(v.c_str(), &end, 10);
      if (*end != 0 || n < 0 || n > 32767) return usage("bad number " + v);
      o.maxWords = static_cast<int16_t>(n);
    } else {
      return usage("unknown argument " + a);
    }
  }
  const LanguageFiles* files = language_of(o.lang);
  if (files == nullptr) return usage("unknown language (en-US or en-GB): " + o.lang);
  // Set before any text is converted. Each switch is assigned and not just turned on, so at most
  // one of the three is on afterwards.
  use_code_page_8859_7(files->language == 15);  // Greek crosses in ISO 8859-7
  use_code_page_8859_2(files->language == 1);   // Czech in ISO 8859-2
  use_code_page_8859_5(files->language == 2);   // Russian in ISO 8859-5
  engineLanguage = files->language;
  if (o.data.empty()) {
    // --data comes first, then a LINGU_DATA that is not empty, then the caller's default.
    const char* env = std::getenv("LINGU_DATA");
    o.data = env != nullptr && env[0] != 0 ? env : defaultData;
  }
  std::string error;
  std::unique_ptr<Speller> speller = Speller::open(o.data, *files, error);
  if (speller == nullptr) {
    std::fprintf(stderr, "lingu: %s\n", error.c_str());
    return 2;
  }
  return o.command == "rules" ? run_rules(*speller) : run_grammar(*speller, o);
}

}  // namespace lingu::host
