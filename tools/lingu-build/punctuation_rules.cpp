/*
 * Turns a line-based text of marks, pairs, triples and nesting states into numeric tables, lays
 * those out as one section of 16-bit words and bytes, and hooks that section into a data file.
 * Parsing stores a rule record once and lets the tables refer to it by index + 1, so 0 is free to
 * mean "no rule". Building works from the finished tables and swaps a pair's record for a row
 * number where triples refine that pair. Appending comes last and needs a file that already has a
 * rule directory. Parse errors come back as a message, while layout errors are thrown.
 */
#include "tools/lingu-build/punctuation_rules.h"
#include "tools/lingu-build/rule_part.h"

#include <cstdlib>
#include <map>
#include <sstream>
#include <stdexcept>

#include "engine/support/byte_order.h"

namespace lingu::build {

// A name's position is its class number. "unused" (10) holds its place but cannot be written in a
// source, and "end" (23) is accepted only as the third class of a triple.
const char* const kPunctuationClassNames[24] = {
    "slash",         "comma",         "semicolon",    "colon",        "stop",
    "exclaim",       "question",      "hyphen",       "dash",         "ellipsis",
    "unused",        "open-paren",    "open-bracket", "open-single",  "open-double",
    "close-paren",   "close-bracket", "close-single", "close-double", "inverted-exclaim",
    "inverted-question", "open-guillemet", "close-guillemet", "end",
};

namespace {

using Bytes = std::vector<unsigned char>;

// Pairs are made of real marks only, so their table is 23 by 23; a triple row has one more column,
// 23, for "end".
constexpr int kClasses = 23;
constexpr int kColumns = 24;
constexpr int kKinds = 10;
// Byte offsets inside the rule directory: a 16-bit count of punctuation sections, then the 32-bit
// file offset of the section.
constexpr uint32_t kDirPunctuationCount = 742;
constexpr uint32_t kDirPunctuationAt = 744;

[[noreturn]] void fail(const std::string& why) { throw std::runtime_error(why); }

int class_of(const std::string& name, bool allowEnd) {
  for (int c = 0; c < 24; ++c)
    if (name == kPunctuationClassNames[c] && c != 10 && (c != 23 || allowEnd)) return c;
  return -1;
}

// Mark positions "1", "12", "23", "123" as record bits (position 1 = bit 2).
bool positions(const std::string& s, unsigned* bits) {
  *bits = 0;
  // "12" gives 4 | 2 = 6 and "123" gives 7. Order does not matter and a repeated digit adds
  // nothing, so an accepted string never yields 0.
  if (s.empty() || s.size() > 3) return false;
  for (char c : s) {
    if (c < '1' || c > '3') return false;
    *bits |= 4u >> (c - '1');
  }
  return true;
}

// Holds what must last across lines: `known` finds an equal record seen earlier, and `why` carries
// the reason out of record(), whose return value 0 means failure.
struct Parser {
  PunctuationSource* out;
  std::map<std::string, uint16_t> known;  // record key -> index + 1
  std::string why;

  // A rule and its record words from words[at]; the record's index + 1.
  uint16_t record(const std::vector<std::string>& w, size_t at) {
    if (at >= w.size()) return fail_with("a rule CLASS.SUBTYPE is missing");
    const size_t dot = w[at].find('.');
    unsigned long c = 0, s = 0;
    if (dot == std::string::npos || !parse_number(w[at].substr(0, dot), 255, &c) ||
        !parse_number(w[at].substr(dot + 1), 255, &s) || c == 0 || s == 0)
      return fail_with("expected a rule CLASS.SUBTYPE, not '" + w[at] + "'");
    PunctuationRecord r;
    r.ruleClass = static_cast<uint8_t>(c);
    r.subtype = static_cast<uint8_t>(s);
    int refs = 0;
    // The words after the rule number come in key and value pairs, so a key left without a value
    // is caught before its value is read.
    for (size_t k = at + 1; k < w.size(); k += 2) {
      if (k + 1 >= w.size()) return fail_with("'" + w[k] + "' needs a value");
      const std::string& key = w[k];
      const std::string& value = w[k + 1];
      unsigned bits = 0;
      if (key == "flag" || key == "span" || key == "ref") {
        if (!positions(value, &bits)) return fail_with("mark positions are 1 to 3, as in 12");
        // 'flag' fills bits 0-2 and 'span' bits 3-5, a repeated one replacing the first; each
        // 'ref' takes the next three bits from bit 6 on. For example "flag 2 ref 13" gives 2 | 5
        // << 6 = 322. Three references end at bit 14, so the value fits 16 bits.
        if (key == "flag") r.marks = static_cast<uint16_t>((r.marks & ~7u) | bits);
        else if (key == "span") r.marks = static_cast<uint16_t>((r.marks & ~0x38u) | bits << 3);
        else if (refs == 3) return fail_with("at most three references");
        else r.marks = static_cast<uint16_t>(r.marks | bits << (6 + 3 * refs++));
      } else if (key == "alt" || key == "fill") {
        // split_rule_words keeps the opening quote, which is how a text is told from a bare word
        // here; it is cut off before the text is stored.
        if (value.empty() || value[0] != '"') return fail_with("a text is written in double quotes");
        const std::string text = value.substr(1);
        if (text.size() > 63) return fail_with("a text has at most 63 bytes");
        auto& list = key == "alt" ? r.alternatives : r.fillers;
        // The limit is tested before the push, so the list never grows past 3 alternatives or 6
        // fillers.
        if (list.size() == (key == "alt" ? 3u : 6u))
          return fail_with(key == "alt" ? "at most three alternatives" : "at most six fillers");
        list.push_back(text);
      } else {
        return fail_with("unknown word '" + key + "'");
      }
    }
    if ((r.marks & 7u) == 0) return fail_with("a rule needs 'flag' with the marks it flags");
    // Equal rules share one record, so the key must cover each field. The two separators differ so
    // that the same text as an alternative and as a filler gives different keys.
    std::ostringstream key;
    key << int(r.ruleClass) << '.' << int(r.subtype) << ' ' << r.marks;
    for (const auto& a : r.alternatives) key << "\x01" << a;
    for (const auto& f : r.fillers) key << "\x02" << f;
    auto found = known.find(key.str());
    if (found != known.end()) return found->second;
    out->records.push_back(r);
    // Index + 1 must stay within 15 bits, because bit 0x8000 of a table entry means a triple row
    // or a new nest state instead of a record.
    if (out->records.size() > 0x7FFF) return fail_with("too many rule records");
    const auto index = static_cast<uint16_t>(out->records.size());
    known.emplace(key.str(), index);
    return index;
  }
  uint16_t fail_with(const std::string& message) {
    // The first message of a line wins; the parse loop clears `why` before each line.
    if (why.empty()) why = message;
    return 0;
  }
};

// Writes the high byte first. Throwing instead of cutting the value keeps a count or offset that
// is too large from silently corrupting the section.
void put16(Bytes& b, uint32_t v) {
  if (v > 0xFFFF) fail("the punctuation section does not fit its 16-bit fields");
  b.push_back(static_cast<unsigned char>(v >> 8));
  b.push_back(static_cast<unsigned char>(v & 0xFF));
}

}  // namespace

// Adds to `out` without clearing it, so it needs a fresh one. After a failure `out` holds whatever
// was read before the bad line.
bool parse_punctuation_source(const std::string& text, PunctuationSource* out,
                              std::string* error) {
  std::istringstream in(text);
  std::string raw;
  int line = 0;
  Parser parser{out, {}, {}};
  auto bad = [&](const std::string& why) {
    *error = "line " + std::to_string(line) + ": " + why;
    return false;
  };
  bool pairs[23][23] = {};
  while (std::getline(in, raw)) {
    ++line;
    std::vector<std::string> w;
    if (!split_rule_words(raw, false, &w)) return bad("a text in double quotes is not closed");
    if (w.empty()) continue;
    parser.why.clear();
    if (w[0] == "mark") {
      unsigned long type = 0, kind = 0;
      // A mark type must have its top bit set, and it may be written in hex.
      if (w.size() != 4 || !parse_number(w[1], 0xFFFFFFFFul, &type) || (type & 0x80000000ul) == 0 ||
          (w[2] != "opens" && w[2] != "closes") || !parse_number(w[3], kKinds - 1, &kind))
        return bad("expected 'mark TYPE opens|closes KIND' (a mark type, kind 0 to 9)");
      for (const auto& m : out->marks)
        if (m.type == type) return bad("the mark type is listed twice");
      out->marks.push_back({static_cast<uint32_t>(type), static_cast<uint8_t>(w[2] == "opens" ? 1 : 2),
                            static_cast<uint8_t>(kind)});
    } else if (w[0] == "pair" || w[0] == "triple") {
      const bool triple = w[0] == "triple";
      const size_t n = triple ? 4 : 3;
      if (w.size() < n + 1) return bad("expected '" + w[0] + " CLASSES RULE ...'");
      // Classes sit in words 1 and 2, plus 3 for a triple, so the rule starts at word 3 or 4. Only
      // a triple's third class may be "end".
      int c[3] = {0, 0, kClasses};
      for (size_t k = 1; k < n; ++k) {
        c[k - 1] = class_of(w[k], triple && k == 3);
        if (c[k - 1] < 0) return bad("unknown mark class '" + w[k] + "'");
      }
      const uint16_t r = parser.record(w, n);
      if (r == 0) return bad(parser.why);
      if (triple) {
        for (const auto& t : out->triples)
          if (t.a == c[0] && t.b == c[1] && t.c == c[2]) return bad("the triple is given twice");
        out->triples.push_back({c[0], c[1], c[2], r});
      } else {
        if (pairs[c[0]][c[1]]) return bad("the pair is given twice");
        pairs[c[0]][c[1]] = true;
        out->pair[c[0]][c[1]] = r;
      }
    } else if (w[0] == "nest") {
      // For '*' the kind is not parsed and stays 0; the entry is then written to the whole row
      // below.
      unsigned long state = 0, kind = 0;
      if (w.size() < 4 || !parse_number(w[1], 0x7FFF, &state) ||
          (w[2] != "*" && !parse_number(w[2], kKinds - 1, &kind)))
        return bad("expected 'nest STATE KIND|* opens STATE' or 'nest STATE KIND|* RULE ...'");
      uint16_t entry = 0;
      if (w[3] == "opens") {
        unsigned long next = 0;
        if (w.size() != 5 || !parse_number(w[4], 0x7FFF, &next)) return bad("expected 'opens STATE'");
        // "nest 0 3 opens 2" stores 0x8002 in row 0, column 3; a rule there would store its plain
        // index + 1.
        entry = static_cast<uint16_t>(0x8000u | next);
      } else {
        entry = parser.record(w, 3);
        if (entry == 0) return bad(parser.why);
      }
      // States may be given in any order: the table grows to the highest one named, and skipped
      // states get rows of zeros.
      if (out->nest.size() <= state) out->nest.resize(state + 1, std::vector<uint16_t>(kKinds, 0));
      // Later lines overwrite earlier ones, so a '*' line can set a default and lines after it the
      // exceptions; the other way round the exceptions are lost.
      if (w[2] == "*") {
        for (auto& e : out->nest[state]) e = entry;
      } else {
        out->nest[state][kind] = entry;
      }
    } else {
      return bad("unknown line '" + w[0] + "'");
    }
  }
  // This can only be checked once the text is read, since a line may open a state whose own row
  // follows later.
  for (const auto& row : out->nest)
    for (uint16_t e : row)
      if ((e & 0x8000u) && (e & 0x7FFFu) >= out->nest.size())
        return bad("a nest entry opens a state that has no row");
  if (!out->marks.empty() && out->nest.empty()) return bad("brackets and quotes need a nest table");
  return true;
}

Bytes build_punctuation_section(const PunctuationSource& s) {
  // The triple rows: one per pair that has triples, its other columns taking
  // the pair's own record.
  std::vector<std::vector<uint16_t>> rows;
  // Works on a copy, because entries with triples are replaced below while the rows still need the
  // pair's original record from `s`.
  uint16_t pair[kClasses][kClasses];
  for (int a = 0; a < kClasses; ++a)
    for (int b = 0; b < kClasses; ++b) pair[a][b] = s.pair[a][b];
  std::map<std::pair<int, int>, size_t> rowOf;
  for (const auto& t : s.triples) {
    auto key = std::make_pair(t.a, t.b);
    if (!rowOf.count(key)) {
      rowOf[key] = rows.size();
      rows.emplace_back(kColumns, s.pair[t.a][t.b]);
    }
    rows[rowOf[key]][t.c] = t.record;
  }
  if (rows.size() > 0x7FFF) fail("too many triple rows");
  // Row 0 becomes 0x8001, row 1 0x8002. A pair that has only triples and no rule of its own is
  // reached this way too, its other columns being 0.
  for (const auto& [key, row] : rowOf)
    pair[key.first][key.second] = static_cast<uint16_t>(0x8000u | (row + 1));

  // Template area: every record's texts; records without texts share one
  // empty block.
  Bytes area{0, 0};
  std::vector<uint32_t> textAt;
  for (const auto& r : s.records) {
    if (r.alternatives.empty() && r.fillers.empty()) {
      // Offset 0 is the block of two zero counts the area begins with.
      textAt.push_back(0);
      continue;
    }
    textAt.push_back(static_cast<uint32_t>(area.size()));
    // A block is two count bytes, then the alternatives and the fillers, each closed by a zero
    // byte. One alternative "," and no filler takes 4 bytes: 1, 0, ',', 0.
    area.push_back(static_cast<unsigned char>(r.alternatives.size()));
    area.push_back(static_cast<unsigned char>(r.fillers.size()));
    for (const auto* list : {&r.alternatives, &r.fillers})
      for (const auto& t : *list) {
        area.insert(area.end(), t.begin(), t.end());
        area.push_back(0);
      }
  }
  if (area.size() > 0xFFFF) fail("the punctuation templates are too large");

  Bytes body;
  // Six header words: a zero, then the sizes that let a reader work out where each following table
  // starts. The tables must be written in the order used below.
  put16(body, 0);
  put16(body, static_cast<uint32_t>(rows.size()));
  put16(body, static_cast<uint32_t>(s.records.size()));
  put16(body, static_cast<uint32_t>(area.size()));
  put16(body, static_cast<uint32_t>(s.marks.size()));
  put16(body, static_cast<uint32_t>(s.nest.size()));
  for (int a = 0; a < kClasses; ++a)
    for (int b = 0; b < kClasses; ++b) put16(body, pair[a][b]);
  for (const auto& row : rows)
    for (uint16_t e : row) put16(body, e);
  // Six bytes per record, in index order, so that entry n of a table means the record at n - 1.
  for (size_t k = 0; k < s.records.size(); ++k) {
    const auto& r = s.records[k];
    put16(body, uint32_t{r.ruleClass} << 8 | r.subtype);
    put16(body, r.marks);
    put16(body, textAt[k]);
  }
  body.insert(body.end(), area.begin(), area.end());
  for (const auto& m : s.marks) {
    put16(body, m.type >> 16);
    put16(body, m.type & 0xFFFF);
  }
  // Marks are stored by column: all types first, as two words each, then the action bytes, then
  // the kind bytes.
  for (const auto& m : s.marks) body.push_back(m.action);
  for (const auto& m : s.marks) body.push_back(m.kind);
  for (const auto& row : s.nest)
    for (uint16_t e : row) put16(body, e);

  Bytes section;
  put16(section, 0);  // variant 0: every option set
  // The length is 32 bits wide and counts the body without this 6-byte header.
  const uint32_t length = static_cast<uint32_t>(body.size());
  put16(section, length >> 16);
  put16(section, length & 0xFFFF);
  section.insert(section.end(), body.begin(), body.end());
  return section;
}

void append_punctuation_section(Bytes& file, const Bytes& section) {
  // Looked up first, so a file without a rule part is refused before its bytes change. It is an
  // offset, so it stays valid when the insertion below moves the buffer.
  const size_t directory = rule_directory(file);
  const size_t at = file.size();
  if (at + section.size() > 0xFFFFFFFFu) fail("the file is too large");
  file.insert(file.end(), section.begin(), section.end());
  // Sets the count to 1 and the offset to the old end of the file, replacing what the directory
  // said before.
  write_be16(file.data() + directory + kDirPunctuationCount, 1);
  write_be32(file.data() + directory + kDirPunctuationAt, static_cast<uint32_t>(at));
}

}  // namespace lingu::build
