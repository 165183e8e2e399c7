// Spelling changes at a break as hyphenation-file entries.
#include "tools/lingu-build/hyphenation_changes.h"

#include <sstream>

#include "engine/support/charset.h"
#include "tools/lingu-build/word_list.h"

namespace lingu::build {
namespace {

bool fail(const std::string& name, int line, const std::string& what, std::string& error) {
  error = name + ":" + std::to_string(line) + ": " + what;
  return false;
}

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

}  // namespace lingu::build
