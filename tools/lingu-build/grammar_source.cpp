/*
 * Reads the line-based grammar text into a GrammarSource and builds two binary hash tables from
 * it, one for special words with the character classes and one for contractions.
 * parse_grammar_source feeds lines to parse_line, which picks a branch by the first word, and then
 * checks and sorts the whole. The two builders take the parsed source and don't depend on each
 * other, but share the hash and the probing scheme. The parser reports errors by returning false
 * with a message, the builders by throwing.
 */
#include "tools/lingu-build/grammar_source.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "engine/support/byte_order.h"
#include "engine/support/charset.h"
#include "engine/support/hash.h"
#include "tools/lingu-build/word_list.h"

namespace lingu::build {
namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Cuts the first word off s and leaves the remainder trimmed, so callers can use rest.empty() to
// see whether words are left. It returns an empty view when there is none.
std::string_view next_word(std::string_view& s) {
  s = trim(s);
  size_t end = 0;
  while (end < s.size() && s[end] != ' ' && s[end] != '\t') ++end;
  const std::string_view word = s.substr(0, end);
  s = trim(s.substr(end));
  return word;
}

// Accepts decimal, or hexadecimal after 0x, and leaves *out alone on failure. A bare "0x" is too
// short for the prefix test and then fails on the x.
bool number(std::string_view s, unsigned max, unsigned* out) {
  if (s.empty()) return false;
  unsigned v = 0;
  int base = 10;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  for (char c : s) {
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    if (d < 0) return false;
    v = v * static_cast<unsigned>(base) + static_cast<unsigned>(d);
    // Checking after each digit also stops long input from overflowing v, as the callers' limits
    // are at most 255.
    if (v > max) return false;
  }
  *out = v;
  return true;
}

const std::map<std::string_view, uint32_t> kClassNames = {
    {"capital", 0x40000000u}, {"small", 0x20000000u},  {"word", 0x10000000u},
    {"digit", 0x8000000u},    {"blank", 0x2000000u},   {"punct", 0x1000000u},
    {"end", 0x800000u},       {"apostrophe", 0x8000u}, {"hyphen", 0x4000u},
    {"run", 0x1000u},         {"markup", 0x800u},      {"joiner", 0x400u},
    {"opening", 0x4u},        {"closing", 0x2u},       {"bracket", 0x1u},
};

// These start at bit 3; parse_line sets the three bits below them itself.
const std::map<std::string_view, uint8_t> kSpecialFlags = {
    {"keeps-apostrophe", 8}, {"takes-apostrophe", 16}, {"may-end", 32},
    {"starts-sentence", 64}, {"abbreviation", 128},
};

// ORs the bits of the names left in the line. An empty list succeeds with 0, so a character can be
// given with no class at all.
bool class_bits(std::string_view rest, uint32_t* bits, std::string* why) {
  *bits = 0;
  while (!rest.empty()) {
    const std::string_view name = next_word(rest);
    auto it = kClassNames.find(name);
    if (it == kClassNames.end()) {
      *why = "unknown class '" + std::string(name) + "'";
      return false;
    }
    *bits |= it->second;
  }
  return true;
}

// One character: a printable ASCII character, or 0xHH.
bool one_char(std::string_view s, unsigned* out) {
  // A single digit is the character itself: "7" gives 0x37, not 7. Blanks and control characters
  // need the 0xHH form.
  if (s.size() == 1 && static_cast<unsigned char>(s[0]) > 32 && static_cast<unsigned char>(s[0]) < 127) {
    *out = static_cast<unsigned char>(s[0]);
    return true;
  }
  return s.size() > 2 && s[0] == '0' && s[1] == 'x' && number(s, 255, out);
}

// UTF-8 text to the engine's Western code, lower-cased.
bool engine_text(std::string_view utf8, std::string* out, std::string* why) {
  std::string converted;
  if (utf8_to_host(utf8, converted) != HostConversion::ok || converted.size() > 255) {
    why->assign("a character outside the language: ");
    why->append(utf8.data(), utf8.size());
    return false;
  }
  if (!converted.empty()) {
    auto* bytes = reinterpret_cast<unsigned char*>(converted.data());
    if (SLchcnv(bytes, static_cast<int16_t>(converted.size()), bytes, 1, 16) != 0) {
      *why = "no conversion table for the language";
      return false;
    }
  }
  // Capitals lie 32 below their small letters, so 0xC9 becomes 0xE9; 0xD7 within the range is left
  // as it is.
  for (char& c : converted) {
    const unsigned char u = static_cast<unsigned char>(c);
    if ((u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7)) c = static_cast<char>(u + 32);
  }
  *out = converted;
  return true;
}

bool parse_line(std::string_view s, GrammarSource* g, std::string* why) {
  std::string_view rest = s;
  const std::string_view key = next_word(rest);
  if (key == "chars") {
    const std::string_view range = next_word(rest);
    unsigned from = 0, to = 0;
    // The search starts at 1 so that a hyphen can be the first character: "-" alone is one
    // character, and "--/" is the range from 0x2D to 0x2F.
    const size_t dash = range.find('-', 1);
    if (dash != std::string_view::npos && dash + 1 < range.size()) {
      if (!one_char(range.substr(0, dash), &from) || !one_char(range.substr(dash + 1), &to) || to < from) {
        *why = "bad character range '" + std::string(range) + "'";
        return false;
      }
    } else if (!one_char(range, &from)) {
      *why = "bad character '" + std::string(range) + "'";
      return false;
    } else {
      to = from;
    }
    uint32_t bits = 0;
    if (!class_bits(rest, &bits, why)) return false;
    for (unsigned c = from; c <= to; ++c) {
      // Bits add up over lines, so a wide range can be given first and single characters in it can
      // get more classes later. A class-a or class-b line instead replaces the earlier value.
      g->classes[c] |= bits;
      g->classGiven[c] = true;
    }
    return true;
  }
  if (key == "class-a" || key == "class-b") {
    uint32_t bits = 0;
    if (!class_bits(rest, &bits, why)) return false;
    (key == "class-a" ? g->classA : g->classB) = bits;
    return true;
  }
  if (key == "special") {
    SpecialWord w;
    if (!engine_text(next_word(rest), &w.word, why)) return false;
    if (w.word.empty() || w.word.size() >= 16) {
      *why = "a special word has 1 to 15 characters";
      return false;
    }
    while (!rest.empty()) {
      const std::string_view flag = next_word(rest);
      // initial and capitals share bits 0-1 as a number, so the old value is cleared first and the
      // last one named wins. "capitals may-end" gives 2 | 32 = 34.
      if (flag == "initial") w.value = static_cast<uint8_t>((w.value & ~3u) | 1u);
      else if (flag == "capitals") w.value = static_cast<uint8_t>((w.value & ~3u) | 2u);
      else if (flag == "mixed") w.value |= 4;
      else if (kSpecialFlags.count(flag) != 0) w.value |= kSpecialFlags.at(flag);
      else {
        *why = "unknown special-word flag '" + std::string(flag) + "'";
        return false;
      }
    }
    g->specials.push_back(w);
    return true;
  }
  if (key == "contraction") {
    Contraction c;
    if (!engine_text(next_word(rest), &c.word, why)) return false;
    std::string_view all = rest;
    while (!all.empty()) {
      const size_t bar = all.find('|');
      const std::string_view one = trim(all.substr(0, bar));
      std::string e;
      if (one.empty() || !engine_text(one, &e, why)) {
        // engine_text has already set a message when the conversion failed; only an empty piece
        // between bars needs this one.
        if (why->empty()) *why = "an empty expansion";
        return false;
      }
      c.expansions.push_back(e);
      if (bar == std::string_view::npos) break;
      all = all.substr(bar + 1);
    }
    if (c.word.empty() || c.expansions.empty()) {
      *why = "expected 'contraction <word> <expansion> [| <expansion>...]'";
      return false;
    }
    g->contractions.push_back(c);
    return true;
  }
  if (key == "suppress") {
    std::array<uint8_t, 6> e{};
    unsigned v[6] = {};
    // Reads "12.3" as class 12, subtype 3. Both "12.*" and plain "12" give subtype 0.
    auto rule = [&](std::string_view r, unsigned* c, unsigned* t) {
      const size_t dot = r.find('.');
      if (dot == std::string_view::npos) return number(r, 255, c) && (*t = 0, true);
      return number(r.substr(0, dot), 255, c) &&
             (r.substr(dot + 1) == "*" ? (*t = 0, true) : number(r.substr(dot + 1), 255, t));
    };
    const std::string_view trigger = next_word(rest);
    const std::string_view drop = next_word(rest);
    const std::string_view offset = next_word(rest);
    const std::string_view extent = next_word(rest);
    // Stores -127 to 127 as a two's complement byte: -3 becomes 253. The mask turns -0 into 0
    // instead of 256.
    auto signed_byte = [](std::string_view t, unsigned* out) {
      bool negative = !t.empty() && t[0] == '-';
      if (negative) t.remove_prefix(1);
      unsigned n = 0;
      if (!number(t, 127, &n)) return false;
      *out = negative ? (256 - n) & 0xFF : n;
      return true;
    };
    // Missing fields arrive as empty words, which number refuses, and the test of rest refuses
    // extra ones.
    if (!rule(trigger, &v[0], &v[1]) || !rule(drop, &v[2], &v[3]) || !signed_byte(offset, &v[4]) ||
        !signed_byte(extent, &v[5]) || !rest.empty()) {
      *why = "expected 'suppress <class>.<subtype> <class>.<subtype|*> <offset> <extent>'";
      return false;
    }
    for (int k = 0; k < 6; ++k) e[k] = static_cast<uint8_t>(v[k]);
    g->suppressions.push_back(e);
    return true;
  }
  if (key == "ignorable") {
    while (!rest.empty()) {
      unsigned c = 0;
      if (!number(next_word(rest), 255, &c) || c == 0) {
        *why = "expected 'ignorable <class>...'";
        return false;
      }
      g->ignorable.push_back(static_cast<uint8_t>(c));
    }
    return true;
  }
  *why = "unknown keyword '" + std::string(key) + "'";
  return false;
}

}  // namespace

// Stops at the first bad line; out then still holds what the lines before it gave, so it is of use
// only after a true result.
bool parse_grammar_source(std::string_view text, GrammarSource* out, std::string* error) {
  *out = GrammarSource{};
  size_t lineNumber = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view raw = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++lineNumber;
    const std::string_view s = trim(raw);
    // A # starts a comment only at the beginning of a line, so "chars # punct" can still name that
    // character.
    if (s.empty() || s.front() == '#') continue;
    std::string why;
    if (!parse_line(s, out, &why)) {
      *error = "line " + std::to_string(lineNumber) + ": " + why;
      return false;
    }
  }
  // This can only be checked after the last line, since the classes may be given in any order.
  for (int c = 0; c < 256; ++c)
    if (!out->classGiven[c]) {
      *error = "no class given for byte " + std::to_string(c);
      return false;
    }
  if ((out->classes[0] & 0x2000000u) == 0) {
    *error = "the NUL (0x00) must carry the blank class";
    return false;
  }
  // The key is the trigger's class and subtype, so 5.2 sorts as 5 * 256 + 2 = 1282. The stable
  // sort keeps entries with the same trigger in source order.
  std::stable_sort(out->suppressions.begin(), out->suppressions.end(),
                   [](const auto& a, const auto& b) { return (a[0] << 8 | a[1]) < (b[0] << 8 | b[1]); });
  // unique drops only neighbours that are equal, so the sort has to come first.
  std::sort(out->ignorable.begin(), out->ignorable.end());
  out->ignorable.erase(std::unique(out->ignorable.begin(), out->ignorable.end()), out->ignorable.end());
  return true;
}

namespace {

// Finds the prime by trial division, never below 3. The builders ask for twice the count plus one,
// so the tables stay less than half full: 4 words ask for 9 and get 11 slots.
uint32_t prime_at_least(uint32_t n) {
  for (uint32_t p = n < 3 ? 3 : n;; ++p) {
    bool prime = true;
    for (uint32_t d = 2; d * d <= p && prime; ++d) prime = p % d != 0;
    if (prime) return p;
  }
}

// Passes 0 and size - 1, so the word must not be empty; parse_line refuses empty special words and
// contractions.
void hash_of(const std::string& word, uint16_t* hash, uint16_t* fold) {
  SLfun(reinterpret_cast<const unsigned char*>(word.data()), 0,
        static_cast<int16_t>(word.size() - 1), hash, fold);
}

}  // namespace

CharSection build_char_section(const GrammarSource& g) {
  constexpr uint16_t kProbes = 16;
  constexpr uint16_t kMask = 0x3F;
  // With no special words the table has no slots, and the loop that takes values modulo slots
  // doesn't run.
  const uint32_t slots = g.specials.empty() ? 0 : prime_at_least(static_cast<uint32_t>(g.specials.size()) * 2 + 1);
  std::vector<unsigned char> table(3u * slots, 0);
  std::map<uint16_t, std::string> keys;
  for (const SpecialWord& w : g.specials) {
    uint16_t key = 0, fold = 0;
    hash_of(w.word, &key, &fold);
    // A key of 0 marks a free slot, so a word that hashes to 0 is stored under 1.
    if (key == 0) key = 1;
    auto seen = keys.find(key);
    // A slot holds the key and the value but not the word, so two words with one key could not be
    // told apart. The same word listed twice ends here too.
    if (seen != keys.end())
      throw std::runtime_error("special words '" + seen->second + "' and '" + w.word + "' share a key");
    keys[key] = w.word;
    int64_t slot = fold % slots;
    const int64_t k = key & kMask;
    int64_t d = (kMask >> 1) - k;
    bool placed = false;
    // Tries the home slot and up to 16 more. The limit and the mask go into the header, as a
    // lookup has to follow the same path.
    for (uint32_t probe = 0; probe <= kProbes && !placed; ++probe) {
      unsigned char* s = table.data() + 3 * slot;
      if (read_be16(s) == 0) {
        write_be16(s, key);
        s[2] = w.value;
        placed = true;
      } else {
        // The step grows before it is used, so the first jump is 31 + k. With 7 slots, fold 10 and
        // k = 5, the slots tried are 3, then (3 + 36) % 7 = 4, then (4 + 46) % 7 = 1.
        d += 2 * k;
        slot = ((slot + d) % slots + slots) % slots;
      }
    }
    if (!placed) throw std::runtime_error("the special word '" + w.word + "' finds no slot");
  }
  CharSection c;
  c.header[0] = static_cast<uint16_t>(slots);
  c.header[1] = kProbes;
  c.header[2] = kMask;
  const size_t dataSize = 8 + table.size();
  if (dataSize > 0xFFFF) throw std::runtime_error("too many special words");
  // The class words follow the data block and are not counted in dataSize. With 7 slots the block
  // has 8 + 21 = 29 bytes, and the class words begin at offset 29.
  c.data.assign(dataSize + 1024, 0);
  write_be32(c.data.data(), g.classA);
  write_be32(c.data.data() + 4, g.classB);
  std::copy(table.begin(), table.end(), c.data.begin() + 8);
  c.dataSize = static_cast<uint16_t>(dataSize);
  for (size_t k = 0; k < 256; ++k) write_be32(c.data.data() + dataSize + 4 * k, g.classes[k]);
  return c;
}

HashedSection build_contractions(const GrammarSource& g) {
  HashedSection h;
  if (g.contractions.empty()) return h;
  constexpr uint16_t kProbes = 16;
  constexpr uint16_t kMask = 0x3F;
  const uint32_t modulus = prime_at_least(static_cast<uint32_t>(g.contractions.size()) * 2 + 1);
  // The index takes 4 bytes a slot and is held to 16-bit size, which allows a modulus of at most
  // 16383.
  if (modulus * 4 > 0xFFFF) throw std::runtime_error("too many contractions");
  h.header[0] = static_cast<uint16_t>(modulus);
  h.header[1] = kProbes;
  h.header[2] = kMask;
  h.index.assign(modulus * 4u, 0);
  h.data.push_back(0);  // no record at offset 0, whose slot entry could read as empty
  for (const Contraction& c : g.contractions) {
    if (c.word.size() > 255) throw std::runtime_error("a contraction of more than 255 bytes");
    std::string text;
    size_t words = 1;
    for (size_t k = 0; k < c.expansions.size(); ++k) {
      if (k > 0) text += '$';
      text += c.expansions[k];
    }
    // Counts words by the spaces of the first expansion only; the others add to the text length
    // but not to this count.
    for (char ch : c.expansions[0]) words += ch == ' ' ? 1 : 0;
    if (words > 3 || text.size() > 255) throw std::runtime_error("the contraction '" + c.word + "' is too long");
    const size_t at = h.data.size();
    // A record has at most 3 + 255 + 3 + 255 = 516 bytes, so one that starts below this limit also
    // ends within 16-bit offsets.
    if (at > 0xFFFF - 600) throw std::runtime_error("too many contractions");
    // A record is the word length, text length, word count, the word, one zero byte per counted
    // word, and the text. A 5-letter word with the text "can not$cannot" has lengths 5 and 14,
    // count 2, and takes 24 bytes.
    h.data.push_back(static_cast<unsigned char>(c.word.size()));
    h.data.push_back(static_cast<unsigned char>(text.size()));
    h.data.push_back(static_cast<unsigned char>(words));
    h.data.insert(h.data.end(), c.word.begin(), c.word.end());
    h.data.insert(h.data.end(), words, 0);
    h.data.insert(h.data.end(), text.begin(), text.end());
    uint16_t hash = 0, fold = 0;
    hash_of(c.word, &hash, &fold);
    const int64_t m = hash & kMask;
    // The same slot sequence as in build_char_section: the step starts at 31 - m and grows by 2 *
    // m before each jump, over at most 17 slots.
    int64_t step = kMask / 2 - m;
    int64_t slot = fold % modulus;
    bool placed = false;
    for (uint32_t probes = 1; probes <= kProbes + 1u && !placed; ++probes) {
      unsigned char* e = h.index.data() + 4 * slot;
      const uint32_t entry = read_be32(e);
      if (entry == 0) {
        // The hash loses its top bit to leave bit 31 free for the chain mark: hash 0x9234 with
        // offset 1 is stored as 0x12340001, and as 0x92340001 once a later word passes over it.
        // Equal hashes are allowed here, because the record holds the word itself.
        write_be32(e, (uint32_t{static_cast<uint16_t>(hash & 0x7FFF)} << 16) | static_cast<uint32_t>(at));
        placed = true;
      } else {
        write_be32(e, entry | 0x80000000u);  // the chain goes on past this slot
        step += 2 * m;
        slot = ((slot + step) % modulus + modulus) % modulus;
      }
    }
    // This can happen although more than half the slots are free, since only the slots on the
    // word's own path are tried.
    if (!placed) throw std::runtime_error("the contraction '" + c.word + "' finds no slot");
  }
  if (h.data.size() > 0xFFFF) throw std::runtime_error("too many contractions");
  return h;
}

}  // namespace lingu::build
