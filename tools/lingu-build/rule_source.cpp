/*
 * Reads a rule description line by line into a RuleSource. The first word of a line picks a
 * handler, and the parser remembers whether a class, a rule or an explanation was opened last, so
 * that lines such as severities and texts attach to it. Handlers check their whole line before
 * they add an entry to a list. After the last line a finishing step sorts classes and rules and
 * checks what only the full source can show. It must run last, since sorting moves the entries the
 * parser still points to.
 */
#include "tools/lingu-build/rule_source.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <sstream>

namespace lingu::build {

namespace {

// Limits in bytes, tested after escapes are resolved, so \xHH counts as one.
constexpr std::size_t kMaxName = 255;
constexpr std::size_t kMaxText = 65535;
constexpr std::size_t kMaxCodes = 8;

// Also removes the carriage return of a CR LF line end. The casts matter because isspace is
// undefined for negative char values.
std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// Splits off the first blank-separated word.
std::string_view next_word(std::string_view& s) {
  // `s` is left at the next word with blanks trimmed, so callers test for the end of the line with
  // empty(). At the end the word returned is empty, which parse_number refuses.
  s = trim(s);
  std::size_t end = 0;
  while (end < s.size() && !std::isspace(static_cast<unsigned char>(s[end]))) ++end;
  std::string_view word = s.substr(0, end);
  s = trim(s.substr(end));
  return word;
}

// Decimal digits only, and the whole word must be used: an empty word, a sign, trailing characters
// or an overflow all fail.
bool parse_number(std::string_view s, unsigned max, unsigned* out) {
  unsigned value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size() || value > max) return false;
  *out = value;
  return true;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A text in printable ASCII with the escapes \xHH (a byte of the engine's
// code), \n (line feed) and \\.
bool unescape(std::string_view s, std::string* out, std::string* why) {
  // `out` is cleared first and may hold part of the text after a failure.
  out->clear();
  for (std::size_t k = 0; k < s.size(); ++k) {
    const char c = s[k];
    if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) {
      *why = "texts are printable ASCII; write other bytes as \\xHH";
      return false;
    }
    if (c != '\\') {
      out->push_back(c);
      continue;
    }
    // Each escape checks that its characters exist before reading them, so a lone backslash at the
    // end falls through to the error.
    if (k + 1 < s.size() && s[k + 1] == '\\') {
      out->push_back('\\');
      ++k;
    } else if (k + 1 < s.size() && s[k + 1] == 'n') {
      out->push_back('\n');
      ++k;
    } else if (k + 3 < s.size() && s[k + 1] == 'x' && hex_digit(s[k + 2]) >= 0 &&
               hex_digit(s[k + 3]) >= 0) {
      // \x41 gives 4 * 16 + 1 = 65. Three more characters are skipped here and the loop steps over
      // the fourth.
      const int value = hex_digit(s[k + 2]) * 16 + hex_digit(s[k + 3]);
      if (value == 0) {
        *why = "a text cannot hold the byte 0";
        return false;
      }
      out->push_back(static_cast<char>(value));
      k += 3;
    } else {
      *why = "unknown escape (use \\xHH, \\n or \\\\)";
      return false;
    }
  }
  if (out->size() > kMaxText) {
    *why = "text too long";
    return false;
  }
  return true;
}

// Writes straight into the caller's RuleSource, which must outlive it. line() takes the lines in
// order, then finish() is called once.
class Parser {
 public:
  explicit Parser(RuleSource* out) : out_(out) {}

  bool line(std::string_view raw, std::string* why) {
    std::string_view s = trim(raw);
    // A '#' starts a comment only at the beginning of a line; later on it belongs to the name or
    // text.
    if (s.empty() || s.front() == '#') return true;
    // "key: text" lines carry texts; everything else is words.
    const std::size_t colon = s.find(':');
    // The keyword is looked for before the first colon; further colons stay in the text.
    const std::string_view head = colon == std::string_view::npos ? s : s.substr(0, colon);
    std::string_view rest = head;
    const std::string_view key = next_word(rest);
    if (key == "description") {
      if (colon == std::string_view::npos || !trim(rest).empty() || current_ != Current::kClass)
        return fail(why, "expected 'description: text' after a class");
      // "Given" means not empty, so an empty description does not block a later one.
      if (!out_->classes.back().description.empty()) return fail(why, "description given twice");
      return unescape(trim(s.substr(colon + 1)), &out_->classes.back().description, why);
    }
    if (key == "message" || key == "detail" || key == "note") {
      if (colon == std::string_view::npos || !trim(rest).empty()) return fail(why, "expected '" + std::string(key) + ": text'");
      return rule_text(key, trim(s.substr(colon + 1)), why);
    }
    if (key == "text") {
      if (colon == std::string_view::npos) return fail(why, "expected 'text <language> [dialect <d>]: text'");
      return explanation_text(rest, trim(s.substr(colon + 1)), why);
    }
    // Back to the full line: a name may contain a colon, and the part after it must not be lost.
    rest = s;
    next_word(rest);
    if (key == "language") return number_line(rest, 255, &out_->language, why);
    if (key == "name") return name_line(rest, &out_->name, why);
    if (key == "permissions") return permissions(rest, why);
    if (key == "variant") return variant(rest, why);
    if (key == "class") return rule_class(rest, why);
    if (key == "rule") return rule(rest, why);
    if (key == "severity") return severity(rest, why);
    if (key == "off") return off(rest, why);
    if (key == "whole-sentences") {
      if (current_ != Current::kRule || !trim(rest).empty())
        return fail(why, "whole-sentences belongs to a rule");
      rule_->wholeSentences = true;
      return true;
    }
    if (key == "explanation") return explanation(rest, why);
    return fail(why, "unknown keyword '" + std::string(key) + "'");
  }

  bool finish(std::string* why) {
    // The number handler refuses 0, so 0 here means the line never came.
    if (out_->language == 0) return fail(why, "no 'language' line");
    // Classes and rules may be written in any order and come out sorted by number; duplicates were
    // refused when they were read.
    std::stable_sort(out_->classes.begin(), out_->classes.end(),
                     [](const RuleClass& a, const RuleClass& b) { return a.number < b.number; });
    for (RuleClass& c : out_->classes)
      std::stable_sort(c.subtypes.begin(), c.subtypes.end(),
                       [](const RuleSubtype& a, const RuleSubtype& b) { return a.number < b.number; });
    // Explanations are not sorted, so they must already stand in order: number n is found at
    // position n - 1.
    for (std::size_t k = 0; k < out_->explanations.size(); ++k)
      if (out_->explanations[k].number != k + 1)
        return fail(why, "explanations must be numbered 1, 2, 3 ... without gaps");
    return true;
  }

 private:
  static bool fail(std::string* why, std::string message) {
    *why = std::move(message);
    return false;
  }

  bool number_line(std::string_view rest, unsigned max, uint8_t* out, std::string* why) {
    unsigned value = 0;
    // The order of the tests matters: next_word first takes the number off `rest`, and only then
    // does a non-empty `rest` mean extra words.
    if (!parse_number(next_word(rest), max, &value) || !rest.empty() || value == 0)
      return fail(why, "expected a number from 1 to " + std::to_string(max));
    *out = static_cast<uint8_t>(value);
    return true;
  }

  static bool name_line(std::string_view rest, std::string* out, std::string* why) {
    // The name is the whole remainder of the line, inner blanks included.
    if (rest.empty()) return fail(why, "a name is missing");
    if (!unescape(rest, out, why)) return false;
    if (out->size() > kMaxName) return fail(why, "name too long");
    return true;
  }

  bool permissions(std::string_view rest, std::string* why) {
    // Starts from 0, so a later line replaces an earlier one and a bare 'permissions' clears both
    // bits; "128 64" gives 0xC0.
    out_->permissions = 0;
    while (!rest.empty()) {
      const std::string_view word = next_word(rest);
      if (word == "128")
        out_->permissions |= 0x80;
      else if (word == "64")
        out_->permissions |= 0x40;
      else
        return fail(why, "permissions name the variants 128 and 64");
    }
    return true;
  }

  bool variant(std::string_view rest, std::string* why) {
    // Built locally and added only at the end, so a bad line leaves no half-filled variant.
    RuleVariant v;
    unsigned language = 0;
    if (!parse_number(next_word(rest), 255, &language) || language == 0)
      return fail(why, "expected 'variant <language> <codes> <name>'");
    v.language = static_cast<uint8_t>(language);
    std::string_view codes = next_word(rest);
    if (codes != "-") {
      // Takes one code per turn: "1,4" gives 1 and then 4. An empty item between two commas fails
      // as a number.
      while (!codes.empty()) {
        const std::size_t comma = codes.find(',');
        unsigned code = 0;
        if (!parse_number(codes.substr(0, comma), 255, &code) || code == 0)
          return fail(why, "variant codes are numbers from 1 to 255 separated by ',' (or '-')");
        v.codes.push_back(static_cast<uint8_t>(code));
        codes = comma == std::string_view::npos ? std::string_view() : codes.substr(comma + 1);
      }
      if (v.codes.size() > kMaxCodes) return fail(why, "a variant has at most 8 codes");
    }
    if (!name_line(rest, &v.name, why)) return false;
    out_->variants.push_back(std::move(v));
    return true;
  }

  bool rule_class(std::string_view rest, std::string* why) {
    unsigned number = 0;
    if (!parse_number(next_word(rest), 255, &number) || number == 0)
      return fail(why, "expected 'class <1-255> <name>'");
    for (const RuleClass& c : out_->classes)
      if (c.number == number) return fail(why, "class " + std::to_string(number) + " given twice");
    RuleClass c;
    c.number = static_cast<uint8_t>(number);
    if (!name_line(rest, &c.name, why)) return false;
    out_->classes.push_back(std::move(c));
    // From here on rule_ is out of use until the next 'rule' line, and severities, switches and a
    // description go to this class.
    current_ = Current::kClass;
    return true;
  }

  bool rule(std::string_view rest, std::string* why) {
    const std::string_view id = next_word(rest);
    const std::size_t dot = id.find('.');
    unsigned cls = 0;
    unsigned sub = 0;
    // Subtype 0 is refused here, whereas class 0 fails below, because no class can be declared
    // with that number.
    if (dot == std::string_view::npos || !parse_number(id.substr(0, dot), 255, &cls) ||
        !parse_number(id.substr(dot + 1), 255, &sub) || sub == 0)
      return fail(why, "expected 'rule <class>.<subtype> <name>'");
    RuleClass* owner = nullptr;
    // The owner may be any class declared so far, not just the latest one.
    for (RuleClass& c : out_->classes)
      if (c.number == cls) owner = &c;
    if (owner == nullptr) return fail(why, "rule of an undeclared class " + std::to_string(cls));
    for (const RuleSubtype& s : owner->subtypes)
      if (s.number == sub) return fail(why, "rule " + std::string(id) + " given twice");
    RuleSubtype s;
    s.number = static_cast<uint8_t>(sub);
    if (!name_line(rest, &s.name, why)) return false;
    owner->subtypes.push_back(std::move(s));
    // Taken after the push, which may move the list. It stays usable because current_ stops being
    // kRule before another rule is added without resetting it.
    rule_ = &owner->subtypes.back();
    class_ = owner;
    current_ = Current::kRule;
    return true;
  }

  bool severity(std::string_view rest, std::string* why) {
    unsigned value = 0;
    if (!parse_number(next_word(rest), 3, &value) || value == 0 || !rest.empty())
      return fail(why, "severity is 1, 2 or 3");
    // Goes to whatever was opened last; a second severity line replaces the first.
    if (current_ == Current::kRule)
      rule_->severity = static_cast<uint8_t>(value);
    else if (current_ == Current::kClass)
      out_->classes.back().severity = static_cast<uint8_t>(value);
    else
      return fail(why, "severity belongs to a class or a rule");
    return true;
  }

  bool off(std::string_view rest, std::string* why) {
    uint8_t blocks = 0;
    while (!rest.empty()) {
      unsigned block = 0;
      if (!parse_number(next_word(rest), 3, &block) || block == 0)
        return fail(why, "off names switch blocks 1, 2 and 3");
      // Block n sets bit n - 1, so "off 1 3" gives 1 | 4 = 5. A bare 'off' gives 0.
      blocks |= static_cast<uint8_t>(1u << (block - 1));
    }
    if (current_ == Current::kRule)
      rule_->offBlocks = blocks;
    else if (current_ == Current::kClass)
      out_->classes.back().offBlocks = blocks;
    else
      return fail(why, "off belongs to a class or a rule");
    return true;
  }

  bool rule_text(std::string_view key, std::string_view text, std::string* why) {
    if (current_ != Current::kRule) return fail(why, std::string(key) + " belongs to a rule");
    std::string* target = key == "message" ? &rule_->message
                          : key == "detail" ? &rule_->detail
                                            : &rule_->note;
    // As with descriptions, only a non-empty earlier text counts as given.
    if (!target->empty()) return fail(why, std::string(key) + " given twice");
    return unescape(text, target, why);
  }

  bool explanation(std::string_view rest, std::string* why) {
    unsigned number = 0;
    // Gaps and wrong order are not noticed here but in finish().
    if (!parse_number(next_word(rest), 65535, &number) || number == 0 || !rest.empty())
      return fail(why, "expected 'explanation <number>'");
    Explanation e;
    e.number = static_cast<uint16_t>(number);
    out_->explanations.push_back(std::move(e));
    current_ = Current::kExplanation;
    return true;
  }

  bool explanation_text(std::string_view rest, std::string_view text, std::string* why) {
    if (current_ != Current::kExplanation) return fail(why, "text belongs to an explanation");
    ExplanationText t;
    unsigned language = 0;
    if (!parse_number(next_word(rest), 127, &language) || language == 0)
      return fail(why, "expected 'text <language 1-127> [dialect <d>]: text'");
    t.language = static_cast<uint8_t>(language);
    if (!rest.empty()) {
      unsigned dialect = 0;
      // The tests run left to right and each takes its word off `rest`, so swapping them would
      // change what is parsed.
      if (next_word(rest) != "dialect" || !parse_number(next_word(rest), 255, &dialect) ||
          !rest.empty())
        return fail(why, "expected 'text <language> dialect <d>: text'");
      // Dialect 0 is a valid value, so a separate flag tells it from no dialect.
      t.hasDialect = true;
      t.dialect = static_cast<uint8_t>(dialect);
    }
    if (!unescape(text, &t.text, why)) return false;
    // Far tighter than the general text limit and, like it, counted after escapes are resolved.
    if (t.text.size() > 255) return fail(why, "an explanation text has at most 255 bytes");
    Explanation& e = out_->explanations.back();
    if (e.texts.size() == 255) return fail(why, "an explanation has at most 255 texts");
    e.texts.push_back(std::move(t));
    return true;
  }

  // Says which entry the following lines belong to. kNone holds until the first class or
  // explanation, so lines that need an owner are refused before that.
  enum class Current { kNone, kClass, kRule, kExplanation };
  RuleSource* out_;
  Current current_ = Current::kNone;
  RuleClass* class_ = nullptr;
  // Meaningful only while current_ is kRule.
  RuleSubtype* rule_ = nullptr;
};

}  // namespace

bool parse_rule_source(std::string_view text, RuleSource* out, std::string* error) {
  *out = RuleSource{};
  // `out` was just reset, so results of an earlier parse do not mix in. After a failure it keeps
  // the lines read so far.
  Parser parser(out);
  std::size_t number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    // A last line without a line feed is still read, and a line feed at the very end does not
    // produce an extra empty line.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++number;
    std::string why;
    if (!parser.line(line, &why)) {
      *error = "line " + std::to_string(number) + ": " + why;
      return false;
    }
  }
  std::string why;
  // These messages carry no line number, since they concern the source as a whole.
  if (!parser.finish(&why)) {
    *error = why;
    return false;
  }
  return true;
}

}  // namespace lingu::build
