/*
 * Turns a readable compound description into engine values, then uses a word list as evidence for
 * which entries may begin or end compounds. Parsing comes first, since the links, length bounds
 * and thresholds steer the counting. mark_compound_parts then sets bits in the entries and may
 * append homographs, and make_compound_sections reads those bits back to build the tables and the
 * filter, throwing when no entry is marked as a first part. All steps share the order of the
 * links: a link's position is its column in the counts, the index stored in an entry and its row
 * in the output.
 */
#include "tools/lingu-build/compound_data.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

#include "engine/support/charset.h"
#include "engine/support/hash.h"
#include "tools/lingu-build/source_lines.h"
#include "tools/lingu-build/word_list.h"

namespace lingu::build {
namespace {

constexpr int kFilterProbes = 50;
constexpr std::size_t kMaxFilterCells = 65535;  // the section size is a 16-bit field
// First parts a full filter still takes with short probe chains (a third of
// its cells).
constexpr std::size_t kMaxFirstParts = kMaxFilterCells / 3;
constexpr int16_t kAfrikaans = 17;

// A source text ("none" for the empty one) in the engine's set.
bool engine_text(const std::string& utf8, int16_t language, std::size_t width, std::string& out) {
  out.clear();
  if (utf8 == "none") return true;
  std::string host;
  if (utf8_to_host(utf8, host) != HostConversion::ok) return false;
  const uint32_t* attributes = SLLngToA(static_cast<uint8_t>(language));
  if (attributes == nullptr) return false;
  // Linking elements may be a hyphen alone, which no word list holds.
  if (utf8 == "-") {
    out.assign(1, '-');
    return true;
  }
  // The width is compared after the conversion, so it limits engine bytes and not the UTF-8 bytes
  // of the source.
  return convert_word(utf8, language, attributes, out) == DropReason::kept && out.size() <= width;
}

// The double-letter kind of a first part: 1 after a doubled consonant, 2
// (German) after a doubled vowel.
uint8_t double_kind(int16_t language, const std::string& letters, const uint32_t* attributes) {
  if (letters.size() < 2) return 0;
  const auto a = static_cast<unsigned char>(letters[letters.size() - 2]);
  const auto b = static_cast<unsigned char>(letters.back());
  // Only the last two bytes count, as they are the ones at the seam. "schiff" gives 1, "see" gives
  // 2 in German and 0 in other languages, and "haus" gives 0.
  if (a != b || (attributes[a] & kAttrLetter) == 0) return 0;
  if ((attributes[a] & kAttrVowel) == 0) return 1;
  return language == 6 ? 2 : 0;
}

struct Hashed {
  uint16_t hash, fold;
};

// SLfun gets a first and a last index instead of a length, so the text must not be empty. First
// parts meet this because the parser demands a minimum length of at least 1.
Hashed hash_of(std::string_view text) {
  Hashed h{};
  SLfun(reinterpret_cast<const unsigned char*>(text.data()), 0,
        static_cast<int16_t>(text.size() - 1), &h.hash, &h.fold);
  return h;
}

// Places every text in a filter of `size` cells; false when a probe chain
// runs out.
bool fill_filter(const std::vector<std::string>& texts, std::size_t size,
                 std::vector<unsigned char>& filter) {
  // Each attempt starts from zeroed cells, since a text's position depends on the filter size and
  // cells of a smaller try would be in the wrong place.
  filter.assign(size, 0);
  for (const std::string& t : texts) {
    const Hashed h = hash_of(t);
    // A cell stores just the low byte of the hash and zero marks a free cell, so a text whose low
    // byte is zero cannot be stored.
    const auto want = static_cast<unsigned char>(h.hash & 0xFF);
    if (want == 0) continue;  // every lookup of such a prefix is admitted
    std::size_t cell = h.fold < size ? h.fold : h.fold % size;
    bool placed = false;
    for (int k = 1; k <= kFilterProbes && !placed; ++k) {
      // An equal byte counts as placed even if another text put it there. Texts can thus share a
      // cell, and a match in the filter is no proof that a prefix is a first part.
      if (filter[cell] == want) {
        placed = true;
      } else if (filter[cell] == 0) {
        filter[cell] = want;
        placed = true;
      } else {
        // The step grows with odd multiples of the hash, and the sum is cut to 16 bits before the
        // modulo; a lookup must repeat this exactly to reach the same cells. With 251 cells, cell
        // 10 and hash 258, the first step gives 271 and so cell 20, the second 20 + 774 + 3 = 797
        // and so cell 44.
        cell = static_cast<uint16_t>(cell + (2 * k - 1) * h.hash + 3) % size;
      }
    }
    if (!placed) return false;
  }
  return true;
}

}  // namespace

bool parse_compound_source(const std::string& text, const std::string& name,
                           CompoundSource& source, std::string& error) {
  source = CompoundSource{};
  std::istringstream in(text);
  std::string raw;
  std::size_t lineNumber = 0;
  bool haveLanguage = false;
  while (std::getline(in, raw)) {
    ++lineNumber;
    // Splitting at white space also drops the carriage return of a CRLF line, so such files need
    // no step of their own.
    const std::size_t hash = raw.find('#');
    std::istringstream words(hash == std::string::npos ? raw : raw.substr(0, hash));
    std::vector<std::string> w;
    for (std::string t; words >> t;) w.push_back(t);
    if (w.empty()) continue;
    long a = 0, b = 0;
    if (w[0] == "language") {
      if (w.size() != 2 || !source_number(w[1], 1, 255, a))
        return source_failure(name, lineNumber, "language needs an engine language number", error);
      source.language = static_cast<int16_t>(a);
      haveLanguage = true;
      continue;
    }
    // The language decides how texts are converted and how wide a link may be, so no other line
    // can be understood before it.
    if (!haveLanguage) return source_failure(name, lineNumber, "the language comes first", error);
    const std::size_t width = source.language == kAfrikaans ? 5 : 4;
    if (w[0] == "link") {
      std::string t;
      if (w.size() != 3 || !engine_text(w[1], source.language, width, t) || !source_number(w[2], 0, 1, b))
        return source_failure(name, lineNumber, "link needs a text of at most " + std::to_string(width) +
                                          " letters (none for the empty one) and a join byte 0 or 1",
                    error);
      // mark_compound_parts packs the link index into six bits, which hold 0 to 63.
      if (source.links.size() >= 64) return source_failure(name, lineNumber, "at most 64 links", error);
      // Index 0 has to be the empty link: the counting takes column 0 as the bare join and starts
      // its loops over real linking elements at 1.
      if (source.links.empty() && !t.empty())
        return source_failure(name, lineNumber, "the first link is the empty one (none)", error);
      source.links.push_back(t);
      source.joins.push_back(static_cast<uint8_t>(b));
    } else if (w[0] == "alternative-endings") {
      if (w.size() != 4) return source_failure(name, lineNumber, "alternative-endings needs three texts", error);
      // Endings are stored flat, three to a group. With 90 texts there are 30 groups and one more
      // is accepted; with 93 the next line is refused.
      if (source.altEndings.size() / 3 >= 31)
        return source_failure(name, lineNumber, "at most 31 groups of alternative endings", error);
      for (int k = 1; k <= 3; ++k) {
        std::string t;
        if (!engine_text(w[k], source.language, 4, t))
          return source_failure(name, lineNumber, "an ending has at most 4 letters", error);
        source.altEndings.push_back(t);
      }
    } else if (w[0] == "first-part-length") {
      // The engine reads a maximum not above the minimum as 64.
      if (w.size() != 3 || !source_number(w[1], 1, 64, a) || !source_number(w[2], 1, 64, b) ||
          (a >= b && b != 64))
        return source_failure(name, lineNumber,
                    "first-part-length needs a minimum and a larger maximum (1 to 64)", error);
      // Accepted pairs have a minimum below the maximum, such as 3 and 20, or a maximum of 64 with
      // whatever minimum, 64 included. The pair 20 and 3 is refused.
      source.firstPartMin = static_cast<uint16_t>(a);
      source.firstPartMax = static_cast<uint16_t>(b);
    } else if (w[0] == "first-part-compounds") {
      if (w.size() != 2 || !source_number(w[1], 1, 1000000, a))
        return source_failure(name, lineNumber, "first-part-compounds needs a count", error);
      source.threshold = static_cast<std::size_t>(a);
    } else if (w[0] == "last-part-length") {
      if (w.size() != 2 || !source_number(w[1], 1, 64, a))
        return source_failure(name, lineNumber, "last-part-length needs a length", error);
      source.lastPartMin = static_cast<std::size_t>(a);
    } else {
      return source_failure(name, lineNumber, "unknown line \"" + w[0] + "\"", error);
    }
  }
  if (!haveLanguage) return source_failure(name, lineNumber, "no language line", error);
  if (source.links.empty()) return source_failure(name, lineNumber, "no link lines", error);
  // A parsed minimum is at least 1, so zero shows that the line was absent. The lines for the
  // threshold and the last part are optional and leave the defaults in place.
  if (source.firstPartMin == 0) return source_failure(name, lineNumber, "no first-part-length line", error);
  return true;
}

bool read_compound_source(const std::string& path, CompoundSource& source, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  // The path serves as the source's name, so messages point to the file and line.
  return parse_compound_source(text.str(), path, source, error);
}

CompoundFacts mark_compound_parts(const CompoundSource& source,
                                  std::vector<LexiconEntry>& entries, const uint32_t* attributes) {
  CompoundFacts facts;
  // The keys are views of the letters held in `entries`, so the vector must not grow or be sorted
  // while this map is in use. Homographs share one key, with their indexes in list order.
  std::unordered_map<std::string_view, std::vector<std::size_t>> byLetters;
  for (std::size_t i = 0; i < entries.size(); ++i) byLetters[entries[i].letters].push_back(i);

  // Every listed word made of a listed first part, a linking element and a
  // listed last part attests both.
  std::map<std::string, std::vector<std::size_t>> linkCounts;
  std::unordered_map<std::string_view, std::size_t> lastParts;
  const std::size_t links = source.links.size();
  for (const LexiconEntry& e : entries) {
    const std::string_view w = e.letters;
    if (w.find('-') != std::string_view::npos) continue;
    const std::size_t top = std::min<std::size_t>(source.firstPartMax, w.size());
    // The cut stays below both firstPartMax and the word's length, so something remains after the
    // prefix. With bounds 3 and 64, a word of 11 letters is tried after 3 to 10 letters.
    for (std::size_t i = source.firstPartMin; i < top; ++i) {
      const std::string_view prefix = w.substr(0, i);
      if (byLetters.find(prefix) == byLetters.end()) continue;
      for (std::size_t l = 0; l < links; ++l) {
        const std::string& link = source.links[l];
        // The comparison covers at most what is left of the word, so a link longer than the tail
        // just fails to match. The empty link matches at every cut.
        if (w.compare(i, link.size(), link) != 0) continue;
        const std::size_t begin = i + link.size();
        if (begin >= w.size() || w.size() - begin < source.lastPartMin) continue;
        const std::string_view rest = w.substr(begin);
        const auto last = byLetters.find(rest);
        if (last == byLetters.end()) continue;
        auto& counts = linkCounts[std::string(prefix)];
        if (counts.empty()) counts.assign(links, 0);
        // With "arbeit" and "zeit" listed and "s" as link 1, "arbeitszeit" is cut after 6 letters,
        // matches "s" and leaves "zeit" from position 7. That raises column 1 of "arbeit" and the
        // count of "zeit". A word with several valid cuts counts for each of them.
        ++counts[l];
        ++lastParts[last->first];
      }
    }
  }

  // The first parts the list attests, with the compounds that attest each.
  struct Attested {
    std::string_view prefix;
    bool bare = false;
    std::vector<std::size_t> links;
    std::size_t compounds = 0;
  };
  std::vector<Attested> qualified;
  // The ordered map yields the prefixes in byte order, which makes the result repeatable. The
  // `prefix` views in `qualified` point to its keys, so it must outlive them.
  for (const auto& [prefix, counts] : linkCounts) {
    std::size_t mostLinked = 0;
    for (std::size_t l = 1; l < links; ++l) mostLinked = std::max(mostLinked, counts[l]);
    Attested a;
    a.prefix = prefix;
    // With a threshold of 2, three bare compounds against six with the most frequent link pass, as
    // 2 * 3 >= 6; against seven they fail, and the first part then needs its link.
    a.bare = counts[0] >= source.threshold && 2 * counts[0] >= mostLinked;
    for (std::size_t l = 1; l < links; ++l)
      if (counts[l] >= source.threshold) a.links.push_back(l);
    if (!a.bare && a.links.empty()) continue;
    // A first part that only joins bare still needs one round of the marking loop below, so it
    // gets the empty link as its single choice.
    if (a.links.empty()) a.links.push_back(0);
    // The total includes links below the threshold, as it serves to rank the first parts and not
    // to admit them.
    for (std::size_t c : counts) a.compounds += c;
    qualified.push_back(std::move(a));
  }
  // The filter holds a limited number of first parts: the most productive
  // ones (attested by the most compounds) are kept, the rest left out.
  if (qualified.size() > kMaxFirstParts) {
    // The stable sort keeps byte order among equal totals, so the cut at the limit falls on the
    // same first parts in each run.
    std::stable_sort(qualified.begin(), qualified.end(), [](const Attested& x, const Attested& y) {
      return x.compounds > y.compounds;
    });
    facts.firstPartsLeftOut = qualified.size() - kMaxFirstParts;
    qualified.resize(kMaxFirstParts);
  }

  // The homograph entries for further linking elements are added after
  // the loops: the maps above point into the entries' letters.
  const std::size_t original = entries.size();
  std::vector<LexiconEntry> added;
  for (const Attested& a : qualified) {
    const std::string_view prefix = a.prefix;
    const bool bare = a.bare;
    const std::vector<std::size_t>& attested = a.links;
    ++facts.firstParts;
    const auto found = byLetters.find(prefix);
    if (found == byLetters.end()) continue;
    const std::vector<std::size_t> homographs = found->second;
    for (std::size_t index : homographs) {
      if (index >= original) continue;
      const uint8_t dbl = double_kind(source.language, std::string(prefix), attributes);
      for (std::size_t k = 0; k < attested.size(); ++k) {
        // From the second link on, this copies an entry already rewritten for the first one. That
        // does no harm: byte 4 is replaced whole, and byte 5 keeps only its lowest bit before the
        // rest is set.
        LexiconEntry part = entries[index];
        part.branchBits[1] = static_cast<uint8_t>(part.branchBits[1] | 0x40);
        // Bits 1 to 6 hold the link index and bit 0 says that the link is required. Link 5 gives
        // 10 if the part also joins bare, and 11 if not.
        part.branchBits[4] = static_cast<uint8_t>(((attested[k] & 63) << 1) | (bare ? 0 : 1));
        part.branchBits[5] =
            static_cast<uint8_t>((part.branchBits[5] & 1) | (dbl << 1) | (31 << 3));
        if (k == 0) {
          entries[index] = part;
        } else {
          added.push_back(std::move(part));
          ++facts.extraEntries;
        }
      }
    }
  }
  for (const auto& [rest, count] : lastParts) {
    (void)count;
    const auto found = byLetters.find(rest);
    if (found == byLetters.end()) continue;
    ++facts.lastParts;
    for (std::size_t index : found->second) {
      if (index >= original) continue;
      LexiconEntry& e = entries[index];
      // The kind goes into bits 3 and 4 of byte 1: a German entry with case code 1 gets 0x08, all
      // others get 0x10. Homographs can therefore end compounds in different ways.
      const uint8_t kind = source.language == 6 && e.caseCode == 1 ? 1 : 2;
      e.branchBits[1] = static_cast<uint8_t>(e.branchBits[1] | (kind << 3));
    }
  }
  // German nouns end compounds whether the list attests them or not, as the
  // entries of user dictionaries do.
  if (source.language == 6) {
    for (std::size_t i = 0; i < original; ++i) {
      LexiconEntry& e = entries[i];
      // Entries that already have a kind are passed over, so that two kinds are not merged into
      // one value.
      if (e.caseCode == 1 && (e.branchBits[1] & 0x18) == 0)
        e.branchBits[1] = static_cast<uint8_t>(e.branchBits[1] | (1 << 3));
    }
  }
  // Homograph entries made for further linking elements share the ends.
  for (LexiconEntry& part : added) {
    // The copies were taken before the last-part bits were set, so they lack them. The bits come
    // from the first homograph with the same letters.
    const auto found = byLetters.find(part.letters);
    if (found != byLetters.end())
      part.branchBits[1] = static_cast<uint8_t>(
          part.branchBits[1] | (entries[found->second.front()].branchBits[1] & 0x18));
  }
  entries.insert(entries.end(), std::make_move_iterator(added.begin()),
                 std::make_move_iterator(added.end()));
  return facts;
}

CompoundSections make_compound_sections(const CompoundSource& source,
                                        const std::vector<LexiconEntry>& entries) {
  CompoundSections out;
  out.firstPartMin = source.firstPartMin;
  out.firstPartMax = source.firstPartMax;
  const std::size_t width = source.language == kAfrikaans ? 5 : 4;
  // Each link fills a row of fixed width padded with zeros, so row l starts at l * width. In a
  // table of width 4, "s" becomes the letter and three zeros. Alternative endings are padded to 4
  // in the same way, which makes a group 12 bytes.
  for (std::size_t l = 0; l < source.links.size(); ++l) {
    for (std::size_t k = 0; k < width; ++k)
      out.links.push_back(k < source.links[l].size()
                              ? static_cast<unsigned char>(source.links[l][k])
                              : 0);
    out.joins.push_back(source.joins[l]);
  }
  for (const std::string& t : source.altEndings)
    for (std::size_t k = 0; k < 4; ++k)
      out.altEndings.push_back(k < t.size() ? static_cast<unsigned char>(t[k]) : 0);
  std::vector<std::string> firstParts;
  for (const LexiconEntry& e : entries) {
    if ((e.branchBits[1] & 0x40) != 0) firstParts.push_back(e.letters);
    if ((e.branchBits[1] & 0x18) != 0) ++out.lastParts;
    if ((e.branchBits[1] & 0x40) != 0) ++out.linkedRecords;
  }
  // Homographs repeat the same letters, so they are reduced to one text each for the filter.
  // `firstParts` thus counts distinct texts, while `linkedRecords` counts entries.
  std::sort(firstParts.begin(), firstParts.end());
  firstParts.erase(std::unique(firstParts.begin(), firstParts.end()), firstParts.end());
  out.firstParts = firstParts.size();
  if (firstParts.empty()) throw std::runtime_error("no word of the list begins a compound");
  // Three cells per first part keep the probe chains short, with 251 as the least. For 1000 first
  // parts the sizes tried are 3000, 6000, 12000, 24000, 48000 and at last 65535.
  for (std::size_t size = std::min(kMaxFilterCells, std::max<std::size_t>(251, 3 * firstParts.size()));;) {
    if (fill_filter(firstParts, size, out.filter)) break;
    // The largest size has been tried and failed, so doubling again would repeat it without end.
    if (size == kMaxFilterCells)
      throw std::runtime_error("the first parts do not fit a first-part filter");
    size = std::min(kMaxFilterCells, size * 2);
  }
  return out;
}

}  // namespace lingu::build
