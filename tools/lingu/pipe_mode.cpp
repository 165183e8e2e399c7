/*
 * Holds a line-by-line conversation over standard input and output: a banner first, then the first
 * character of each line decides whether it is a command or text to check. Added or accepted words
 * go to the session's personal dictionary, or to the session itself when the dictionary refuses
 * them, and remembered verdicts are dropped so that the next check sees the change. Failure
 * messages go to standard error, apart from the answers. When input ends or output fails, the
 * personal dictionary is saved.
 */
#include "tools/lingu/pipe_mode.h"

#include <cstdio>

#include "tools/lingu/encoding.h"
#include "tools/lingu/version.h"

namespace lingu::host {
namespace {

std::string join(const std::vector<std::string>& list) {
  std::string out;
  for (const std::string& p : list) {
    if (!out.empty()) out += ", ";
    out += to_utf8(p);
  }
  return out;
}

// The small letters of a Latin, Greek or Cyrillic capital.
uint32_t small_letter(uint32_t c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 0x20;
  if (c == 0x178) return 0xFF;
  // Capitals and small letters alternate here, with capitals on even numbers: 0x160 (Š) gives
  // 0x161. In the two ranges of the next line capitals are on odd numbers: 0x141 (Ł) gives 0x142.
  if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return c % 2 == 0 ? c + 1 : c;
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return c % 2 == 1 ? c + 1 : c;
  if (c == 0x386) return 0x3AC;
  // Accented Greek capitals lie at differing distances from their small letters: 0x388 gives
  // 0x3AD, 0x38E gives 0x3CD.
  if (c >= 0x388 && c <= 0x38A) return c + 0x25;
  if (c == 0x38C) return 0x3CC;
  if (c == 0x38E || c == 0x38F) return c + 0x3F;
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 0x20;
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;
  return c;
}

// A word (host code) in small letters. Windows-1252 keeps its byte rule;
// the other sets, whose small letters are not all 0x20 above their capitals
// (code page 4250 has Ł, Š, Ż and their kind at 0x91 to 0x9F), go by the
// letters' code points.
std::string small_letters(std::string word) {
  // Both functions are picked by the same tests in the same order, so a byte is decoded and
  // encoded in one set; null stands for the Windows-1252 rule.
  uint32_t (*code)(unsigned char) = code_page_4250_active()     ? code_point_4250
                                    : code_page_8859_7_active() ? code_point_8859_7
                                    : code_page_8859_5_active() ? code_point_8859_5
                                    : code_page_8859_2_active() ? code_point_8859_2
                                                                : nullptr;
  unsigned char (*byte)(uint32_t) = code_page_4250_active()     ? byte_4250
                                    : code_page_8859_7_active() ? byte_8859_7
                                    : code_page_8859_5_active() ? byte_8859_5
                                    : code_page_8859_2_active() ? byte_8859_2
                                                                : nullptr;
  for (char& c : word) {
    const auto b = static_cast<unsigned char>(c);
    if (code == nullptr) {
      if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDE && b != 0xD7)) c = static_cast<char>(b + 0x20);
      continue;
    }
    const uint32_t letter = code(b);
    const unsigned char small = letter != 0 ? byte(small_letter(letter)) : 0;
    // A byte without a code point, or whose small letter has no byte in the set, stays as it is.
    if (small != 0) c = static_cast<char>(small);
  }
  return word;
}

class Pipe {
 public:
  Pipe(Session& session, const std::string& language, const std::string& encoding)
      : s_(session), language_(language), encoding_(encoding) {}

  int run() {
    s_.write_line(kBanner);
    // Output to a pipe is buffered, so without this a client waiting for the banner would hang.
    std::fflush(stdout);
    std::string line;
    while (s_.read_line(stdin, line)) {
      answer(line);
      // The client waits for each answer; when nobody reads them any more
      // the run ends.
      if (std::fflush(stdout) != 0) break;
    }
    save_personal();
    return 0;
  }

 private:
  void answer(const std::string& line) {
    if (line.empty()) return;
    const std::string rest = line.substr(1);
    switch (line[0]) {
      case '*': add(rest, false); return;
      case '&': add(rest, true); return;
      case '@':
        for (const Word& w : s_.words(rest))
          if (s_.personal() == nullptr || !s_.personal()->ignore(w.host)) s_.accept(w.host);
        s_.forget_verdicts();
        return;
      case '#': save_personal(); return;
      case '~': return;
      case '+': s_.tex = true; return;
      case '-': s_.tex = false; return;
      case '!': terse_ = true; return;
      case '%': terse_ = false; return;
      // The '^' is cut off before the check, and the shift of 1 puts it back into the offsets: a
      // word at 4 in the rest is reported at 5.
      case '^': check(rest, 1); return;
      case '$':
        // Only a double '$' starts a setting; a line with a single one is checked as text, its '$'
        // included.
        if (line.size() > 1 && line[1] == '$') {
          setting(line.substr(2));
          return;
        }
        break;
      default: break;
    }
    check(line, 0);
  }

  // "$$" commands; every one that asks for a value gets one line.
  void setting(const std::string& command) {
    if (command == "l") {
      s_.write_line(language_);
    } else if (command.rfind("cr", 0) == 0) {
      const std::string key = trim(command.substr(2));
      if (key == "lang")
        s_.write_line(language_);
      else if (key == "encoding")
        s_.write_line(encoding_);
      else if (key == "personal")
        s_.write_line(s_.personal() != nullptr ? s_.personal()->path() : std::string());
      else {
        std::fprintf(stderr, "lingu: unknown setting \"%s\"\n", key.c_str());
        s_.write_line("");
      }
    } else if (command.rfind("cs", 0) == 0 || command.rfind("ra", 0) == 0) {
      // Settings and replacement pairs change nothing here.
    } else {
      // Nothing goes to standard output here: the client could take an extra line for the answer
      // to its next request.
      std::fprintf(stderr, "lingu: unknown command \"$$%s\"\n", command.c_str());
    }
  }

  static std::string trim(const std::string& s) {
    const size_t from = s.find_first_not_of(" \t");
    if (from == std::string::npos) return std::string();
    const size_t to = s.find_last_not_of(" \t");
    return s.substr(from, to - from + 1);
  }

  void add(const std::string& text, bool small) {
    for (const Word& w : s_.words(text)) {
      std::string word = w.host;
      // "&Frobnicate" is added as frobnicate, which the personal dictionary then also finds for
      // Frobnicate and FROBNICATE.
      if (small) word = small_letters(word);
      if (s_.personal() == nullptr || !s_.personal()->add(word)) s_.accept(word);
      s_.forget_verdicts();
    }
  }

  void save_personal() {
    if (s_.personal() == nullptr) return;
    std::string error;
    // A failed save is only reported; the conversation goes on, and run still returns 0.
    if (!s_.personal()->save(error)) std::fprintf(stderr, "lingu: %s\n", error.c_str());
  }

  // Offsets count the characters of the line as sent, a leading '^'
  // included.
  void check(const std::string& text, size_t shift) {
    for (const Word& w : s_.words(text)) {
      const Speller::Verdict v = s_.check(w, true);
      if (v.kind == Speller::Kind::kFailure)
        std::fprintf(stderr, "lingu: %s: %s\n", w.utf8.c_str(), v.failure.c_str());
      // A word whose check failed is answered like a correct one, so the client keeps its one
      // answer per word and marks no error; in terse mode neither gets a line.
      if (v.kind == Speller::Kind::kCorrect || v.kind == Speller::Kind::kFailure) {
        if (!terse_) s_.write_line("*");
        continue;
      }
      const size_t offset = w.offset + shift;
      if (v.proposals.empty())
        s_.write_line("# " + w.utf8 + " " + std::to_string(offset));
      else
        s_.write_line("& " + w.utf8 + " " + std::to_string(v.proposals.size()) + " " +
                      std::to_string(offset) + ": " + join(v.proposals));
    }
    // Written even when no word got a line, as in terse mode with every word correct: it tells the
    // client that the answers are complete.
    s_.write_line("");
  }

  // The caller's session must outlive this object; run_pipe makes the Pipe as a temporary that
  // ends with the call.
  Session& s_;
  std::string language_;
  std::string encoding_;
  bool terse_ = false;
};

}  // namespace

int run_pipe(Session& session, const std::string& language, const std::string& encoding) {
  return Pipe(session, language, encoding).run();
}

}  // namespace lingu::host
