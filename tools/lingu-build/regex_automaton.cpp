/*
 * Compiles a pattern in three steps: a recursive-descent parser builds a nondeterministic
 * automaton, subset construction makes it deterministic, and an encoder packs the result into a
 * compact byte record. The steps throw on failure, and compile_regex turns that into false and a
 * message. The encoder first tries one-byte references and falls back to two-byte ones. The class
 * table is passed in by the caller and grows across calls, so records compiled with the same table
 * share class numbers.
 */
#include "tools/lingu-build/regex_automaton.h"

#include <map>
#include <set>
#include <stdexcept>

namespace lingu::build {

namespace {

// The two boundaries lie above the byte values, so they act as ordinary transitions and cannot be
// confused with a character.
constexpr int kStart = 256;  // the token-start symbol
constexpr int kEnd = 257;    // the text-end symbol
constexpr int kSymbols = 258;
// Bounds the deterministic automaton, which can grow exponentially with the pattern; the parser
// allows itself about 20 times as many states.
constexpr size_t kMaxStates = 2000;
// Counts the characters that lead to one target, adjacent or not. In the record a class entry
// costs as much as a single character entry, so larger sets save space.
constexpr unsigned kClassAt = 4;  // a run of this many characters to one target becomes a class

using Symbols = std::bitset<kSymbols>;

// A state has free moves, at most one set of symbols leading to `to`, or both; `to` is -1 when it
// consumes nothing.
struct NfaState {
  std::vector<int> epsilon;
  Symbols on;
  int to = -1;
};

// A partial automaton with one entry and one exit. These are indices, since pointers would break
// whenever the state list grows.
struct Fragment {
  int in, out;
};

// One method per precedence level: alternation calls concatenation, that calls repetition, that
// calls atom, and a group in atom starts over at alternation.
class Parser {
 public:
  explicit Parser(const std::string& p) : p_(p) {}
  std::vector<NfaState> states;

  Fragment parse() {
    Fragment f = alternation();
    // Concatenation stops early only at '|' or ')', and alternation consumes the '|', so what is
    // left here begins with an unmatched ')'.
    if (at_ < p_.size()) fail("unexpected '" + std::string(1, p_[at_]) + "'");
    return f;
  }

 private:
  [[noreturn]] void fail(const std::string& why) { throw std::runtime_error(why); }
  int add() {
    if (states.size() > 20 * kMaxStates) fail("the pattern is too large");
    states.emplace_back();
    return static_cast<int>(states.size() - 1);
  }
  bool more() const { return at_ < p_.size(); }
  char peek() const { return p_[at_]; }

  Fragment alternation() {
    Fragment f = concatenation();
    while (more() && peek() == '|') {
      ++at_;
      Fragment g = concatenation();
      const int in = add(), out = add();
      states[in].epsilon = {f.in, g.in};
      states[f.out].epsilon.push_back(out);
      states[g.out].epsilon.push_back(out);
      f = {in, out};
    }
    return f;
  }
  Fragment concatenation() {
    // The empty first state lets an empty branch match nothing, as in "a|" or "()".
    const int start = add();
    Fragment f{start, start};
    while (more() && peek() != '|' && peek() != ')') {
      Fragment g = repetition();
      states[f.out].epsilon.push_back(g.in);
      f.out = g.out;
    }
    return f;
  }
  Fragment repetition() {
    Fragment f = atom();
    // Loops so that operators can be stacked, each wrapping the result of the one before.
    while (more() && (peek() == '*' || peek() == '+' || peek() == '?')) {
      const char op = p_[at_++];
      const int in = add(), out = add();
      states[in].epsilon.push_back(f.in);
      states[f.out].epsilon.push_back(out);
      // This edge bypasses the operand, for '*' and '?'; the next one returns to its start, for
      // '*' and '+'.
      if (op != '+') states[in].epsilon.push_back(out);
      if (op != '?') states[f.out].epsilon.push_back(f.in);
      f = {in, out};
    }
    return f;
  }
  unsigned char literal() {
    const unsigned char c = static_cast<unsigned char>(p_[at_++]);
    if (c >= 0x80 || (c < 0x20 && c != '\t' && c != '\n' && c != '\r'))
      fail("patterns are written in printable ASCII");
    return c;
  }
  Fragment symbols(const Symbols& s) {
    const int in = add(), out = add();
    states[in].on = s;
    states[in].to = out;
    return {in, out};
  }
  Fragment atom() {
    if (!more()) fail("the pattern ends early");
    const char c = peek();
    Symbols s;
    if (c == '(') {
      ++at_;
      Fragment f = alternation();
      if (!more() || peek() != ')') fail("a group is not closed");
      ++at_;
      return f;
    }
    if (c == '*' || c == '+' || c == '?' || c == ')' || c == ']') fail("unexpected '" + std::string(1, c) + "'");
    if (c == '.') {
      ++at_;
      // Any byte from 1 to 255, line ends included, but neither byte 0 nor the boundary symbols.
      for (int k = 1; k < 256; ++k) s.set(k);
      return symbols(s);
    }
    if (c == '<' || c == '>') {
      ++at_;
      s.set(c == '<' ? kStart : kEnd);
      return symbols(s);
    }
    if (c == '[') {
      ++at_;
      bool negate = more() && peek() == '^';
      if (negate) ++at_;
      std::bitset<256> set;
      // A ']' in first place is a member, not the end: "[]a]" holds ']' and 'a'.
      bool first = true;
      while (more() && (peek() != ']' || first)) {
        first = false;
        if (peek() == '\\') ++at_;
        if (!more()) break;
        const unsigned char a = literal();
        unsigned char b = a;
        // A '-' makes a range only when something other than ']' follows it, so "[a-]" holds 'a'
        // and '-'.
        if (more() && peek() == '-' && at_ + 1 < p_.size() && p_[at_ + 1] != ']') {
          ++at_;
          if (peek() == '\\') ++at_;
          if (!more()) break;
          b = literal();
          if (b < a) fail("a range runs backwards");
        }
        for (unsigned k = a; k <= b; ++k) set.set(k);
      }
      if (!more()) fail("a set is not closed");
      ++at_;
      // "[^a]" holds 254 characters: 1 to 255 without 'a'. Bytes from 128 on are included although
      // they cannot be written in a pattern.
      if (negate) {
        set.flip();
        set.reset(0);
      }
      for (int k = 0; k < 256; ++k)
        if (set.test(k)) s.set(k);
      return symbols(s);
    }
    if (c == '\\') {
      ++at_;
      if (!more()) fail("the pattern ends after '\\'");
    }
    // A quoted character stands for itself, so a backslash before n gives the letter n, not a line
    // feed.
    s.set(literal());
    return symbols(s);
  }

  const std::string& p_;
  size_t at_ = 0;
};

struct Dfa {
  std::vector<bool> accepting;
  std::vector<std::map<int, int>> next;  // symbol -> state
};

// Adds what free moves can reach. Only newly inserted states are followed, which ends the walk on
// the loops that '*' and '+' create.
void closure(const std::vector<NfaState>& n, std::set<int>& s) {
  std::vector<int> work(s.begin(), s.end());
  while (!work.empty()) {
    const int k = work.back();
    work.pop_back();
    for (int e : n[k].epsilon)
      if (s.insert(e).second) work.push_back(e);
  }
}

Dfa determinise(const std::vector<NfaState>& n, Fragment f) {
  Dfa d;
  std::map<std::set<int>, int> known;
  std::vector<std::set<int>> sets;
  std::set<int> start{f.in};
  closure(n, start);
  known[start] = 0;
  sets.push_back(start);
  // `sets` is both the numbering of the new states and the work list: sets found in this loop are
  // appended and visited later. The start is state 0, which encode relies on.
  for (size_t k = 0; k < sets.size(); ++k) {
    if (sets.size() > kMaxStates) throw std::runtime_error("the automaton has too many states");
    // A copy, because appending to `sets` below may move its elements.
    const std::set<int> current = sets[k];
    d.accepting.push_back(current.count(f.out) != 0);
    d.next.emplace_back();
    std::map<int, std::set<int>> moves;
    for (int s : current)
      if (n[s].to >= 0)
        for (int sym = 0; sym < kSymbols; ++sym)
          if (n[s].on.test(sym)) moves[sym].insert(n[s].to);
    for (auto& [sym, targets] : moves) {
      closure(n, targets);
      auto found = known.find(targets);
      int id = 0;
      if (found == known.end()) {
        id = static_cast<int>(sets.size());
        known[targets] = id;
        sets.push_back(targets);
      } else {
        id = found->second;
      }
      d.next[k][sym] = id;
    }
  }
  return d;
}

// The record of a DFA with references of width w; false when a reference
// does not fit.
bool encode(const Dfa& d, ClassTable* classes, unsigned w, std::vector<unsigned char>* out) {
  // The first pass settles each state's size and position, the second writes the bytes. They must
  // agree on order and sizes, or the references would point at the wrong places.
  struct Layout {
    unsigned char flags = 0;
    int tokenStart = -1, textEnd = -1, any = -1;
    std::vector<std::pair<unsigned, int>> classEntries, charEntries;
    size_t at = 0;  // position of the flag byte in the record
  };
  std::vector<Layout> states(d.next.size());
  size_t at = 2;
  for (size_t k = 0; k < states.size(); ++k) {
    Layout& l = states[k];
    // Flag bits: 0x80 accepts, 0x40 one target for any character, 0x20 a class list, 0x10 a
    // character list, 0x08 and 0x04 a token-start and a text-end reference.
    if (d.accepting[k]) l.flags |= 0x80;
    std::map<int, std::bitset<256>> byTarget;
    for (const auto& [sym, to] : d.next[k]) {
      if (sym == kStart) l.tokenStart = to;
      else if (sym == kEnd) l.textEnd = to;
      else byTarget[to].set(sym);
    }
    if (l.tokenStart >= 0) l.flags |= 0x08;
    if (l.textEnd >= 0) l.flags |= 0x04;
    std::bitset<256> all;
    for (int c = 1; c < 256; ++c) all.set(c);
    // Byte 0 is masked in on both sides, so it does not matter to the test.
    if (byTarget.size() == 1 && (byTarget.begin()->second | std::bitset<256>(1)) == (all | std::bitset<256>(1))) {
      l.flags |= 0x40;
      l.any = byTarget.begin()->first;
    } else {
      for (const auto& [to, set] : byTarget) {
        if (set.count() >= kClassAt) {
          // Retrying with wider references finds the same sets in the table again, so it adds no
          // classes.
          l.classEntries.emplace_back(classes->number_of(set), to);
        } else {
          for (int c = 0; c < 256; ++c)
            if (set.test(c)) l.charEntries.emplace_back(c, to);
        }
      }
      if (l.classEntries.size() > 255 || l.charEntries.size() > 255)
        throw std::runtime_error("a state has too many transitions");
      if (!l.classEntries.empty()) l.flags |= 0x20;
      if (!l.charEntries.empty()) l.flags |= 0x10;
    }
    // Boundary references stand before the flag byte, and `at` is taken after them, so references
    // to a state point at its flag byte.
    at += w * ((l.tokenStart >= 0) + (l.textEnd >= 0));
    l.at = at;
    at += 1;
    if (l.flags & 0x40) {
      at += w;
    } else {
      at += (l.flags & 0x20 ? 1 : 0) + (l.flags & 0x10 ? 1 : 0);
      at += (1 + w) * (l.classEntries.size() + l.charEntries.size());
    }
  }
  if (at > 0xFFFF) throw std::runtime_error("an automaton is too large");
  const size_t limit = w == 1 ? 0xFF : 0xFFFF;
  for (const Layout& l : states)
    if (l.at - 2 > limit) return false;
  std::vector<unsigned char>& r = *out;
  // Pattern "a" with one-byte references gives 00 01 10 01 61 04 80: the header, then state 0 with
  // one character entry 'a' leading to offset 4, then the accepting state there.
  r.assign(2, 0);
  r[0] = w == 2 ? 0x10 : 0;
  // The start's flag offset in units of w, plus 1. State 0 comes first, so only its own boundary
  // references precede it and the value is 1 to 3.
  r[1] = static_cast<unsigned char>(1 + (states[0].at - 2) / w);
  auto ref = [&](int state) {
    const size_t v = states[state].at - 2;
    if (w == 2) r.push_back(static_cast<unsigned char>(v >> 8));
    r.push_back(static_cast<unsigned char>(v & 0xFF));
  };
  for (const Layout& l : states) {
    if (l.tokenStart >= 0) ref(l.tokenStart);
    if (l.textEnd >= 0) ref(l.textEnd);
    r.push_back(l.flags);
    if (l.flags & 0x40) {
      ref(l.any);
      continue;
    }
    if (l.flags & 0x20) r.push_back(static_cast<unsigned char>(l.classEntries.size()));
    if (l.flags & 0x10) r.push_back(static_cast<unsigned char>(l.charEntries.size()));
    for (const auto& [c, to] : l.classEntries) {
      r.push_back(static_cast<unsigned char>(c));
      ref(to);
    }
    for (const auto& [c, to] : l.charEntries) {
      r.push_back(static_cast<unsigned char>(c));
      ref(to);
    }
  }
  return true;
}

}  // namespace

// Equal sets get the same number, and the limit of 256 keeps numbers within the single byte a
// record gives them.
unsigned ClassTable::number_of(const std::bitset<256>& set) {
  for (size_t k = 0; k < classes.size(); ++k)
    if (classes[k] == set) return static_cast<unsigned>(k);
  if (classes.size() == 256) throw std::runtime_error("more than 256 character classes");
  classes.push_back(set);
  return static_cast<unsigned>(classes.size() - 1);
}

bool compile_regex(const std::string& pattern, ClassTable* classes, std::vector<unsigned char>* record,
                   std::string* error) {
  try {
    Parser parser(pattern);
    const Fragment f = parser.parse();
    const Dfa d = determinise(parser.states, f);
    // The second attempt starts the record afresh. Classes added before a failure stay in the
    // table.
    if (!encode(d, classes, 1, record) && !encode(d, classes, 2, record))
      throw std::runtime_error("an automaton is too large");
    return true;
  } catch (const std::runtime_error& e) {
    *error = std::string("/") + pattern + "/: " + e.what();
    return false;
  }
}

}  // namespace lingu::build
