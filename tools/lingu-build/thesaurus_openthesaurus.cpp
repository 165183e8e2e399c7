// OpenThesaurus's text form: one synset a line, its terms separated by ';'.
// A term may carry parentheses: usage labels from the label list ("(ugs.)")
// become <UG> labels, "(Hauptform)" names the entry's headword, and every
// other parenthesis stays text but is left out of the index word.
#include <algorithm>
#include <cstring>

#include "engine/support/charset.h"
#include "tools/lingu-build/thesaurus_sources.h"

namespace lingu::build {

namespace {

// Turns UTF-8 synonym lines into tagged entries and index words. Each line passes through
// thesaurus_text, is cut at the semicolons, and parse_term splits each piece into display text,
// index word and labels; read_openthesaurus then joins the terms to one entry and points their
// index words at it. The label list must be read first with read_label_list, which uses the same
// conversion, because labels are compared as converted bytes.
constexpr uint16_t kGerman = 6;
constexpr std::size_t kMaxIndexWord = 64;

// A replacement may be longer than one character, as the three dots for 0x2026. The table is
// searched from front to back, so its order is free.
struct Replacement {
  char32_t code;
  const char* text;
};
// Characters outside Latin-1 that have a plain spelling.
constexpr Replacement kReplacements[] = {
    {0x2018, "'"}, {0x2019, "'"}, {0x201A, "'"}, {0x2032, "'"}, {0x201C, "\""},
    {0x201D, "\""}, {0x201E, "\""}, {0x2013, "-"}, {0x2014, "-"}, {0x2010, "-"},
    {0x2011, "-"}, {0x2212, "-"}, {0x2026, "..."}, {0x2009, " "}, {0x202F, " "},
    {0x0152, "OE"}, {0x0153, "oe"}, {0x20AC, "EUR"}, {0x2030, " Promille"},
    {0x015E, "S"}, {0x015F, "s"}, {0x0162, "T"}, {0x0163, "t"}, {0x0102, "A"},
    {0x0103, "a"}, {0x016A, "U"}, {0x016B, "u"}, {0x0160, "S"}, {0x0161, "s"},
    {0x017D, "Z"}, {0x017E, "z"}, {0x0106, "C"}, {0x0107, "c"}, {0x010C, "C"},
    {0x010D, "c"}, {0x0141, "L"}, {0x0142, "l"}, {0x011F, "g"}, {0x0131, "i"},
};

// Reads one character at `at`, which must lie inside `s`, and moves `at` past it only on success.
// The bytes C3 A4 give 3 from the lead byte, then 3 * 64 + 0x24 = 0xE4.
bool decode_utf8(std::string_view s, std::size_t& at, char32_t& cp) {
  unsigned char c = static_cast<unsigned char>(s[at]);
  int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
  // Refuses a stray continuation byte or an impossible lead byte, and a sequence cut off by the
  // end of the text.
  if (extra < 0 || at + static_cast<std::size_t>(extra) >= s.size()) return false;
  cp = extra == 0 ? c : c & (0x3F >> extra);
  for (int i = 1; i <= extra; ++i) {
    unsigned char d = static_cast<unsigned char>(s[at + i]);
    if ((d & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (d & 0x3F);
  }
  static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
  // Refuses overlong forms, surrogates and values beyond Unicode: C0 AF would decode to 0x2F,
  // below the minimum 0x80 for two bytes.
  if (cp < kMinimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  at += static_cast<std::size_t>(extra) + 1;
  return true;
}

// Also reduces inner runs of blanks to one, which closes the gaps that removed parentheses leave.
std::string trim(std::string s) {
  std::size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  std::size_t e = s.find_last_not_of(' ');
  s = s.substr(b, e - b + 1);
  std::string out;
  for (char c : s)
    if (!(c == ' ' && !out.empty() && out.back() == ' ')) out.push_back(c);
  return out;
}

struct Term {
  std::string text;                 // engine text, labels removed
  std::string key;                  // index word: without any parenthesis
  std::vector<std::string> labels;  // engine text
  bool main = false;
};

// "Karre (ugs.)" gives the text "Karre" and the label "ugs." if that is listed; "Bank (Geld)"
// keeps its text whole and gets the key "Bank".
Term parse_term(const std::string& engine, const std::vector<std::string>& labels) {
  Term t;
  std::string text;
  std::size_t at = 0;
  while (at < engine.size()) {
    std::size_t open = engine.find('(', at);
    if (open == std::string::npos) {
      text += engine.substr(at);
      break;
    }
    // The group ends at the first ')', so nested parentheses are not matched here. Without a ')'
    // the rest of the term stays text.
    std::size_t close = engine.find(')', open);
    if (close == std::string::npos) {
      text += engine.substr(at);
      break;
    }
    text += engine.substr(at, open - at);
    std::string inside = engine.substr(open + 1, close - open - 1);
    std::vector<std::string> parts;
    std::size_t p = 0;
    while (true) {
      std::size_t comma = inside.find(',', p);
      parts.push_back(trim(inside.substr(p, comma == std::string::npos ? std::string::npos : comma - p)));
      if (comma == std::string::npos) break;
      p = comma + 1;
    }
    // All or nothing: one part that is neither a listed label nor "Hauptform" keeps the whole
    // parenthesis in the text, and its known labels are not recorded either.
    bool allLabels = !parts.empty();
    for (const std::string& part : parts)
      if (part != "Hauptform" && std::find(labels.begin(), labels.end(), part) == labels.end())
        allLabels = false;
    if (allLabels) {
      for (const std::string& part : parts) {
        if (part == "Hauptform") {
          t.main = true;
        } else {
          t.labels.push_back(part);
        }
      }
    } else {
      text += engine.substr(open, close - open + 1);
    }
    at = close + 1;
  }
  t.text = trim(text);
  // The index word: the text without its parentheses.
  std::string key;
  // Unlike the search above, this counts nesting. A stray ')' is left out without taking the depth
  // below zero; after an unclosed '(' nothing more reaches the key.
  int depth = 0;
  for (char c : t.text) {
    if (c == '(') ++depth;
    else if (c == ')') depth = depth > 0 ? depth - 1 : 0;
    else if (depth == 0) key.push_back(c);
  }
  t.key = trim(key);
  return t;
}

}  // namespace

// Adds to `mapped` and `dropped` without resetting them, so the caller sets them to zero. On
// invalid UTF-8 `engine` keeps its old value, though the counts may have moved.
bool thesaurus_text(std::string_view utf8, uint16_t language, std::string& engine,
                    std::size_t& mapped, std::size_t& dropped) {
  std::string host;
  std::size_t at = 0;
  while (at < utf8.size()) {
    char32_t cp = 0;
    if (!decode_utf8(utf8, at, cp)) return false;
    if (cp == '<' || cp == '>') {
      ++dropped;  // the markup has no escape
    } else if (cp >= 0x20 && cp < 0x7F) {
      host.push_back(static_cast<char>(cp));
    } else if (cp == '\t' || cp == 0xA0) {
      host.push_back(' ');
    } else if (cp >= 0xA1 && cp <= 0xFF) {
      // From 0xA1 to 0xFF the code point equals the Latin-1 byte. The codes 0x7F to 0x9F match no
      // branch or table row and are dropped.
      host.push_back(static_cast<char>(cp));
    } else {
      const Replacement* r = std::find_if(std::begin(kReplacements), std::end(kReplacements),
                                          [cp](const Replacement& x) { return x.code == cp; });
      if (r != std::end(kReplacements)) {
        host += r->text;
        ++mapped;
      } else {
        ++dropped;
      }
    }
  }
  // The conversion writes into a buffer as long as its input; if it answers other than 0, the
  // Latin-1 text is used unconverted.
  engine.assign(host.size(), '\0');
  if (!host.empty() &&
      SLchcnv(reinterpret_cast<const unsigned char*>(host.data()), static_cast<int16_t>(host.size()),
              reinterpret_cast<unsigned char*>(engine.data()), 1, static_cast<int16_t>(language)) != 0)
    engine = host;
  return true;
}

std::vector<std::string> read_label_list(std::string_view text) {
  std::vector<std::string> labels;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    std::string line(text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
    at = end == std::string_view::npos ? text.size() : end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    line = trim(line);
    // The line is already trimmed, so an indented '#' also starts a comment.
    if (line.empty() || line[0] == '#') continue;
    std::string engine;
    std::size_t mapped = 0, dropped = 0;
    // A label line that is not valid UTF-8 is left out without a message.
    if (thesaurus_text(line, kGerman, engine, mapped, dropped)) labels.push_back(engine);
  }
  return labels;
}

// Appends to `data.entries` and `data.index`. On failure the entries of the lines before the bad
// one remain in `data`.
bool read_openthesaurus(std::string_view text, const std::vector<std::string>& labels,
                        ThesaurusData& data, OpenThesaurusCounts& counts, std::string& error) {
  data.language = kGerman;
  data.layout2 = false;
  data.baseData = false;
  data.strings = {{0, 0, "OpenThesaurus"}, {2, 1, "Synonyme"}};
  std::size_t at = 0, lineNumber = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    std::string_view line = text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    at = end == std::string_view::npos ? text.size() : end + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == '#') continue;
    std::string engine;
    std::size_t mapped = 0, dropped = 0;
    if (!thesaurus_text(line, kGerman, engine, mapped, dropped)) {
      error = "line " + std::to_string(lineNumber) + ": not UTF-8";
      return false;
    }
    ++counts.lines;
    if (mapped) ++counts.mappedLines;
    if (dropped) ++counts.droppedLines;
    std::vector<Term> terms;
    std::size_t p = 0;
    // The bound includes the end so that a last, empty piece is still looked at; the loop ends
    // when no semicolon is left.
    while (p <= engine.size()) {
      std::size_t semi = engine.find(';', p);
      std::string piece = engine.substr(p, semi == std::string::npos ? std::string::npos : semi - p);
      Term t = parse_term(piece, labels);
      if (!t.text.empty()) terms.push_back(t);
      if (semi == std::string::npos) break;
      p = semi + 1;
    }
    // A line such as ";;" counts as read but makes no entry and uses up no number.
    if (terms.empty()) continue;
    // Entry numbers start at 1; this one is right only because exactly one entry is appended below
    // for it.
    uint32_t number = static_cast<uint32_t>(data.entries.size() + 1);
    // The first term marked as main gives the headword, otherwise the first term of the line. The
    // order of the terms in the entry does not change.
    const Term* head = &terms[0];
    for (const Term& t : terms)
      if (t.main) {
        head = &t;
        break;
      }
    std::string entry = "<DS>" + head->text + "\n<WD>" + head->text + "\n<SY>";
    for (std::size_t i = 0; i < terms.size(); ++i) {
      if (i) entry += "<D1>";
      entry += terms[i].text;
      for (const std::string& l : terms[i].labels) {
        entry += "<UG>" + l;
        ++counts.labels;
      }
      ++counts.terms;
      // The term is already in the entry's text; only its index word is missing, so it is shown
      // but cannot be looked up.
      if (terms[i].key.empty() || terms[i].key.size() > kMaxIndexWord) {
        ++counts.skippedTerms;
        continue;
      }
      ThesaurusIndexEntry e;
      e.word = terms[i].key;
      e.entry = number;
      data.index.push_back(e);
    }
    entry += "</SY>\n";
    data.entries.push_back(entry);
    ++counts.entries;
  }
  return true;
}

}  // namespace lingu::build
