// Reader of "inflect.dat": a 512-byte header and twelve sections (suffix
// rules, part-of-speech pairs, the code strings of the exception buckets,
// the bucket keys, the signature table and the buckets). Every count is
// checked against the file, every code and pool range against its table.
#include "reference/services/search/inflection_model.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "engine/support/byte_order.h"
#include "engine/support/files.h"

namespace lingu::reference::concept_query {

namespace {

// Turns an inflected word into candidate base forms kept in the model. Loading cuts one byte
// buffer into tables, and a failed load leaves an empty model in which look-ups find nothing. A
// look-up asks the signature table whether the word may be irregular, decodes the exception
// buckets that could hold it, then applies the longest matching suffix rule. Both sources append
// to one results list, and the rule step reads that list to avoid repeating a part-of-speech pair.
// REInfBas does not empty the list, so it must be empty before a new word.
constexpr std::size_t kHeader = 512;
// A rule is a big-endian pair index of 2 bytes, a reversed suffix of 9 and a replacement of 9; a
// text shorter than 9 ends at a zero byte.
constexpr std::size_t kRuleBytes = 20;
constexpr std::size_t kSuffixBytes = 9;

unsigned char lower(unsigned char c) { return static_cast<unsigned char>(std::tolower(c)); }

std::string lowered(const std::string& s) {
  std::string out;
  for (char c : s) out.push_back(static_cast<char>(lower(static_cast<unsigned char>(c))));
  return out;
}

// Cuts the next n bytes off the file at the cursor. The cursor moves on even when the section is
// not kept, or the sections after it would be read from the wrong place. Testing *at first keeps
// the subtraction from wrapping.
bool take(const unsigned char* bytes, std::size_t size, std::size_t* at, std::size_t n,
          std::vector<unsigned char>* out, bool keep) {
  if (*at > size || n > size - *at) return false;
  if (keep) out->assign(bytes + *at, bytes + *at + n);
  *at += n;
  return true;
}

// Longer texts are cut to 39 characters; a full list of 300 refuses the entry, which the callers
// pass on as 8.
bool add_result(InflectionModel* m, const std::string& text, uint16_t first, uint16_t second) {
  if (m->results.size() >= kInflectionResults) return false;
  m->results.push_back({text.substr(0, kInflectionTextLength), first, second});
  return true;
}

// The pairs lie in two columns, the C first values and then the C second ones. With C = 3, index 1
// reads bytes 2-3 and 8-9.
bool pair_at(const InflectionModel* m, uint32_t index, uint16_t* first, uint16_t* second) {
  if (index >= m->C || m->pairs.size() < size_t{m->C} * 4) return false;
  *first = read_be16(&m->pairs[index * 2]);
  *second = read_be16(&m->pairs[size_t{m->C} * 2 + index * 2]);
  return true;
}

// The word's first four lower-case characters, blank padded, against a key.
int compare_key(const std::string& word, const unsigned char* key) {
  for (int i = 0; i < 4; ++i) {
    unsigned char c = i < static_cast<int>(word.size()) ? lower(static_cast<unsigned char>(word[i])) : ' ';
    if (c != key[i]) return c < key[i] ? -1 : 1;
  }
  return 0;
}

}  // namespace

// Case does not matter, since letters are lowered first. For "go", h goes from 103 to 103 * 256 +
// 111 = 26479, x is 103 ^ 26479 = 26376, the slot is 26376 % 8192 = 1800 and the check byte 111. A
// zero check byte would look like an empty slot, so the word length then takes its place.
void exception_signature(const std::string& word, uint16_t* slot, uint8_t* check) {
  uint32_t h = word.empty() ? 0 : lower(static_cast<unsigned char>(word[0]));
  uint32_t x = h;
  for (std::size_t i = 1; i < word.size(); ++i) {
    // This is h * 256 plus the character, modulo 32749: as 32768 is 32749 + 19, the part of h
    // above its low seven bits comes back in multiplied by 19. One subtraction below is enough to
    // bring h under 32749 again.
    h = (19 * (h >> 7) + lower(static_cast<unsigned char>(word[i])) + ((h & 127) << 8)) % 65536;
    if (h > 32748) h -= 32749;
    x ^= h;
  }
  *slot = static_cast<uint16_t>((x & 0x7FFF) % kSignatureTable);
  *check = static_cast<uint8_t>((h & 0xFF) != 0 ? (h & 0xFF) : (word.size() & 0xFF));
}

int32_t inflection_from_bytes(InflectionModel* m, const unsigned char* bytes, std::size_t size) {
  *m = InflectionModel{};
  if (bytes == nullptr || size < kHeader) return 8;
  m->A = read_be16(bytes + 0);
  m->B = read_be16(bytes + 2);
  m->D = read_be16(bytes + 4);
  m->E = read_be16(bytes + 6);
  m->C = read_be16(bytes + 8);
  m->flags = bytes[14];
  m->F = read_be16(bytes + 15);
  m->G = static_cast<int8_t>(bytes[17]);
  m->H = read_be16(bytes + 18);
  m->I = read_be16(bytes + 20);
  m->P = read_be16(bytes + 22);
  m->J = read_be16(bytes + 24);
  m->S = read_be16(bytes + 26);
  // A code must be 1 to 16 bits wide and a bucket must have a size, or the bucket loop in REInDec
  // could not advance or would have nothing to read.
  if (m->G < 1 || m->G > 16 || m->F == 0 || m->S % 3 != 0) return 8;
  std::size_t at = kHeader;
  // The sections are taken in file order, and the first that does not fit stops the chain. Sizes
  // are computed as size_t so that products of two 16-bit counts cannot overflow an int.
  const bool ok =
      take(bytes, size, &at, size_t{m->D} * 20, &m->records1, (m->flags & 0x80) != 0) &&
      take(bytes, size, &at, size_t{m->E} * kRuleBytes, &m->rules, (m->flags & 0x20) != 0) &&
      take(bytes, size, &at, size_t{m->A} * 11, &m->records3, true) &&
      take(bytes, size, &at, size_t{m->B} * ((size_t{m->C} + 7) / 8), &m->rows4, true) &&
      take(bytes, size, &at, size_t{m->C} * 4, &m->pairs, true) &&
      take(bytes, size, &at, m->S, &m->records6, m->S != 0) &&
      take(bytes, size, &at, m->P, &m->pool, true) &&
      take(bytes, size, &at, size_t{m->H} * 2, &m->offsets, true) &&
      take(bytes, size, &at, m->H, &m->lengths, true) &&
      take(bytes, size, &at, size_t{m->J} * 4, &m->keys, true) &&
      take(bytes, size, &at, kSignatureTable, &m->signatures, true) &&
      take(bytes, size, &at, size_t{m->J} * m->F, &m->buckets, true);
  if (!ok) {
    *m = InflectionModel{};
    return 8;
  }
  m->loaded = true;
  return 0;
}

int32_t REInInit(InflectionModel* model, const char* directory) {
  *model = InflectionModel{};
  if (directory == nullptr) return 8;
  int32_t file = -1;
  if (SLOpen(directory, "inflect.dat", &file, 0) != 0) return 8;
  std::vector<unsigned char> bytes;
  unsigned char chunk[65536];
  for (;;) {
    uint32_t got = 0;
    // An error that still delivered bytes keeps them; a chunk that is not full ends the file.
    // Reading also stops once more than 64 MiB have come in.
    if (SLHRead(file, sizeof chunk, chunk, &got) != 0 && got == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + got);
    if (got < sizeof chunk || bytes.size() > (64u << 20)) break;
  }
  SLClose(file);
  return inflection_from_bytes(model, bytes.data(), bytes.size());
}

// Open addressing over check bytes. A match is only a hint, because different words can share slot
// and check byte; REInDec compares the full form.
int32_t is_exception(const std::string& word, const InflectionModel* m) {
  if (word.empty() || m->signatures.size() < kSignatureTable) return 0;
  uint16_t slot = 0;
  uint8_t check = 0;
  exception_signature(word, &slot, &check);
  // After n misses the slot lies 3n + k * n * n past the first, wrapped at the table size. For
  // "go" k is 111 & 31 = 15, so slot 1800 is followed by 1818 and 1866. Whoever fills the table
  // must probe in the same order, or words will not be found.
  const int k = check & 31;
  int step = 3 - k;
  for (int probe = 0; probe < 52; ++probe) {
    const uint8_t b = m->signatures[slot];
    if (b == 0) return 0;
    if (b == check) return 1;
    step += 2 * k;
    slot = static_cast<uint16_t>(static_cast<uint16_t>(slot + step) % kSignatureTable);
  }
  return 0;
}

int32_t REInDec(const std::string& word, InflectionModel* m) {
  if (m->J == 0 || m->keys.size() < size_t{m->J} * 4) return 0;
  const std::string low = lowered(word);
  // The last bucket whose key is below the word, through the last whose key
  // equals the word's beginning.
  int first = 0;
  // With keys "beca", "goes", "goes", "went" the word "goes" gives first = 0 and last = 2. The
  // bucket below the first equal key is read too, as entries with the same beginning may stand at
  // its end.
  for (int lo = 0, hi = m->J - 1; lo <= hi;) {
    int mid = (lo + hi) / 2;
    if (compare_key(low, &m->keys[size_t(mid) * 4]) > 0) {
      first = mid;
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  int last = first;
  while (last + 1 < m->J && compare_key(low, &m->keys[size_t(last + 1) * 4]) >= 0) ++last;
  const int width = m->G;
  for (int b = first; b <= last; ++b) {
    const unsigned char* bucket = &m->buckets[size_t(b) * m->F];
    const uint32_t bits = uint32_t{m->F} * 8;
    // The decoding state starts afresh with the bucket but lasts across its codes, so an entry may
    // be spread over several codes and one code may end one entry and begin the next.
    int state = 1, skip = 0;
    unsigned char type = 0;
    bool capitalised = false;
    std::string headword, ending;
    uint16_t posIndex = 0;
    int posBytes = 0;
    for (uint32_t bit = 0; bit + static_cast<uint32_t>(width) <= bits; bit += static_cast<uint32_t>(width)) {
      uint32_t code = 0;
      for (int i = 0; i < width; ++i) {
        uint32_t at = bit + static_cast<uint32_t>(i);
        code = (code << 1) | ((bucket[at / 8] >> (7 - at % 8)) & 1u);
      }
      // Code 0 is the end mark of a bucket; bits too few for a whole code are ignored as well.
      if (code == 0) break;
      if (code >= m->H) return 0;  // a code beyond the table ends the look-up
      // The offsets are little-endian, unlike the header and the pairs.
      const uint32_t offset = read_le16(&m->offsets[code * 2]);
      const uint32_t length = m->lengths[code];
      if (offset + length > m->pool.size()) return 0;
      for (uint32_t i = 0; i < length; ++i) {
        const unsigned char c = m->pool[offset + i];
        switch (state) {
          case 1: {
            capitalised = (c & 0x80) != 0;
            // Headwords are stored against the one before: the low six bits tell how many
            // characters to drop from its end. After "go", a drop of 1 and the characters "et"
            // give "get".
            std::size_t drop = c & 0x3F;
            headword.resize(headword.size() > drop ? headword.size() - drop : 0);
            state = 2;
            break;
          }
          case 2:
            // Bytes below 5 cannot be headword characters; they end the headword and give the
            // entry's type. Type 1 has two bytes to skip and no form, the others a two-byte pair
            // index and an ending.
            if (c >= 5) {
              if (headword.size() < 255) headword.push_back(static_cast<char>(c));
            } else {
              type = c;
              state = c == 1 ? 3 : 4;
              skip = 2;
              posBytes = 0;
              posIndex = 0;
              ending.clear();
            }
            break;
          case 3:
            if (--skip == 0) state = 1;
            break;
          case 4:
            posIndex = static_cast<uint16_t>((posIndex << 8) | c);
            if (++posBytes == 2) state = 5;
            break;
          case 5:
            // A byte below 17 closes the entry and tells how many characters the form loses from
            // the headword before the ending is added. Headword "go", ending "went" and a count of
            // 2 make the form "went".
            if (c >= 17) {
              if (ending.size() < 255) ending.push_back(static_cast<char>(c));
              break;
            }
            {
              std::string hw = headword, form = headword.substr(0, headword.size() > c ? headword.size() - c : 0) + ending;
              const bool usable = type == 3 || type == 4;
              if (usable && !hw.empty() && !form.empty()) {
                // When the count swallows the whole headword, the form's first letter comes from
                // the ending and is not capitalised with the headword.
                const bool whole = c >= headword.size();
                hw[0] = static_cast<char>(capitalised ? std::toupper(static_cast<unsigned char>(hw[0]))
                                                      : std::tolower(static_cast<unsigned char>(hw[0])));
                form[0] = static_cast<char>(capitalised && !whole
                                                ? std::toupper(static_cast<unsigned char>(form[0]))
                                                : std::tolower(static_cast<unsigned char>(form[0])));
                if (word == form) {
                  uint16_t a = 0, z = 0;
                  pair_at(m, posIndex, &a, &z);
                  if (!add_result(m, hw, a, z)) return 8;
                } else if (low < lowered(form)) {
                  return 0;  // the forms ascend: nothing further can equal the word
                }
              }
            }
            state = 1;
            break;
          default:
            break;
        }
      }
    }
  }
  return 0;
}

int32_t REInfBas(const std::string& word, InflectionModel* m) {
  if (word.empty()) return 4;
  if (is_exception(word, m) && REInDec(word, m) == 8) return 8;
  const std::size_t rules = m->rules.size() / kRuleBytes;
  if (rules > 0) {
    const std::string low = word;
    long chosen = -1;
    std::size_t matched = 0;
    const std::size_t most = std::min<std::size_t>(kSuffixBytes, low.size());
    // Longer suffixes go first, so the most specific rule wins. The table must ascend by reversed
    // suffix: for "ponies" the search tries "seinop" and, three steps on, "sei", which stands for
    // "ies".
    for (std::size_t k = most; k >= 1 && chosen < 0; --k) {
      std::string reversed(low.rbegin(), low.rbegin() + static_cast<long>(k));
      // Halving search for the first rule with this reversed suffix.
      std::size_t lo = 0, hi = rules;
      while (lo < hi) {
        std::size_t mid = (lo + hi) / 2;
        const char* s = reinterpret_cast<const char*>(&m->rules[mid * kRuleBytes + 2]);
        std::string suffix(s, strnlen(s, kSuffixBytes));
        if (suffix < reversed) lo = mid + 1; else hi = mid;
      }
      if (lo < rules) {
        const char* s = reinterpret_cast<const char*>(&m->rules[lo * kRuleBytes + 2]);
        if (std::string(s, strnlen(s, kSuffixBytes)) == reversed) {
          chosen = static_cast<long>(lo);
          matched = k;
        }
      }
    }
    // An empty suffix sorts before the others, so it can only be sought in the first rule; it
    // serves as the default when nothing else matched.
    if (chosen < 0 && m->rules[2] == 0) chosen = 0;
    if (chosen >= 0) {
      const unsigned char* rule = &m->rules[static_cast<std::size_t>(chosen) * kRuleBytes];
      uint16_t a = 0, z = 0;
      if (pair_at(m, read_be16(rule), &a, &z)) {
        bool known = false;
        for (const InflectionResult& r : m->results) known = known || (r.first == a && r.second == z);
        // A pair the exceptions already gave is not answered again by rule, so an irregular form
        // is not joined by a regular guess for the same pair.
        if (!known) {
          const char* replacement = reinterpret_cast<const char*>(rule + 2 + kSuffixBytes);
          std::string base = word.substr(0, word.size() - matched) +
                             std::string(replacement, strnlen(replacement, kSuffixBytes));
          // A rule that removes the whole word and adds nothing leaves the word as its own base.
          if (base.empty()) base = word;
          if (!add_result(m, base, a, z)) return 8;
        }
      }
    }
  }
  return m->results.empty() ? 4 : 0;
}

int32_t REInTerm(InflectionModel* model) {
  *model = InflectionModel{};
  return 0;
}

}  // namespace lingu::reference::concept_query
