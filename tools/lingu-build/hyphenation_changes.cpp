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
                            std::vector<SpellingChange>& changes, std::string& error) {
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
  for (const SpellingChange& change : changes) {
    for (int letter = 33; letter < 256; ++letter) {
      if ((attributes[letter] & kAttrSmall) == 0) continue;
      // The stretch is the rule's letters and the next one: the entry has
      // no context of its own, a blank, and the stretch as broken.
      HyphenationEntry entry;
      entry.kind = kHyphChange;
      entry.text = " " + change.broken + static_cast<char>(letter);
      entry.payload = 0x80000000u >> (change.breakAfter - 1);
      blocks[hyphenation_key(static_cast<unsigned char>(change.written[0]),
                             static_cast<unsigned char>(change.written[1]),
                             static_cast<unsigned char>(letter))]
          .push_back(entry);
    }
  }
}

}  // namespace lingu::build
