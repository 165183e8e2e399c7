/*
 * Reads modification records from a line-based source, places their keys in a hash table and adds
 * the result to a rule file. parse_modification_source checks and converts the text;
 * build_modification_table tries growing prime sizes, and for each one place encodes the records
 * and probes for free slots. append_modification_table then puts slots and records at the end of
 * the file and enters their sizes and positions in the rule directory. Slots refer to records by
 * 16-bit offsets, which limits the size of the data.
 */
#include "tools/lingu-build/modification_table.h"

#include <sstream>
#include <stdexcept>

#include "engine/support/byte_order.h"
#include "engine/support/charset.h"
#include "engine/support/hash.h"
#include "tools/lingu-build/word_list.h"
#include "tools/lingu-build/rule_part.h"

namespace lingu::build {
namespace {

// Offsets within the rule section directory, not within the file. Sizes take two bytes and
// positions four, hence the steps 780, 782, 786, 788.
constexpr uint32_t kDirHashedHeader = 774;
constexpr uint32_t kDirHashedIndexSize = 780;
constexpr uint32_t kDirHashedIndexAt = 782;
constexpr uint32_t kDirHashedDataSize = 786;
constexpr uint32_t kDirHashedDataAt = 788;
// Selects the low three bits of the hash for the probe step. It is stored with the table, and the
// step formula in place depends on it.
constexpr uint16_t kStepMask = 7;
constexpr uint16_t kMaxProbes = 64;
// The engine reads at most 128 bytes of a record.
constexpr size_t kMaxRecord = 128;

[[noreturn]] void fail(const std::string& why) { throw std::runtime_error(why); }

// Strips blanks only; tabs stay. A string of nothing but blanks becomes empty.
std::string trim(const std::string& s) {
  const size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// Base 0 accepts decimal, hexadecimal and octal, so "0x1F" is 31 and "010" is 8. Trailing
// characters, an empty string and values above `high` give false, and `*value` may have been
// changed by then.
bool number(const std::string& s, unsigned long high, unsigned long* value) {
  try {
    size_t used = 0;
    *value = std::stoul(s, &used, 0);
    return used == s.size() && *value <= high;
  } catch (const std::exception&) {
    return false;
  }
}

// Blank-separated UTF-8 words in the engine's set, joined by one blank;
// `lower` lowers capitals as the engine lowers the words it looks up.
bool engine_words(const std::string& utf8, int16_t language, bool lower, std::string* out) {
  const uint32_t* a = SLLngToA(static_cast<uint8_t>(language));
  if (a == nullptr) return false;
  std::istringstream in(utf8);
  std::string word;
  out->clear();
  while (in >> word) {
    std::string host, engine;
    if (utf8_to_host(word, host) != HostConversion::ok ||
        convert_word(word, language, a, engine) != DropReason::kept)
      return false;
    // Capitals lie 32 below their small letters, as 'A' 65 and 'a' 97. The unsigned cast keeps
    // accented letters from becoming negative indexes.
    if (lower)
      for (char& c : engine)
        if ((a[static_cast<unsigned char>(c)] & kAttrCapital) != 0) c = static_cast<char>(c + 32);
    if (!out->empty()) *out += ' ';
    *out += engine;
  }
  return !out->empty();
}

// Encodes one record: code, key length, low byte of the fold, then a body that depends on the
// code. A code 0 record with a three-letter key and the text "la" takes 3 + 2 + 1 = 6 bytes, the
// last being the closing null.
std::string record_of(const ModificationEntry& e, int16_t language) {
  uint16_t hash = 0, fold = 0;
  // The last argument is the index of the key's final byte, so the key must not be empty;
  // engine_words guarantees that for parsed entries.
  SLfun(reinterpret_cast<const unsigned char*>(e.key.data()), 0, static_cast<int16_t>(e.key.size() - 1),
        &hash, &fold);
  std::string r;
  auto byte = [&](unsigned v) { r += static_cast<char>(v & 0xFF); };
  auto text = [&](const std::string& t) {
    r += t;
    byte(0);
  };
  byte(e.code);
  byte(static_cast<unsigned>(e.key.size()));
  byte(fold);
  if (e.code == 5) {
    byte(e.mask >> 8);
    byte(e.mask);
    text(e.text);
  } else if (e.code == 4 || e.code >= 6) {
    // The mask is one byte here but two, high byte first, for code 5. The count below is also one
    // byte, which is why the parser stops at 255 variants.
    byte(e.mask);
    if (language == 9) byte(e.extra);
    byte(static_cast<unsigned>(e.variants.size()));
    for (const ModificationVariant& v : e.variants) {
      byte(v.value);
      text(v.text);
    }
  } else {
    text(e.text);
  }
  if (r.size() > kMaxRecord) fail("the record of '" + e.key + "' is longer than 128 bytes");
  return r;
}

// Fills the table from scratch for one modulus. Returns false when some key finds no slot within
// the probe limit, so that the caller can try a larger prime; problems that no modulus would cure
// throw instead.
bool place(const ModificationSource& s, uint16_t modulus, ModificationTable* t) {
  t->slots.assign(uint32_t{modulus} * 4, 0);
  t->records.clear();
  uint16_t most = 0;
  for (const ModificationEntry& e : s.entries) {
    const size_t at = t->records.size();
    if (at > 0xFFFF) fail("the modification table is too large");
    const std::string r = record_of(e, s.language);
    t->records.insert(t->records.end(), r.begin(), r.end());
    uint16_t hash = 0, fold = 0;
    SLfun(reinterpret_cast<const unsigned char*>(e.key.data()), 0, static_cast<int16_t>(e.key.size() - 1),
          &hash, &fold);
    if (hash == 0) fail("the key '" + e.key + "' hashes to 0, which marks an empty slot");
    // The fold picks the first slot and the hash the steps, so keys that start together can part
    // ways.
    uint32_t slot = fold % modulus;
    // For hash bits of 5 the start is 3 - 5, which wraps to 65534; adding 10 wraps it back to 8,
    // and the later steps are 18 and 28. Step and slot must be computed in exactly this order, as
    // a lookup has to repeat the walk.
    auto step = static_cast<uint16_t>((kStepMask >> 1) - (hash & kStepMask));
    uint16_t probes = 0;
    for (;; ++probes) {
      if (probes > kMaxProbes) return false;
      unsigned char* p = t->slots.data() + 4 * slot;
      // Any nonzero hash counts as taken, even an equal one, so one key listed under two codes
      // gets two slots in source order.
      if (read_be16(p) == 0) {
        write_be16(p, hash);
        write_be16(p + 2, static_cast<uint16_t>(at));
        break;
      }
      step = static_cast<uint16_t>(step + 2 * (hash & kStepMask));
      slot = (slot + step) % modulus;
    }
    // The longest walk is stored with the table.
    if (probes > most) most = probes;
  }
  t->modulus = modulus;
  t->probes = most;
  t->mask = kStepMask;
  return true;
}

}  // namespace

// Stops at the first bad line with its number in `error`; entries read before it stay in `out`.
// `out` should come in fresh, since language 0 is what shows that no language line has been seen.
bool parse_modification_source(const std::string& text, ModificationSource* out, std::string* error) {
  std::istringstream in(text);
  std::string raw;
  int line = 0;
  auto bad = [&](const std::string& why) {
    *error = "line " + std::to_string(line) + ": " + why;
    return false;
  };
  while (std::getline(in, raw)) {
    ++line;
    // A '#' starts a comment anywhere, so neither keys nor texts can contain one.
    if (const size_t hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
    const std::string l = trim(raw);
    if (l.empty()) continue;
    std::istringstream words(l);
    std::string head;
    words >> head;
    unsigned long value = 0;
    if (head == "language") {
      std::string n;
      if (!(words >> n) || !number(n, 37, &value) ||
          (value != 5 && value != 8 && value != 9 && value != 12))
        return bad("the language is 5, 8, 9 or 12");
      out->language = static_cast<int16_t>(value);
      continue;
    }
    if (out->language == 0) return bad("the source begins with its language");
    if (!number(head, 8, &value) || value == 1) return bad("a record's level code is 0 or 2 to 8");
    ModificationEntry e;
    e.code = static_cast<uint8_t>(value);
    // The separator needs its blanks. In "0 de el = del" it is found at 7, and the six characters
    // behind the code, " de el", give the key "de el".
    const size_t eq = l.find(" = ");
    if (eq == std::string::npos) return bad("expected 'CODE KEY = ...'");
    if (!engine_words(l.substr(head.size(), eq - head.size()), out->language, true, &e.key))
      return bad("the key is no words of the language");
    std::string rest = trim(l.substr(eq + 3));
    // Takes the first word off `rest` as a number and leaves the remainder trimmed.
    auto take_number = [&](unsigned long high, unsigned long* v) {
      const size_t blank = rest.find(' ');
      const std::string n = rest.substr(0, blank);
      rest = blank == std::string::npos ? "" : trim(rest.substr(blank));
      return number(n, high, v);
    };
    if (e.code == 5) {
      if (!take_number(0xFFFF, &value)) return bad("code 5 gives a feature mask before its text");
      e.mask = static_cast<uint16_t>(value);
    }
    if (e.code == 4 || e.code >= 6) {
      if (!take_number(0xFF, &value)) return bad("a variant record begins with its mask byte");
      e.mask = static_cast<uint16_t>(value);
      if (out->language == 9) {
        if (!take_number(0xFF, &value)) return bad("an Italian variant record has an extra byte");
        e.extra = static_cast<uint8_t>(value);
      }
      // The colon stands apart from the number before it: "12 : 3 uno; 4 due" gives mask 12 and
      // the variants 3 "uno" and 4 "due", while "12:" would fail as a number. In Italian the extra
      // byte comes before the colon.
      if (rest.rfind(": ", 0) != 0) return bad("the variants follow ': '");
      std::istringstream list(rest.substr(2));
      std::string item;
      while (std::getline(list, item, ';')) {
        rest = trim(item);
        ModificationVariant v;
        if (!take_number(0xFF, &value)) return bad("a variant begins with its value");
        v.value = static_cast<uint8_t>(value);
        if (!engine_words(rest, out->language, false, &v.text)) return bad("a variant's text is no words");
        e.variants.push_back(v);
      }
      if (e.variants.empty() || e.variants.size() > 255) return bad("a variant record has 1 to 255 variants");
    } else if (!engine_words(rest, out->language, false, &e.text)) {
      return bad("the replacement is no words of the language");
    }
    // The same key may return under another code; only the pair must be unique.
    for (const ModificationEntry& o : out->entries)
      if (o.code == e.code && o.key == e.key) return bad("'" + e.key + "' is listed twice with this code");
    out->entries.push_back(std::move(e));
  }
  if (out->entries.empty()) return bad("no records");
  return true;
}

ModificationTable build_modification_table(const ModificationSource& source) {
  ModificationTable t;
  // Starting at twice the entries plus one keeps the table less than half full: ten entries begin
  // at 21 and first try the prime 23. Staying below 0x4000 keeps the slots, at four bytes each,
  // within 65532 bytes and so within the 16-bit size field.
  for (uint32_t m = static_cast<uint32_t>(2 * source.entries.size() + 1); m < 0x4000; ++m)
    if (is_prime(m) && place(source, static_cast<uint16_t>(m), &t)) return t;
  fail("the records do not fit a table");
}

void append_modification_table(std::vector<unsigned char>& file, const ModificationTable& t) {
  const size_t directory = rule_directory(file);
  // Checked before the file is touched, so a failure here leaves it unchanged.
  if (t.slots.size() > 0xFFFF || t.records.size() > 0xFFFF) fail("the modification table is too large");
  const size_t at = file.size();
  file.insert(file.end(), t.slots.begin(), t.slots.end());
  file.insert(file.end(), t.records.begin(), t.records.end());
  // Taken only after the inserts, which may move the file's bytes. The positions written below
  // count from the start of the file.
  unsigned char* dir = file.data() + directory;
  write_be16(dir + kDirHashedHeader, t.modulus);
  write_be16(dir + kDirHashedHeader + 2, t.probes);
  write_be16(dir + kDirHashedHeader + 4, t.mask);
  write_be16(dir + kDirHashedIndexSize, static_cast<uint16_t>(t.slots.size()));
  write_be32(dir + kDirHashedIndexAt, static_cast<uint32_t>(at));
  write_be16(dir + kDirHashedDataSize, static_cast<uint16_t>(t.records.size()));
  write_be32(dir + kDirHashedDataAt, static_cast<uint32_t>(at + t.slots.size()));
}

}  // namespace lingu::build
