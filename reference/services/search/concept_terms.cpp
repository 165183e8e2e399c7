// The concept query's reader of question text.
#include "reference/services/search/concept_terms.h"

#include <cstring>

#include "engine/support/charset.h"

namespace lingu::reference::concept_query {

namespace {

// Carries the reading point from one GetQueryTerm call to the next. `active` is false before the
// first text and again once the text is used up.
struct Reader {
  std::string text;
  std::size_t position = 0;
  uint16_t sentence = 1;
  bool active = false;
};

// One reader serves the whole process, so starting a second query abandons the first.
Reader& reader() {
  static Reader r;
  return r;
}

constexpr uint32_t kTermBits = kAttrCapital | kAttrSmall | kAttrDigit | kAttrAcute | kAttrGrave |
                               kAttrCircumflex | kAttrDiaeresis;

}  // namespace

// Bytes are compared as they stand while the reader hands in lower-case terms, so a list text with
// capitals does not match.
int32_t IsAbbreviation(const std::string& term, const unsigned char* list, std::size_t size,
                       bool nulSeparated) {
  if (list == nullptr || size < 1 || term.empty()) return 0;
  std::size_t at = 0;
  while (at < size) {
    std::size_t end = at;
    if (nulSeparated) {
      while (end < size && list[end] != 0) ++end;
      if (end == at) return 0;  // an empty text ends the list
      if (term.size() == end - at && std::memcmp(term.data(), list + at, end - at) == 0) return 1;
      at = end + 1;
      continue;
    }
    while (end < size && list[end] != '\n' && list[end] != '\r') ++end;
    const std::size_t n = end - at;
    // A line matches as a prefix: the line "e.g." also accepts "e.g.x". Empty lines are passed
    // over, as they would match every term.
    if (n > 0 && term.size() >= n && std::memcmp(term.data(), list + at, n) == 0) return 1;
    at = end;
    while (at < size && (list[at] == '\n' || list[at] == '\r')) ++at;
  }
  return 0;
}

int32_t GetQueryTerm(const char* text, std::string* term, uint16_t* sentence, uint16_t language,
                     const unsigned char* abbreviations, std::size_t abbreviationsSize,
                     bool nulSeparated) {
  Reader& r = reader();
  term->clear();
  if (text != nullptr) {
    r.text = text;
    r.position = 0;
    r.sentence = 1;
    r.active = true;
  }
  // After the end, calls with null go on answering -1 until a new text is given.
  if (!r.active) return -1;
  const uint32_t* attributes = SLLngToA(static_cast<int16_t>(language));
  const std::string& t = r.text;
  const std::size_t n = t.size();
  // Answers 0 past the end, so the looks at p + 1 need no bounds check.
  auto at = [&](std::size_t i) -> unsigned char { return i < n ? static_cast<unsigned char>(t[i]) : 0; };
  auto term_char = [&](std::size_t i) {
    // Without an attribute table no byte is a term character, and the text yields no terms.
    return i < n && attributes != nullptr && (attributes[at(i)] & kTermBits) != 0;
  };
  auto digit = [&](std::size_t i) {
    return i < n && attributes != nullptr && (attributes[at(i)] & kAttrDigit) != 0;
  };
  // If the closing character is missing, the rest of the text is skipped.
  auto skip_to = [&](std::size_t i, char close) {
    std::size_t end = t.find(close, i);
    return end == std::string::npos ? n : end + 1;
  };
  for (;;) {
    std::size_t& p = r.position;
    // Separators.
    while (p < n) {
      const unsigned char c = at(p);
      // A point before a digit starts a term, so ".5" is read as a number and does not end the
      // sentence.
      if (term_char(p) || ((c == '.' || c == '?' || c == '!') && digit(p + 1))) break;
      // "<" followed by a space is a plain sign and is stepped over alone; otherwise everything up
      // to ">" is skipped as markup.
      if (c == '<' && at(p + 1) == ' ') {
        ++p;
      } else if (c == '<') {
        p = skip_to(p, '>');
      } else if (c == '\\') {
        p = skip_to(p + 1, '/');
      } else {
        if (c == '.' || c == '?' || c == '!') ++r.sentence;
        ++p;
      }
    }
    if (p >= n) {
      r.active = false;
      return -1;
    }
    const std::size_t start = p;
    long dot = -1;            // the last full stop that is no decimal point
    std::size_t lengthAtDot = 0;
    std::string collected;
    bool full = false;
    auto append = [&](unsigned char c) {
      // Characters beyond the limit are dropped while reading goes on, so an overlong word gives
      // one cut term, not several.
      if (collected.size() < kMaxTermLength) {
        collected.push_back(static_cast<char>(c));
      } else {
        full = true;
      }
    };
    while (p < n) {
      const unsigned char c = at(p);
      if (term_char(p)) {
        bool capital = attributes != nullptr && (attributes[c] & kAttrCapital) && c + 32 < 256;
        // Adding 32 makes the small letter, as 65 "A" becomes 97 "a".
        append(capital ? static_cast<unsigned char>(c + 32) : c);
        ++p;
      } else if (c == '<' && at(p + 1) == '{') {
        // Markup opening with "<{" may stand inside a word without splitting it; any other "<"
        // ends the term.
        p = skip_to(p, '>');
        continue;
      } else if (c == '\\') {
        p = skip_to(p + 1, '/');
        continue;
      } else if (c == 183) {
        ++p;
        continue;
      } else if (c == '.') {
        // The point in "3.5" has digits on both sides and stays for good. Any other point is kept
        // for now, with its place remembered for the decision after the loop.
        bool decimal = (p == start || digit(p - 1)) && digit(p + 1);
        if (!decimal && !full) {
          dot = static_cast<long>(p);
          lengthAtDot = collected.size();
        }
        append(c);
        ++p;
      } else if (c == ' ' || c == '-' || c == '<') {
        break;
      } else if (term_char(p + 1)) {
        // A sign directly before a term character stays inside the term, such as the apostrophe in
        // "don't".
        append(c);
        ++p;
      } else {
        break;
      }
      if (p < n && !term_char(p) && at(p) != '.' && !(at(p) == '<' && at(p + 1) == '{') &&
          at(p) != '\\' && at(p) != 183 && !term_char(p + 1))
        break;
    }
    if (collected.empty()) {
      if (p == start) ++p;  // never stand still
      continue;
    }
    *sentence = r.sentence;
    if (dot >= 0 && !IsAbbreviation(collected, abbreviations, abbreviationsSize, nulSeparated)) {
      // In "home. It" the term "home." is cut back to "home" and reading resumes at the full stop,
      // so the next call counts the new sentence there. A listed abbreviation keeps its stops and
      // starts no sentence.
      collected.resize(lengthAtDot);
      p = static_cast<std::size_t>(dot);
      if (collected.empty()) continue;
    }
    *term = collected;
    return static_cast<int32_t>(start);
  }
}

}  // namespace lingu::reference::concept_query
