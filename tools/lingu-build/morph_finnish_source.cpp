// Parser of the Finnish morph sources.
#include "tools/lingu-build/morph_finnish_source.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

#include "tools/lingu-build/arguments.h"
#include "tools/lingu-build/word_list.h"

namespace lingu::build {
namespace {

// Reads the line-based Finnish sources into a FinnishMorphData. parse_into strips comments, splits
// a line into words and hands them to Parser::line, which picks the directive by the first word
// and appends to data. Feature, set and record names live in the Parser and are resolved as soon
// as they are met, so a definition has to come before its use. read_finnish_sources runs all files
// through one Parser, which lets later files use names from earlier ones. The first error stops
// the parse, and what was appended before it stays in data.
struct Parser {
  FinnishMorphData& data;
  std::map<std::string, int> features;
  std::map<std::string, MemberList> sets;
  // Maps a record name to its index in data.records, the number that stems store.
  std::map<std::string, uint16_t> records;
  // File and line for messages; parse_into sets it before each line is parsed, and fail() puts it
  // in front.
  std::string where;
  std::string& error;

  bool fail(const std::string& message) {
    error = where + ": " + message;
    return false;
  }

  // Yields a sorted list without duplicates: "20,16-18,17" becomes 16, 17, 18, 20. Both "-" and an
  // empty text give an empty list. An empty item between commas is an error, but a single trailing
  // comma goes unnoticed because getline yields no item after it.
  bool members(const std::string& text, MemberList& out) {
    out.clear();
    if (text == "-") return true;
    std::stringstream s(text);
    std::string item;
    while (std::getline(s, item, ',')) {
      if (item.empty()) return fail("empty member in '" + text + "'");
      // Names are tried before ranges and numbers, so a feature or set whose name contains '-' or
      // consists of digits is still found by name.
      if (auto f = features.find(item); f != features.end()) {
        out.push_back(f->second);
      } else if (auto n = sets.find(item); n != sets.end()) {
        // Copies the members as they are now; redefining the set later does not change lists
        // already built from it.
        out.insert(out.end(), n->second.begin(), n->second.end());
      } else if (const auto dash = item.find('-'); dash != std::string::npos && dash > 0) {
        long a = 0, b = 0;
        if (!parse_integer(item.substr(0, dash), 0, 127, a) || !parse_integer(item.substr(dash + 1), 0, 127, b) || a > b)
          return fail("bad range '" + item + "'");
        for (long m = a; m <= b; ++m) out.push_back(static_cast<int>(m));
      } else {
        long v = 0;
        if (!parse_integer(item, 0, 127, v)) return fail("unknown member '" + item + "'");
        out.push_back(static_cast<int>(v));
      }
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return true;
  }

  bool plain(const std::string& word, std::string& out) {
    out = finnish_plain_letters(word);
    // An empty result also stands for an empty word, so "replace=" with nothing behind it fails
    // here; '-' is the way to say none.
    if (out.empty()) return fail("'" + word + "' has a character without a plain letter");
    return true;
  }

  bool number(const std::string& text, long low, long high, long& v) {
    if (!parse_integer(text, low, high, v)) return fail("bad number '" + text + "'");
    return true;
  }

  bool options(const std::vector<std::string>& t, size_t from, std::map<std::string, std::string>& out,
               const std::vector<std::string>& allowed) {
    for (size_t i = from; i < t.size(); ++i) {
      // Splits at the first '=', so a value may itself contain one. A key given twice keeps its
      // last value.
      const auto eq = t[i].find('=');
      if (eq == std::string::npos) return fail("expected KEY=VALUE, got '" + t[i] + "'");
      const std::string key = t[i].substr(0, eq);
      if (std::find(allowed.begin(), allowed.end(), key) == allowed.end()) return fail("unknown key '" + key + "'");
      out[key] = t[i].substr(eq + 1);
    }
    return true;
  }

  bool line(const std::vector<std::string>& t) {
    // Needs at least one word in t; parse_into skips blank lines for that reason.
    const std::string& d = t[0];
    if (d == "feature") {
      long v = 0;
      // The usage text replaces the message number() has just set, so a number outside 0 to 111 is
      // reported as a usage error.
      if (t.size() != 3 || !number(t[2], 0, 111, v)) return fail("usage: feature NAME NUMBER");
      features[t[1]] = static_cast<int>(v);
    } else if (d == "set") {
      if (t.size() != 3) return fail("usage: set NAME MEMBERS");
      MemberList m;
      if (!members(t[2], m)) return false;
      sets[t[1]] = m;
    } else if (d == "record") {
      if (t.size() != 6) return fail("usage: record NAME ENDING A0 A1 A2");
      FinnishRecord r{};
      if (t[2] != "-" && !plain(t[2], r.ending)) return false;
      for (int i = 0; i < 3; ++i) {
        long v = 0;
        // The attribute bytes are written in hex without a prefix; adding "0x" makes "1f" read as
        // 31 rather than fail as a decimal.
        if (!number("0x" + t[static_cast<size_t>(3 + i)], 0, 255, v)) return false;
        r.a[i] = static_cast<uint8_t>(v);
      }
      // Unlike features and sets, a record cannot be redefined, since earlier stems may already
      // hold the index behind its name. The index is the size before push_back, which also holds
      // when data arrives with records in it.
      if (records.count(t[1]) != 0) return fail("record '" + t[1] + "' defined twice");
      records[t[1]] = static_cast<uint16_t>(data.records.size());
      data.records.push_back(r);
    } else if (d == "stems") {
      if (t.size() < 3) return fail("usage: stems RECORD[,RECORD...] WORD...");
      // A comma list of records gives every word an entry in each of them.
      std::vector<uint16_t> chosen;
      std::stringstream names(t[1]);
      for (std::string name; std::getline(names, name, ',');) {
        auto r = records.find(name);
        if (r == records.end()) return fail("unknown record '" + name + "'");
        chosen.push_back(r->second);
      }
      if (chosen.empty()) return fail("no record in '" + t[1] + "'");
      // Entries come out word by word: two records and three words give six stems. capitalMap
      // stays 0, as no directive supplies one.
      for (size_t i = 2; i < t.size(); ++i)
        for (const uint16_t record : chosen) {
          FinnishStem s{};
          if (!plain(t[i], s.stem)) return false;
          s.record = record;
          data.stems.push_back(s);
        }
    } else if (d == "spelling") {
      if (t.size() != 3) return fail("usage: spelling WORD MEMBERS");
      FinnishSpelling s;
      if (!plain(t[1], s.spelling) || !members(t[2], s.features)) return false;
      data.spellings.push_back(s);
    } else if (d == "ending") {
      if (t.size() < 2) return fail("usage: ending TEXT KEY=VALUE...");
      FinnishEnding e{};
      if (t[1] != "-") {
        std::string p;
        if (!plain(t[1], p)) return false;
        // Endings are matched in converted letters, so "ssa" and "ssä" both give SSA and one rule
        // serves both vowel harmonies.
        e.text = finnish_converted_letters(p);
      }
      std::map<std::string, std::string> o;
      if (!options(t, 2, o, {"if", "codes", "before", "then", "features", "kind"})) return false;
      long kind = 0;
      if (o.count("kind") != 0 && !number(o["kind"], 0, 65535, kind)) return false;
      e.kind = static_cast<uint16_t>(kind);
      // A missing key counts as '-', an empty list. The chain stops at the first bad list, so the
      // message names that one.
      if (!members(o.count("if") ? o["if"] : "-", e.condition) ||
          !members(o.count("then") ? o["then"] : "-", e.continuation) ||
          !members(o.count("features") ? o["features"] : "-", e.features))
        return false;
      if (o.count("codes") != 0 && !members(o["codes"], e.letters1)) return false;
      if (o.count("before") != 0 && !members(o["before"], e.letters2)) return false;
      data.endings.push_back(e);
    } else if (d == "change") {
      if (t.size() < 2) return fail("usage: change KEY KEY=VALUE...");
      FinnishChange c{};
      if (!plain(t[1], c.key)) return false;
      std::map<std::string, std::string> o;
      if (!options(t, 2, o, {"drop", "length", "offset", "code", "mode", "replace", "if", "modeset"})) return false;
      long v = 0;
      if (!number(o.count("drop") ? o["drop"] : "0", 0, 64, v)) return false;
      c.drop = static_cast<int8_t>(v);
      if (!number(o.count("length") ? o["length"] : "0", -64, 64, v)) return false;
      c.lengthCondition = static_cast<int8_t>(v);
      // Has to be parsed before offset=, whose default is minus the replacement's length. Plain
      // letters take one byte each, so "ää" counts 2 and gives -2, not the -4 of its UTF-8 bytes.
      const std::string replace = o.count("replace") ? o["replace"] : "-";
      if (replace != "-" && !plain(replace, c.replacement)) return false;
      // Without offset= the whole new form is the lexicon stem (the record's
      // ending is then empty).
      const std::string offset = o.count("offset") ? o["offset"] : std::to_string(-static_cast<int>(c.replacement.size()));
      if (!number(offset, -64, 64, v)) return false;
      c.stemOffset = static_cast<int8_t>(v);
      if (!number(o.count("code") ? o["code"] : "1", 0, 255, v)) return false;
      c.code = static_cast<uint8_t>(v);
      if (!number(o.count("mode") ? o["mode"] : "0", 0, 3, v)) return false;
      c.mode = static_cast<uint8_t>(v);
      // Without if= the condition holds every number the feature directive accepts, 0 to 111,
      // whereas a missing modeset= is empty.
      if (!members(o.count("if") ? o["if"] : "0-111", c.condition) ||
          !members(o.count("modeset") ? o["modeset"] : "-", c.modeSet))
        return false;
      data.changes.push_back(c);
    } else {
      return fail("unknown directive '" + d + "'");
    }
    return true;
  }
};

}  // namespace

// Gives one byte per letter: "yö" becomes Y and '\'. One unsupported character empties the whole
// result. ASCII '[', '\' and ']' are refused as input, so in the output they can only stand for Ä,
// Ö and Å.
std::string finnish_plain_letters(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c < 128) {
      if (c >= 'a' && c <= 'z') out += static_cast<char>(c - 32);
      else if ((c >= 'A' && c <= 'Z') || c == '-' || c == '\'' || c == ':' || (c >= '0' && c <= '9')) out += static_cast<char>(c);
      else return "";
      continue;
    }
    if (c != 0xc3 || i + 1 >= utf8.size()) return "";
    const unsigned char d = static_cast<unsigned char>(utf8[++i]);
    switch (d) {
      case 0xa4: case 0x84: out += '['; break;   // ä Ä
      case 0xb6: case 0x96: out += '\\'; break;  // ö Ö
      case 0xa5: case 0x85: out += ']'; break;   // å Å
      default: return "";
    }
  }
  return out;
}

// Keeps the length and changes only Y to U, '[' to A, and '\' and ']' to O: "KYL[" becomes "KULA".
std::string finnish_converted_letters(const std::string& plain) {
  std::string out = plain;
  for (char& c : out) {
    if (c == 'Y') c = 'U';
    else if (c == '[') c = 'A';
    else if (c == '\\' || c == ']') c = 'O';
  }
  return out;
}

namespace {

bool parse_into(Parser& p, const std::string& text, const std::string& name) {
  std::stringstream in(text);
  std::string raw;
  int number = 0;
  while (std::getline(in, raw)) {
    ++number;
    p.where = name + ":" + std::to_string(number);
    // A '#' starts a comment even inside a word, so no name or value can contain one.
    const auto hash = raw.find('#');
    if (hash != std::string::npos) raw.resize(hash);
    std::stringstream words(raw);
    std::vector<std::string> t;
    for (std::string w; words >> w;) t.push_back(w);
    if (t.empty()) continue;
    if (!p.line(t)) return false;
  }
  return true;
}

}  // namespace

// Each call starts with empty name tables: records from an earlier call remain in data but cannot
// be named by stems here.
bool parse_finnish_source(const std::string& text, const std::string& name, FinnishMorphData& data,
                          std::string& error) {
  Parser p{data, {}, {}, {}, "", error};
  return parse_into(p, text, name);
}

bool read_finnish_sources(const std::string& directory, FinnishMorphData& data, std::string& error) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(directory, ec))
    if (e.path().extension() == ".txt") files.push_back(e.path());
  // A directory that cannot be opened leaves the loop above with nothing to visit, so the error is
  // picked up here.
  if (ec) {
    error = directory + ": " + ec.message();
    return false;
  }
  // Directory order is unspecified; sorting fixes both the record indexes and which names are
  // known when. The order is by characters, so "10.txt" comes before "2.txt".
  std::sort(files.begin(), files.end());
  Parser p{data, {}, {}, {}, "", error};
  for (const auto& f : files) {
    std::string bytes;
    if (!read_whole_file(f.string(), bytes, error)) return false;
    if (!parse_into(p, bytes, f.string())) return false;
  }
  return true;
}

}  // namespace lingu::build
