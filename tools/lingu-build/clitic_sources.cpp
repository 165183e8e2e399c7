/*
 * Reads the line-based clitic source of a language into rules, exceptions and clitics, then turns
 * those into one code byte per lexicon entry. Parsing converts each text to engine bytes, which
 * needs the language number, so that line has to precede the others. The code of an entry comes
 * from an exception with the same spelling or, failing that, from its first and last letters.
 * Languages 12 and 8 lay the byte out differently, and for language 8 a second pass over the
 * entries needs all their spellings at once.
 */
#include "tools/lingu-build/clitic_sources.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/support/charset.h"
#include "tools/lingu-build/portuguese_forms.h"
#include "tools/lingu-build/source_lines.h"
#include "tools/lingu-build/spanish_pronoun_forms.h"
#include "tools/lingu-build/spanish_stress.h"
#include "tools/lingu-build/word_list.h"

namespace lingu::build {
namespace {

// A UTF-8 text in the engine's set of the language.
bool engine_text(const std::string& utf8, int16_t language, std::string& engine) {
  // The converted host text is not used further; the call only rejects a text that cannot be
  // converted.
  std::string host;
  if (utf8_to_host(utf8, host) != HostConversion::ok) return false;
  const uint32_t* attributes = SLLngToA(static_cast<uint8_t>(language));
  if (attributes == nullptr) return false;
  engine.clear();
  return convert_word(utf8, language, attributes, engine) == DropReason::kept;
}

// The conditions of a rule are alternatives: one that holds is enough, so `vowels` widens the
// letter list and does not narrow it.
bool fits(const CliticKindRule& rule, unsigned char letter, const uint32_t* attributes) {
  if (rule.any) return true;
  if (rule.vowels && (attributes[letter] & kAttrVowel) != 0) return true;
  return rule.letters.find(static_cast<char>(letter)) != std::string::npos;
}

// The first fitting rule wins, so the order of the source lines matters: a rule with `any` hides
// every rule after it. Kind 0 is the answer when none fits.
uint8_t kind_of(const std::vector<CliticKindRule>& rules, unsigned char letter,
                const uint32_t* attributes) {
  for (const CliticKindRule& rule : rules)
    if (fits(rule, letter, attributes)) return rule.kind;
  return 0;
}

// In the engine's sets a capital lies 32 below its small letter; the attribute test keeps other
// bytes as they are.
unsigned char lower(unsigned char c, const uint32_t* attributes) {
  return (attributes[c] & kAttrCapital) != 0 ? static_cast<unsigned char>(c + 32) : c;
}

}  // namespace

bool parse_clitic_source(const std::string& text, const std::string& name, CliticSource& source,
                         std::string& error) {
  source = CliticSource{};
  std::istringstream in(text);
  std::string raw;
  std::size_t lineNumber = 0;
  bool haveLanguage = false;
  while (std::getline(in, raw)) {
    ++lineNumber;
    // A '#' starts a comment wherever it stands in the line, so no text in the source can contain
    // one.
    const std::size_t hash = raw.find('#');
    const std::string line = hash == std::string::npos ? raw : raw.substr(0, hash);
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string t; words >> t;) w.push_back(t);
    if (w.empty()) continue;
    const std::string& key = w[0];
    long value = 0;
    if (key == "language") {
      // The upper bound is 255 because the number is narrowed to a byte when the attributes are
      // looked up.
      if (w.size() != 2 || !source_number(w[1], 1, 255, value))
        return source_failure(name, lineNumber, "language needs an engine language number", error);
      source.language = static_cast<int16_t>(value);
      haveLanguage = true;
      continue;
    }
    if (!haveLanguage) return source_failure(name, lineNumber, "the language comes first", error);
    if (key == "proclitic" || key == "enclitic") {
      // Class bits of 0 are refused here because the clitic table marks an empty place with a zero
      // entry.
      if (w.size() != 3 || !source_number(w[2], 1, 0xFFFF, value))
        return source_failure(name, lineNumber, key + " needs a text and class bits (1 to 0xFFFF)", error);
      std::string engine;
      // The length is measured after conversion, in engine bytes. Thirteen is the most that fits a
      // text slot of the table with its closing NUL.
      if (!engine_text(w[1], source.language, engine) || engine.empty() || engine.size() > 13)
        return source_failure(name, lineNumber, "clitic \"" + w[1] + "\" is not 1 to 13 engine letters",
                    error);
      // Languages 8 and 9 may list enclitics without a leading sign. For language 8,
      // `apply_clitic_codes` uses the absence of that sign to pick out the pronouns.
      if (key == "enclitic" && engine[0] != '-' && engine[0] != '\'' &&
          source.language != 8 && source.language != 9)
        return source_failure(name, lineNumber, "an enclitic here begins with '-' or an apostrophe", error);
      source.clitics.push_back({engine, static_cast<uint16_t>(value)});
    } else if (key == "entry-proclitic" || key == "entry-enclitic") {
      if (w.size() < 3 || !source_number(w[1], 0, 15, value))
        return source_failure(name, lineNumber, key + " needs a kind (0 to 15) and letters", error);
      CliticKindRule rule;
      rule.kind = static_cast<uint8_t>(value);
      // The words after the kind add up in one rule: "vowels" and "any" set flags, everything else
      // is appended to the letters. So "vowels h" fits each vowel and also h.
      for (std::size_t k = 2; k < w.size(); ++k) {
        if (w[k] == "vowels") {
          rule.vowels = true;
        } else if (w[k] == "any") {
          rule.any = true;
        } else {
          std::string engine;
          if (!engine_text(w[k], source.language, engine))
            return source_failure(name, lineNumber, "letters \"" + w[k] + "\" are not engine text", error);
          rule.letters += engine;
        }
      }
      (key == "entry-proclitic" ? source.procliticRules : source.encliticRules).push_back(rule);
    } else if (key == "exception") {
      long enc = 0;
      // The bounds follow the code byte, which has four bits for the proclitic kind and three for
      // the enclitic kind.
      if (w.size() != 4 || !source_number(w[2], 0, 15, value) || !source_number(w[3], 0, 7, enc))
        return source_failure(name, lineNumber, "exception needs a word, a proclitic and an enclitic kind",
                    error);
      std::string engine;
      if (!engine_text(w[1], source.language, engine) || engine.empty())
        return source_failure(name, lineNumber, "word \"" + w[1] + "\" is not engine text", error);
      source.exceptions.push_back({engine, static_cast<uint8_t>(value), static_cast<uint8_t>(enc)});
    } else {
      return source_failure(name, lineNumber, "unknown line \"" + key + "\"", error);
    }
  }
  // Reached with a source that is empty or holds nothing but comments.
  if (!haveLanguage) return source_failure(name, lineNumber, "no language line", error);
  // Builds the table once and discards it, so that a duplicate, a hash clash or an overfull table
  // is reported with the source's name while parsing instead of when the lexicon is built.
  try {
    (void)make_clitic_section(source.clitics);
  } catch (const std::exception& e) {
    error = name + ": " + e.what();
    return false;
  }
  return true;
}

// Line ends may be CR LF even though the file is read as binary, since splitting a line into words
// drops the CR as white space.
bool read_clitic_source(const std::string& path, CliticSource& source, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return parse_clitic_source(text.str(), path, source, error);
}

uint8_t clitic_code(const CliticSource& source, const std::string& spelling,
                    const uint32_t* attributes) {
  if (spelling.empty()) return 0;
  uint8_t pro = 0, enc = 0;
  bool listed = false;
  for (const CliticException& e : source.exceptions) {
    // Compares the bytes exactly, capitals included: an exception listed in lower case does not
    // cover the capitalised entry. The first match counts.
    if (e.word == spelling) {
      pro = e.proclitic;
      enc = e.enclitic;
      listed = true;
      break;
    }
  }
  if (!listed) {
    // Rules are tested against lower-case letters, so "Haus" and "haus" get the same proclitic
    // kind.
    const auto first = lower(static_cast<unsigned char>(spelling.front()), attributes);
    const auto last = lower(static_cast<unsigned char>(spelling.back()), attributes);
    pro = kind_of(source.procliticRules, first, attributes);
    enc = kind_of(source.encliticRules, last, attributes);
  }
  constexpr int16_t kPortuguese = 12;
  constexpr int16_t kSpanish = 8;
  if (source.language == kPortuguese) {
    // The code of this language is the enclitic kind alone, in the low three bits; a proclitic
    // kind, even a listed one, is dropped. The verb ending is consulted only for unlisted words of
    // a source without enclitic rules.
    if (listed || !source.encliticRules.empty()) return static_cast<uint8_t>(enc & 7);
    // Without rules of its own, the kind comes from the verb-form ending.
    std::string lowered = spelling;
    for (char& ch : lowered) ch = static_cast<char>(lower(static_cast<unsigned char>(ch), attributes));
    return portuguese_enclitic_kind(lowered);
  }
  if (source.language == kSpanish && !listed) {
    // The proclitic half of a Spanish code is where the stress lies.
    std::string lowered = spelling;
    for (char& ch : lowered) ch = static_cast<char>(lower(static_cast<unsigned char>(ch), attributes));
    const SpanishStress stress = spanish_stress(lowered);
    // Bit 7 tells stress on the last syllable, bits 4 to 6 hold the enclitic kind and bits 0 to 3
    // the stress position. Kind 2 with last-syllable stress and `fromEnd` 1 gives 0x80 | 0x20 | 1
    // = 0xA1. A listed word skips this and takes the general layout below.
    return static_cast<uint8_t>((stress.lastSyllable ? 0x80 : 0) | ((enc & 7) << 4) |
                                (stress.fromEnd & 15));
  }
  // The general layout: enclitic kind 2 and proclitic kind 3 give 0x23.
  return static_cast<uint8_t>(((enc & 7) << 4) | (pro & 15));
}

void apply_clitic_codes(const CliticSource& source, std::vector<LexiconEntry>& entries,
                        const uint32_t* attributes) {
  // Has to run before the second pass, which tests and clears bits of these codes.
  for (LexiconEntry& e : entries) e.cliticCode = clitic_code(source, e.spelling, attributes);
  constexpr int16_t kSpanish = 8;
  if (source.language != kSpanish) return;
  // Spanish forms that carry pronouns already, or end in an s that takes
  // none, lose the enclitic half of their code (spanish_pronoun_forms.h).
  auto lowered = [&](const std::string& spelling) {
    std::string w = spelling;
    for (char& ch : w) ch = static_cast<char>(lower(static_cast<unsigned char>(ch), attributes));
    return w;
  };
  std::vector<std::string> listed;
  listed.reserve(entries.size());
  for (const LexiconEntry& e : entries) listed.push_back(lowered(e.spelling));
  // Sorted and then stripped of repeats; `std::unique` removes only neighbouring duplicates, so
  // the sort cannot be left out.
  std::sort(listed.begin(), listed.end());
  listed.erase(std::unique(listed.begin(), listed.end()), listed.end());
  std::vector<Clitic> pronouns;
  for (const Clitic& c : source.clitics)
    if (!c.text.empty() && c.text[0] != '-' && c.text[0] != '\'') pronouns.push_back(c);
  for (LexiconEntry& e : entries) {
    const bool listedException = std::any_of(source.exceptions.begin(), source.exceptions.end(),
                                             [&](const CliticException& x) { return x.word == e.spelling; });
    // Entries named in an exception keep the kind listed for them, and entries without an enclitic
    // kind have nothing to lose. Clearing 0x70 leaves the stress bits alone: 0xA1 becomes 0x81.
    if (!listedException && (e.cliticCode & 0x70) != 0 &&
        spanish_takes_no_pronoun(lowered(e.spelling), listed, pronouns))
      e.cliticCode = static_cast<uint8_t>(e.cliticCode & ~0x70);
  }
}

}  // namespace lingu::build
