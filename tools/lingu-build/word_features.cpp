/*
 * Reads tagged words and merges their grammar bits into lexicon entries. The parser turns each
 * word into its engine spelling with convert_word and collects its tags as bits of a seven-byte
 * record. apply_word_features then looks entries up by that spelling, so both sides must use the
 * same engine bytes for a match.
 */
#include "tools/lingu-build/word_features.h"

#include <map>
#include <set>
#include <sstream>

#include "engine/support/charset.h"
#include "tools/lingu-build/source_lines.h"
#include "tools/lingu-build/word_list.h"

namespace lingu::build {
namespace {

// Where the word layer of a Romance language reads each fact: record byte 5
// bits 6-7 the number (singular, plural), bits 3-4 the gender (masculine,
// feminine), bit 1 the determiner and bit 0 the closing role; byte 6 bit 2
// the dependent role.
struct Tag {
  const char* name;
  int byte;
  uint8_t bit;
};
// Each tag has a bit of its own, so tags combine by OR: "m s" gives byte 5 the value 0x08 | 0x40 =
// 0x48, and "s p" sets both number bits, 0xC0.
constexpr Tag kTags[] = {{"s", 5, 0x40},   {"p", 5, 0x80},     {"m", 5, 0x08}, {"f", 5, 0x10},
                         {"det", 5, 0x02}, {"close", 5, 0x01}, {"dep", 6, 0x04}};

}  // namespace

bool parse_word_features(const std::string& text, const std::string& name, int16_t language,
                         std::vector<WordFeatures>& out, std::string& error) {
  const uint32_t* attributes = SLLngToA(static_cast<uint8_t>(language));
  if (attributes == nullptr) return source_failure(name, 0, "no character set for the language", error);
  std::istringstream in(text);
  std::string line;
  for (std::size_t number = 1; std::getline(in, line); ++number) {
    // A comment may follow the tags on a line. A line left blank is skipped but still counted, so
    // messages give the true line number.
    if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream fields(line);
    std::string word;
    if (!(fields >> word)) continue;
    WordFeatures f;
    std::string host;
    if (utf8_to_host(word, host) != HostConversion::ok ||
        convert_word(word, language, attributes, f.word) != DropReason::kept)
      return source_failure(name, number, "\"" + word + "\" is no word of the language", error);
    std::string tag;
    bool any = false;
    while (fields >> tag) {
      const Tag* found = nullptr;
      for (const Tag& t : kTags)
        if (tag == t.name) found = &t;
      if (found == nullptr) return source_failure(name, number, "unknown tag \"" + tag + "\"", error);
      f.bits[static_cast<std::size_t>(found->byte)] |= found->bit;
      any = true;
    }
    if (!any) return source_failure(name, number, "\"" + word + "\" has no tag", error);
    // Words are appended and out is not cleared, so those read before a failing line remain in it.
    out.push_back(f);
  }
  return true;
}

bool read_word_features(const std::string& path, int16_t language, std::vector<WordFeatures>& out,
                        std::string& error) {
  std::string text;
  if (!read_whole_file(path, text, error)) return false;
  return parse_word_features(text, path, language, out, error);
}

std::size_t apply_word_features(const std::vector<WordFeatures>& features,
                                std::vector<LexiconEntry>& entries) {
  std::map<std::string, std::array<uint8_t, 7>> bits;
  for (const WordFeatures& f : features) {
    // A word listed on several lines gets the union of their tags and counts once in the result.
    auto& b = bits[f.word];
    for (std::size_t k = 0; k < b.size(); ++k) b[k] = static_cast<uint8_t>(b[k] | f.bits[k]);
  }
  std::set<std::string> seen;
  for (LexiconEntry& e : entries) {
    const auto it = bits.find(e.spelling);
    if (it == bits.end()) continue;
    // Bits are only added, never cleared. The index also runs over the seven-byte array, so
    // branchBits must not be longer than that. All entries with the same spelling receive the
    // bits.
    for (std::size_t k = 0; k < e.branchBits.size(); ++k)
      e.branchBits[k] = static_cast<uint8_t>(e.branchBits[k] | it->second[k]);
    seen.insert(e.spelling);
  }
  // Both containers hold distinct spellings, so the difference is the number of listed words that
  // matched nothing.
  return bits.size() - seen.size();
}

}  // namespace lingu::build
