// Compiles a display description: named codes, the automaton's states with
// their character rows, the grammar's programs and states with their
// transitions, into the little-endian tables of entry sub-blocks 80 and 90.
#include "tools/lingu-build/thesaurus_display.h"

#include <cstdint>
#include <map>
#include <sstream>
#include <stdexcept>

namespace lingu::build {
namespace {

// The work runs in two stages: compile first reads the whole text into lists of automaton states,
// grammar states and program bytes, then lays them out as two byte tables. Names are looked up
// only in the second stage, so a state, code or program may be used above the line that defines
// it. words_of splits each line, and program_line turns one step of a program into bytes while
// compile tracks the section and the open program. Errors tied to a source line travel as a
// Failure, which compile_display turns into a message with the line number.
struct Failure : std::runtime_error {
  size_t line;
  Failure(size_t l, const std::string& m) : std::runtime_error(m), line(l) {}
};

// Splits at blanks, tabs and carriage returns, so text with CRLF line ends reads the same. An
// empty result stands for a blank or comment line, which compile skips.
std::vector<std::string> words_of(const std::string& line, size_t number) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
      ++i;
    } else if (line[i] == '#') {
      // A comment starts only where a word could start: in a#b the mark belongs to the word, and
      // inside quotes it is plain text.
      break;
    } else if (line[i] == '"') {
      // The opening quote stays on the word and the closing one is dropped. The callers tell a
      // literal from a bare word by this first byte, so "end" in quotes does not close a program.
      std::string w = "\"";
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char c = line[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        if (c == '\\' && i < line.size()) {
          char e = line[i++];
          if (e == 'n') c = '\n';
          else if (e == 't') c = '\t';
          else if (e == 's') c = ' ';
          else if (e == 'x' && i + 1 < line.size()) {
            c = static_cast<char>(std::stoi(line.substr(i, 2), nullptr, 16));
            i += 2;
          } else c = e;
        }
        w += c;
      }
      if (!closed) throw Failure(number, "a quoted text without its closing quote");
      words.push_back(w);
    } else {
      size_t j = i;
      while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
      std::string w = line.substr(i, j - i);
      // "a, b" and "on X : Y" separate their words with commas and colons.
      while (!w.empty() && w.back() == ',') w.pop_back();
      // A comma standing alone shrinks to nothing and leaves no word. Colons are kept, as the "on"
      // lines need them to find the end of the code set.
      if (!w.empty()) words.push_back(w);
      i = j;
    }
  }
  return words;
}

// Base 0 lets the prefix choose the base: 16, 0x10 and 020 are the same value. The check of the
// used length refuses trailing characters, so 12x is an error and not 12.
long number_of(const std::string& w, size_t line) {
  try {
    size_t used = 0;
    long v = std::stol(w, &used, 0);
    if (used != w.size()) throw std::invalid_argument(w);
    return v;
  } catch (const std::exception&) {
    throw Failure(line, "not a number: " + w);
  }
}

// One row of a state: the characters it matches and where it leads. With `accept` the target names
// a code, without it a state.
struct AutomatonRow {
  std::string chars;      // empty: the default entry
  std::string target;
  bool accept = false;
  size_t line = 0;
};
struct AutomatonState {
  std::string name;
  std::vector<AutomatonRow> rows;
  size_t line = 0;
};
// `set` holds the codes that select the transition, `symbols` the states and codes it expands to.
// The symbols may be empty, the set may not.
struct Transition {
  std::vector<std::string> set, symbols;
  size_t line = 0;
};
// An empty `entry` or `exit` means that the state runs no program there; it is written as offset
// 0.
struct GrammarState {
  std::string name, entry, exit;
  std::vector<Transition> transitions;
  size_t line = 0;
};
struct Program {
  std::vector<unsigned char> bytes;
  bool ended = false;
  size_t line = 0;
};

// Low byte first: 0x1234 becomes 34 12. Offsets and counts of both tables pass through here, so a
// value that outgrows 16 bits stops the build and does not wrap. This error carries no source
// line.
void le16(std::vector<unsigned char>& v, uint32_t value) {
  if (value > 0xFFFF) throw std::runtime_error("a display table is too large");
  v.push_back(static_cast<unsigned char>(value & 0xFF));
  v.push_back(static_cast<unsigned char>(value >> 8));
}

// A name gives a single bit. Several modes at once need the number: 3 is bold and italic together.
uint8_t mode_mask(const std::string& w, size_t line) {
  static const std::map<std::string, uint8_t> names = {
      {"bold", 0x01}, {"italic", 0x02}, {"underline", 0x04}, {"strike", 0x08}, {"super", 0x10},
      {"sub", 0x20}, {"smallcaps", 0x40}, {"hidden", 0x80}};
  auto it = names.find(w);
  if (it != names.end()) return it->second;
  long v = number_of(w, line);
  if (v < 0 || v > 255) throw Failure(line, "a mode mask is 0 to 255");
  return static_cast<uint8_t>(v);
}

// Appends the bytes of one step to the program. The first word chooses the step and `need` counts
// that word too, so a step with one argument needs 2.
void program_line(Program& p, const std::vector<std::string>& w, size_t line) {
  auto& b = p.bytes;
  const std::string& op = w[0];
  auto need = [&](size_t n) {
    if (w.size() != n) throw Failure(line, "wrong number of words for " + op);
  };
  // Range check before the cast to a byte; callers pass 15 where the value must fit into half a
  // byte and 255 where it has a byte of its own.
  auto small = [&](const std::string& s, long max) {
    long v = number_of(s, line);
    if (v < 0 || v > max) throw Failure(line, "out of range: " + s);
    return static_cast<unsigned char>(v);
  };
  if (op[0] == '"') {
    need(1);
    std::string text = op.substr(1);
    if (text.empty() || text.size() > 63) throw Failure(line, "a literal holds 1 to 63 bytes");
    // The length shares its byte with the two top bits, which leaves six bits and the limit of 63.
    // "abc" becomes C3 61 62 63.
    b.push_back(static_cast<unsigned char>(0xC0 | text.size()));
    b.insert(b.end(), text.begin(), text.end());
  } else if (op == "set-modes" || op == "mode-off" || op == "mode-on") {
    need(2);
    b.push_back(op == "set-modes" ? 0x03 : op == "mode-off" ? 0x04 : 0x05);
    b.push_back(mode_mask(w[1], line));
  } else if (op == "group-start") {
    need(1);
    b.push_back(0x06);
  } else if (op == "group-end") {
    need(1);
    b.push_back(0x07);
  } else if (op == "no-space") {
    need(1);
    b.push_back(0x08);
  } else if (op == "skip-next") {
    need(1);
    b.push_back(0x09);
  } else if (op == "break") {
    need(1);
    b.push_back(0x0A);
  } else if (op == "breaks-on" || op == "breaks-off") {
    need(1);
    b.push_back(op == "breaks-on" ? 0x0B : 0x0C);
  } else if (op == "emit-line") {
    need(1);
    b.insert(b.end(), {0x0D, 0x10, 0x00});
  } else if (op == "emit-special") {
    need(2);
    unsigned char s = small(w[1], 255);
    b.insert(b.end(), {0x0D, 0x1D, s});
  } else if (op == "class") {
    need(2);
    unsigned char c = small(w[1], 255);
    // Classes below 16 fit into the step byte, larger ones need a second byte: class 5 is 15 and
    // class 20 is 0F 14 in hexadecimal.
    if (c < 16) b.push_back(static_cast<unsigned char>(0x10 | c));
    else b.insert(b.end(), {0x0F, c});
  } else if (op == "number") {
    need(3);
    static const std::map<std::string, unsigned char> formats = {
        {"decimal", 2}, {"upper-roman", 3}, {"lower-roman", 4}, {"upper-letter", 5},
        {"lower-letter", 6}};
    auto f = formats.find(w[2]);
    if (f == formats.end()) throw Failure(line, "unknown number format: " + w[2]);
    // The format goes into the upper half of the byte and the counter into the lower: number 3
    // lower-roman gives 0x43.
    b.push_back(static_cast<unsigned char>(f->second << 4 | small(w[1], 15)));
  } else if (op == "counter") {
    need(4);
    unsigned char n = small(w[1], 15), v = small(w[3], 255);
    // 0 serves as the mark for an unknown operator, as none of the three real bases is 0. counter
    // 2 + 1 becomes 92 00 01.
    unsigned char base = w[2] == "=" ? 0x80 : w[2] == "+" ? 0x90 : w[2] == "-" ? 0xA0 : 0;
    if (base == 0) throw Failure(line, "counter N = V, counter N + V or counter N - V");
    b.insert(b.end(), {static_cast<unsigned char>(base | n), 0, v});
  } else {
    throw Failure(line, "unknown program step: " + op);
  }
}

// Throws at the first error. The automaton table is stored in `out` before the grammar is laid
// out, so a failure can leave `out` half filled.
void compile(const std::string& text, DisplayTables* out) {
  std::map<std::string, uint32_t> codes = {{"text1", 0x0100}, {"text2", 0x0200}, {"text3", 0x0300},
                                           {"text4", 0x0400}, {"line", 0x1000}};
  std::vector<AutomatonState> automaton;
  std::vector<GrammarState> grammar;
  std::map<std::string, Program> programs;
  std::vector<std::string> programOrder;
  enum { kNone, kAutomaton, kGrammar } section = kNone;
  // Points into `programs` while the lines of a program are read. Elements of a std::map stay
  // where they are when others are added, which a vector would not promise.
  Program* open = nullptr;
  std::string openName;
  std::istringstream in(text);
  std::string raw;
  size_t number = 0;
  while (std::getline(in, raw)) {
    ++number;
    std::vector<std::string> w = words_of(raw, number);
    if (w.empty()) continue;
    if (open != nullptr) {
      if (w[0] == "end" && w.size() == 1) {
        open->ended = true;
        // A zero byte closes each program, since the programs are stored one after another without
        // their lengths.
        open->bytes.push_back(0);
        open = nullptr;
        continue;
      }
      // None of these words is a program step, so meeting one means that the "end" was forgotten.
      // The error names the line where the program began, which is more useful than the current
      // one.
      if (w[0] == "program" || w[0] == "state" || w[0] == "automaton" || w[0] == "grammar")
        throw Failure(open->line, "program " + openName + " without end");
      program_line(*open, w, number);
      continue;
    }
    if (w[0] == "code") {
      if (w.size() != 3) throw Failure(number, "code NAME VALUE");
      long v = number_of(w[2], number);
      // 1 is taken by "text", and from 0x2000 on a code would collide with the accept bit of the
      // automaton rows. A later line for the same name replaces the earlier value, the built-in
      // names included.
      if (v < 2 || v >= 0x2000) throw Failure(number, "a code is 2 to 0x1FFF");
      codes[w[1]] = static_cast<uint32_t>(v);
    } else if (w[0] == "automaton" && w.size() == 1) {
      section = kAutomaton;
    } else if (w[0] == "grammar" && w.size() == 1) {
      section = kGrammar;
    } else if (w[0] == "program" && section == kGrammar) {
      if (w.size() != 2) throw Failure(number, "program NAME");
      if (programs.count(w[1])) throw Failure(number, "program " + w[1] + " given twice");
      open = &programs[w[1]];
      open->line = number;
      openName = w[1];
      programOrder.push_back(w[1]);
    } else if (w[0] == "state" && section == kAutomaton) {
      if (w.size() != 2) throw Failure(number, "state NAME");
      automaton.push_back({w[1], {}, number});
    } else if (w[0] == "state" && section == kGrammar) {
      GrammarState s;
      s.name = w.size() >= 2 ? w[1] : "";
      s.line = number;
      for (size_t i = 2; i + 1 < w.size(); i += 2) {
        if (w[i] == "entry") s.entry = w[i + 1];
        else if (w[i] == "exit") s.exit = w[i + 1];
        else throw Failure(number, "state NAME [entry PROGRAM] [exit PROGRAM]");
      }
      // The word "state", the name and each option pair give an even number of words. The loop
      // above passes over a last word without a partner, and this test catches it.
      if (s.name.empty() || w.size() % 2 != 0) throw Failure(number, "state NAME [entry PROGRAM] [exit PROGRAM]");
      grammar.push_back(s);
    } else if (section == kAutomaton && !automaton.empty()) {
      AutomatonRow r;
      r.line = number;
      size_t at = 1;
      if (w[0] == "default") {
        r.chars.clear();
      } else if (w[0][0] == '"' && w[0].size() > 1) {
        // An empty set is refused because empty `chars` already means the default row. NUL is
        // refused because it ends a set in the pool.
        r.chars = w[0].substr(1);
        if (r.chars.find('\0') != std::string::npos) throw Failure(number, "a set cannot hold NUL");
      } else {
        throw Failure(number, "a row is \"CHARACTERS\" TARGET or default TARGET");
      }
      if (at < w.size() && w[at] == "accept") {
        r.accept = true;
        ++at;
      }
      if (at + 1 != w.size()) throw Failure(number, "a row names one target");
      r.target = w[at];
      automaton.back().rows.push_back(r);
    } else if (section == kGrammar && !grammar.empty() && w[0] == "on") {
      Transition t;
      t.line = number;
      size_t i = 1;
      // The set ends at a colon that stands alone or closes a word, so "on a, b : c" and "on a, b:
      // c" read alike. In "on a :b" the colon begins a word and is not found, which is an error.
      for (; i < w.size() && w[i] != ":"; ++i) {
        std::string item = w[i];
        if (!item.empty() && item.back() == ':') {
          item.pop_back();
          if (!item.empty()) t.set.push_back(item);
          break;
        }
        t.set.push_back(item);
      }
      if (i >= w.size()) throw Failure(number, "on CODES : SYMBOLS");
      for (++i; i < w.size(); ++i) t.symbols.push_back(w[i]);
      if (t.set.empty()) throw Failure(number, "a transition names at least one code");
      grammar.back().transitions.push_back(t);
    } else {
      throw Failure(number, "unexpected line");
    }
  }
  if (open != nullptr) throw Failure(open->line, "program " + openName + " without end");
  if (automaton.empty()) throw Failure(number, "no automaton states");
  if (grammar.empty()) throw Failure(number, "no grammar states");

  // Sub-block 80: rows in state order, each state's default entry last.
  std::map<std::string, uint32_t> stateIndex;
  uint32_t entries = 0;
  for (const auto& s : automaton) {
    if (stateIndex.count(s.name)) throw Failure(s.line, "state " + s.name + " given twice");
    // A state is known by the number of its first row. If the first state has 3 rows and the
    // second 2, their numbers are 0 and 3, and a third state would start at 5.
    stateIndex[s.name] = entries;
    size_t defaults = 0;
    for (const auto& r : s.rows) defaults += r.chars.empty();
    // A state without rows has no default, so the first test already fails and back() is not
    // called on an empty vector.
    if (defaults != 1 || !s.rows.back().chars.empty())
      throw Failure(s.line, "state " + s.name + " needs one default entry, as its last row");
    entries += static_cast<uint32_t>(s.rows.size());
  }
  if (entries >= 0x2000) throw Failure(number, "too many automaton rows");
  std::vector<unsigned char> pool(1, 0);   // offset 0: the empty set
  std::vector<unsigned char> rows;
  for (const auto& s : automaton)
    for (const auto& r : s.rows) {
      uint32_t at = 0;
      if (!r.chars.empty()) {
        // Sets follow each other with a closing NUL. After the lone NUL at offset 0, "ab" starts
        // at 1 and the next set at 4.
        at = static_cast<uint32_t>(pool.size());
        pool.insert(pool.end(), r.chars.begin(), r.chars.end());
        pool.push_back(0);
      }
      uint32_t target;
      if (r.accept) {
        auto c = codes.find(r.target);
        if (c == codes.end()) throw Failure(r.line, "unknown code: " + r.target);
        // The bit 0x2000 tells an accepted code from a row number: code 0x0100 is stored as
        // 0x2100. This needs both codes and row numbers to stay below 0x2000, which the checks
        // above ensure.
        target = 0x2000 | c->second;
      } else {
        auto st = stateIndex.find(r.target);
        if (st == stateIndex.end()) throw Failure(r.line, "unknown state: " + r.target);
        target = st->second;
      }
      le16(rows, at);
      le16(rows, target);
    }
  auto& a = out->automaton;
  a.clear();
  // The header takes 8 bytes: the row count, the pool size and four zero bytes. The rows of 4
  // bytes each come next, then the pool.
  le16(a, entries);
  le16(a, static_cast<uint32_t>(pool.size()));
  a.insert(a.end(), 4, 0);
  a.insert(a.end(), rows.begin(), rows.end());
  a.insert(a.end(), pool.begin(), pool.end());

  // Sub-block 90.
  std::vector<unsigned char> programBytes(1, 0);   // offset 0 means none
  std::map<std::string, uint32_t> programAt;
  // Follows the order of the source; going through the map would sort the programs by name.
  for (const auto& name : programOrder) {
    programAt[name] = static_cast<uint32_t>(programBytes.size());
    const auto& bytes = programs[name].bytes;
    programBytes.insert(programBytes.end(), bytes.begin(), bytes.end());
  }
  if (programBytes.size() >= 16384) throw Failure(number, "the programs are too long");
  std::map<std::string, uint32_t> grammarIndex;
  for (size_t i = 0; i < grammar.size(); ++i) {
    if (grammarIndex.count(grammar[i].name)) throw Failure(grammar[i].line, "state " + grammar[i].name + " given twice");
    // Numbers from 16384 up keep states apart from codes, which end at 0x1FFF, so one symbol value
    // tells which of the two it is.
    grammarIndex[grammar[i].name] = static_cast<uint32_t>(16384 + i);
  }
  std::vector<unsigned char> states, transitions, sets, sequences;
  uint32_t setCount = 0, sequenceCount = 0, transitionCount = 0;
  auto program_of = [&](const std::string& name, size_t line) -> uint32_t {
    if (name.empty()) return 0;
    auto p = programAt.find(name);
    if (p == programAt.end()) throw Failure(line, "unknown program: " + name);
    return p->second;
  };
  for (const auto& s : grammar) {
    // Four values per state: the number of its transitions, the index of its first one, and the
    // offsets of its entry and exit programs. Its transitions lie together, so the start and the
    // count are enough.
    le16(states, static_cast<uint32_t>(s.transitions.size()));
    le16(states, transitionCount);
    le16(states, program_of(s.entry, s.line));
    le16(states, program_of(s.exit, s.line));
    for (const auto& t : s.transitions) {
      // Both starts count 16-bit values, not bytes. A set of two codes takes three places with its
      // end mark, so the set after it starts 3 further on.
      le16(transitions, setCount);
      le16(transitions, sequenceCount);
      ++transitionCount;
      for (const auto& c : t.set) {
        uint32_t v;
        // "text" and "end" are tested first and win over a code defined under the same name.
        if (c == "text") v = 1;
        else if (c == "end") v = 65534;
        else if (codes.count(c)) v = codes[c];
        else throw Failure(t.line, "unknown code: " + c);
        le16(sets, v);
        ++setCount;
      }
      le16(sets, 0xFFFF);
      ++setCount;
      for (const auto& sym : t.symbols) {
        uint32_t v;
        if (sym == "text") v = 1;
        else if (grammarIndex.count(sym)) v = grammarIndex[sym];
        else if (codes.count(sym)) v = codes[sym];
        else throw Failure(t.line, "unknown state or code: " + sym);
        le16(sequences, v);
        ++sequenceCount;
      }
      le16(sequences, 0xFFFF);
      ++sequenceCount;
    }
  }
  auto& g = out->grammar;
  g.clear();
  // The header is five counts and 16 zero bytes, 26 bytes in all. It gives the program size before
  // the set count, although the sets are stored before the programs; a change to one order does
  // not carry over to the other.
  le16(g, static_cast<uint32_t>(grammar.size()));
  le16(g, transitionCount);
  le16(g, sequenceCount);
  le16(g, static_cast<uint32_t>(programBytes.size()));
  le16(g, setCount);
  g.insert(g.end(), 16, 0);
  g.insert(g.end(), states.begin(), states.end());
  g.insert(g.end(), transitions.begin(), transitions.end());
  g.insert(g.end(), sequences.begin(), sequences.end());
  g.insert(g.end(), sets.begin(), sets.end());
  g.insert(g.end(), programBytes.begin(), programBytes.end());
  if (a.size() > 0xFFFF || g.size() > 0xFFFF) throw Failure(number, "the display tables are too large");
}

}  // namespace

// `error` is written only on failure, and `out` is complete only when the result is true. Failure
// has to be caught before its base class, or the line number would be lost from the message.
bool compile_display(const std::string& text, const std::string& name, DisplayTables* out,
                     std::string& error) {
  try {
    compile(text, out);
    return true;
  } catch (const Failure& f) {
    error = name + ":" + std::to_string(f.line) + ": " + f.what();
  } catch (const std::exception& e) {
    error = name + ": " + e.what();
  }
  return false;
}

}  // namespace lingu::build
