/*
 * Supplies misspellings of two sorts: pairs of typed and intended words read from list files, and
 * errors made from a correct word by a named kind. Both readers flatten a file into its quoted
 * strings first, then pair or split those strings and lower the intended words. For generated
 * errors, the names from generated_kinds select a helper in misspell. Random choices advance one
 * 64-bit state passed by reference, so the same seed, words and order of calls repeat the same
 * output. An empty result means the word offers no place for that kind of error.
 */
#include "bench/misspelling_sets.h"

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

namespace lingu::bench {
namespace {

// Changes A to Z only; the bytes of UTF-8 characters beyond ASCII pass through as they are.
std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

std::string trim(std::string s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.erase(s.begin());
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  return s;
}

// Parts are trimmed and blank ones dropped, so "the, then," split at the comma gives "the" and
// "then".
std::vector<std::string> split(const std::string& s, char by) {
  std::vector<std::string> out;
  std::stringstream in(s);
  std::string part;
  while (std::getline(in, part, by)) {
    part = trim(part);
    if (!part.empty()) out.push_back(part);
  }
  return out;
}

// Takes values up to 0xFFFF, which is as much as four hex digits hold. 0xE9 takes the two-byte
// branch: 0xC0 | 3 gives C3 and 0x80 | 0x29 gives A9.
void append_utf8(std::string& s, unsigned cp) {
  if (cp < 0x80) {
    s.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    s.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    s.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    s.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    s.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    s.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Every JSON string of a file, in order, with its escapes resolved.
std::vector<std::string> json_strings(const std::string& path) {
  std::ifstream in(path);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> strings;
  // Everything outside quotes is skipped, so nesting is lost and object keys stand in the result
  // beside their values: {"teh": "the"} gives "teh", "the". The inner loop stops on the closing
  // quote and this loop's step moves past it; otherwise that quote would open a new string.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '"') continue;
    std::string s;
    for (++i; i < text.size() && text[i] != '"'; ++i) {
      // A backslash that is the last character of the file has nothing to escape and is kept as
      // text.
      if (text[i] != '\\' || i + 1 >= text.size()) {
        s.push_back(text[i]);
        continue;
      }
      ++i;
      // At least four characters must follow the u. i then moves to the last of them, and the
      // loop's own step goes on to the next character.
      if (text[i] == 'u' && i + 4 < text.size()) {
        append_utf8(s, static_cast<unsigned>(std::stoul(text.substr(i + 1, 4), nullptr, 16)));
        i += 4;
      } else {
        s.push_back(text[i]);
      }
    }
    strings.push_back(s);
  }
  return strings;
}

// splitmix64: the same numbers for the same seed on every machine.
uint64_t next(uint64_t& seed) {
  // Each draw moves the caller's state on, so adding, removing or reordering a draw changes every
  // misspelling made after it from that seed.
  uint64_t z = (seed += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// A number from 0 to n - 1. With n = 0 it returns 0 and leaves the seed unmoved, so callers check
// for an empty list before they index.
std::size_t pick(uint64_t& seed, std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(next(seed) % n); }

bool vowel(char c) { return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u'; }
// y counts as neither vowel nor consonant, and so do capitals; the rules below expect words in
// lower case.
bool consonant(char c) { return c >= 'a' && c <= 'z' && !vowel(c) && c != 'y'; }

// The keys around each letter of a QWERTY keyboard.
const char* neighbours(char c) {
  // Indexed by letter minus 'a', so the 26 entries must stay in alphabetical order.
  static const char* const kKeys[26] = {
      "qwsz", "vghn", "xdfv", "serfcx", "wrsd",  "drtgvc", "ftyhbv", "gyujnb", "uojk",
      "huikmn", "jiolm", "kop", "njk",  "bhjm",  "ipkl",   "ol",     "wa",     "etdf",
      "awedxz", "ryfg", "yihj", "cfgb", "qeas",  "zsdc",   "tugh",   "asx"};
  return c >= 'a' && c <= 'z' ? kKeys[c - 'a'] : "";
}

char neighbour_or_any(char c, uint64_t& seed) {
  // A letter gets one of its neighbours seven times in ten, otherwise any of the 26, which may be
  // the letter itself. Other characters have no neighbours and go straight to the second draw.
  const std::string n = neighbours(c);
  if (!n.empty() && pick(seed, 10) < 7) return n[pick(seed, n.size())];
  return static_cast<char>('a' + pick(seed, 26));
}

// One slip of the fingers: a key beside the right one, a key struck twice or
// a neighbour struck too, a key missed, two keys in the wrong order.
std::string keyboard_slip(const std::string& w, uint64_t& seed) {
  std::string t = w;
  const std::size_t at = pick(seed, t.size());
  // Out of 20: 8 replace a key, 4 add one, 5 drop one and 3 swap two. A drop on a two-letter word
  // or a swap at the last letter does nothing, so the result can equal w.
  const std::size_t op = pick(seed, 20);
  if (op < 8) {
    t[at] = neighbour_or_any(t[at], seed);
  } else if (op < 12) {
    const char c = pick(seed, 2) == 0 ? t[at] : neighbour_or_any(t[at], seed);
    t.insert(t.begin() + static_cast<long>(at), c);
  } else if (op < 17) {
    if (t.size() > 2) t.erase(at, 1);
  } else if (at + 1 < t.size()) {
    std::swap(t[at], t[at + 1]);
  }
  return t;
}

// The places where `from` stands in w, beyond its first `skip` letters.
std::vector<std::size_t> places(const std::string& w, const std::string& from, std::size_t skip = 0) {
  std::vector<std::size_t> out;
  // The search resumes one letter on, not after the match, so overlapping places count too.
  for (std::size_t p = w.find(from, skip); p != std::string::npos; p = w.find(from, p + 1)) out.push_back(p);
  return out;
}

// Replaces `from` by `to` at one of its places (beyond `skip`), or empty.
std::string exchange(const std::string& w, const std::string& from, const std::string& to, uint64_t& seed,
                     std::size_t skip = 0) {
  const std::vector<std::size_t> at = places(w, from, skip);
  if (at.empty()) return "";
  std::string t = w;
  t.replace(at[pick(seed, at.size())], from.size(), to);
  return t;
}

// The first of the pairs that the word offers, tried from a random start.
std::string one_of(const std::string& w, const std::vector<std::pair<std::string, std::string>>& pairs,
                   uint64_t& seed, std::size_t skip = 0) {
  // The random start keeps the first pair from winning whenever several fit. For "phone" with
  // f/ph, a start at the pair f to ph finds no f, wraps round to ph to f and gives "fone".
  const std::size_t start = pick(seed, pairs.size());
  for (std::size_t k = 0; k < pairs.size(); ++k) {
    const auto& [from, to] = pairs[(start + k) % pairs.size()];
    std::string t = exchange(w, from, to, seed, skip);
    if (!t.empty()) return t;
  }
  return "";
}

// A suffix exchanged with its sound-alike where the word ends in it (or in
// it with a common ending after it).
std::string suffix_swap(const std::string& w, const std::vector<std::pair<std::string, std::string>>& pairs) {
  // Draws nothing at random: the first pair and ending that match decide, so a word has one
  // result. "constantly" matches "ant" with "ly" and becomes "constently".
  static const char* const kAfter[] = {"", "s", "d", "ly", "y", "ies", "ness"};
  for (const auto& [from, to] : pairs)
    for (const char* after : kAfter) {
      const std::string end = from + after;
      // At least two letters must stand before the suffix: "table" is left alone, "stable" becomes
      // "stible". The test also keeps the subtraction after it from wrapping below zero.
      if (w.size() > end.size() + 1 && w.compare(w.size() - end.size(), end.size(), end) == 0)
        return w.substr(0, w.size() - end.size()) + to + after;
    }
  return "";
}

std::string doubled_or_single(const std::string& w, uint64_t& seed) {
  // Starting at the second letter leaves a double at the front of a word alone. "letter" has a
  // double and gives "leter"; "later" has a single consonant between vowels and gives "latter". A
  // coin is tossed only when a word offers both.
  std::vector<std::size_t> doubles, singles;
  for (std::size_t p = 1; p + 1 < w.size(); ++p) {
    if (consonant(w[p]) && w[p] == w[p + 1]) doubles.push_back(p);
    if (consonant(w[p]) && vowel(w[p - 1]) && vowel(w[p + 1])) singles.push_back(p);
  }
  std::string t = w;
  const bool drop = !doubles.empty() && (singles.empty() || pick(seed, 2) == 0);
  if (drop) {
    t.erase(doubles[pick(seed, doubles.size())], 1);
  } else if (!singles.empty()) {
    const std::size_t p = singles[pick(seed, singles.size())];
    t.insert(t.begin() + static_cast<long>(p), w[p]);
  } else {
    return "";
  }
  return t;
}

// An unstressed vowel written as another: a, e, i, o after the first syllable.
std::string vowel_exchange(const std::string& w, uint64_t& seed) {
  std::size_t firstVowel = 0;
  while (firstVowel < w.size() && !vowel(w[firstVowel])) ++firstVowel;
  std::vector<std::size_t> at;
  // Starts two letters after the first vowel, which keeps that vowel and the letter after it. In
  // "separate" this leaves places 3, 5 and 7, and changing the first of them to e gives
  // "seperate".
  for (std::size_t p = firstVowel + 2; p < w.size(); ++p)
    if (w[p] == 'a' || w[p] == 'e' || w[p] == 'i' || w[p] == 'o') at.push_back(p);
  if (at.empty()) return "";
  std::string t = w;
  const std::size_t p = at[pick(seed, at.size())];
  static const char kVowels[] = "aeio";
  // Starting from the present letter makes the loop draw at least once, and it redraws until the
  // letter differs.
  char c = t[p];
  while (c == t[p]) c = kVowels[pick(seed, 4)];
  t[p] = c;
  return t;
}

// A silent e dropped (at the end or before a suffix), or one added at the end.
std::string silent_e(const std::string& w, uint64_t& seed) {
  std::vector<std::size_t> at;
  // Goes by letter pattern, not by sound: vowel, consonant, e, then the end or a consonant. "hope"
  // gives "hop" and "hopeful" gives "hopful".
  for (std::size_t p = 2; p < w.size(); ++p)
    if (w[p] == 'e' && consonant(w[p - 1]) && (p + 1 == w.size() || consonant(w[p + 1])) && vowel(w[p - 2]))
      at.push_back(p);
  std::string t = w;
  // Two times in three a found e is dropped; otherwise an e is added after a final consonant.
  // "hope" ends in a vowel, so in the remaining third it yields nothing.
  if (!at.empty() && pick(seed, 3) != 0) {
    t.erase(at[pick(seed, at.size())], 1);
  } else if (consonant(w.back())) {
    t.push_back('e');
  } else {
    return "";
  }
  return t;
}

// A syllable dropped: a vowel between consonants inside the word
// (temprature), or a consonant with the vowel after it (probly, libary).
std::string dropped_syllable(const std::string& w, uint64_t& seed) {
  // Only words of three syllables or more lose one (li-brar-y, prob-a-bly).
  int syllables = 0;
  // Counts runs of neighbouring vowels, so "ea" is one syllable.
  for (std::size_t p = 0; p < w.size(); ++p)
    if (vowel(w[p]) && (p == 0 || !vowel(w[p - 1]))) ++syllables;
  if (syllables < 3) return "";
  std::vector<std::size_t> lone, pairs;
  // "temperature" has lone vowels at 4, 6 and 8 and pairs at 5 and 7; dropping the one at 4 gives
  // "temprature". The bounds keep both letters of a pair, and the letter after it, inside the
  // word.
  for (std::size_t p = 2; p + 2 < w.size(); ++p) {
    if (vowel(w[p]) && consonant(w[p - 1]) && consonant(w[p + 1])) lone.push_back(p);
    if (consonant(w[p]) && vowel(w[p + 1]) && vowel(w[p - 1])) pairs.push_back(p);
  }
  std::string t = w;
  if (!pairs.empty() && (lone.empty() || pick(seed, 2) == 0)) {
    // In "temperature" the pair at 5 loses only its r, giving "tempeature", while the one at 7
    // loses "tu", giving "temperare".
    const std::size_t p = pairs[pick(seed, pairs.size())];
    // "libary": only the consonant goes when the vowel after it is followed by one.
    t.erase(p, p + 2 < w.size() && consonant(w[p + 2]) && w[p] == 'r' ? 1 : 2);
  } else if (!lone.empty()) {
    t.erase(lone[pick(seed, lone.size())], 1);
  } else {
    return "";
  }
  return t;
}

// A letter moved two or three places (wierd-like moves across syllables).
std::string moved_letter(const std::string& w, uint64_t& seed) {
  if (w.size() < 4) return "";
  const std::size_t distance = 2 + pick(seed, 2);
  if (w.size() <= distance) return "";
  // from + distance is at most the length after the erase, so the insert stays in range. Moving
  // the i of "friend" from 2 by two places gives "frenid".
  const std::size_t from = pick(seed, w.size() - distance);
  std::string t = w;
  const char c = t[from];
  t.erase(from, 1);
  t.insert(t.begin() + static_cast<long>(from + distance), c);
  return t;
}

}  // namespace

// Splits words into two halves by the low bit of a 32-bit FNV-1a hash. Only the lowered spelling
// counts, so a word keeps its half whatever list or position it comes from.
bool held_out(const std::string& typed) {
  uint32_t h = 2166136261u;
  for (char c : lower(typed)) {
    h ^= static_cast<unsigned char>(c);
    h *= 16777619u;
  }
  return (h & 1) != 0;
}

std::vector<Misspelling> read_wikipedia_list(const std::string& path) {
  const std::vector<std::string> strings = json_strings(path);
  std::vector<Misspelling> out;
  // Relies on strict alternation of typed and intended strings; one extra string would shift every
  // later pair. A last string without a partner is ignored.
  for (std::size_t k = 0; k + 1 < strings.size(); k += 2) {
    Misspelling m{strings[k], {}, "common"};
    for (const std::string& meant : split(strings[k + 1], ',')) m.intended.push_back(lower(meant));
    out.push_back(std::move(m));
  }
  return out;
}

std::vector<Misspelling> read_cspell_list(const std::string& path, const std::vector<Misspelling>& exclude) {
  std::set<std::string> known;
  // Seeding the set with the excluded words lets one insert below reject both those and repeats
  // within this list, ignoring case.
  for (const Misspelling& m : exclude) known.insert(lower(m.typed));
  std::vector<Misspelling> out;
  for (const std::string& s : json_strings(path)) {
    const std::size_t arrow = s.find("->");
    // Strings without an arrow, or with nothing before it, are not entries.
    if (arrow == std::string::npos || arrow == 0) continue;
    Misspelling m{trim(s.substr(0, arrow)), {}, "common"};
    if (!known.insert(lower(m.typed)).second) continue;
    for (const std::string& meant : split(s.substr(arrow + 2), ',')) m.intended.push_back(lower(meant));
    if (!m.intended.empty()) out.push_back(std::move(m));
  }
  return out;
}

const std::vector<std::string>& generated_kinds() {
  // These names must match the comparisons in misspell letter for letter; an unknown kind yields
  // an empty string there.
  static const std::vector<std::string> kinds = {
      "one edit",        "two edits",     "f/ph",          "c/k/s",           "ie/ei",
      "double/single",   "vowel a/e/i/o", "silent e",      "-able/-ible",     "-ance/-ence",
      "-ant/-ent",       "dropped syllable", "moved letter"};
  return kinds;
}

std::string misspell(const std::string& w, const std::string& kind, uint64_t& seed) {
  // Three letters are the least the helpers can count on; some index or take the last letter
  // without checking for an empty word.
  if (w.size() < 3) return "";
  if (kind == "one edit") return keyboard_slip(w, seed);
  if (kind == "two edits") {
    // The second slip works on the result of the first and can undo it.
    std::string t = keyboard_slip(w, seed);
    return t.size() < 2 ? "" : keyboard_slip(t, seed);
  }
  if (kind == "f/ph") return one_of(w, {{"ph", "f"}, {"f", "ph"}}, seed);
  if (kind == "c/k/s")
    return one_of(w, {{"ck", "k"}, {"c", "k"}, {"ce", "se"}, {"ci", "si"}, {"k", "c"}, {"se", "ce"}, {"sc", "s"}},
                  seed);
  if (kind == "ie/ei") return one_of(w, {{"ie", "ei"}, {"ei", "ie"}}, seed);
  if (kind == "double/single") return doubled_or_single(w, seed);
  if (kind == "vowel a/e/i/o") return vowel_exchange(w, seed);
  if (kind == "silent e") return silent_e(w, seed);
  if (kind == "-able/-ible") return suffix_swap(w, {{"able", "ible"}, {"ible", "able"}, {"ably", "ibly"}, {"ibly", "ably"}});
  if (kind == "-ance/-ence")
    return suffix_swap(w, {{"ance", "ence"}, {"ence", "ance"}, {"ancy", "ency"}, {"ency", "ancy"}});
  if (kind == "-ant/-ent") return suffix_swap(w, {{"ant", "ent"}, {"ent", "ant"}});
  if (kind == "dropped syllable") return dropped_syllable(w, seed);
  if (kind == "moved letter") return moved_letter(w, seed);
  return "";
}

}  // namespace lingu::bench
