/*
 * Turns the text form of triggered rules into binary sections in two stages. The parser reads one
 * keyword per line into rule objects and compiles each condition line to byte code on the way.
 * Assembly then sorts the rules by class and subtype, lays their records out class by class, and
 * builds a hashed table for word triggers and linked chains for macro triggers. Both trigger
 * structures point at a rule by its class and its offset within that class, so the records must be
 * laid out before either is built. Parsing reports a failure through its return value and an error
 * string, while assembly throws.
 */
#include "tools/lingu-build/trigger_rules.h"
#include "tools/lingu-build/rule_part.h"

#include <algorithm>
#include <map>
#include <sstream>
#include <stdexcept>

#include "engine/grammar/rule_engine.h"
#include "engine/support/byte_order.h"
#include "engine/support/hash.h"

namespace lingu::build {
using lingu::kPrTemplateKey;
using lingu::predicate_operands;

namespace {

using Bytes = std::vector<unsigned char>;

[[noreturn]] void fail(const std::string& why) { throw std::runtime_error(why); }

// Carriage returns count as blanks, so a source with CRLF line ends parses the same as one
// without. A string of blanks alone becomes empty.
std::string trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  const size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

// A text in double quotes keeps its blanks.
std::string unquote(const std::string& s) {
  // The length test stops a lone quote mark from serving as both the opening and the closing one.
  return s.size() >= 2 && s.front() == '"' && s.back() == '"' ? s.substr(1, s.size() - 2) : s;
}

// Accepts plain decimal digits only, with no sign or blanks. The five-digit limit keeps the sum at
// 99999 or less, so it cannot overflow before it is compared with max. On failure *out keeps its
// old value, which lets callers preset a default.
bool number(const std::string& s, unsigned max, unsigned* out) {
  if (s.empty() || s.size() > 5) return false;
  unsigned v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<unsigned>(c - '0');
  }
  if (v > max) return false;
  *out = v;
  return true;
}

// The word must not be empty: the third argument is the index of its last character, which would
// become -1. Callers get their words from blank-separated tokens or check for emptiness first.
void hash_of(const std::string& word, uint16_t* h, uint16_t* x) {
  const auto* w = reinterpret_cast<const unsigned char*>(word.data());
  SLfun(w, 0, static_cast<int16_t>(word.size() - 1), h, x);
}

// Takes 32 bits so that an oversized value is caught here instead of being cut off silently by the
// narrowing below.
void put16(Bytes& b, size_t at, uint32_t v) {
  if (v > 0xFFFF) fail("a triggered-rule section does not fit its 16-bit field");
  write_be16(b.data() + at, static_cast<uint16_t>(v));
}

// One token of a condition program: an item, an operator or a step.
bool compile_token(const std::string& tok, Bytes& code, std::string* error) {
  // Operators share the base 0x20 and set at least one of the three low bits, which steps leave
  // clear. For example "&~" gives 0x20 | 0x01 | 0x04 = 0x25.
  if (tok == "&" || tok == "|" || tok == "~" || tok == "&~" || tok == "|~") {
    unsigned char op = 0x20;
    if (tok[0] == '&') op |= 0x01;
    if (tok[0] == '|') op |= 0x02;
    if (tok.back() == '~') op |= 0x04;
    code.push_back(op);
    return true;
  }
  // A step may carry '?' and then a slot from 1 to 3 in brackets. The slot goes in a second byte,
  // announced by bit 0x80. For example ">?[2]" gives 0x28 | 0x10 | 0x80 = 0xB8, then 0x02.
  if (tok[0] == '>' || tok[0] == '<') {
    unsigned char op = tok[0] == '>' ? 0x28 : 0x20;
    size_t i = 1;
    if (i < tok.size() && tok[i] == '?') {
      op |= 0x10;
      ++i;
    }
    unsigned slot = 0;
    if (i < tok.size()) {
      if (tok[i] != '[' || tok.back() != ']' || !number(tok.substr(i + 1, tok.size() - i - 2), 3, &slot) ||
          slot == 0) {
        *error = "bad step '" + tok + "'";
        return false;
      }
      op |= 0x80;
    }
    code.push_back(op);
    if (op & 0x80) code.push_back(static_cast<unsigned char>(slot));
    return true;
  }
  unsigned char flags = 0;
  size_t i = 0;
  // Prefixes may come in either order. A repeated one sets the same bit again and does not cancel
  // it.
  for (; i < tok.size() && (tok[i] == '^' || tok[i] == '!'); ++i) flags |= tok[i] == '^' ? 0x80 : 0x10;
  const std::string body = tok.substr(i);
  // A 'p' followed by a digit commits the token to being a predicate, so "p2x" is an error and not
  // a word form.
  if (body.size() >= 2 && body[0] == 'p' && body[1] >= '0' && body[1] <= '9') {
    const size_t colon = body.find(':');
    unsigned p = 0;
    unsigned operand = 0;
    // The limit 4095 is 12 bits: the upper four share the first byte with the flags and the 0x40
    // mark.
    if (!number(body.substr(1, colon == std::string::npos ? std::string::npos : colon - 1), 4095, &p) ||
        p == 0) {
      *error = "bad predicate '" + tok + "'";
      return false;
    }
    // The emitted bytes have no mark that says whether an operand follows, so the source must
    // agree with what the predicate is declared to take. Otherwise a reader would lose its place
    // in the code.
    const bool wants = predicate_operands(static_cast<uint16_t>(p)) != 0;
    if (wants != (colon != std::string::npos) ||
        (wants && !number(body.substr(colon + 1), 255, &operand))) {
      *error = "predicate " + std::to_string(p) + (wants ? " takes" : " takes no") + " operand";
      return false;
    }
    // For example "!p300:5", if that predicate takes an operand, gives 0x40 | 0x10 | 0x01 = 0x51,
    // then 0x2C and 0x05.
    code.push_back(static_cast<unsigned char>(0x40 | flags | (p >> 8)));
    code.push_back(static_cast<unsigned char>(p & 0xFF));
    if (wants) code.push_back(static_cast<unsigned char>(operand));
    return true;
  }
  // A word form, or a literal affix: "+ing" (an ending) or "un+" (a beginning).
  if (body.empty() || body.size() > 63) {
    *error = "bad word form '" + tok + "'";
    return false;
  }
  uint16_t h = 0;
  uint16_t x = 0;
  // The hash covers the whole body, including the '+' of an affix.
  hash_of(body, &h, &x);
  // A '+' standing alone fails both size tests and is compiled as an ordinary word form.
  const bool ending = body.size() > 1 && body[0] == '+';
  const bool leading = body.size() > 1 && body.back() == '+';
  // Only the low 12 bits of h and the low 7 bits of x are kept. Bit 0x80 of the third byte
  // announces the extra affix byte.
  code.push_back(static_cast<unsigned char>(flags | ((h >> 8) & 0x0F)));
  code.push_back(static_cast<unsigned char>(h & 0xFF));
  code.push_back(static_cast<unsigned char>((x & 127) | (ending || leading ? 0x80 : 0)));
  // The affix byte holds the length without the '+': "+ing" gives 0x83 and "un+" gives 0xC2.
  if (ending || leading)
    code.push_back(static_cast<unsigned char>(0x80 | (leading ? 0x40 : 0) | (body.size() - 1)));
  return true;
}

}  // namespace

// Compiles blank-separated tokens in the order written, so operators follow the items they
// combine. Steps divide the program into groups, and the first group is the one tested at the
// trigger itself. When this returns false, *code may hold a partial program.
bool compile_conditions(const std::string& program, Bytes* code, std::string* error) {
  std::istringstream in(program);
  std::string tok;
  code->clear();
  bool firstGroup = true;
  bool items = false;
  unsigned spanCode = 0;
  unsigned endSlot = 0;
  while (in >> tok) {
    // The span and end settings may stand anywhere in the program. They are only remembered here
    // and written after the last token; a later setting replaces an earlier one, and 0 equals
    // leaving it out.
    if (tok.rfind("span=", 0) == 0) {
      if (!number(tok.substr(5), 127, &spanCode)) {
        *error = "bad span code '" + tok + "'";
        return false;
      }
      continue;
    }
    if (tok.rfind("end[", 0) == 0) {
      if (tok.back() != ']' || !number(tok.substr(4, tok.size() - 5), 3, &endSlot)) {
        *error = "bad end '" + tok + "'";
        return false;
      }
      continue;
    }
    const bool step = tok[0] == '>' || tok[0] == '<';
    // Prefixes are stripped first so that forms such as "!p140:3" are caught as well.
    const size_t bareAt = tok.find_first_not_of("^!");
    const std::string bare = bareAt == std::string::npos ? "" : tok.substr(bareAt);
    if (firstGroup && (bare == "p139" || bare.rfind("p140:", 0) == 0)) {
      *error = "a range p139 or p140 stands after a step";
      return false;
    }
    // The trigger's part is combined with the value the program begins with.
    if (step && firstGroup) {
      // This is the byte an explicit "&" compiles to. For "foo > bar" the code is foo, 0x21, the
      // step 0x28, bar and the end byte. With no items before the step there is nothing to
      // combine, so it is left out.
      if (items) code->push_back(0x21);
      firstGroup = false;
    }
    if (!compile_token(tok, *code, error)) return false;
    if (!step && tok != "&" && tok != "|" && tok != "~" && tok != "&~" && tok != "|~") items = true;
  }
  // A program without any step never reached the join above, so it is added here.
  if (firstGroup && items) code->push_back(0x21);
  // The end byte's flags tell which extra bytes follow, slot before span. For example "span=20
  // end[2]" gives 0xF0, 0x02, 0x14.
  unsigned char end = 0x60;
  if (spanCode != 0) end |= 0x10;
  if (endSlot != 0) end |= 0x80;
  code->push_back(end);
  if (endSlot != 0) code->push_back(static_cast<unsigned char>(endSlot));
  if (spanCode != 0) code->push_back(static_cast<unsigned char>(spanCode));
  return true;
}

// Appends to out->rules without clearing it. On failure the rules read so far stay there, and the
// error names the line.
bool parse_trigger_source(const std::string& text, TriggerSource* out, std::string* error) {
  std::istringstream in(text);
  std::string raw;
  int line = 0;
  TriggerRule* rule = nullptr;
  auto bad = [&](const std::string& why) {
    *error = "line " + std::to_string(line) + ": " + why;
    return false;
  };
  while (std::getline(in, raw)) {
    ++line;
    const std::string l = trim(raw);
    if (l.empty() || l[0] == '#') continue;
    const size_t sp = l.find(' ');
    const std::string word = l.substr(0, sp);
    const std::string rest = sp == std::string::npos ? "" : trim(l.substr(sp + 1));
    if (word == "rule") {
      const size_t dot = rest.find('.');
      unsigned c = 0;
      unsigned s = 0;
      if (dot == std::string::npos || !number(rest.substr(0, dot), 255, &c) ||
          !number(rest.substr(dot + 1), 255, &s) || c == 0 || s == 0)
        return bad("expected 'rule CLASS.SUBTYPE'");
      out->rules.emplace_back();
      // Adding a rule can move the vector's storage, so the pointer is taken anew after each
      // addition and only the newest rule is ever changed through it.
      rule = &out->rules.back();
      rule->ruleClass = static_cast<uint8_t>(c);
      rule->subtype = static_cast<uint8_t>(s);
      rule->line = line;
      continue;
    }
    if (rule == nullptr) return bad("'" + word + "' before the first rule");
    if (word == "words") {
      std::istringstream ws(rest);
      std::string w;
      while (ws >> w) {
        if (w.size() > 63) return bad("a trigger word has at most 63 characters");
        rule->words.push_back(w);
      }
    } else if (word == "macro") {
      unsigned p = 0;
      if (rest.size() < 2 || rest[0] != 'p' || !number(rest.substr(1), 159, &p) || p == 0)
        return bad("expected 'macro pN'");
      rule->macros.push_back(static_cast<uint16_t>(p));
    } else if (word == "slot" || word == "variant") {
      unsigned v = 0;
      if (!number(rest, word == "slot" ? 3 : 31, &v)) return bad("bad " + word);
      // The option byte packs the slot into bits 0-1 and the variant into bits 2-6. Each line
      // replaces its own field only, so their order is free: slot 2 with variant 5 gives 2 | 20 =
      // 22.
      rule->option = static_cast<uint8_t>(word == "slot" ? (rule->option & ~3u) | v
                                                         : (rule->option & ~0x7Cu) | (v << 2));
    } else if (word == "when") {
      std::string why;
      // A second 'when' line replaces the first, because compiling starts by clearing the code.
      if (!compile_conditions(rest, &rule->code, &why)) return bad(why);
    } else if (word == "suggest" || word == "suggest-refs" || word == "suggest-whole" ||
               word == "suggest-builtin") {
      // Three is the most that the two-bit counts in the template record can hold; the same goes
      // for fillers.
      if (rule->tmpl.alternatives.size() == 3) return bad("at most three suggestions");
      TriggerTemplate::Alternative a;
      if (word == "suggest-builtin") {
        unsigned kind = 0;
        if (!number(rest, 18, &kind) || kind < 3 || kind == 11) return bad("built-in kinds are 3 to 18 but 11");
        // A built-in suggestion is stored as a one-character text whose character code is the
        // kind.
        a.text = std::string(1, static_cast<char>(kind));
        a.builtin = true;
      } else {
        if (rest.empty()) return bad("an empty suggestion");
        a.text = unquote(rest);
        a.references = word == "suggest-refs";
        a.whole = word == "suggest-whole";
      }
      rule->tmpl.alternatives.push_back(a);
    } else if (word == "filler") {
      if (rule->tmpl.fillers.size() == 3) return bad("at most three fillers");
      rule->tmpl.fillers.push_back(unquote(rest));
    } else {
      return bad("unknown keyword '" + word + "'");
    }
  }
  for (const TriggerRule& r : out->rules) {
    // The error helper reads this variable, so setting it makes the message point at the rule's
    // first line and not at the end of the source.
    line = r.line;
    // Even an empty condition compiles to an end byte, so empty code means that no 'when' line was
    // given.
    if (r.code.empty()) return bad("the rule has no 'when' line");
    if (r.words.empty() && r.macros.empty()) return bad("the rule has no trigger");
  }
  return true;
}

namespace {

// Builds a five-byte header (text length, kinds, control) followed by the encrypted texts. A rule
// with neither suggestions nor fillers gets an empty record without a header.
Bytes template_record(const TriggerTemplate& t) {
  if (t.alternatives.empty() && t.fillers.empty()) return {};
  std::string text;
  uint16_t kinds = 0;
  unsigned char control = static_cast<unsigned char>(t.alternatives.size() << 6);
  control |= static_cast<unsigned char>(t.fillers.size() << 4);
  for (size_t k = 0; k < t.alternatives.size(); ++k) {
    const auto& a = t.alternatives[k];
    const unsigned bits = (a.whole ? 2u : 0u) | (a.builtin ? 1u : 0u);
    // Each alternative has two bits, five places apart: shifts 11, 6 and 1. A whole second
    // alternative, for example, sets 2 << 6 = 0x80.
    kinds = static_cast<uint16_t>(kinds | (bits << (11 - 5 * k)));
    // The reference flags are scattered: the first alternative uses bit 0 of kinds, the second bit
    // 1 of control and the third bit 0 of control.
    if (a.references) {
      if (k == 0) kinds |= 1;
      else control |= k == 1 ? 2 : 1;
    }
    text += a.text;
    text += '\0';
  }
  for (const std::string& f : t.fillers) {
    text += f;
    text += '\0';
  }
  if (text.size() > 0xFFFF) fail("a template is too long");
  Bytes r(5);
  write_be16(r.data(), static_cast<uint16_t>(text.size()));
  write_be16(r.data() + 2, kinds);
  r[4] = control;
  Bytes body(text.begin(), text.end());
  // Only the texts are encrypted. The header stays readable, so the length is known before
  // decryption.
  SLcrypt(body.data(), static_cast<uint16_t>(body.size()), kPrTemplateKey, 7);
  r.insert(r.end(), body.begin(), body.end());
  return r;
}

// Picks the first prime from twice the entries plus 7 upwards, which leaves the table less than
// half full. Four entries give 15, then 17.
uint32_t table_size(size_t entries) {
  uint32_t n = static_cast<uint32_t>(entries * 2 + 7);
  while (!is_prime(n)) ++n;
  return n;
}

}  // namespace

TriggerSections assemble_triggers(const TriggerSource& src, const RuleSource& rules) {
  TriggerSections out;
  std::vector<const TriggerRule*> sorted;
  for (const TriggerRule& r : src.rules) sorted.push_back(&r);
  // Sorting makes duplicates neighbours for the check below, and it fixes the order in which
  // records, word entries and macro chains are later built.
  std::stable_sort(sorted.begin(), sorted.end(), [](const TriggerRule* a, const TriggerRule* b) {
    return a->ruleClass != b->ruleClass ? a->ruleClass < b->ruleClass : a->subtype < b->subtype;
  });
  for (size_t i = 1; i < sorted.size(); ++i)
    if (sorted[i]->ruleClass == sorted[i - 1]->ruleClass && sorted[i]->subtype == sorted[i - 1]->subtype)
      fail("rule " + std::to_string(sorted[i]->ruleClass) + "." + std::to_string(sorted[i]->subtype) +
           " is written twice");
  // Rule records, class by class.
  out.classRules.assign(rules.classes.size(), 0);
  std::map<const TriggerRule*, uint32_t> relative;
  std::map<const TriggerRule*, size_t> classIndex;
  for (size_t c = 0; c < rules.classes.size(); ++c) {
    const RuleClass& rc = rules.classes[c];
    // A class without triggered rules still gets an offset, the one where the next class's records
    // begin.
    out.classRules[c] = static_cast<uint32_t>(out.ruleData.size());
    for (const TriggerRule* r : sorted) {
      if (r->ruleClass != rc.number) continue;
      const bool known = std::any_of(rc.subtypes.begin(), rc.subtypes.end(),
                                     [&](const RuleSubtype& s) { return s.number == r->subtype; });
      if (!known)
        fail("line " + std::to_string(r->line) + ": rule " + std::to_string(r->ruleClass) + "." +
             std::to_string(r->subtype) + " is not in the rule source");
      // Offsets count from the start of the class, so the 64 KiB limit applies to each class and
      // not to the whole section.
      relative[r] = static_cast<uint32_t>(out.ruleData.size()) - out.classRules[c];
      if (relative[r] > 0xFFFF) fail("the rules of a class exceed 64 KiB");
      classIndex[r] = c;
      // A record is the subtype byte and then the condition code; no length is stored.
      out.ruleData.push_back(r->subtype);
      out.ruleData.insert(out.ruleData.end(), r->code.begin(), r->code.end());
      out.templates.push_back({r->ruleClass, r->subtype, template_record(r->tmpl)});
    }
  }
  // A rule whose class is absent from the rule source was never visited above and so has no
  // offset.
  for (const TriggerRule* r : sorted)
    if (relative.find(r) == relative.end())
      fail("line " + std::to_string(r->line) + ": class " + std::to_string(r->ruleClass) +
           " is not in the rule source");

  // Word-form triggers: entries of one key in rising (class, subtype) order
  // along the key's probe sequence.
  struct Entry {
    const TriggerRule* rule;
    std::string word;
  };
  std::map<uint16_t, std::vector<Entry>> byKey;
  std::map<uint16_t, uint16_t> foldOf;
  size_t entries = 0;
  for (const TriggerRule* r : sorted)
    for (const std::string& w : r->words) {
      uint16_t h = 0;
      uint16_t x = 0;
      hash_of(w, &h, &x);
      // A zero key marks a free slot in the table, so no word may use it.
      if (h == 0) fail("the trigger word '" + w + "' hashes to the empty key");
      auto f = foldOf.find(h);
      // The second hash chooses where probing starts but is not stored in the slot. All entries of
      // a key must therefore agree on it to lie on one probe sequence.
      if (f != foldOf.end() && f->second != x)
        fail("the trigger words of key " + std::to_string(h) + " differ ('" + w + "')");
      foldOf[h] = x;
      byKey[h].push_back({r, w});
      ++entries;
    }
  if (entries != 0) {
    const uint32_t n = table_size(entries);
    out.triggers.assign(7u * n, 0);
    const uint32_t m = n < 1000 ? 7 : n < 2500 ? 15 : n < 7500 ? 31 : 63;
    uint32_t maxCount = 0;
    for (auto& [key, list] : byKey) {
      const uint32_t k = key & m;
      // This may wrap below zero, which is harmless because 2 * k is added before the step is
      // used. With m = 7 and k = 5 the steps are 8, 18, 28; in a table of 17 starting at 3, the
      // slots tried are 3, 11, 12, 6.
      uint32_t step = (m >> 1) - k;
      uint32_t index = foldOf[key] % n;
      uint32_t count = 0;
      // Index, step and count carry over from one entry to the next, so each further entry of a
      // key lies later on the same sequence and the count runs from the key's start.
      for (size_t e = 0; e < list.size(); ++e) {
        while (read_be16(out.triggers.data() + 7 * index + 2) != 0) {
          step += 2 * k;
          index = static_cast<uint32_t>((uint64_t{index} + step) % n);
          ++count;
        }
        unsigned char* slot = out.triggers.data() + 7 * index;
        put16(out.triggers, 7 * index, relative[list[e].rule]);
        write_be16(slot + 2, key);
        slot[4] = list[e].rule->ruleClass;
        const size_t len = list[e].word.size();
        // The low six bits hold the length less one, and 0x40 says that another entry of this key
        // follows. A five-letter word with a successor gives 0x44.
        slot[5] = static_cast<unsigned char>((len - 1 > 63 ? 63 : len - 1) | (e + 1 < list.size() ? 0x40 : 0));
        slot[6] = list[e].rule->option;
        maxCount = std::max(maxCount, count);
      }
    }
    if (maxCount > 255) fail("the trigger table's probe sequences are too long");
    out.probeLimit = static_cast<uint8_t>(maxCount);
  }

  // Macro triggers: one chain per predicate, records in rule order.
  std::map<uint16_t, std::vector<const TriggerRule*>> byPredicate;
  // Keeps predicates in the order the sorted rules first name them, which the map would lose.
  std::vector<uint16_t> order;
  for (const TriggerRule* r : sorted)
    for (uint16_t p : r->macros) {
      if (byPredicate.find(p) == byPredicate.end()) order.push_back(p);
      byPredicate[p].push_back(r);
    }
  if (!order.empty()) {
    out.chains.assign(6, 0);  // offset 0 ends a chain: no record lives there
    for (uint16_t p : order) {
      const size_t entry = out.macros.size();
      out.macros.resize(entry + 4);
      write_be16(out.macros.data() + entry, p);
      put16(out.macros, entry + 2, static_cast<uint32_t>(out.chains.size()));
      const auto& list = byPredicate[p];
      for (size_t i = 0; i < list.size(); ++i) {
        const size_t at = out.chains.size();
        out.chains.resize(at + 6);
        put16(out.chains, at, relative[list[i]]);
        // Records of one chain lie side by side, six bytes apart. If the first predicate has two
        // rules, they sit at 6 and 12 with links 12 and 0, and the next chain starts at 18.
        const uint32_t next = i + 1 < list.size() ? static_cast<uint32_t>(at + 6) : 0;
        if (next > 0x7FFF) fail("the rule chains exceed 32 KiB");
        put16(out.chains, at + 2, next);
        out.chains[at + 4] = list[i]->ruleClass;
        out.chains[at + 5] = list[i]->option;
      }
    }
  }
  return out;
}

}  // namespace lingu::build
