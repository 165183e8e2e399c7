/*
 * Reads word endings from text, packs them into an open-addressed hash table and attaches that
 * table to a rule file. Parsing yields a list of entries, build_ending_table tries growing prime
 * sizes until place fits them all, and append_ending_table writes the result and records its
 * position and sizes in the rule directory. Slots hold a key and an offset into a separate run of
 * variable-length records. The parser's limits on letters and subtypes keep the one-byte record
 * fields within range.
 */
#include "tools/lingu-build/ending_table.h"
#include "tools/lingu-build/rule_part.h"

#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "engine/support/byte_order.h"

namespace lingu::build {

namespace {

constexpr uint32_t kDirEndingHeader = 756;
constexpr uint32_t kDirEndingFirstSize = 762;
constexpr uint32_t kDirEndingAt = 764;
constexpr uint32_t kDirEndingSecondSize = 768;
constexpr uint16_t kStepMask = 7;
constexpr uint16_t kMaxProbes = 64;

[[noreturn]] void fail(const std::string& why) { throw std::runtime_error(why); }

// Places every entry; false when one needs more probes than allowed.
bool place(const std::vector<EndingEntry>& entries, uint16_t modulus, EndingTable* t) {
  // A failed attempt leaves slots and records half filled, so each modulus starts from an empty
  // table.
  t->slots.assign(uint32_t{modulus} * 4, 0);
  t->records.clear();
  uint16_t most = 0;
  for (const EndingEntry& e : entries) {
    // Bit 7: a longer listed ending ends with this one, so the lookup goes on.
    bool longer = false;
    for (const EndingEntry& o : entries)
      longer = longer || (o.ending.size() > e.ending.size() &&
                          o.ending.compare(o.ending.size() - e.ending.size(), e.ending.size(), e.ending) == 0);
    const size_t at = t->records.size();
    // Throws rather than returning false, since the records take the same room under any modulus
    // and another try could not help.
    if (at > 0xFFFF) fail("the ending table is too large");
    t->records.push_back(static_cast<unsigned char>(e.subtype | (longer ? 0x80 : 0)));
    // The length counts the closing NUL, so the replacement starts that many bytes after the
    // ending. For "ise" to "ize" the length is 4 and the replacement starts at byte 2 + 4 = 6 of
    // the record.
    t->records.push_back(static_cast<unsigned char>(e.ending.size() + 1));
    t->records.insert(t->records.end(), e.ending.begin(), e.ending.end());
    t->records.push_back(0);
    t->records.insert(t->records.end(), e.replacement.begin(), e.replacement.end());
    t->records.push_back(0);
    uint16_t h = 0, x = 0;
    ending_hash(e.ending, &h, &x);
    uint32_t slot = x % modulus;
    // With q = h & 7, the k-th further probe lies 3k + q * k * k slots past the first, modulo the
    // table size. For q = 5 the step starts at -2, wrapped to 65534, then becomes 8, 18 and 28,
    // giving distances 8, 26 and 54.
    auto step = static_cast<uint16_t>((kStepMask >> 1) - (h & kStepMask));
    uint16_t probes = 0;
    for (;; ++probes) {
      if (probes > kMaxProbes) return false;
      unsigned char* s = t->slots.data() + 4 * slot;
      if (read_be16(s) == 0) {
        write_be16(s, h);
        write_be16(s + 2, static_cast<uint16_t>(at));
        break;
      }
      // The high bit of an occupied slot's key records that a later entry was pushed past it; the
      // rest of the key stays.
      write_be16(s, static_cast<uint16_t>(read_be16(s) | 0x8000));
      step = static_cast<uint16_t>(step + 2 * (h & kStepMask));
      slot = (slot + step) % modulus;
    }
    if (probes > most) most = probes;
  }
  t->header[0] = modulus;
  t->header[1] = most;
  t->header[2] = kStepMask;
  return true;
}

}  // namespace

void ending_hash(const std::string& ending, uint16_t* key, uint16_t* slotHash) {
  rule_text_hash(ending, false, key, slotHash);
}

bool parse_ending_source(const std::string& text, std::vector<EndingEntry>* out, std::string* error) {
  std::istringstream in(text);
  std::string raw;
  int line = 0;
  while (std::getline(in, raw)) {
    ++line;
    // Without a '#', find gives npos and substr keeps the whole line.
    const size_t hash = raw.find('#');
    std::istringstream words(raw.substr(0, hash));
    std::string word, ending, replacement, rule;
    if (!(words >> word)) continue;
    std::string rest;
    auto bad = [&](const std::string& why) {
      *error = "line " + std::to_string(line) + ": " + why;
      return false;
    };
    if (word != "ending" || !(words >> ending >> replacement >> rule) || (words >> rest))
      return bad("expected 'ending OLD NEW 10.SUBTYPE'");
    for (unsigned char c : ending + replacement)
      if (c < 'a' || c > 'z') return bad("endings are written in small ASCII letters");
    if (ending.size() > 60 || replacement.size() > 60) return bad("an ending has at most 60 letters");
    char* end = nullptr;
    if (rule.rfind("10.", 0) != 0) return bad("endings are reported by class 10");
    const unsigned long subtype = std::strtoul(rule.c_str() + 3, &end, 10);
    if (*end != 0 || subtype == 0 || subtype > 127) return bad("a subtype is 1 to 127");
    // The check covers everything already in *out, including entries from an earlier call. On an
    // error the entries read so far stay there.
    for (const EndingEntry& e : *out)
      if (e.ending == ending) return bad("the ending '" + ending + "' is listed twice");
    out->push_back({ending, replacement, static_cast<uint8_t>(subtype)});
  }
  return true;
}

EndingTable build_ending_table(const std::vector<EndingEntry>& entries) {
  if (entries.empty()) fail("no endings");
  EndingTable t;
  // Starting above twice the entry count keeps the table at most half full: 10 endings start at 21
  // and first try 23. Below 0x4000 the slots take at most 65532 bytes, which fits the 16-bit size.
  for (uint32_t m = static_cast<uint32_t>(2 * entries.size() + 1); m < 0x4000; ++m)
    if (is_prime(m) && place(entries, static_cast<uint16_t>(m), &t)) return t;
  fail("the endings do not fit a table");
}

void append_ending_table(std::vector<unsigned char>& file, const EndingTable& t) {
  const size_t directory = rule_directory(file);
  if (t.slots.size() > 0xFFFF || t.records.size() > 0xFFFF) fail("the ending table is too large");
  const size_t at = file.size();
  file.insert(file.end(), t.slots.begin(), t.slots.end());
  file.insert(file.end(), t.records.begin(), t.records.end());
  // Taken after the inserts, which may move the file's storage. The records follow the slots
  // directly, so one offset and two sizes locate both.
  unsigned char* dir = file.data() + directory;
  for (int k = 0; k < 3; ++k) write_be16(dir + kDirEndingHeader + 2 * k, t.header[k]);
  write_be16(dir + kDirEndingFirstSize, static_cast<uint16_t>(t.slots.size()));
  write_be32(dir + kDirEndingAt, static_cast<uint32_t>(at));
  write_be16(dir + kDirEndingSecondSize, static_cast<uint16_t>(t.records.size()));
}

}  // namespace lingu::build
