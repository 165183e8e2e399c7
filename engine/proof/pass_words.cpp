/*
 * Remembers verification answers by token in a fixed table of sets and ways, reached by hashing
 * the token. pass_recall looks a token up and pass_keep stores one, making the table if there is
 * none; both first drop every answer if the setting differs from the stored one. Dropping only
 * raises the table's generation, so entries stamped with another generation are ignored and later
 * overwritten. pass_word_part and pass_context_neutral never touch the table: they judge whether a
 * token and its surroundings qualify, and the table functions do not repeat those tests.
 */
#include "engine/proof/pass_words.h"

#include <cstdlib>
#include <cstring>

#include "engine/proof/word_context.h"
#include "engine/proof/word_request.h"
#include "engine/support/charset.h"

namespace {

constexpr uint32_t kSets = 1024;
constexpr int kWays = 4;
constexpr int kKeyBytes = 24;
static_assert(lingu::LINGU_INSTANCE_NS::kPassWordBytes < kKeyBytes);

struct Key {
  unsigned char bytes[kKeyBytes];  // the token, zero-padded
};

struct Entry {
  uint32_t generation;  // entries of older generations are dropped ones
  uint32_t written;
  lingu::LINGU_INSTANCE_NS::PassAnswer answer;
};

// Hashes all 24 bytes, padding included, so key_of must zero the tail for equal tokens to land in
// one set. The shift leaves 24 bits, which the remainder brings to 0..1023.
uint32_t set_of(const Key& key) {
  uint64_t a, b, c;
  std::memcpy(&a, key.bytes, 8);
  std::memcpy(&b, key.bytes + 8, 8);
  std::memcpy(&c, key.bytes + 16, 8);
  const uint64_t h = (a * 0x9E3779B97F4A7C15ull) ^ (b * 0xC2B2AE3D27D4EB4Full) ^ (c * 0x165667B19E3779F9ull);
  return static_cast<uint32_t>(h >> 40) % kSets;
}

bool key_of(const unsigned char* token, int length, Key* key) {
  if (length < 1 || length > lingu::LINGU_INSTANCE_NS::kPassWordBytes) return false;
  std::memset(key->bytes, 0, kKeyBytes);
  std::memcpy(key->bytes, token, static_cast<size_t>(length));
  return true;
}

}  // namespace

// keys[s][k] and entries[s][k] belong together; a key means nothing unless its entry carries the
// current generation.
struct PassWords {
  uint32_t generation;
  uint32_t kept;
  lingu::LINGU_INSTANCE_NS::PassSetting setting;
  Key keys[kSets][kWays];
  Entry entries[kSets][kWays];
};

namespace lingu::LINGU_INSTANCE_NS {
namespace {

void follow_setting(PassWords* w, const PassSetting& setting) {
  if (w->setting == setting) return;
  pass_words_forget(w);
  w->setting = setting;
}

}  // namespace

// The mark counts towards the length limit but not towards the result: "word" and "word," both
// give 4, while "word,," and "a," give 0.
int pass_word_part(const unsigned char* token, int length, const uint32_t* attributes) {
  if (length < 2 || length > kPassWordBytes) return 0;
  int n = 0;
  while (n < length && (attributes[token[n]] & kAttrSmall) != 0 && (attributes[token[n]] & kAttrLetter) != 0 &&
         (attributes[token[n]] & kAttrWhiteSpace) == 0)
    ++n;
  if (n < 2) return 0;
  if (n == length) return n;
  const unsigned char last = token[n];
  if (n + 1 == length && (last == ',' || last == '.' || last == ';' || last == ':')) return n;
  return 0;
}

bool pass_context_neutral(const IcRequest* r, const unsigned char* word, int length,
                          const uint32_t* attributes) {
  const unsigned char* p = r->prevWord;
  // A match over `length` bytes may be a mere prefix; the zero after it makes it the same word.
  if (std::strncmp(reinterpret_cast<const char*>(p), reinterpret_cast<const char*>(word),
                   static_cast<size_t>(length)) == 0 &&
      p[length] == 0)
    return false;
  if (p[0] == 'a' && (p[1] == 0 || (p[1] == 'n' && p[2] == 0))) return false;
  const IcPrevWord* prev = r->context != nullptr ? r->context->prevBlock : nullptr;
  // Without a previous block its punctuation is unknown, so the answer is the cautious one.
  if (prev == nullptr) return false;
  for (int i = 0; i < kIcWordSize && prev->trailPunct[i] != 0; ++i)
    if ((attributes[prev->trailPunct[i]] & kAttrSentenceEnd) != 0) return false;
  return true;
}

bool pass_recall(PassWords* w, const unsigned char* token, int length, const PassSetting& setting,
                 PassAnswer* answer) {
  Key key;
  if (w == nullptr || !key_of(token, length, &key)) return false;
  follow_setting(w, setting);
  const uint32_t set = set_of(key);
  for (int way = 0; way < kWays; ++way) {
    if (w->entries[set][way].generation != w->generation ||
        std::memcmp(w->keys[set][way].bytes, key.bytes, kKeyBytes) != 0)
      continue;
    *answer = w->entries[set][way].answer;
    return true;
  }
  return false;
}

void pass_keep(PassWords** words, const unsigned char* token, int length, const PassSetting& setting,
               const PassAnswer& answer) {
  Key key;
  if (!key_of(token, length, &key)) return;
  PassWords* w = *words;
  if (w == nullptr) {
    w = static_cast<PassWords*>(std::calloc(1, sizeof(PassWords)));
    if (w == nullptr) return;
    // The zeroed entries have generation 0, so starting at 1 keeps them from matching.
    w->generation = 1;
    w->setting = setting;
    *words = w;
  }
  follow_setting(w, setting);
  const uint32_t set = set_of(key);
  Entry* entries = w->entries[set];
  // One that holds no current answer, else the one written first.
  int way = 0;
  // Recalling does not renew `written`, so age counts from storing: with 9, 5, 7, 6 all current,
  // way 1 is replaced.
  for (int k = 0; k < kWays; ++k) {
    if (entries[k].generation != w->generation) {
      way = k;
      break;
    }
    if (entries[k].written < entries[way].written) way = k;
  }
  w->keys[set][way] = key;
  entries[way].generation = w->generation;
  entries[way].written = ++w->kept;
  entries[way].answer = answer;
}

void pass_words_forget(PassWords* w) {
  if (w == nullptr) return;
  ++w->generation;
  if (w->generation == 0) {
    // After 2^32 generations old entries could match again: clear them.
    std::memset(w->entries, 0, sizeof w->entries);
    w->generation = 1;
  }
}

// Accepts null. The caller must clear its own pointer, since pass_keep makes a new table only when
// that is null.
void pass_words_free(PassWords* w) { std::free(w); }

}  // namespace lingu::LINGU_INSTANCE_NS
