// Words written with two of three equal consonants, found in the list, and
// their spelling-change entries.
#include "tools/lingu-build/hyphenation_triples.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "engine/support/charset.h"

namespace lingu::build {
namespace {

std::string lower(const std::string& word, const uint32_t* attributes) {
  std::string out = word;
  for (char& c : out) {
    const auto u = static_cast<unsigned char>(c);
    if ((attributes[u] & kAttrCapital) != 0) c = static_cast<char>(u + 32);
  }
  return out;
}

bool consonant(unsigned char c, const uint32_t* attributes) {
  return (attributes[c] & kAttrSmall) != 0 && (attributes[c] & kAttrVowel) == 0 && c != 'y';
}

bool vowel(unsigned char c, const uint32_t* attributes) {
  return (attributes[c] & kAttrVowel) != 0 || c == 'y';
}

// The context the lookup reads after a 3-letter key at split p of `word`:
// the letters at p - 2, p + 2, p - 3, p + 3 ..., a blank for a place in the
// padding around the word; it ends where the padded word ends.
std::string context_at(const std::string& word, int p, int window) {
  const int n = static_cast<int>(word.size());
  const int pad = window / 2 - 1;
  std::string out;
  const auto at = [&](int q, bool& inside) -> char {
    inside = q >= -pad && q < n + pad;
    return q >= 0 && q < n ? word[static_cast<size_t>(q)] : ' ';
  };
  for (int i = 2; i <= window / 2 + 2 && static_cast<int>(out.size()) < window; ++i) {
    for (const int q : {p - i, p + i}) {
      bool inside = false;
      const char c = at(q, inside);
      if (!inside || static_cast<int>(out.size()) >= window) return out;
      out.push_back(c);
    }
  }
  return out;
}

uint32_t key_at(const std::string& word, int p) {
  return hyphenation_key(static_cast<unsigned char>(word[static_cast<size_t>(p - 1)]),
                         static_cast<unsigned char>(word[static_cast<size_t>(p)]),
                         static_cast<unsigned char>(word[static_cast<size_t>(p + 1)]));
}

}  // namespace

std::vector<ThreeLetterBreak> find_three_letter_breaks(const std::vector<std::string>& words,
                                                       int16_t language,
                                                       const std::set<std::string>& excluded) {
  std::vector<ThreeLetterBreak> found;
  const uint32_t* attributes = SLLngToA(static_cast<uint8_t>(language));
  if (attributes == nullptr) return found;
  std::unordered_set<std::string> listed;
  std::unordered_set<std::string> nouns;
  for (const std::string& w : words) {
    if (w.empty()) continue;
    const std::string l = lower(w, attributes);
    listed.insert(l);
    if ((attributes[static_cast<unsigned char>(w[0])] & kAttrCapital) != 0) nouns.insert(l);
  }
  std::set<std::string> seen;
  for (const std::string& w : words) {
    if (w.empty() || (attributes[static_cast<unsigned char>(w[0])] & kAttrCapital) == 0) continue;
    const std::string l = lower(w, attributes);
    if (excluded.count(l) != 0 || seen.count(l) != 0) continue;
    const int n = static_cast<int>(l.size());
    for (int i = 4; i + 3 <= n; ++i) {
      const auto x = static_cast<unsigned char>(l[static_cast<size_t>(i - 1)]);
      const auto at = [&](int k) { return static_cast<unsigned char>(l[static_cast<size_t>(k)]); };
      if (at(i - 2) != x || at(i - 3) == x || !consonant(x, attributes) ||
          !vowel(at(i), attributes))
        continue;
      const std::string first = l.substr(0, static_cast<size_t>(i));
      const std::string last = static_cast<char>(x) + l.substr(static_cast<size_t>(i));
      if (nouns.count(first) == 0 || last.size() < 4 || nouns.count(last) == 0 ||
          listed.count(l.substr(static_cast<size_t>(i))) != 0)
        continue;
      // An inflected form (Griffels) of a listed word that does not split
      // so (Griffel: no noun "Fel") is no compound.
      bool inflected = false;
      for (int cut = 1; cut <= 3 && n - cut >= i + 1; ++cut) {
        const std::string stem = l.substr(0, static_cast<size_t>(n - cut));
        if (listed.count(stem) != 0 &&
            nouns.count(static_cast<char>(x) + stem.substr(static_cast<size_t>(i))) == 0)
          inflected = true;
      }
      if (inflected) continue;
      found.push_back({l, i});
      seen.insert(l);
      break;
    }
  }
  return found;
}

std::size_t add_three_letter_breaks(const std::vector<ThreeLetterBreak>& found,
                                    const std::vector<std::string>& words, int16_t language,
                                    const HyphenationFileSpec& spec,
                                    std::map<uint32_t, std::vector<HyphenationEntry>>& blocks) {
  const uint32_t* attributes = SLLngToA(static_cast<uint8_t>(language));
  if (attributes == nullptr || found.empty()) return 0;
  const int window = spec.window;
  // The changed spellings, and where in each word of the list (and in each
  // changed spelling) the letters of a target's key stand.
  std::vector<std::string> changed;
  std::unordered_set<uint32_t> keys;
  std::set<std::pair<std::string, int>> targets;
  for (const ThreeLetterBreak& t : found) {
    std::string c = t.word;
    c.insert(c.begin() + t.at, c[static_cast<size_t>(t.at - 1)]);
    changed.push_back(c);
    keys.insert(key_at(t.word, t.at));
    targets.insert({t.word, t.at});
  }
  std::unordered_map<uint32_t, std::vector<std::pair<std::string, int>>> places;
  const auto index = [&](const std::string& l) {
    for (int p = 1; p + 1 < static_cast<int>(l.size()); ++p) {
      const uint32_t key = key_at(l, p);
      if (keys.count(key) != 0 && targets.count({l, p}) == 0) places[key].push_back({l, p});
    }
  };
  std::unordered_set<std::string> indexed;
  for (const std::string& w : words) {
    const std::string l = lower(w, attributes);
    if (indexed.insert(l).second) index(l);
  }
  for (const std::string& c : changed)
    if (indexed.insert(c).second) index(c);

  std::size_t added = 0;
  std::set<std::pair<uint32_t, std::string>> written;
  for (std::size_t k = 0; k < found.size(); ++k) {
    const std::string& w = found[k].word;
    const int p = found[k].at;
    const int n = static_cast<int>(w.size());
    if (p < spec.leftMargin || p >= n - spec.rightMargin + 2) continue;
    const uint32_t key = key_at(w, p);
    const std::string context = context_at(w, p, window);
    // The context must reach past every other place with the same letters.
    std::size_t needed = 0;
    bool told = true;
    for (const auto& [other, q] : places[key]) {
      // A word holding this one at the same break (Schiffahrten,
      // Dampfschiffahrt) changes the same way.
      if (q >= p && other.compare(static_cast<size_t>(q - p), w.size(), w) == 0) continue;
      const std::string theirs = context_at(other, q, window);
      std::size_t agree = 0;
      while (agree < context.size() && agree < theirs.size() && context[agree] == theirs[agree])
        ++agree;
      if (agree >= context.size()) {
        told = false;
        break;
      }
      needed = std::max(needed, agree + 1);
    }
    if (!told) continue;
    // The lookup acts only on a stretch that neither begins with the word's
    // first letter nor ends with its last.
    int s = static_cast<int>(needed);
    while (s <= static_cast<int>(context.size()) &&
           (p - (s + 1) / 2 == 1 || p + s / 2 + 2 == n))
      ++s;
    if (s > static_cast<int>(context.size())) continue;
    const int from = std::max(p - (s + 1) / 2 - 1, 0);
    const int resume = std::min(p + s / 2 + 2, n);
    HyphenationEntry entry;
    entry.kind = kHyphChange;
    entry.text = context.substr(0, static_cast<size_t>(s));
    entry.text.push_back(' ');
    entry.text.append(changed[k], static_cast<size_t>(from),
                      static_cast<size_t>(resume + 1 - from));
    // The break after the first part, counted from the stretch's beginning
    // (which may lie before the word).
    entry.payload = 0x80000000u >> ((s + 1) / 2);
    ++added;
    if (written.insert({key, entry.text}).second) blocks[key].push_back(entry);
  }
  return added;
}

}  // namespace lingu::build
