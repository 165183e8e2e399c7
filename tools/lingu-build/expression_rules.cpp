/*
 * Compiles a text source of token-pattern rules into a binary section and attaches it to a rule
 * file. The parser collects rules and checks what needs the whole rule at the end;
 * build_expression_section then writes one body per national variant in use and a general one. A
 * body holds character classes, automata, action records and a tree of items, in that order, since
 * later parts store 16-bit offsets of earlier ones. Syntax errors come back as a message with a
 * line number, while failures during building throw std::runtime_error.
 */
#include "tools/lingu-build/expression_rules.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "engine/support/byte_order.h"
#include "tools/lingu-build/regex_automaton.h"
#include "tools/lingu-build/rule_part.h"

namespace lingu::build {

namespace {

using Bytes = std::vector<unsigned char>;

constexpr uint32_t kDirExpressionCount = 748;
constexpr uint32_t kDirExpressionAt = 750;
constexpr size_t kHeader = 16;
// The blanks between two tokens: an item of its own, so that the tokens'
// captures hold their text alone.
constexpr const char* kBlanks = "[ \t\r\n]*";

[[noreturn]] void fail(const std::string& why) { throw std::runtime_error(why); }

bool ascii(const std::string& s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

// "$k" or "$a..$b".
bool slot_word(const std::string& w, unsigned* a, unsigned* b) {
  if (w.size() < 2 || w[0] != '$') return false;
  const size_t dots = w.find("..");
  unsigned long x = 0, y = 0;
  if (dots == std::string::npos) {
    if (!parse_number(w.substr(1), 255, &x) || x == 0) return false;
    *a = *b = static_cast<unsigned>(x);
    return true;
  }
  // The first test guarantees that w[dots + 2] exists. In "$2..$4" dots is 2, the second '$' is at
  // 4 and the numbers are "2" and "4".
  if (dots + 3 > w.size() || w[dots + 2] != '$' || !parse_number(w.substr(1, dots - 1), 255, &x) ||
      !parse_number(w.substr(dots + 3), 255, &y) || x == 0 || y == 0)
    return false;
  *a = static_cast<unsigned>(x);
  *b = static_cast<unsigned>(y);
  return true;
}

// A string program from words[at]; false with a message.
bool program(const std::vector<std::string>& w, size_t& at, size_t end,
             std::vector<StringElement>* out, std::string* why) {
  while (at < end) {
    const std::string& word = w[at];
    StringElement e;
    unsigned a = 0, b = 0;
    if (word[0] == '"') {
      e.text = word.substr(1);
      // The comma expression stores the message and returns false in one statement. The limit of
      // 255 comes from the one-byte length that write_program puts before the text.
      if (e.text.size() > 255 || !ascii(e.text)) return *why = "a text has at most 255 ASCII bytes", false;
      ++at;
    } else if (slot_word(word, &a, &b)) {
      e.kind = word.find("..") == std::string::npos ? StringElement::kSlot : StringElement::kTokens;
      e.slot = a;
      e.last = b;
      ++at;
    } else if (word == "sub") {
      if (at + 3 > end || w[at + 1][0] != '"' || w[at + 2][0] != '"')
        return *why = "expected 'sub \"PATTERN\" \"REPLACEMENT\" ELEMENT...'", false;
      e.kind = StringElement::kSubstitute;
      e.text = w[at + 1].substr(1);
      e.replacement = w[at + 2].substr(1);
      if (e.text.empty() || e.text.size() > 255 || e.replacement.size() > 255)
        return *why = "a pattern has 1 to 255 bytes, a replacement at most 255", false;
      at += 3;
      // The substitution takes the rest of the line.
      if (!program(w, at, end, &e.nested, why)) return false;
    } else {
      return *why = "unknown text element '" + word + "'", false;
    }
    out->push_back(e);
    if (out->size() > 255) return *why = "too many text elements", false;
  }
  return true;
}

// The option bits of a national variant; 0 for an unknown name.
uint16_t variant_named(const std::string& name) {
  if (name == "main" || name == "us") return 128;
  if (name == "second" || name == "british") return 64;
  if (name == "third") return 32;
  if (name == "fourth") return 16;
  return 0;
}

void put16(Bytes& b, size_t at, size_t v) {
  // The offsets and counts written through here share this check, so a body that grows past 16
  // bits stops the build instead of wrapping an offset.
  if (v > 0xFFFF) fail("the expression section is larger than 64 KB");
  b[at] = static_cast<unsigned char>(v >> 8);
  b[at + 1] = static_cast<unsigned char>(v & 0xFF);
}
void push16(Bytes& b, size_t v) {
  // The two bytes are added first because put16 overwrites in place and does not extend the
  // vector.
  b.push_back(0);
  b.push_back(0);
  put16(b, b.size() - 2, v);
}

void write_program(Bytes& b, const std::vector<StringElement>& p, unsigned slots) {
  // Programs are written as a count byte and then, for each element, a kind byte with its own
  // payload. The nested program of a substitution has the same form, so the function calls itself
  // for it.
  b.push_back(static_cast<unsigned char>(p.size()));
  for (const StringElement& e : p) {
    // Slots are tested here and not while parsing, since a text line may come before the rule's
    // tokens line. A reference to $4 in a rule of three tokens ends in an exception.
    if ((e.kind == StringElement::kSlot || e.kind == StringElement::kTokens) &&
        (e.slot > slots || e.last > slots))
      fail("a text names a token the rule does not have");
    b.push_back(static_cast<unsigned char>(e.kind));
    switch (e.kind) {
      case StringElement::kLiteral:
        b.push_back(static_cast<unsigned char>(e.text.size()));
        b.insert(b.end(), e.text.begin(), e.text.end());
        break;
      case StringElement::kSlot:
        b.push_back(static_cast<unsigned char>(e.slot));
        break;
      case StringElement::kTokens:
        b.push_back(static_cast<unsigned char>(e.slot));
        b.push_back(static_cast<unsigned char>(e.last));
        break;
      case StringElement::kSubstitute:
        b.push_back(static_cast<unsigned char>(e.text.size()));
        b.insert(b.end(), e.text.begin(), e.text.end());
        b.push_back(static_cast<unsigned char>(e.replacement.size()));
        b.insert(b.end(), e.replacement.begin(), e.replacement.end());
        write_program(b, e.nested, slots);
        break;
    }
  }
}

// A node of the item tree: a token or blank item, shared by the rules whose
// paths begin alike; a final item carries an action.
struct Node {
  size_t automaton = 0;  // offset in the body, 0: jump over one token
  unsigned slot = 0;     // capture slot, 0: none
  int action = -1;       // action index for a final item
  std::vector<std::unique_ptr<Node>> children;
};

// Must equal the number of bytes write_list emits for the item, because the distance to the next
// item is taken from it: 7 without a slot, 8 with one.
size_t item_size(const Node& n) { return 2 + 1 + 2 + (n.slot != 0 ? 1 : 0) + 2; }

// Writes the list of `nodes` at the end of b, then their child lists; the
// offset of the list.
size_t write_list(Bytes& b, const std::vector<std::unique_ptr<Node>>& nodes,
                  const std::vector<size_t>& actionAt) {
  const size_t start = b.size();
  std::vector<size_t> childAt;
  for (size_t k = 0; k < nodes.size(); ++k) {
    const Node& n = *nodes[k];
    const size_t size = item_size(n);
    // A list ends with the item whose distance is 0. Two items with slots start with 8 and 0.
    b.push_back(k + 1 < nodes.size() ? static_cast<unsigned char>(size) : 0);
    unsigned char flags = 0;
    if (n.slot != 0) flags |= 0x01;
    // The flags tell a reader how to take the item: 0x01 announces the slot byte, and 0x08 says
    // that the last field is the offset of an action record and not of a child list.
    if (n.action >= 0) flags |= 0x08;
    b.push_back(flags);
    b.push_back(1);
    push16(b, n.automaton);
    if (n.slot != 0) b.push_back(static_cast<unsigned char>(n.slot));
    childAt.push_back(b.size());
    push16(b, n.action >= 0 ? actionAt[static_cast<size_t>(n.action)] : 0);
  }
  // Child lists are written after the whole list, since an item's distance reaches its neighbour
  // only while the items are contiguous. The field is remembered as an index, not a pointer,
  // because the recursive call may reallocate b.
  for (size_t k = 0; k < nodes.size(); ++k)
    if (nodes[k]->action < 0) put16(b, childAt[k], write_list(b, nodes[k]->children, actionAt));
  return start;
}

}  // namespace

bool parse_expression_source(const std::string& text, ExpressionSource* out, std::string* error) {
  std::istringstream in(text);
  std::string raw;
  int line = 0;
  ExpressionRule* rule = nullptr;
  // Captures the line counter by reference, so the closing checks can report a rule's first line
  // by setting it.
  auto bad = [&](const std::string& why) {
    *error = "line " + std::to_string(line) + ": " + why;
    return false;
  };
  while (std::getline(in, raw)) {
    ++line;
    std::vector<std::string> w;
    if (!split_rule_words(raw, true, &w)) return bad("a text or pattern is not closed");
    if (w.empty()) continue;
    if (w[0] == "expression") {
      const size_t dot = w.size() == 2 ? w[1].find('.') : std::string::npos;
      unsigned long c = 0, s = 0;
      if (dot == std::string::npos || !parse_number(w[1].substr(0, dot), 255, &c) ||
          !parse_number(w[1].substr(dot + 1), 255, &s) || c == 0 || s == 0)
        return bad("expected 'expression CLASS.SUBTYPE'");
      out->rules.emplace_back();
      // Adding a rule may move the vector's storage, so the pointer is taken anew after each
      // addition and lasts until the next expression line.
      rule = &out->rules.back();
      rule->ruleClass = static_cast<uint8_t>(c);
      rule->subtype = static_cast<uint8_t>(s);
      rule->line = line;
      continue;
    }
    if (rule == nullptr) return bad("'" + w[0] + "' before the first expression");
    const std::string& key = w[0];
    std::string why;
    if (key == "tokens") {
      if (w.size() < 2 || w.size() > 65) return bad("a rule has 1 to 64 token patterns");
      for (size_t k = 1; k < w.size(); ++k) {
        // A leading '/' marks a delimited pattern and is dropped, while a bare word is used as the
        // pattern itself. The bare word "*" later becomes a jump over one token.
        std::string p = w[k][0] == '/' ? w[k].substr(1) : w[k];
        if (p.empty()) return bad("an empty token pattern");
        rule->tokens.push_back(p);
      }
    } else if (key == "unless") {
      if (w.size() != 2 || w[1][0] != '/') return bad("expected 'unless /PATTERN/'");
      rule->exception = w[1].substr(1);
    } else if (key == "flag" || key == "span2" || key == "span3") {
      unsigned a = 0, b = 0;
      if (w.size() != 2 || !slot_word(w[1], &a, &b)) return bad("expected '" + key + " $A..$B'");
      // Rows 0, 1 and 2 of the spans belong to flag, span2 and span3. A start of 0 means that the
      // line was not given.
      const int k = key == "flag" ? 0 : key == "span2" ? 1 : 2;
      rule->spans[k][0] = a;
      rule->spans[k][1] = b;
    } else if (key == "alt" || key == "ref" || key == "fill") {
      auto& list = key == "alt" ? rule->alternatives : key == "ref" ? rule->references : rule->fillers;
      // These limits match the action codes in build_body: alternatives take 28 to 30, references
      // 31 to 33 and fillers 34 to 39. A fourth alternative would get the code of the first
      // reference.
      if (list.size() == (key == "fill" ? 6u : 3u)) return bad("too many " + key + " lines");
      std::vector<StringElement> p;
      size_t at = 1;
      if (!program(w, at, w.size(), &p, &why)) return bad(why);
      list.push_back(p);
    } else if (key == "variant") {
      if (w.size() < 2) return bad("expected 'variant NAME...'");
      for (size_t k = 1; k < w.size(); ++k) {
        const uint16_t v = variant_named(w[k]);
        if (v == 0) return bad("unknown variant '" + w[k] + "' (us, british, main, second, third, fourth)");
        // A name and its synonym, such as us and main, give the same bit and are stored once.
        if (std::find(rule->variants.begin(), rule->variants.end(), v) == rule->variants.end())
          rule->variants.push_back(v);
      }
    } else if (key == "mark") {
      unsigned a = 0, b = 0;
      unsigned long bits = 0;
      // A mark applies to one token, so a range with different ends is refused. Whether the token
      // exists is tested in build_body.
      if (w.size() != 3 || !slot_word(w[1], &a, &b) || a != b || !parse_number(w[2], 0xFFFFFFFFul, &bits))
        return bad("expected 'mark $K BITS'");
      rule->marks.emplace_back(a, static_cast<uint32_t>(bits));
    } else {
      return bad("unknown line '" + key + "'");
    }
  }
  // These checks wait until the input ends because a rule's lines may come in any order, so a flag
  // may precede the tokens it names.
  for (const ExpressionRule& r : out->rules) {
    line = r.line;
    if (r.tokens.empty()) return bad("the expression has no tokens");
    if (r.spans[0][0] == 0) return bad("the expression has no 'flag'");
    for (const auto& s : r.spans)
      if (s[0] > r.tokens.size() || s[1] > r.tokens.size())
        return bad("a span names a token the rule does not have");
  }
  return true;
}

namespace {

// The body of one variant, from the rules it holds.
Bytes build_body(const ExpressionSource& s) {
  // The automata of a body share this class table, and compiling can add to it. All patterns are
  // therefore compiled before any class is written.
  ClassTable classes;
  std::vector<Bytes> automata;
  std::map<std::string, size_t> automatonOf;  // pattern -> index
  auto compile = [&](const std::string& pattern, int line) {
    // Equal patterns are compiled once and share an index. Equal indices later mean equal offsets,
    // which is how the item tree recognises a common beginning.
    auto found = automatonOf.find(pattern);
    if (found != automatonOf.end()) return found->second;
    Bytes record;
    std::string error;
    if (!compile_regex(pattern, &classes, &record, &error))
      fail("expression of line " + std::to_string(line) + ": " + error);
    automata.push_back(record);
    automatonOf[pattern] = automata.size() - 1;
    return automata.size() - 1;
  };
  // Every rule's automata: its token patterns, the blanks and its exception.
  struct Compiled {
    std::vector<int> tokens;  // automaton index, -1 for a jump
    int exception = -1;
  };
  std::vector<Compiled> compiled;
  const int blanks = static_cast<int>(compile(kBlanks, 0));
  unsigned highestSlot = 0;
  for (const ExpressionRule& r : s.rules) {
    Compiled c;
    for (size_t k = 0; k < r.tokens.size(); ++k) {
      if (r.tokens[k] == "*") {
        c.tokens.push_back(-1);
        continue;
      }
      // The parentheses capture the token's text. The first token lacks the leading '<', so the
      // same source pattern in first and second place gives two automata, while second and third
      // place share one.
      const std::string pattern = (k == 0 ? "(" : "<(") + r.tokens[k] + ")>";
      c.tokens.push_back(static_cast<int>(compile(pattern, r.line)));
    }
    if (!r.exception.empty()) c.exception = static_cast<int>(compile(r.exception, r.line));
    compiled.push_back(c);
    if (r.tokens.size() > highestSlot) highestSlot = static_cast<unsigned>(r.tokens.size());
  }

  // The header is filled at the end, when its offsets are known. Its 16 bytes also keep every
  // automaton offset above 0, which leaves 0 free to mean a jump.
  Bytes body(kHeader, 0);
  for (const auto& set : classes.classes) {
    // Each class is a bitmap of 32 bytes with one bit per byte value. The letter 'a', code 97, is
    // bit 1 of byte 12.
    const size_t at = body.size();
    body.resize(at + 32, 0);
    for (int c = 0; c < 256; ++c)
      if (set.test(c)) body[at + c / 8] |= static_cast<unsigned char>(1u << (c % 8));
  }
  std::vector<size_t> automatonAt;
  for (const Bytes& a : automata) {
    automatonAt.push_back(body.size());
    body.insert(body.end(), a.begin(), a.end());
  }
  // The action records, one after another.
  const size_t actionsAt = body.size();
  std::vector<size_t> actionAt;
  for (size_t i = 0; i < s.rules.size(); ++i) {
    const ExpressionRule& r = s.rules[i];
    const unsigned slots = static_cast<unsigned>(r.tokens.size());
    actionAt.push_back(body.size());
    // The braces make a vector of one zero byte, not an empty one. That byte is the element count,
    // filled in once the record is complete.
    Bytes a{0};
    unsigned elements = 0;
    if (compiled[i].exception >= 0) {
      a.push_back(23);
      push16(a, automatonAt[static_cast<size_t>(compiled[i].exception)]);
      ++elements;
    }
    a.push_back(24);
    a.push_back(r.ruleClass);
    a.push_back(r.subtype);
    ++elements;
    for (int k = 0; k < 3; ++k) {
      // A missing span2 falls back to the flagged span, while a missing span3 is left out of the
      // record.
      const unsigned* span = r.spans[k][0] != 0 ? r.spans[k] : (k == 1 ? r.spans[0] : nullptr);
      if (span == nullptr) continue;
      a.insert(a.end(), {static_cast<unsigned char>(25 + k), 0, static_cast<unsigned char>(span[0]),
                         static_cast<unsigned char>(span[1])});
      ++elements;
    }
    auto programs = [&](const std::vector<std::vector<StringElement>>& list, unsigned char code) {
      for (size_t k = 0; k < list.size(); ++k) {
        // The code grows with the position in the list, so the third alternative is written as 30.
        a.push_back(static_cast<unsigned char>(code + k));
        write_program(a, list[k], slots);
        ++elements;
      }
    };
    programs(r.alternatives, 28);
    programs(r.references, 31);
    programs(r.fillers, 34);
    for (const auto& [slot, bits] : r.marks) {
      if (slot > slots) fail("a mark names a token the rule does not have");
      a.insert(a.end(), {42, static_cast<unsigned char>(slot), static_cast<unsigned char>(bits >> 24),
                         static_cast<unsigned char>(bits >> 16), static_cast<unsigned char>(bits >> 8),
                         static_cast<unsigned char>(bits)});
      ++elements;
    }
    // The other element kinds add up to at most 17, so a long list of marks is what can exceed the
    // one-byte count.
    if (elements > 255) fail("an expression has too many actions");
    a[0] = static_cast<unsigned char>(elements);
    body.insert(body.end(), a.begin(), a.end());
  }

  // The item tree: token items (capturing slot k) with blank items between
  // them; rules that begin alike share their first items.
  std::vector<std::unique_ptr<Node>> root;
  for (size_t i = 0; i < s.rules.size(); ++i) {
    // Points at the child list to extend next. Nodes are held through unique_ptr, so a growing
    // list moves the pointers but not the nodes, and this address stays valid.
    std::vector<std::unique_ptr<Node>>* list = &root;
    const auto& tokens = compiled[i].tokens;
    for (size_t k = 0; k < tokens.size(); ++k) {
      const bool last = k + 1 == tokens.size();
      // The first token adds one item, each later token two: the blanks without a slot, then the
      // token in slot k + 1.
      for (int pass = 0; pass < (k == 0 ? 1 : 2); ++pass) {
        Node want;
        const bool blank = k > 0 && pass == 0;
        want.automaton = blank ? automatonAt[static_cast<size_t>(blanks)]
                               : tokens[k] < 0 ? 0 : automatonAt[static_cast<size_t>(tokens[k])];
        want.slot = blank ? 0 : static_cast<unsigned>(k + 1);
        const bool final = last && !blank;
        Node* found = nullptr;
        if (!final)
          for (auto& n : *list)
            if (n->action < 0 && n->automaton == want.automaton && n->slot == want.slot) found = n.get();
        if (found == nullptr) {
          list->push_back(std::make_unique<Node>(std::move(want)));
          found = list->back().get();
          // The action is the rule's index, which write_list turns into a body offset through
          // actionAt. That works because both follow the order of s.rules.
          if (final) found->action = static_cast<int>(i);
        }
        list = &found->children;
      }
    }
  }
  // A body without rules keeps 0 here, since no list is written.
  size_t rootAt = 0;
  if (!root.empty()) rootAt = write_list(body, root, actionAt);
  put16(body, 4, rootAt);
  body[7] = static_cast<unsigned char>(highestSlot);
  put16(body, 8, actionsAt);
  put16(body, 10, s.rules.size());
  if (body.size() > 0xFFFF) fail("the expression section is larger than 64 KB");
  return body;
}

// The rules for option variant v (0: the general rules alone), each with a
// header {u16 variant, u32 length} in front of its body.
void append_variant(Bytes& section, const ExpressionSource& s, uint16_t v) {
  ExpressionSource chosen;
  // A named variant repeats the general rules beside its own, because a database loads a single
  // body. For v = 0 the search finds nothing, as the parser stores no variant 0.
  for (const ExpressionRule& r : s.rules)
    if (r.variants.empty() || std::find(r.variants.begin(), r.variants.end(), v) != r.variants.end())
      chosen.rules.push_back(r);
  const Bytes body = build_body(chosen);
  const uint32_t length = static_cast<uint32_t>(body.size());
  const unsigned char header[6] = {static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v),
                                   static_cast<unsigned char>(length >> 24),
                                   static_cast<unsigned char>(length >> 16),
                                   static_cast<unsigned char>(length >> 8),
                                   static_cast<unsigned char>(length)};
  section.insert(section.end(), header, header + 6);
  section.insert(section.end(), body.begin(), body.end());
}

// The variants of a section, counted through their headers.
uint16_t variant_count(const Bytes& section) {
  size_t at = 0;
  uint16_t count = 0;
  while (at + 6 <= section.size()) {
    // The stored length excludes the six header bytes. Bodies of 100 and 50 bytes are counted at 0
    // and 106, and the walk must end exactly at 162.
    at += 6 + size_t{read_be32(section.data() + at + 2)};
    ++count;
  }
  if (at != section.size()) fail("the expression section's variants do not add up");
  return count;
}

}  // namespace

Bytes build_expression_section(const ExpressionSource& s) {
  // A database loads the first variant equal to its options, else a last
  // variant 0: the named variants come first, the general one last.
  Bytes section;
  for (const uint16_t v : {uint16_t{128}, uint16_t{64}, uint16_t{32}, uint16_t{16}})
    for (const ExpressionRule& r : s.rules)
      if (std::find(r.variants.begin(), r.variants.end(), v) != r.variants.end()) {
        // The break keeps a variant with several rules from being written more than once. A
        // variant that no rule names gets no body of its own.
        append_variant(section, s, v);
        break;
      }
  append_variant(section, s, 0);
  return section;
}

void append_expression_section(Bytes& file, const Bytes& section) {
  const size_t directory = rule_directory(file);
  const size_t at = file.size();
  // The directory holds a 32-bit offset from the start of the file, so the limit is tested before
  // anything is appended. The data pointer is fetched anew below because the insert may reallocate
  // the file.
  if (at + section.size() > 0xFFFFFFFFu) fail("the file is too large");
  file.insert(file.end(), section.begin(), section.end());
  write_be16(file.data() + directory + kDirExpressionCount, variant_count(section));
  write_be32(file.data() + directory + kDirExpressionAt, static_cast<uint32_t>(at));
}

}  // namespace lingu::build
