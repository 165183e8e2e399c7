/*
 * Loads the correction tables of one language from text files and checks them field by field.
 * read_correction_sources picks a file for each table, reads it and hands the text to that table's
 * parser. The parsers share source_lines, which splits the text into numbered fields, and
 * engine_text, which converts words before their lengths are checked or their spellings compared.
 * A parser clears its output first and stops at the first bad line, so after a failure the output
 * may hold the lines before it and should not be used.
 */
#include "tools/lingu-build/correction_sources.h"

#include <sys/stat.h>

#include <map>
#include <sstream>

#include "engine/support/charset.h"
#include "tools/lingu-build/word_list.h"

namespace lingu::build {
namespace {

// The lines of a source with their numbers, comments and blank lines left out.
struct SourceLine {
  std::size_t number;
  std::vector<std::string> fields;
};

std::vector<SourceLine> source_lines(const std::string& text) {
  std::vector<SourceLine> lines;
  std::istringstream in(text);
  std::string line;
  std::size_t number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A # starts a comment even in the middle of a field, so no field can contain that character.
    std::size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    SourceLine l{number, {}};
    std::string w;
    while (words >> w) l.fields.push_back(w);
    // Only lines with at least one field are kept, which lets the parsers read the first field
    // without a test. The number still counts the lines left out, so messages match the file.
    if (!l.fields.empty()) lines.push_back(std::move(l));
  }
  return lines;
}

std::string where(const std::string& name, std::size_t line) {
  return name + ":" + std::to_string(line) + ": ";
}

bool small_number(const std::string& text, uint8_t& value) {
  // Three digits at most keep the sum at 999 or less, so it cannot overflow before the test
  // against 255. "007" is read as 7, "256" and "-1" are refused, and `value` is written on success
  // only.
  if (text.empty() || text.size() > 3) return false;
  unsigned v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<unsigned>(c - '0');
  }
  if (v > 255) return false;
  value = static_cast<uint8_t>(v);
  return true;
}

bool method_number(const std::string& text, uint8_t& method) {
  static const std::map<std::string, uint8_t> kNames = {
      {"typing", 1},   {"kept", 2},   {"fragment", 3},   {"accents", 4},
      {"fixed", 5},    {"vowel", 6},  {"kept-short", 7}, {"short", 8},
  };
  auto it = kNames.find(text);
  if (it != kNames.end()) {
    method = it->second;
    return true;
  }
  // small_number has to run first, as it fills `method` for the range test. A number such as 9 is
  // therefore stored even though the answer is false.
  return small_number(text, method) && method >= 1 && method <= 8;
}

// UTF-8 text to the engine's set of the language, as the host hands text to
// the engines (encoding 9, typographic apostrophe as "'").
bool engine_text(const std::string& utf8, int16_t language, std::string& out) {
  std::string host;
  // utf8_to_host is not told the language, so the host set has to be chosen before it is called.
  use_host_set_of(language);
  if (utf8_to_host(utf8, host) != HostConversion::ok) return false;
  for (char& c : host)
    if (static_cast<unsigned char>(c) == 0x92) c = '\'';
  // The buffer has one byte more than the text for the conversion, and the resize below takes it
  // off again.
  out.assign(host.size() + 1, '\0');
  if (SLchcnv(reinterpret_cast<const unsigned char*>(host.data()), static_cast<int16_t>(host.size()),
              reinterpret_cast<unsigned char*>(out.data()), 1, language) != 0)
    return false;
  out.resize(host.size());
  // A zero byte in the result is treated as a character that could not be converted, even when
  // SLchcnv reported success.
  for (char c : out)
    if (c == '\0') return false;
  return true;
}

bool file_exists(const std::string& path) {
  struct stat st {};
  // Only a regular file counts, so a directory with a table's name is passed over and the search
  // goes on.
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

bool parse_pass_source(const std::string& text, const std::string& name,
                       std::vector<CorrectionPass>& passes, std::string& error) {
  passes.clear();
  for (const SourceLine& l : source_lines(text)) {
    const auto& f = l.fields;
    if (f[0] != "pass") {
      error = where(name, l.number) + "a line must begin with \"pass\"";
      return false;
    }
    // Field 0 is the word "pass". Then come the method in 1, the ending level in 2, the limits in
    // 3 to 7, the key budgets in 8 to 11 and the short-words value in 12.
    if (f.size() != 13) {
      error = where(name, l.number) +
              "a pass has 12 values: method, ending level, 5 candidate limits, 4 key budgets, "
              "short words";
      return false;
    }
    CorrectionPass p;
    if (!method_number(f[1], p.method)) {
      error = where(name, l.number) + "unknown method \"" + f[1] + "\"";
      return false;
    }
    // The first bad number ends both loops, and one message covers all ten values.
    bool ok = small_number(f[2], p.endingLevel);
    for (int k = 0; k < 5 && ok; ++k) ok = small_number(f[3 + k], p.limits[k]);
    for (int k = 0; k < 4 && ok; ++k) ok = small_number(f[8 + k], p.keyBudgets[k]);
    if (!ok) {
      error = where(name, l.number) + "levels, limits and budgets are numbers from 0 to 255";
      return false;
    }
    if (f[12] == "yes") {
      p.shortWords = true;
    } else if (f[12] == "no") {
      p.shortWords = false;
    } else {
      error = where(name, l.number) + "the short-words value is yes or no";
      return false;
    }
    passes.push_back(p);
  }
  if (passes.empty()) {
    error = name + ": no pass";
    return false;
  }
  if (passes.size() > 127) {
    error = name + ": more than 127 passes (a pass number is a signed byte)";
    return false;
  }
  return true;
}

bool parse_fragment_source(const std::string& text, const std::string& name, int16_t language,
                           std::vector<CorrectionFragment>& fragments, std::string& error) {
  fragments.clear();
  for (const SourceLine& l : source_lines(text)) {
    const auto& f = l.fields;
    if (f.size() < 2 || f.size() > 3) {
      error = where(name, l.number) + "a fragment line is: fragment replacement [places]";
      return false;
    }
    CorrectionFragment r;
    // A lone hyphen stands for an empty replacement, which deletes the fragment. A hyphen itself
    // can therefore not be given as the whole replacement.
    std::string replacement = f[1] == "-" ? "" : f[1];
    if (!engine_text(f[0], language, r.fragment) || !engine_text(replacement, language, r.replacement)) {
      error = where(name, l.number) + "a character the language's set does not have";
      return false;
    }
    // The sizes are engine bytes after conversion, so a letter that takes two bytes in UTF-8 is
    // not judged by its length in the source.
    if (r.fragment.empty() || r.fragment.size() > 4 || r.replacement.size() > 4) {
      error = where(name, l.number) + "fragments have 1 to 4 letters, replacements 0 to 4";
      return false;
    }
    // Comparing the converted texts also catches two spellings that become the same, such as a
    // typographic and a plain apostrophe.
    if (r.fragment == r.replacement) {
      error = where(name, l.number) + "the replacement equals the fragment";
      return false;
    }
    if (f.size() == 3) {
      // The default allows every place, so it must be cleared before the listed ones are added.
      // "first,end" gives 4 | 1 = 5, and all three names together equal "any".
      r.places = 0;
      std::string places = f[2];
      std::size_t at = 0;
      // The bound includes the end of the text so that a trailing comma yields one more, empty
      // part. That part matches no name, and "end," is refused.
      while (at <= places.size()) {
        std::size_t comma = places.find(',', at);
        std::string part = places.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        if (part == "any") r.places |= kPlaceAny;
        else if (part == "first") r.places |= kPlaceFirst;
        else if (part == "inside") r.places |= kPlaceInside;
        else if (part == "end") r.places |= kPlaceEnd;
        else {
          error = where(name, l.number) + "places are any, or first, inside and end joined by commas";
          return false;
        }
        if (comma == std::string::npos) break;
        at = comma + 1;
      }
    }
    fragments.push_back(std::move(r));
  }
  return true;
}

bool parse_fixed_source(const std::string& text, const std::string& name, int16_t language,
                        std::vector<FixedCorrection>& fixed, std::string& error) {
  fixed.clear();
  std::map<std::string, std::size_t> seen;
  for (const SourceLine& l : source_lines(text)) {
    const auto& f = l.fields;
    if (f.size() < 2) {
      error = where(name, l.number) + "a line is: misspelling replacement";
      return false;
    }
    std::string replacement = f[1];
    // The fields after the first are joined with single blanks, so the line "infact in fact" maps
    // "infact" to "in fact" however wide the gaps are.
    for (std::size_t k = 2; k < f.size(); ++k) replacement += " " + f[k];
    FixedCorrection c;
    if (!engine_text(f[0], language, c.misspelling) ||
        !engine_text(replacement, language, c.replacement)) {
      error = where(name, l.number) + "a character the language's set does not have";
      return false;
    }
    if (c.misspelling.size() > kMaxWordLength || c.replacement.size() > kMaxWordLength) {
      error = where(name, l.number) + "longer than a word of the lexicon";
      return false;
    }
    if (c.misspelling == c.replacement) {
      error = where(name, l.number) + "the replacement equals the misspelling";
      return false;
    }
    // The key is the converted misspelling, so two source spellings with the same engine bytes
    // count as duplicates. The stored line number lets the message name the earlier one.
    auto [it, inserted] = seen.emplace(c.misspelling, l.number);
    if (!inserted) {
      error = where(name, l.number) + "\"" + f[0] + "\" is listed before, on line " +
              std::to_string(it->second);
      return false;
    }
    fixed.push_back(std::move(c));
  }
  return true;
}

std::string correction_language_stem(int16_t language) {
  static const char* const kStems[] = {
      "",          "czech",   "russian", "catalan",   "hungarian", "french", "german",
      "swedish",   "spanish", "italian", "danish",    "dutch",     "portuguese",
      "norwegian", "finnish", "greek",   "english",   "afrikaans", "polish"};
  // The language number is the index into the table, whose slot 0 is a placeholder. A new language
  // needs both a stem at its number and a higher bound here.
  if (language < 1 || language > 18) return "";
  return kStems[language];
}

bool read_correction_sources(const std::string& dir, int16_t language, const std::string& variant,
                             CorrectionSources& sources, std::string& error) {
  sources = CorrectionSources{};
  const std::string stem = correction_language_stem(language);
  // The most specific file wins and is not merged with the general one. For English with variant
  // "uk", the table "fixed" is sought as english-uk.fixed and then as english.fixed. An empty
  // answer means that neither exists.
  auto pick = [&](const std::string& table) -> std::string {
    if (!stem.empty() && !variant.empty()) {
      std::string path = dir + "/" + stem + "-" + variant + "." + table;
      if (file_exists(path)) return path;
    }
    if (!stem.empty()) {
      std::string path = dir + "/" + stem + "." + table;
      if (file_exists(path)) return path;
    }
    return "";
  };
  std::string text;
  sources.passesFile = pick("passes");
  // The default is not checked for existence here; if it is absent, the read below reports the
  // failure.
  if (sources.passesFile.empty()) sources.passesFile = dir + "/default.passes";
  if (!read_whole_file(sources.passesFile, text, error)) return false;
  if (!parse_pass_source(text, sources.passesFile, sources.passes, error)) return false;
  sources.fragmentsFile = pick("fragments");
  // An empty name leaves the list empty without an error. A file that was found must still be
  // readable and parse without error, or the whole load fails. The fixed list follows the same
  // rule.
  if (!sources.fragmentsFile.empty()) {
    if (!read_whole_file(sources.fragmentsFile, text, error)) return false;
    if (!parse_fragment_source(text, sources.fragmentsFile, language, sources.fragments, error))
      return false;
  }
  sources.fixedFile = pick("fixed");
  if (!sources.fixedFile.empty()) {
    if (!read_whole_file(sources.fixedFile, text, error)) return false;
    if (!parse_fixed_source(text, sources.fixedFile, language, sources.fixed, error)) return false;
  }
  return true;
}

}  // namespace lingu::build
