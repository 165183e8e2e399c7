/*
 * Turns a readable list of endings and leading parts into a hashed table and adds it to a data
 * file. The parser checks each line and refuses keys that are zero or already used by an affix of
 * the same kind, because the table stores keys and not texts. The builder relies on those checks
 * and tries growing prime sizes until every affix finds a slot within the probe limit. The table
 * then goes to the end of the file, and its header, size and position into the directory.
 */
#include "tools/lingu-build/affix_table.h"
#include "tools/lingu-build/rule_part.h"

#include <sstream>
#include <stdexcept>

#include "engine/support/byte_order.h"

namespace lingu::build {

namespace {

// Offsets from the rule section directory: three 16-bit header words from 718, the 16-bit size at
// 724, the 32-bit position at 726.
constexpr uint32_t kDirAffixHeader = 718;
constexpr uint32_t kDirAffixSize = 724;
constexpr uint32_t kDirAffixAt = 726;
constexpr uint16_t kStepMask = 7;
constexpr uint16_t kMaxProbes = 64;
constexpr size_t kMaxAffix = 63;     // the derivation tries at most 63 characters
// A slot takes 3 bytes and the size field has 16 bits: 21845 x 3 = 65535.
constexpr uint32_t kMaxModulus = 0xFFFF / 3;

[[noreturn]] void fail(const std::string& why) { throw std::runtime_error(why); }

// Places every affix; false when one needs more probes than allowed. The
// probe sequence is the derivation's: first slot x mod N, steps growing by
// twice (h AND mask) from (mask >> 1) - (h AND mask), in 16 bits.
bool place(const std::vector<AffixEntry>& affixes, uint16_t modulus, AffixTable* t) {
  // This also clears what a failed try with a smaller modulus left behind.
  t->entries.assign(uint32_t{modulus} * 3, 0);
  uint16_t most = 0;
  for (const AffixEntry& a : affixes) {
    uint16_t h = 0, x = 0;
    affix_hash(a, &h, &x);
    const auto k = static_cast<uint16_t>(h & kStepMask);
    uint32_t slot = x % modulus;
    // For k = 5 this wraps to 65534; adding 10 before the first jump wraps it back to 8, so the
    // jumps are 8, 18, 28.
    auto step = static_cast<uint16_t>((kStepMask >> 1) - k);
    uint16_t probes = 0;
    for (;; ++probes) {
      if (probes > kMaxProbes) return false;
      unsigned char* s = t->entries.data() + 3 * slot;
      if (read_be16(s) == 0) {
        write_be16(s, h);
        s[2] = static_cast<unsigned char>(a.flags | (a.leading ? 0x80 : 0));
        break;
      }
      step = static_cast<uint16_t>(step + 2 * k);
      slot = (slot + step) % modulus;
    }
    if (probes > most) most = probes;
  }
  t->header[0] = modulus;
  // The longest run of jumps that was needed, which can be below kMaxProbes.
  t->header[1] = most;
  t->header[2] = kStepMask;
  return true;
}

}  // namespace

void affix_hash(const AffixEntry& a, uint16_t* key, uint16_t* slotHash) {
  rule_text_hash(a.text, a.leading, key, slotHash);
}

bool parse_affix_source(const std::string& text, std::vector<AffixEntry>* out, std::string* error) {
  std::istringstream in(text);
  std::string raw;
  int line = 0;
  while (std::getline(in, raw)) {
    ++line;
    std::istringstream words(raw.substr(0, raw.find('#')));
    std::string kind, affix;
    if (!(words >> kind)) continue;
    auto bad = [&](const std::string& why) {
      *error = "line " + std::to_string(line) + ": " + why;
      return false;
    };
    if ((kind != "ending" && kind != "leading") || !(words >> affix))
      return bad("expected 'ending LETTERS [p28|p84|p136]...' or 'leading LETTERS ...'");
    for (unsigned char c : affix)
      if (c < 'a' || c > 'z') return bad("affixes are written in small ASCII letters");
    if (affix.size() > kMaxAffix) return bad("an affix has at most 63 letters");
    AffixEntry e{affix, kind == "leading", 0};
    std::string group;
    while (words >> group) {
      if (group == "p28") e.flags |= 16;
      else if (group == "p84") e.flags |= 32;
      else if (group == "p136") e.flags |= 64;
      else return bad("'" + group + "' is not a group (p28, p84 or p136)");
    }
    uint16_t h = 0, x = 0;
    affix_hash(e, &h, &x);
    // A zero key marks a free slot in place().
    if (h == 0) return bad("the affix '" + affix + "' hashes to the empty key");
    for (const AffixEntry& o : *out) {
      if (o.leading != e.leading) continue;
      if (o.text == affix) return bad("the " + kind + " '" + affix + "' is listed twice");
      uint16_t oh = 0, ox = 0;
      affix_hash(o, &oh, &ox);
      // The derivation compares keys only: two affixes of one key cannot be told apart.
      if (oh == h) return bad("the " + kind + "s '" + o.text + "' and '" + affix + "' share a key");
    }
    out->push_back(e);
  }
  return true;
}

AffixTable build_affix_table(const std::vector<AffixEntry>& affixes) {
  if (affixes.empty()) fail("no affixes");
  AffixTable t;
  // Starting at 2n + 1 keeps the table less than half full: 10 affixes start at 21 and first try
  // 23.
  for (uint32_t m = static_cast<uint32_t>(2 * affixes.size() + 1); m <= kMaxModulus; ++m)
    if (is_prime(m) && place(affixes, static_cast<uint16_t>(m), &t)) return t;
  fail("the affixes do not fit a table");
}

void append_affix_table(std::vector<unsigned char>& file, const AffixTable& t) {
  const size_t directory = rule_directory(file);
  if (t.entries.size() > 0xFFFF) fail("the affix table is too large");
  const size_t at = file.size();
  file.insert(file.end(), t.entries.begin(), t.entries.end());
  // Taken only after the insert, which may move the buffer.
  unsigned char* dir = file.data() + directory;
  for (int k = 0; k < 3; ++k) write_be16(dir + kDirAffixHeader + 2 * k, t.header[k]);
  write_be16(dir + kDirAffixSize, static_cast<uint16_t>(t.entries.size()));
  write_be32(dir + kDirAffixAt, static_cast<uint32_t>(at));
}

}  // namespace lingu::build
