// lingu-morph-check: the data check of the Hungarian and Polish module on
// real text. It prints how many of the most frequent word forms of a text
// verify (against a reviewed list of exceptions), the share of one-letter
// edits of them that are rejected (edits found in the gathered texts
// excluded), the share of all tokens accepted, and for one-edit misspellings
// of frequent words the share whose intended word is proposed; with
// --aspell, GNU Aspell's figures in the same run.
#include <aspell.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "tools/lingu-build/hyphenation_liang.h"
#include "tools/lingu/encoding.h"
#include "tools/lingu/speller.h"

namespace {

using lingu::host::Speller;

// A file that cannot be opened gives an empty list, the same as an empty file, and callers go on
// with nothing to count.
std::vector<std::string> read_lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Code points of a UTF-8 text (invalid bytes become U+FFFD).
std::vector<uint32_t> code_points(const std::string& s) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < s.size();) {
    // The lead byte tells how many bytes follow and how many of its own bits belong to the code
    // point. For C5 91, extra is 1, the mask 0x3F >> 1 leaves 5 of C5, and (5 << 6) | 0x11 gives
    // 0x151 (ő).
    const auto c = static_cast<unsigned char>(s[i]);
    uint32_t cp = c;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (extra > 0) cp &= (0x3F >> extra);
    ++i;
    // The bound on i ends a sequence cut off by the end of the text early, so no byte past the
    // string is read.
    for (int k = 0; k < extra && i < s.size(); ++k, ++i) cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
    // A stray continuation byte (0x80 to 0xBF) has extra 0 and is replaced here. U+FFFD is no
    // letter for is_letter, so such a byte ends a token.
    out.push_back(c >= 0x80 && c < 0xC0 ? 0xFFFD : cp);
  }
  return out;
}

// The reverse of code_points for the letters the tool works with: U+0151 has two bytes, 0xC0 | 5
// and 0x80 | 0x11, which is C5 91.
std::string utf8(const std::vector<uint32_t>& cps) {
  std::string out;
  for (uint32_t cp : cps) {
    if (cp < 0x80) out += static_cast<char>(cp);
    else if (cp < 0x800) { out += static_cast<char>(0xC0 | (cp >> 6)); out += static_cast<char>(0x80 | (cp & 0x3F)); }
    else { out += static_cast<char>(0xE0 | (cp >> 12)); out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F)); out += static_cast<char>(0x80 | (cp & 0x3F)); }
  }
  return out;
}

// Letters are ASCII and the Latin range from U+00C0 to U+024F without the multiplication and
// division signs. Greek, Cyrillic and the digits therefore separate tokens.
bool is_letter(uint32_t cp) {
  if ((cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z')) return true;
  if (cp < 0xC0 || cp == 0xD7 || cp == 0xF7) return false;
  return cp < 0x250;
}

// The word tokens of a text: runs of letters, joined by inner hyphens;
// command-line options (a token after '-' or '--' at its start) and single
// letters other than a and i are no words of the language.
std::vector<std::string> tokens(const std::string& text) {
  std::vector<std::string> out;
  const std::vector<uint32_t> cps = code_points(text);
  size_t i = 0;
  while (i < cps.size()) {
    if (!is_letter(cps[i])) {
      ++i;
      continue;
    }
    // The hyphen before a run counts as an option's when no letter stands before it: in "--help"
    // the characters before the h are two hyphens, so "help" is dropped as a whole.
    const bool option = i > 0 && cps[i - 1] == '-' && (i < 2 || !is_letter(cps[i - 2]));
    // The run after one of these signs is dropped whole, which keeps "%s" and "$HOME" out of the
    // counts.
    const bool placeholder = i > 0 && (cps[i - 1] == '%' || cps[i - 1] == '$' || cps[i - 1] == '\\');
    size_t end = i;
    // A hyphen is taken in only when a letter follows, so "rock-n-roll" is one token, while the
    // hyphen of "rock-" is left outside and a double hyphen ends the run.
    while (end < cps.size() && (is_letter(cps[end]) || (cps[end] == '-' && end + 1 < cps.size() && is_letter(cps[end + 1]))))
      ++end;
    const std::vector<uint32_t> word(cps.begin() + static_cast<long>(i), cps.begin() + static_cast<long>(end));
    if (!option && !placeholder && (word.size() > 1 || word[0] == 'a' || word[0] == 'i')) out.push_back(utf8(word));
    // The run holds at least the letter at i, so end is beyond i and the loop moves on even when
    // the token was dropped.
    i = end;
  }
  return out;
}

// Whether every letter of a word is one of the module's letters of the
// language: ASCII, the language's own, and the few foreign ones its letter
// table has (á é ö ü in Polish; every Hungarian letter is its own).
bool within_letters(const std::string& word, const std::string& lang) {
  static const std::set<uint32_t> kHungarian = {0xE1, 0xE9, 0xED, 0xF3, 0xF6, 0x151, 0xFA, 0xFC, 0x171,
                                                0xC1, 0xC9, 0xCD, 0xD3, 0xD6, 0x150, 0xDA, 0xDC, 0x170};
  static const std::set<uint32_t> kPolish = {0x105, 0x107, 0x119, 0x142, 0x144, 0xF3, 0x15B, 0x17A, 0x17C,
                                             0x104, 0x106, 0x118, 0x141, 0x143, 0xD3, 0x15A, 0x179, 0x17B,
                                             0xE1, 0xE9, 0xF6, 0xFC, 0xC1, 0xC9, 0xD6, 0xDC};
  // Any language but hu-HU gets the Polish set, so a further language needs a set and a choice of
  // its own here.
  const std::set<uint32_t>& own = lang == "hu-HU" ? kHungarian : kPolish;
  for (uint32_t cp : code_points(word))
    if (cp >= 0x80 && own.count(cp) == 0) return false;
  return true;
}

// The word as the engine is asked for it, one byte for each decoded character. main switches to
// code page 4250 before the first call. A character without a byte becomes 0x01 instead of
// vanishing, since dropping it could leave a correct word; the comparison of breaks later looks
// for that byte to pass such words over.
std::string host(const std::string& utf8text) {
  std::string out;
  for (size_t at = 0; at < utf8text.size();) {
    const lingu::host::Decoded d = lingu::host::decode_one(utf8text, at);
    out += d.byte == 0 ? '\x01' : static_cast<char>(d.byte);  // outside the set: a wrong word
    at += static_cast<size_t>(d.size);
  }
  return out;
}

// Owns one Aspell speller, freed in the destructor, so an object must not be copied: two would
// free the same speller. When Aspell cannot open the language, speller stays null and neither
// check nor suggest may be called; main drops the object in that case.
struct Aspell {
  AspellSpeller* speller = nullptr;
  explicit Aspell(const char* lang) {
    AspellConfig* config = new_aspell_config();
    aspell_config_replace(config, "lang", lang);
    aspell_config_replace(config, "encoding", "utf-8");
    AspellCanHaveError* r = new_aspell_speller(config);
    // The speller keeps its own configuration, so this one is freed whether or not the speller was
    // made.
    delete_aspell_config(config);
    if (aspell_error_number(r) == 0) speller = to_aspell_speller(r);
    else std::fprintf(stderr, "aspell: %s\n", aspell_error_message(r));
  }
  ~Aspell() { if (speller != nullptr) delete_aspell_speller(speller); }
  // Aspell answers 1 for a correct word, 0 for a wrong one and -1 for an error; comparing with 1
  // counts an error as a rejection.
  bool check(const std::string& w) { return aspell_speller_check(speller, w.c_str(), static_cast<int>(w.size())) == 1; }
  std::vector<std::string> suggest(const std::string& w) {
    std::vector<std::string> out;
    // The list belongs to the speller and lasts until its next use, so the strings are copied out;
    // the enumeration over it belongs to the caller and is deleted below.
    const AspellWordList* list = aspell_speller_suggest(speller, w.c_str(), static_cast<int>(w.size()));
    AspellStringEnumeration* e = aspell_word_list_elements(list);
    for (const char* s; (s = aspell_string_enumeration_next(e)) != nullptr;) out.push_back(s);
    delete_aspell_string_enumeration(e);
    return out;
  }
};

// Builds the whole set of edits that leave out, swap or replace a letter; insertions are not among
// them. With an alphabet of 35 letters "ab" gives 2 shorter words, 1 swap and 2 * 34 replacements,
// 71 in all. The set merges edits reached in two ways, such as leaving out either a of "aab".
std::vector<std::string> edits(const std::string& word, const std::vector<uint32_t>& alphabet) {
  const std::vector<uint32_t> w = code_points(word);
  std::set<std::string> out;
  for (size_t i = 0; i < w.size(); ++i) {
    std::vector<uint32_t> d = w;
    d.erase(d.begin() + static_cast<long>(i));
    // Leaving out the letter of a one-letter word gives an empty string, which is no word to
    // check.
    if (!d.empty()) out.insert(utf8(d));
    // Swapping two equal letters would give the word back, so such a pair is passed over.
    if (i + 1 < w.size() && w[i] != w[i + 1]) {
      std::vector<uint32_t> s = w;
      std::swap(s[i], s[i + 1]);
      out.insert(utf8(s));
    }
    for (uint32_t c : alphabet) {
      if (c == w[i]) continue;
      std::vector<uint32_t> r = w;
      r[i] = c;
      out.insert(utf8(r));
    }
  }
  out.erase(word);
  return {out.begin(), out.end()};
}

// One edit of `word` of a kind (0 a letter left out, 1 two neighbours
// swapped, 2 a letter replaced by another of the alphabet, 3 a letter's
// diacritic left out, 4 a small letter replaced by its left or right
// neighbour on the keyboard); empty when the word offers no place for it.
std::string one_edit(const std::string& word, int kind, const std::vector<uint32_t>& alphabet, std::mt19937_64& rng) {
  std::vector<uint32_t> w = code_points(word);
  if (w.size() < 2) return {};
  // Drawn for every kind, also for the diacritic kind, which then draws its own place. Moving or
  // skipping a draw shifts all later ones and so changes the whole seeded set of misspellings.
  const size_t i = rng() % w.size();
  if (kind == 0) {
    w.erase(w.begin() + static_cast<long>(i));
  } else if (kind == 1) {
    // The last letter has no right neighbour. The edit fails rather than drawing another place,
    // and the caller goes on to its next round.
    if (i + 1 >= w.size() || w[i] == w[i + 1]) return {};
    std::swap(w[i], w[i + 1]);
  } else if (kind == 2) {
    const uint32_t c = alphabet[rng() % alphabet.size()];
    if (c == w[i]) return {};
    w[i] = c;
  } else if (kind == 3) {
    static const std::map<uint32_t, uint32_t> kBase = {
        {0xE1, 'a'}, {0xE9, 'e'}, {0xED, 'i'}, {0xF3, 'o'}, {0xF6, 'o'}, {0x151, 'o'}, {0xFA, 'u'}, {0xFC, 'u'},
        {0x171, 'u'}, {0x105, 'a'}, {0x107, 'c'}, {0x119, 'e'}, {0x142, 'l'}, {0x144, 'n'}, {0x15B, 's'},
        {0x17A, 'z'}, {0x17C, 'z'}};
    // The places of the letters that kBase can strip, so that the draw falls on one of them.
    // Capitals are not in the table and are left as they are.
    std::vector<size_t> marked;
    for (size_t k = 0; k < w.size(); ++k)
      if (kBase.count(w[k]) != 0) marked.push_back(k);
    if (marked.empty()) return {};
    const size_t at = marked[rng() % marked.size()];
    w[at] = kBase.at(w[at]);
  } else {
    static const char* const kRows[3] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    // The rows hold small ASCII letters, so accented letters and capitals have no neighbour here
    // and the edit fails.
    if (w[i] > 'z' || w[i] < 'a') return {};
    for (const char* row : kRows) {
      const char* at = std::strchr(row, static_cast<int>(w[i]));
      if (at == nullptr) continue;
      // The draw comes before the test of the row's start, so one number is used up in either
      // case. For q there is no left neighbour and w is taken; for p the right one is the string's
      // end and o is taken.
      const bool left = (rng() & 1) != 0 && at > row;
      const char c = left ? at[-1] : at[1] != 0 ? at[1] : at[-1];
      w[i] = static_cast<unsigned char>(c);
      break;
    }
  }
  const std::string out = utf8(w);
  return out == word ? std::string() : out;
}

// The half a misspelling belongs to, by the FNV-1a hash of its text: odd is
// held out.
bool held_out(const std::string& typed) {
  // Both constants are odd, so the multiplication keeps the lowest bit and each odd byte flips it.
  // "ab" has one odd byte (0x61) and ends even, in the tuning half; "ac" has two and ends odd,
  // held out. The split depends on the text alone, not on the order of the draws.
  uint32_t h = 2166136261u;
  for (unsigned char c : typed) h = (h ^ c) * 16777619u;
  return (h & 1) != 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string lang, data, messages, review, aspellLang, texPatterns;
  std::vector<std::string> texts, lists;
  size_t top = 300, misspellings = 1000, sample = 100000;
  // Arguments are read in pairs of an option and its value; --text and --words may be given
  // several times and add up.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i], v = argv[i + 1];
    if (a == "--lang") lang = v;
    else if (a == "--data") data = v;
    else if (a == "--messages") messages = v;
    else if (a == "--text") texts.push_back(v);
    else if (a == "--words") lists.push_back(v);
    else if (a == "--review") review = v;
    else if (a == "--aspell") aspellLang = v;
    else if (a == "--tex-patterns") texPatterns = v;
    else if (a == "--top") top = std::stoul(v);
    else if (a == "--sample") sample = std::stoul(v);
    else { std::fprintf(stderr, "unknown option %s\n", a.c_str()); return 2; }
  }
  const lingu::host::LanguageFiles* files = lingu::host::language_of(lang);
  // An unknown language and one without the morphological module both end here, with exit code 2
  // for wrong use; failures to open data or patterns exit with 1.
  if (files == nullptr || files->morph == nullptr || data.empty()) {
    std::fprintf(stderr, "usage: lingu-morph-check --lang hu-HU|pl-PL --data DIR [--messages FILE] [--text FILE]...\n"
                         "       [--words FILE]... [--review FILE] [--aspell LANG] [--top N] [--sample N]\n");
    return 2;
  }
  // Must come before the first conversion by host(), since the words' bytes depend on the set in
  // use.
  lingu::host::use_code_page_4250(true);
  std::string error;
  std::unique_ptr<Speller> speller = Speller::open(data, *files, error, !texPatterns.empty());
  if (speller == nullptr) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::unique_ptr<Aspell> aspell;
  if (!aspellLang.empty()) {
    aspell = std::make_unique<Aspell>(aspellLang.c_str());
    // Without its dictionary Aspell is left out and the run goes on; the tests of the pointer
    // below then suppress its figures.
    if (aspell->speller == nullptr) aspell.reset();
  }
  // Any verdict other than kCorrect counts as a rejection, a failure to check included. No
  // proposals are asked for, as the kind is all that is needed.
  auto verifies = [&](const std::string& w) { return speller->check(host(w), false).kind == Speller::Kind::kCorrect; };
  std::vector<uint32_t> alphabet;
  for (uint32_t c = 'a'; c <= 'z'; ++c) alphabet.push_back(c);
  for (uint32_t c : lang == "hu-HU" ? std::vector<uint32_t>{0xE1, 0xE9, 0xED, 0xF3, 0xF6, 0x151, 0xFA, 0xFC, 0x171}
                                    : std::vector<uint32_t>{0x105, 0x107, 0x119, 0x142, 0x144, 0xF3, 0x15B, 0x17A, 0x17C})
    alphabet.push_back(c);

  // Every gathered token, and the frequency of the messages' tokens.
  std::unordered_set<std::string> gathered;
  // Counts the tokens of the messages alone: the ranking below rests on them, while the other
  // texts serve to know which forms occur and to measure acceptance.
  std::map<std::string, size_t> frequency;
  std::vector<std::string> messageTokens, textTokens;
  if (!messages.empty())
    for (const std::string& line : read_lines(messages))
      for (const std::string& t : tokens(line)) {
        messageTokens.push_back(t);
        ++frequency[t];
        gathered.insert(t);
      }
  for (const std::string& f : texts)
    for (const std::string& line : read_lines(f))
      for (const std::string& t : tokens(line)) {
        textTokens.push_back(t);
        gathered.insert(t);
      }
  // LINGU_REJECTED=file lists every rejected entry of the word lists.
  const char* rejectedPath = std::getenv("LINGU_REJECTED");
  // Stays null when no lists are given or the file cannot be opened, and each use tests for that.
  std::FILE* rejectedOut = rejectedPath != nullptr && !lists.empty() ? std::fopen(rejectedPath, "w") : nullptr;
  for (const std::string& f : lists) {
    size_t checked = 0, verified = 0, notOneWord = 0, outside = 0;
    std::vector<std::string> failed, split, foreign;
    for (const std::string& line : read_lines(f)) {
      if (line.empty()) continue;
      // Entered before the filters below, so that even an entry not checked as a word keeps an
      // equal edit out of the rejection figures.
      gathered.insert(line);
      const std::vector<std::string> t = tokens(line);
      // The entry must be exactly its one token: "word." yields the single token "word" but
      // differs from it, and is counted as no single word.
      if (t.size() != 1 || t[0] != line) {
        ++notOneWord;
        if (split.size() < 20) split.push_back(line);
        continue;
      }
      // Such entries are counted apart and not in checked, so that the share of verified words
      // concerns words the module has letters for.
      if (!within_letters(line, lang)) {
        ++outside;
        if (foreign.size() < 20) foreign.push_back(line);
        continue;
      }
      ++checked;
      if (verifies(line)) {
        ++verified;
        continue;
      }
      // The printed examples stop at 50, while the file receives every rejected entry.
      if (failed.size() < 50) failed.push_back(line);
      if (rejectedOut != nullptr) std::fprintf(rejectedOut, "%s\n", line.c_str());
    }
    std::printf("%s: %zu of %zu words of %s verify; %zu entries are no single word for the tokeniser\n",
                lang.c_str(), verified, checked, f.c_str(), notOneWord);
    std::printf("  %zu entries hold a letter the module's letters do not have (a wrong word by its rule)\n", outside);
    if (!foreign.empty()) {
      std::printf("  such as:");
      for (const std::string& w : foreign) std::printf(" %s", w.c_str());
      std::printf("\n");
    }
    if (!split.empty()) {
      std::printf("  not one word, for example:");
      for (const std::string& w : split) std::printf(" %s", w.c_str());
      std::printf("\n");
    }
    if (!failed.empty()) {
      std::printf("  rejected, for example:");
      for (const std::string& w : failed) std::printf(" %s", w.c_str());
      std::printf("\n");
    }
  }

  if (rejectedOut != nullptr) std::fclose(rejectedOut);
  std::vector<std::pair<size_t, std::string>> ranked;
  for (const auto& [w, n] : frequency) ranked.push_back({n, w});
  // Most frequent first, equal counts by their bytes, so that the cut at `top` picks the same
  // forms in each run.
  std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first != b.first ? a.first > b.first : a.second < b.second; });
  if (ranked.size() > top) ranked.resize(top);
  std::map<std::string, std::string> reviewed;
  if (!review.empty())
    for (const std::string& line : read_lines(review)) {
      if (line.empty() || line[0] == '#') continue;
      // A line is a word, a tab and the reason. Without a tab the first substr takes the whole
      // line, since npos reaches to its end, and the reason stays empty.
      const size_t tab = line.find('\t');
      reviewed[line.substr(0, tab)] = tab == std::string::npos ? "" : line.substr(tab + 1);
    }
  if (!ranked.empty()) {
    size_t ok = 0;
    std::vector<std::string> unexplained, explained;
    for (const auto& [n, w] : ranked) {
      if (verifies(w)) ++ok;
      else (reviewed.count(w) != 0 ? explained : unexplained).push_back(w);
    }
    std::printf("%s: %zu of the %zu most frequent message word forms verify\n", lang.c_str(), ok, ranked.size());
    for (const std::string& w : explained) std::printf("  rejected, reviewed: %s (%s)\n", w.c_str(), reviewed[w].c_str());
    for (const std::string& w : unexplained) std::printf("  rejected, NOT reviewed: %s\n", w.c_str());
  }
  // One-letter edits of the frequent words (or of a sample of the lists).
  std::vector<std::string> bases;
  for (const auto& [n, w] : ranked) bases.push_back(w);
  std::mt19937 rng(1);
  // Without messages there are no ranked words, and a sample of the gathered forms takes their
  // place.
  if (bases.empty() && !lists.empty()) {
    std::vector<std::string> all(gathered.begin(), gathered.end());
    // The order of an unordered set is not specified; sorting first makes the seeded shuffle start
    // from a fixed order.
    std::sort(all.begin(), all.end());
    std::shuffle(all.begin(), all.end(), rng);
    for (size_t k = 0; k < all.size() && bases.size() < sample; ++k) bases.push_back(all[k]);
  }
  size_t editCount = 0, rejected = 0, aspellRejected = 0;
  for (const std::string& b : bases)
    for (const std::string& e : edits(b, alphabet)) {
      // An edit that occurs in the texts or lists may well be a real word, and accepting it would
      // be no error of the module. The others are counted once for each base they come from: "kot"
      // counts twice when both "kor" and "kos" are bases.
      if (gathered.count(e) != 0) continue;
      ++editCount;
      if (!verifies(e)) ++rejected;
      if (aspell && !aspell->check(e)) ++aspellRejected;
    }
  if (editCount > 0) {
    std::printf("%s: %zu of %zu one-letter edits not in the gathered texts rejected (%.2f %%)", lang.c_str(), rejected,
                editCount, 100.0 * static_cast<double>(rejected) / static_cast<double>(editCount));
    if (aspell) std::printf("; Aspell %.2f %%", 100.0 * static_cast<double>(aspellRejected) / static_cast<double>(editCount));
    std::printf("\n");
  }
  // Token acceptance.
  for (const auto* set : {&messageTokens, &textTokens}) {
    if (set->empty()) continue;
    size_t ok = 0, aok = 0;
    std::map<std::string, size_t> aspellOnly;
    // The module's verdicts by form, so that each distinct form is checked once, while ok still
    // grows with each token: a form accepted five times in the text adds five.
    std::unordered_set<std::string> seenOk, seenBad;
    for (const std::string& t : *set) {
      bool good;
      if (seenOk.count(t) != 0) good = true;
      else if (seenBad.count(t) != 0) good = false;
      else (good = verifies(t)) ? seenOk.insert(t) : seenBad.insert(t);
      ok += good ? 1 : 0;
      if (aspell) {
        const bool a = aspell->check(t);
        aok += a ? 1 : 0;
        if (a && !good) ++aspellOnly[t];
      }
    }
    std::printf("%s: %s tokens accepted: %.2f %% of %zu", lang.c_str(), set == &messageTokens ? "message" : "text",
                100.0 * static_cast<double>(ok) / static_cast<double>(set->size()), set->size());
    if (aspell) std::printf("; Aspell %.2f %%", 100.0 * static_cast<double>(aok) / static_cast<double>(set->size()));
    std::printf("\n");
    if (aspell && !aspellOnly.empty()) {
      std::printf("  accepted by Aspell, rejected by the module (%zu forms):", aspellOnly.size());
      size_t shown = 0;
      for (const auto& [w, n] : aspellOnly) {
        // The heading gives the full number of forms; the list itself stops after 200.
        if (++shown > 200) break;
        std::printf(" %s", w.c_str());
      }
      std::printf("\n");
    }
  }
  // Breaks beside TeX's patterns (through the data builder's Liang
  // hyphenator), over the distinct words of the texts.
  if (!texPatterns.empty()) {
    lingu::build::LiangHyphenator liang(files->language);
    std::ifstream in(texPatterns);
    std::ostringstream patterns;
    patterns << in.rdbuf();
    // The builder's pattern reader takes UTF-8 through the host's set
    // (Windows-1252) and the language's host-to-engine conversion (host
    // ISO 8859-2); each letter is written as the character whose byte there
    // becomes its code page 4250 byte.
    std::vector<uint32_t> reencoded;
    for (uint32_t cp : code_points(patterns.str())) {
      const unsigned char engine = lingu::host::byte_4250(cp);
      // ASCII, which includes the digits and dots of the patterns, and characters without a byte
      // in the set go through unchanged.
      if (cp < 0x80 || engine == 0) {
        reencoded.push_back(cp);
        continue;
      }
      // The two rows of sixteen change places: engine byte 0x9C becomes 0xAC, is stored as the
      // character U+00AC, and utf8 writes it as C2 AC. Bytes outside the rows keep their value.
      const unsigned char hostByte = engine >= 0x90 && engine <= 0x9F   ? static_cast<unsigned char>(engine + 0x10)
                                     : engine >= 0xA0 && engine <= 0xAF ? static_cast<unsigned char>(engine - 0x10)
                                                                        : engine;
      reencoded.push_back(hostByte);
    }
    if (!liang.add_patterns(utf8(reencoded), texPatterns, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    std::set<std::string> distinct(textTokens.begin(), textTokens.end());
    distinct.insert(messageTokens.begin(), messageTokens.end());
    size_t words = 0, same = 0, texBreaks = 0, moduleBreaks = 0, both = 0;
    std::vector<std::string> differ;
    for (const std::string& w : distinct) {
      const std::string h = host(w);
      // Passed over are words with a character outside the set, words longer than the 64 bits of a
      // mask, and words with a hyphen of their own.
      if (h.find('\x01') != std::string::npos || h.size() > 64 || h.find('-') != std::string::npos) continue;
      if (!verifies(w)) continue;
      const Speller::Breaks b = speller->hyphenate(h);
      if (b.kind != Speller::Breaks::Kind::kDone) continue;
      // The engine's two 32-bit halves are joined with the first one on top, so that the mask can
      // be compared bit by bit with the one from the patterns.
      const uint64_t m = (uint64_t{b.mask.bits[0]} << 32) | b.mask.bits[1];
      const uint64_t t = liang.breaks(h, 2, 2);
      ++words;
      // Words for which neither side gives a break have equal masks and count as the same.
      same += m == t ? 1 : 0;
      texBreaks += static_cast<size_t>(__builtin_popcountll(t));
      moduleBreaks += static_cast<size_t>(__builtin_popcountll(m));
      // The breaks common to both are set against each side's own number. With 3 breaks by the
      // module, 2 by TeX and 2 in common, the module gives 100 % of TeX's and TeX gives 66.7 % of
      // the module's.
      both += static_cast<size_t>(__builtin_popcountll(m & t));
      if (m != t && differ.size() < 60)
        differ.push_back(lingu::host::to_utf8(lingu::build::show_breaks(h, m)) + " / TeX " +
                         lingu::host::to_utf8(lingu::build::show_breaks(h, t)));
    }
    std::printf("%s: breaks of %zu words beside TeX's patterns: %zu the same; %.1f %% of TeX's breaks given by "
                "the module, %.1f %% of the module's breaks given by TeX\n",
                lang.c_str(), words, same, texBreaks ? 100.0 * static_cast<double>(both) / static_cast<double>(texBreaks) : 0.0,
                moduleBreaks ? 100.0 * static_cast<double>(both) / static_cast<double>(moduleBreaks) : 0.0);
    for (const std::string& d : differ) std::printf("  %s\n", d.c_str());
  }
  // Proposals for one-edit misspellings of frequent words, seeded, by kind
  // of edit. The set is split by a fixed hash of the misspelling: the odd
  // half is held out and reported, the even half (LINGU_SPLIT=tuning) is the
  // one the generator may be tuned on. LINGU_MISSES=file lists the misses.
  if (!bases.empty()) {
    const char* split = std::getenv("LINGU_SPLIT");
    const bool tuning = split != nullptr && std::string(split) == "tuning";
    const char* missesPath = std::getenv("LINGU_MISSES");
    std::FILE* misses = missesPath != nullptr ? std::fopen(missesPath, "w") : nullptr;
    static const char* const kKinds[5] = {"delete", "swap", "replace", "diacritic", "keyboard"};
    // Indexed by the kind passed to one_edit, in the order of kKinds; a change to one must be made
    // in all.
    size_t tried[5] = {}, found[5] = {}, aspellFound[5] = {}, first[5] = {}, aspellFirst[5] = {};
    double seconds = 0;
    // The fixed seed repeats the same draws for the same bases, so that figures of two runs can be
    // compared. Changed input files give other bases and so another set.
    std::mt19937_64 typoRng(25);
    size_t total = 0;
    // Many rounds yield nothing, so their number is bounded: 1000 misspellings get at most 40000
    // rounds. With few usable bases the loop ends with a smaller total, which the shares below are
    // taken of.
    for (size_t round = 0; round < misspellings * 40 && total < misspellings; ++round) {
      const std::string& w = bases[typoRng() % bases.size()];
      if (code_points(w).size() < 3 || !verifies(w)) continue;
      const int kind = static_cast<int>(typoRng() % 5);
      const std::string typo = one_edit(w, kind, alphabet, typoRng);
      // held_out(typo) == tuning drops the half not asked for: by default tuning is false and the
      // even half goes, with tuning the odd one. A misspelling that verifies is a word itself and
      // needs no proposals; this test comes last because it asks the engine.
      if (typo.empty() || gathered.count(typo) != 0 || held_out(typo) == tuning || verifies(typo)) continue;
      ++tried[kind];
      ++total;
      // The time covers the module's check with proposals and the conversion by host(), not
      // Aspell's work.
      const auto start = std::chrono::steady_clock::now();
      const Speller::Verdict v = speller->check(host(typo), true);
      seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      // The module's proposals are in host bytes, so the intended word is converted before
      // comparing; Aspell's are UTF-8 and are compared with w as it is.
      const bool hit = std::find(v.proposals.begin(), v.proposals.end(), host(w)) != v.proposals.end();
      if (hit) ++found[kind];
      if (!v.proposals.empty() && v.proposals[0] == host(w)) ++first[kind];
      bool aspellHit = false;
      if (aspell) {
        const std::vector<std::string> s = aspell->suggest(typo);
        aspellHit = std::find(s.begin(), s.end(), w) != s.end();
        if (aspellHit) ++aspellFound[kind];
        if (!s.empty() && s[0] == w) ++aspellFirst[kind];
      }
      // Lists what the module missed; the mark at the end tells the words that Aspell did propose.
      if (misses != nullptr && !hit) std::fprintf(misses, "%s %s %s%s\n", kKinds[kind], typo.c_str(), w.c_str(), aspellHit ? " aspell" : "");
    }
    if (misses != nullptr) std::fclose(misses);
    size_t allFound = 0, allAspell = 0, allFirst = 0, allAspellFirst = 0;
    for (int k = 0; k < 5; ++k) {
      allFound += found[k];
      allAspell += aspellFound[k];
      allFirst += first[k];
      allAspellFirst += aspellFirst[k];
    }
    // Gives 0 for an empty group, as when no diacritic edit came about, instead of dividing by
    // zero.
    auto pct = [](size_t a, size_t b) { return b ? 100.0 * static_cast<double>(a) / static_cast<double>(b) : 0.0; };
    std::printf("%s: intended word proposed for %zu of %zu one-edit misspellings (%.1f %%, %s half), %.2f ms per word",
                lang.c_str(), allFound, total, pct(allFound, total), tuning ? "tuning" : "held-out",
                total ? 1000 * seconds / static_cast<double>(total) : 0.0);
    if (aspell) std::printf("; Aspell %.1f %%", pct(allAspell, total));
    std::printf("\n  first proposal: %.1f %%", pct(allFirst, total));
    if (aspell) std::printf("; Aspell %.1f %%", pct(allAspellFirst, total));
    std::printf("\n");
    for (int k = 0; k < 5; ++k) {
      // The kinds are drawn evenly but tried differs among them, since some fail more often: a
      // word without diacritics offers no place for that edit. Each share is therefore taken of
      // its own kind's count.
      std::printf("  %-9s %zu: %.1f %%", kKinds[k], tried[k], pct(found[k], tried[k]));
      if (aspell) std::printf("; Aspell %.1f %%", pct(aspellFound[k], tried[k]));
      std::printf("\n");
    }
  }
  return 0;
}
