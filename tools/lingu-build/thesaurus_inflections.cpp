// The concept query's companion files from WordNet: "inflect.dat" (the
// exception dictionary of WordNet's *.exc lists with its signature table,
// and the suffix rules of WordNet's rules of detachment, morphy(7WN)) and
// the related-words database (a word's fellow synset members, one a line).
// The format is in reference/FORMAT.md.
#include "tools/lingu-build/thesaurus_inflections.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

#include "engine/support/byte_order.h"

namespace lingu::build {

namespace {

// Builds the inflection file in memory and, separately, a small synonym database from a loaded
// thesaurus. write_inflections reads and sorts the exception forms, front-codes each with
// entry_bytes, packs the bytes as 9-bit codes into 512-byte buckets and marks the form in the
// signature table. Keys, table and buckets grow side by side and are joined behind the header and
// the suffix rules at the end, when the bucket count is known. related_words shares no state with
// that path and works on ThesaurusData alone.
constexpr std::size_t kHeader = 512;
constexpr std::size_t kBucketBytes = 512;
constexpr int kCodeBits = 9;
constexpr uint16_t kCodes = 257;          // 0 ends a bucket; c stands for the byte c - 1
constexpr std::size_t kTable = 8192;
// Limit in bytes for a form and for its base. It keeps an entry to 131 bytes at most (1 + 63 + 1 +
// 2 + 63 + 1), far less than a bucket holds.
constexpr std::size_t kLongestHeadword = 63;

struct Form {
  std::string form;
  std::string headword;
  uint16_t pos;  // index of the part-of-speech pair
};

// A rule record gives suffix and replacement nine bytes each, so neither may grow beyond that; the
// longest here has four.
struct Rule {
  const char* suffix;
  const char* replacement;
  uint16_t pos;
};

// WordNet's rules of detachment, nouns first so that a plain -s is a noun's.
constexpr Rule kRules[] = {
    {"s", "", 0},    {"ses", "s", 0},  {"xes", "x", 0},  {"zes", "z", 0},   {"ches", "ch", 0},
    {"shes", "sh", 0}, {"men", "man", 0}, {"ies", "y", 0}, {"s", "", 1},     {"ies", "y", 1},
    {"es", "e", 1},  {"es", "", 1},    {"ed", "e", 1},   {"ed", "", 1},     {"ing", "e", 1},
    {"ing", "", 1},  {"er", "", 2},    {"est", "", 2},   {"er", "e", 2},    {"est", "e", 2},
};

unsigned char lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; }

// The exception signature: slot and check byte of a form (the reader's
// is_exception probes the same way).
void signature(const std::string& word, uint16_t* slot, uint8_t* check) {
  // The slot comes from x, the xor of all the running hashes, and the check byte from the last
  // hash alone. A check byte of 0 would look like a free slot, so the word's length then takes its
  // place.
  uint32_t h = lower(static_cast<unsigned char>(word[0]));
  uint32_t x = h;
  for (std::size_t i = 1; i < word.size(); ++i) {
    // This is h * 256 + c modulo 32749: 256 * 128 = 32768 leaves a remainder of 19, hence 19 * (h
    // >> 7). The sum is at most 4845 + 255 + 32512 = 37612, so a single subtraction is enough.
    h = (19 * (h >> 7) + lower(static_cast<unsigned char>(word[i])) + ((h & 127) << 8)) % 65536;
    if (h > 32748) h -= 32749;
    x ^= h;
  }
  *slot = static_cast<uint16_t>((x & 0x7FFF) % kTable);
  *check = static_cast<uint8_t>((h & 0xFF) != 0 ? (h & 0xFF) : (word.size() & 0xFF));
}

// Probes quadratically from the word's slot with a stride taken from the check byte: for k = 5 the
// steps are 8, 18, 28 and so on. The reader must follow the same sequence and the same limit of 52
// probes, or it misses entered forms.
bool enter_signature(std::vector<unsigned char>& table, const std::string& word) {
  uint16_t slot = 0;
  uint8_t check = 0;
  signature(word, &slot, &check);
  const int k = check & 31;
  int step = 3 - k;
  for (int probe = 0; probe < 52; ++probe) {
    if (table[slot] == 0) {
      table[slot] = check;
      return true;
    }
    // An equal check byte counts as already entered, so different words may share one slot; the
    // table can say that a form may be present, but does not prove it.
    if (table[slot] == check) return true;
    step += 2 * k;
    slot = static_cast<uint16_t>(static_cast<uint16_t>(slot + step) % kTable);
  }
  return false;
}

// The position of a list in `files` becomes the form's `pos`, so the order must agree with the
// rules' `pos` and with the four code pairs written later.
std::vector<Form> read_exceptions(const std::string& directory) {
  const char* files[] = {"noun.exc", "verb.exc", "adj.exc", "adv.exc"};
  std::vector<Form> forms;
  for (uint16_t pos = 0; pos < 4; ++pos) {
    std::ifstream in(directory + "/" + files[pos]);
    if (!in) throw std::runtime_error(std::string("cannot read ") + files[pos]);
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream words(line);
      std::string form, base;
      if (!(words >> form)) continue;
      std::replace(form.begin(), form.end(), '_', ' ');
      while (words >> base) {
        std::replace(base.begin(), base.end(), '_', ' ');
        // A line may name several bases and yields one Form for each; a base equal to the form
        // says nothing and is passed over.
        if (base != form && form.size() <= kLongestHeadword && base.size() <= kLongestHeadword)
          forms.push_back({form, base, pos});
      }
    }
  }
  // The bucket keys come from the first form of each bucket, so the forms must be in order before
  // they are packed.
  std::sort(forms.begin(), forms.end(), [](const Form& a, const Form& b) {
    return a.form != b.form ? a.form < b.form : a.headword < b.headword;
  });
  return forms;
}

// The bytes of one exception entry after `previous` (the headword before it
// in the bucket), or empty when the form cannot be written.
std::string entry_bytes(const Form& f, const std::string& previous) {
  // With `previous` "ride", the verb form "ran" of "run" becomes 3, "un", 4, 0, 1, "an", 2: drop
  // three letters of "ride", add "un"; then drop two letters of "run", add "an".
  std::size_t kept = 0;
  while (kept < previous.size() && kept < f.headword.size() && previous[kept] == f.headword[kept]) ++kept;
  std::size_t common = 0;
  while (common < f.headword.size() && common < f.form.size() && f.headword[common] == f.form[common])
    ++common;
  const std::size_t drop = f.headword.size() - common;
  if (previous.size() - kept > 63 || drop >= 17) return {};
  // The headword ends at the byte 4 and the form's tail at the drop count, which is at most 16.
  // Text bytes in those ranges could not be told from the end marks, so such forms are refused.
  for (unsigned char c : f.headword) if (c < 5) return {};
  for (std::size_t i = common; i < f.form.size(); ++i) if (static_cast<unsigned char>(f.form[i]) < 17) return {};
  std::string b;
  b.push_back(static_cast<char>(previous.size() - kept));
  b.append(f.headword, kept, std::string::npos);
  b.push_back(4);  // an inflected form with its part of speech
  b.push_back(static_cast<char>(f.pos >> 8));
  b.push_back(static_cast<char>(f.pos));
  b.append(f.form, common, std::string::npos);
  b.push_back(static_cast<char>(drop));
  return b;
}

// Writes the highest bit first and only sets bits, so `out` must be zeroed beforehand. The code 1
// alone sets the top bit of the second byte.
void put_codes(const std::vector<uint16_t>& codes, unsigned char* out) {
  std::size_t bit = 0;
  for (uint16_t c : codes)
    for (int i = kCodeBits - 1; i >= 0; --i, ++bit)
      if ((c >> i) & 1) out[bit / 8] |= static_cast<unsigned char>(0x80 >> (bit % 8));
}

void be16(std::vector<unsigned char>& v, uint16_t x) {
  v.push_back(static_cast<unsigned char>(x >> 8));
  v.push_back(static_cast<unsigned char>(x));
}

}  // namespace

std::vector<unsigned char> write_inflections(const std::string& wordnetDirectory,
                                             InflectionFigures* figures) {
  InflectionFigures fig;
  const std::vector<Form> forms = read_exceptions(wordnetDirectory);
  std::vector<unsigned char> table(kTable, 0);
  std::vector<unsigned char> buckets, keys;
  // 4096 bits / 9 gives 455 codes; one is kept back for the closing 0, which leaves 454 for
  // entries.
  const std::size_t capacity = kBucketBytes * 8 / kCodeBits;  // codes a bucket holds
  std::vector<uint16_t> codes;
  std::string previous;
  // The unused rest of a bucket stays zero and so supplies the end code. Clearing `previous` makes
  // the next bucket start with a full headword, so that it can be decoded without its neighbour.
  auto close_bucket = [&] {
    if (codes.empty()) return;
    std::size_t at = buckets.size();
    buckets.resize(at + kBucketBytes, 0);
    put_codes(codes, &buckets[at]);
    codes.clear();
    previous.clear();
  };
  for (const Form& f : forms) {
    std::string b = entry_bytes(f, codes.empty() ? std::string() : previous);
    // The entry is coded anew after closing, because its bytes were relative to a headword that
    // the new bucket does not contain.
    if (!codes.empty() && (b.empty() || codes.size() + b.size() + 1 > capacity)) {
      close_bucket();
      b = entry_bytes(f, {});
    }
    if (b.empty() || b.size() + 1 > capacity) {
      ++fig.skipped;
      continue;
    }
    // The first form of a bucket gives its key, lowered and padded with blanks: "ate" becomes "ate
    // ". One key per bucket keeps both lists parallel.
    if (codes.empty()) {
      std::array<unsigned char, 4> key = {' ', ' ', ' ', ' '};
      for (std::size_t i = 0; i < 4 && i < f.form.size(); ++i) key[i] = lower(static_cast<unsigned char>(f.form[i]));
      keys.insert(keys.end(), key.begin(), key.end());
    }
    for (unsigned char c : b) codes.push_back(static_cast<uint16_t>(c + 1));
    previous = f.headword;
    ++fig.forms;
    // A form that finds no place in the table is still in its bucket; it is merely counted.
    if (!enter_signature(table, f.form)) ++fig.unsigned_;
  }
  // Writes the last, partly filled bucket, whose key is already in `keys`.
  close_bucket();
  const std::size_t bucketCount = keys.size() / 4;
  if (bucketCount > 0xFFFF) throw std::runtime_error("too many exception buckets");
  fig.buckets = bucketCount;
  // Suffix rules sorted by their reversed suffix (nouns before verbs within one).
  std::vector<std::pair<std::string, const Rule*>> rules;
  for (const Rule& r : kRules) {
    std::string reversed = r.suffix;
    std::reverse(reversed.begin(), reversed.end());
    rules.emplace_back(reversed, &r);
  }
  // The sort has to be stable: "ies" is both a noun and a verb suffix, and for "ed" the
  // replacement "e" must stay ahead of the empty one.
  std::stable_sort(rules.begin(), rules.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

  std::vector<unsigned char> out(kHeader, 0);
  write_be16(&out[0], 0);                                   // A
  write_be16(&out[2], 0);                                   // B
  write_be16(&out[4], 0);                                   // D
  write_be16(&out[6], static_cast<uint16_t>(rules.size())); // E
  write_be16(&out[8], 4);                                   // C: four part-of-speech pairs
  out[14] = 0x20;                                           // the rules are loaded
  out[15] = static_cast<unsigned char>(kBucketBytes >> 8);  // F, not aligned
  out[16] = static_cast<unsigned char>(kBucketBytes);
  out[17] = kCodeBits;                                      // G
  write_be16(&out[18], kCodes);                             // H
  write_be16(&out[22], 256);                                // P
  write_be16(&out[24], static_cast<uint16_t>(bucketCount)); // J
  write_be16(&out[26], 0);                                  // S
  for (const auto& [reversed, r] : rules) {
    // Record of 20 bytes: `pos` at 0, the reversed suffix at 2, the replacement at 11, the rest
    // zero.
    std::size_t at = out.size();
    out.resize(at + 20, 0);
    write_be16(&out[at], r->pos);
    std::copy(reversed.begin(), reversed.end(), out.begin() + static_cast<long>(at + 2));
    std::string replacement = r->replacement;
    std::copy(replacement.begin(), replacement.end(), out.begin() + static_cast<long>(at + 11));
  }
  for (uint16_t p = 1; p <= 4; ++p) be16(out, p);  // first codes of the pairs
  for (uint16_t p = 1; p <= 4; ++p) be16(out, p);  // second codes
  for (int b = 0; b < 256; ++b) out.push_back(static_cast<unsigned char>(b));  // the pool
  // Code c stands for the one pool byte at offset c - 1. Code 0 gets length 0 in the table that
  // follows, so its offset does not matter.
  for (uint16_t c = 0; c < kCodes; ++c) {  // offsets, little-endian
    uint16_t offset = c == 0 ? 0 : static_cast<uint16_t>(c - 1);
    out.push_back(static_cast<unsigned char>(offset));
    out.push_back(static_cast<unsigned char>(offset >> 8));
  }
  for (uint16_t c = 0; c < kCodes; ++c) out.push_back(c == 0 ? 0 : 1);
  // With 20 rules the parts before the keys take 1955 bytes; the whole file has 10147 + 516 bytes
  // per bucket.
  out.insert(out.end(), keys.begin(), keys.end());
  out.insert(out.end(), table.begin(), table.end());
  out.insert(out.end(), buckets.begin(), buckets.end());
  fig.bytes = out.size();
  if (figures) *figures = fig;
  return out;
}

ThesaurusData related_words(const ThesaurusData& thesaurus) {
  // A word's fellow members of the first synset that lists it.
  std::map<std::string, uint32_t> firstEntry;
  for (const ThesaurusIndexEntry& e : thesaurus.index) {
    // Entry 0 means that the word belongs to no synset of its own, and `entry - 1` below relies on
    // its absence.
    if (e.entry == 0 || e.word.find(' ') != std::string::npos) continue;
    std::string w = thesaurus_lower(e.word, thesaurus.language);
    auto it = firstEntry.find(w);
    if (it == firstEntry.end() || e.entry < it->second) firstEntry[w] = e.entry;
  }
  ThesaurusData out;
  out.language = thesaurus.language;
  out.identifier = thesaurus.identifier;
  out.attributes = thesaurus.attributes;
  out.layout2 = true;
  // The map is ordered, so the new index comes out sorted by lowered word.
  for (const auto& [word, entry] : firstEntry) {
    const std::string& text = thesaurus.entries[entry - 1];
    std::size_t sy = text.find("<SY>");
    std::string lines;
    if (sy != std::string::npos) {
      std::size_t end = text.find("</SY>", sy);
      std::string body = text.substr(sy + 4, end == std::string::npos ? std::string::npos : end - sy - 4);
      std::size_t at = 0;
      int taken = 0;
      while (at < body.size() && taken < 5) {
        std::size_t next = body.find("<D1>", at);
        std::string item = body.substr(at, next == std::string::npos ? std::string::npos : next - at);
        at = next == std::string::npos ? body.size() : next + 4;
        // Items with a tag are labelled terms such as antonyms. For "car", a list of "car", "auto"
        // and "motor vehicle" leaves "auto"; passed-over items do not count towards the five.
        if (item.find('<') != std::string::npos || item.find(' ') != std::string::npos) continue;
        std::string low = thesaurus_lower(item, thesaurus.language);
        if (low == word || low.empty()) continue;
        lines += low + "\n";
        ++taken;
      }
    }
    // A word without fellows gets no entry, so the numbers are taken from the new list and differ
    // from the source's.
    if (lines.empty()) continue;
    out.entries.push_back("<DS>" + word + "\n" + lines);
    ThesaurusIndexEntry e;
    e.word = word;
    e.entry = static_cast<uint32_t>(out.entries.size());
    e.usage = 0;
    out.index.push_back(e);
  }
  return out;
}

}  // namespace lingu::build
