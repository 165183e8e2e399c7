// Spelling changes at a break as hyphenation-file entries.
#include "tools/lingu-build/hyphenation_changes.h"

#include <algorithm>
#include <set>
#include <sstream>

#include "engine/support/charset.h"
#include "tools/lingu-build/word_list.h"

namespace lingu::build {
namespace {

bool fail(const std::string& name, int line, const std::string& what, std::string& error) {
  error = name + ":" + std::to_string(line) + ": " + what;
  return false;
}

// The context the lookup reads after a 3-letter key at split p of `word`:
// the letters at p - 2, p + 2, p - 3, p + 3 ..., a blank for a place in the
// padding around the word; it ends where the padded word ends.
std::string context_at(const std::string& word, int p, int window) {
  const int n = static_cast<int>(word.size());
  const int pad = window / 2 - 1;
  std::string out;
  for (int i = 2; i <= window / 2 + 2; ++i) {
    for (const int q : {p - i, p + i}) {
      if (q < -pad || q >= n + pad || static_cast<int>(out.size()) >= window) return out;
      out.push_back(q >= 0 && q < n ? word[static_cast<size_t>(q)] : ' ');
    }
  }
  return out;
}

// A place of a rule's letters in a list word, lower case.
struct RulePlace {
  const SpellingChange* rule;
  std::string word;
  int at;  // the rule's first letter
  std::string context;
};

}  // namespace

bool parse_spelling_changes(const std::string& text, const std::string& name, int16_t language,
                            std::vector<SpellingChange>& changes, std::string& error,
                            ThreeLetterSettings* threes) {
  const uint32_t* attributes = SLLngToA(static_cast<uint8_t>(language));
  if (attributes == nullptr) return fail(name, 0, "the language has no character tables", error);
  changes.clear();
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    const std::size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream fields(line);
    std::string written, broken, extra;
    if (!(fields >> written)) continue;
    if (threes != nullptr && written == "three-letters") {
      if (fields >> extra) return fail(name, number, "three-letters takes nothing after it", error);
      threes->derive = true;
      continue;
    }
    if (threes != nullptr && written == "not") {
      std::string word;
      while (fields >> word) {
        std::string engine;
        if (convert_word(word, language, attributes, engine) != DropReason::kept)
          return fail(name, number, "letters outside the language's set", error);
        for (char& c : engine)
          if ((attributes[static_cast<unsigned char>(c)] & kAttrCapital) != 0)
            c = static_cast<char>(static_cast<unsigned char>(c) + 32);
        threes->excluded.insert(engine);
      }
      continue;
    }
    if (!(fields >> broken) || (fields >> extra))
      return fail(name, number, "a rule is the letters as written and as broken", error);
    const std::size_t dash = broken.find('-');
    if (dash == std::string::npos || dash == 0 || dash + 1 == broken.size() ||
        broken.find('-', dash + 1) != std::string::npos)
      return fail(name, number, "the broken letters hold one '-' between letters", error);
    std::string host;
    if (utf8_to_host(written, host) != HostConversion::ok || utf8_to_host(broken, host) != HostConversion::ok)
      return fail(name, number, "the line is not UTF-8 of the language's letters", error);
    SpellingChange change;
    std::string before, after;
    if (convert_word(written, language, attributes, change.written) != DropReason::kept ||
        convert_word(broken.substr(0, dash), language, attributes, before) != DropReason::kept ||
        convert_word(broken.substr(dash + 1), language, attributes, after) != DropReason::kept)
      return fail(name, number, "letters outside the language's set", error);
    if (change.written.size() != 2)
      return fail(name, number, "a rule changes two letters written together", error);
    change.broken = before + after;
    change.breakAfter = static_cast<int>(before.size());
    // The rule's mask has room for the first 32 letters of the stretch.
    if (change.broken.size() + 1 > 32 || change.breakAfter > 31)
      return fail(name, number, "the broken letters are too long", error);
    changes.push_back(change);
  }
  return true;
}

void add_spelling_changes(const std::vector<SpellingChange>& changes, int16_t language,
                          std::map<uint32_t, std::vector<HyphenationEntry>>& blocks) {
  const uint32_t* attributes = SLLngToA(static_cast<uint8_t>(language));
  if (attributes == nullptr) return;
  std::vector<char> small, vowels;
  for (int letter = 33; letter < 256; ++letter) {
    if ((attributes[letter] & kAttrSmall) == 0) continue;
    small.push_back(static_cast<char>(letter));
    if ((attributes[letter] & kAttrVowel) != 0) vowels.push_back(static_cast<char>(letter));
  }
  for (const SpellingChange& change : changes) {
    // The break after the changed letters begins a syllable: a vowel follows
    // them (Zuk-ker, Glok-ke), never a consonant (Rück-grat, Ruck-sack).
    for (const char letter : vowels) {
      const uint32_t key = hyphenation_key(static_cast<unsigned char>(change.written[0]),
                                           static_cast<unsigned char>(change.written[1]),
                                           static_cast<unsigned char>(letter));
      // The stretch is the rule's letters and the next one: the entry has
      // no context of its own, a blank, and the stretch as broken.
      HyphenationEntry entry;
      entry.kind = kHyphChange;
      entry.text = " " + change.broken + letter;
      entry.payload = 0x80000000u >> (change.breakAfter - 1);
      blocks[key].push_back(entry);
      // A stretch may not end with the word's last letter, so where the next
      // letter ends the word (Glocke, Ecke) the stretch reaches one letter
      // further back instead: its context is that letter and the blank after
      // the word (two letters), or that letter and the blanks on both sides
      // when it begins the word (three). The stretch then begins with that
      // letter and the break stands one or two places further into it.
      for (const char before : small) {
        for (const int context : {2, 3}) {
          HyphenationEntry end;
          end.kind = kHyphChange;
          end.text.assign(1, before);
          end.text.append(static_cast<size_t>(context), ' ');
          end.text.push_back(before);
          end.text.append(change.broken);
          end.text.push_back(letter);
          end.payload = 0x80000000u >> ((context + 1) / 2 + change.breakAfter - 1);
          blocks[key].push_back(end);
        }
      }
    }
  }
}

SeamFacts keep_changes_off_seams(const std::vector<SpellingChange>& changes,
                                 const std::vector<std::string>& words, const LiangHyphenator& tex,
                                 int16_t language, const HyphenationFileSpec& spec,
                                 std::map<uint32_t, std::vector<HyphenationEntry>>& blocks) {
  SeamFacts facts;
  const uint32_t* attributes = SLLngToA(static_cast<uint8_t>(language));
  if (attributes == nullptr || changes.empty()) return facts;
  const auto vowel = [&](char c) { return (attributes[static_cast<unsigned char>(c)] & kAttrVowel) != 0; };
  std::map<uint32_t, std::vector<RulePlace>> seams, others;
  std::set<std::string> seen;
  for (const std::string& w : words) {
    const std::string l = tex.lower(w);
    if (l.size() != w.size() || l.size() > 64 || !seen.insert(l).second) continue;
    const int n = static_cast<int>(l.size());
    uint64_t mask = 0;
    bool masked = false;
    for (const SpellingChange& rule : changes) {
      for (int i = 1; i + 2 < n; ++i) {
        if (l.compare(static_cast<size_t>(i), 2, rule.written) != 0 || !vowel(l[static_cast<size_t>(i + 2)]))
          continue;
        // The lookup tries the split between the rule's letters only within
        // the margins.
        const int p = i + 1;
        if (p < spec.leftMargin || p >= n - spec.rightMargin + 2) continue;
        if (!masked) {
          mask = tex.breaks(w, 1, 1);
          masked = true;
        }
        const uint32_t key = hyphenation_key(static_cast<unsigned char>(l[static_cast<size_t>(i)]),
                                             static_cast<unsigned char>(l[static_cast<size_t>(p)]),
                                             static_cast<unsigned char>(l[static_cast<size_t>(p + 1)]));
        const bool seam = (mask & (uint64_t{1} << (64 - (i + 2)))) != 0;
        (seam ? seams : others)[key].push_back({&rule, l, i, context_at(l, p, spec.window)});
      }
    }
  }
  for (const auto& [key, places] : seams) {
    facts.seams += places.size();
    ++facts.keys;
    std::vector<HyphenationEntry>& block = blocks[key];
    // The entry without context that changes every word at this key.
    block.erase(std::remove_if(block.begin(), block.end(),
                               [](const HyphenationEntry& e) {
                                 return e.kind == kHyphChange && !e.text.empty() && e.text[0] == ' ';
                               }),
                block.end());
    std::set<std::string> written;
    for (const RulePlace& place : others[key]) {
      const int n = static_cast<int>(place.word.size());
      const int p = place.at + 1;
      const std::string& context = place.context;
      // The shortest context no seam's begins with, whose stretch neither
      // begins with the word's first letter nor ends with its last (the
      // lookup acts on no other).
      int s = 0;
      for (; s <= static_cast<int>(context.size()); ++s) {
        if (p - (s + 1) / 2 == 1 || p + s / 2 + 2 == n) continue;
        const bool told = std::none_of(places.begin(), places.end(), [&](const RulePlace& seam) {
          return seam.context.compare(0, static_cast<size_t>(s), context, 0, static_cast<size_t>(s)) == 0 &&
                 seam.context.size() >= static_cast<size_t>(s);
        });
        if (told) break;
      }
      if (s > static_cast<int>(context.size())) {
        ++facts.unreached;
        continue;
      }
      const SpellingChange& rule = *place.rule;
      const std::string changed = place.word.substr(0, static_cast<size_t>(place.at)) + rule.broken +
                                  place.word.substr(static_cast<size_t>(place.at) + 2);
      const int from = p - (s + 1) / 2 - 1;
      const int resume = p + s / 2 + 2 + static_cast<int>(rule.broken.size()) - 2;
      const int begin = std::max(from, 0);
      HyphenationEntry entry;
      entry.kind = kHyphChange;
      entry.text = context.substr(0, static_cast<size_t>(s)) + ' ' +
                   changed.substr(static_cast<size_t>(begin), static_cast<size_t>(resume - begin));
      // The rule's break, counted from the stretch's beginning (which may lie
      // before the word).
      entry.payload = 0x80000000u >> ((s + 1) / 2 + rule.breakAfter - 1);
      if (written.insert(entry.text).second) {
        block.push_back(entry);
        ++facts.entries;
      }
    }
  }
  return facts;
}

}  // namespace lingu::build
