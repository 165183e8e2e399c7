// Entries in the spelling of a word at a break.
#include "tools/lingu-build/break_spellings.h"

#include <map>
#include <set>
#include <string>

#include "engine/support/charset.h"

namespace lingu::build {
namespace {

// The break after `letters` letters in a Liang mask.
bool breaks_after(uint64_t mask, std::size_t letters) {
  // The bit for a break after n letters is 64 - n, so one letter tests bit 63 and 63 letters test
  // bit 1. The range check must stay in front, because zero letters would shift by 64, which is
  // undefined.
  return letters >= 1 && letters <= 63 && (mask & (uint64_t{1} << (64 - letters))) != 0;
}

}  // namespace

BreakSpellingFacts add_break_spellings(const std::vector<SpellingChange>& rules,
                                       const std::vector<ThreeLetterBreak>& threes,
                                       const LiangHyphenator& tex, int leftMin, int rightMin,
                                       std::vector<LexiconEntry>& entries, int16_t language) {
  BreakSpellingFacts facts;
  const uint32_t* attributes = SLLngToA(static_cast<uint8_t>(language));
  if (attributes == nullptr) return facts;
  std::set<std::string> listed;
  for (const LexiconEntry& e : entries) listed.insert(e.spelling);
  std::map<std::string, int> threeAt;
  for (const ThreeLetterBreak& t : threes) threeAt[t.word] = t.at;

  // Kept apart until the loop has ended, because growing `entries` while it is walked would
  // invalidate the iteration and the references into it.
  std::vector<LexiconEntry> added;
  std::set<std::string> seen;
  const auto add = [&](const LexiconEntry& from, const std::string& spelling, std::size_t mark,
                       std::size_t& count) {
    if (mark < static_cast<std::size_t>(leftMin) || mark < 1 ||
        spelling.size() < mark + static_cast<std::size_t>(rightMin))
      return;
    if (mark > static_cast<std::size_t>(kMaxBreakMark)) {
      ++facts.beyondMark;
      return;
    }
    if (listed.count(spelling) != 0) {
      ++facts.alreadyListed;
      return;
    }
    // Two entries can lead to the same broken spelling; the first one supplies the dialects and
    // the break, and later ones are not counted.
    if (!seen.insert(spelling).second) return;
    LexiconEntry e = make_entry(spelling, attributes);
    e.dialects = from.dialects;
    e.branchBits[4] = kAtBreakBit;
    e.breakMark = static_cast<uint8_t>(mark);
    added.push_back(e);
    ++count;
  };
  const auto vowel = [&](char c) {
    return (attributes[static_cast<unsigned char>(c)] & kAttrVowel) != 0;
  };
  const auto capital = [&](char c) {
    return (attributes[static_cast<unsigned char>(c)] & kAttrCapital) != 0;
  };
  const auto to_capital = [&](char c) {
    const auto u = static_cast<unsigned char>(c);
    return (attributes[u] & kAttrSmall) != 0 ? static_cast<char>(u - 32) : c;
  };

  std::set<std::string> done;
  for (const LexiconEntry& e : entries) {
    if (!done.insert(e.spelling).second) continue;  // a homograph record of the same word
    const std::string& s = e.spelling;
    const std::string& l = e.letters;
    // Offsets found in the letters are used to cut the spelling, so both must have the same
    // length. The limit of 64 matches the width of the break mask.
    if (s.size() != l.size() || s.size() > 64) continue;
    bool holdsRule = false;
    for (const SpellingChange& rule : rules)
      if (l.find(rule.written) != std::string::npos) holdsRule = true;
    if (holdsRule) {
      const uint64_t mask = tex.breaks(s, 1, 1);
      for (const SpellingChange& rule : rules) {
        // The written letters after at least one letter and before a vowel,
        // where the patterns do not break the word behind them (a seam, as
        // in Stock-ente and Back-ofen).
        for (std::size_t i = 1; i + 2 < l.size(); ++i) {
          // With a rule that writes "ck" as "kk" and breaks after 1, Zucker matches at i = 2: the
          // vowel e follows, and unless the mask breaks after 4 letters the result is "Zuk" +
          // "ker" with mark 3.
          if (l.compare(i, 2, rule.written) != 0 || !vowel(l[i + 2]) || breaks_after(mask, i + 2))
            continue;
          std::string broken = rule.broken;
          // The capital of the first replaced letter decides for the whole replacement, so a word
          // in capitals stays in capitals.
          if (capital(s[i]))
            for (char& c : broken) c = to_capital(c);
          add(e, s.substr(0, i) + broken + s.substr(i + 2),
              i + static_cast<std::size_t>(rule.breakAfter), facts.ruleSpellings);
        }
      }
    }
    const auto three = threeAt.find(l);
    if (three != threeAt.end() && three->second >= 1 &&
        static_cast<std::size_t>(three->second) < s.size()) {
      const auto at = static_cast<std::size_t>(three->second);
      // Doubles the letter in front of the break: Schiffahrt with a break at 6 gets a second copy
      // of s[5], an f, and becomes Schifffahrt with mark 6.
      std::string spelling = s;
      spelling.insert(at, 1, s[at - 1]);
      add(e, spelling, at, facts.threeLetters);
    }
  }
  entries.insert(entries.end(), added.begin(), added.end());
  return facts;
}

}  // namespace lingu::build
