#include "engine/proof/word_answers.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "engine/proof/error_copy.h"
#include "engine/proof/sampling_window.h"
#include "engine/userdict/change_count.h"

namespace {

// At most 4096 sets of four entries; a new answer replaces a set's oldest
// entry. The distinct tokens of a long document (a book, a set of manual
// pages: a few tens of thousands) mostly fit, so that a token comes back
// from the store the second time it is met instead of whenever a set forgot
// it. A store starts with a quarter of the sets and takes all of them once
// it is full and at least half of the calls that looked in it were answered
// from it: a caller that keeps its own answers (and so asks for every token only
// once) never pays for the larger table. The table is made zeroed, so the
// sets not in use take no memory.
constexpr uint32_t kSets = 4096;
constexpr uint32_t kFirstSets = kSets / 4;
constexpr int kWays = 4;

// Every text of an entry (the token, the changed spelling and the five texts
// of the work block) is at most kSlot - 1 bytes long; longer tokens and
// answers are not kept: they are rare in running text. Tokens are kept
// zero-padded in a slot of their own, so that they compare as whole slots.
constexpr int kSlot = 16;

// The texts of the work block: where each begins and its field size (the
// text and its NUL fit the field). The fields are in ascending order and
// follow the maps; the bytes follow the last field.
constexpr int kTextCount = 5;
constexpr int kTextAt[kTextCount] = {32, 42, 55, 122, 187};
constexpr int kTextField[kTextCount] = {10, 13, 67, 65, 65};
constexpr int kMapBytes = 32;
constexpr int kByteAt = 252;
constexpr int kByteCount = 5;
static_assert(kTextAt[0] == kMapBytes && kTextAt[kTextCount - 1] + kSlot <= kByteAt);

// Most answers have no maps, no masks and no changed spelling, and each text
// of their work block is a piece of the token (the word, the punctuation
// before and after it, a clitic): such an entry keeps each text as where it
// begins in the token and its length, a byte. Any other answer keeps the
// rest in an extra record of its own, and at most kExtrasPerSet entries a
// set in use hold one, so that the store's size has a bound.
constexpr uint32_t kExtrasPerSet = 1;

struct Slot {
  unsigned char bytes[kSlot];
};

// What a kept answer is found by. The keys of a set lie together, apart
// from the answers, so that a look-up that finds nothing reads one or two
// cache lines instead of one per way.
struct Key {
  uint32_t generation;  // kept answers of older generations are dropped ones
  uint32_t written;     // when it was written, in answers kept
  Slot token;
};

// What an answer that is not all pieces of its token keeps besides.
struct Extra {
  HyphenMask hyphenMask;
  HyphenMask changedMask;
  unsigned char maps[kMapBytes];
  Slot changed;
  Slot texts[kTextCount];
  uint8_t changedLength;
};

// One kept answer.
struct Entry {
  _PR_ERROR* errors;  // the store's own copy; null for a correct answer
  Extra* extra;       // null: the texts are pieces of the token
  uint16_t errorsMade;
  uint8_t bytes[kByteCount];
  uint8_t pieces[kTextCount];  // without extra: begin << 4 | length
};

uint64_t token_hash(const Slot& token) {
  uint64_t a, b;
  std::memcpy(&a, token.bytes, 8);
  std::memcpy(&b, token.bytes + 8, 8);
  return (a * 0x9E3779B97F4A7C15ull) ^ (b * 0xC2B2AE3D27D4EB4Full);
}

// The set of a token in a store of `sets` sets (a power of two).
uint32_t set_of(const Slot& token, uint32_t sets) {
  return static_cast<uint32_t>(token_hash(token) >> 40) & (sets - 1);
}

// Keeping an answer costs more than looking one up, and pays only when the
// token comes back (a recall spares the word layer some thirty times what
// keeping an answer costs). After a window of calls that were hardly ever
// answered from the store (one in kFewRecalls or fewer: a caller that keeps
// its own answers, or text whose tokens do not repeat), only the tokens of
// one sample class are recalled and kept, until a window of those is
// recalled often enough (one in kEnoughRecalls) again. A token is always of the same
// class, so its recalls keep measuring how often tokens come back; a token
// that is not recalled goes through the word layer, which answers it as it
// did the first time.
constexpr uint32_t kFewRecalls = 64;
constexpr uint32_t kEnoughRecalls = 32;

// One token in eight is of the sample class.
bool sample_class(const Slot& token) { return (token_hash(token) >> 29 & 7) == 0; }

bool same_slot(const Slot& x, const Slot& y) { return std::memcmp(x.bytes, y.bytes, kSlot) == 0; }

// The length of a field's text, or -1 when it is kSlot bytes or longer.
int text_size(const unsigned char* text, int size) {
  int n = 0;
  for (; n < size && text[n] != 0; ++n)
    if (n == kSlot - 1) return -1;
  return n;
}

// The text of n bytes as a piece of the token (begin << 4 | length), or -1
// when the token does not hold it.
int piece_of(const unsigned char* text, int n, const Slot& token, int tokenLength) {
  if (n == 0) return 0;
  // The word is most often the whole token.
  if (n == tokenLength && std::memcmp(token.bytes, text, static_cast<size_t>(n)) == 0) return n;
  for (int at = 0; at + n <= tokenLength; ++at) {
    int k = 0;
    while (k < n && token.bytes[at + k] == text[k]) ++k;
    if (k == n) return at << 4 | n;
  }
  return -1;
}

// Whether n bytes (a multiple of 8) are all zero.
bool all_zero(const void* p, size_t n) {
  uint64_t any = 0;
  for (size_t i = 0; i < n; i += 8) {
    uint64_t v;
    std::memcpy(&v, static_cast<const unsigned char*>(p) + i, 8);
    any |= v;
  }
  return any == 0;
}

}  // namespace

struct WordAnswers {
  uint32_t generation;
  uint32_t dictionaryChanges;
  uint8_t conversionOn;
  uint32_t kept;  // answers kept so far (wraps: a wrong victim only costs a recall)
  uint32_t extras;  // entries holding an extra record
  uint32_t sets;    // sets in use; entries of the others are all zero
  uint32_t keptSinceGrowth;  // answers kept while the store had its first sets
  uint64_t asked;
  uint64_t looked;  // calls that looked in the store (all but the unsampled)
  uint64_t recalled;
  lingu::LINGU_INSTANCE_NS::SamplingWindow sampling;
  Key keys[kSets][kWays];
  Entry entries[kSets][kWays];
};

namespace lingu::LINGU_INSTANCE_NS {
namespace {

// Drops every entry when the setting or the user dictionaries moved since
// the entries were made.
void follow_setting(WordAnswers* a, AnswerSetting setting) {
  const uint32_t changes = pd_change_count();
  if (a->dictionaryChanges == changes && a->conversionOn == setting.conversionOn) return;
  answers_forget(a);
  a->dictionaryChanges = changes;
  a->conversionOn = setting.conversionOn;
}

// Only the sets in use hold anything; the others are never read, so that
// their pages stay untouched.
void free_error_copies(WordAnswers* a) {
  for (uint32_t s = 0; s < a->sets; ++s)
    for (Entry& e : a->entries[s]) {
      error_chain_free(e.errors);
      e.errors = nullptr;
    }
}

void free_extras(WordAnswers* a) {
  for (uint32_t s = 0; s < a->sets; ++s)
    for (Entry& e : a->entries[s]) {
      std::free(e.extra);
      e.extra = nullptr;
    }
  a->extras = 0;
}

// Takes every set once the first ones are full and recalls pay. Each entry
// moves to its set in the larger table: the entries of a new set all come
// from one old set (the new set's number holds the old one's bits), so a new
// set always has room for them, and every answer stays kept.
void grow_when_recalls_pay(WordAnswers* a) {
  if (a->sets == kSets || ++a->keptSinceGrowth < a->sets * kWays) return;
  if (a->recalled < a->looked / 2) return;
  const uint32_t oldSets = a->sets;
  a->sets = kSets;
  for (uint32_t s = 0; s < oldSets; ++s) {
    Key keys[kWays];
    Entry entries[kWays];
    std::memcpy(keys, a->keys[s], sizeof keys);
    std::memcpy(entries, a->entries[s], sizeof entries);
    std::memset(a->keys[s], 0, sizeof keys);
    std::memset(a->entries[s], 0, sizeof entries);
    for (int way = 0; way < kWays; ++way) {
      if (keys[way].generation == 0) continue;  // never written
      const uint32_t to = set_of(keys[way].token, a->sets);
      int free = 0;
      while (a->keys[to][free].generation != 0) ++free;
      a->keys[to][free] = keys[way];
      a->entries[to][free] = entries[way];
    }
  }
}

bool consulted(const WordAnswers* a, const Slot& token) {
  return !a->sampling.sampled || sample_class(token);
}

void count_recall(WordAnswers* a, bool recalled) {
  sampling_count(&a->sampling, recalled, kFewRecalls, kEnoughRecalls);
}

bool token_slot(const unsigned char* token, int length, Slot* slot) {
  if (length < 1 || length >= kSlot) return false;
  std::memset(slot->bytes, 0, kSlot);
  std::memcpy(slot->bytes, token, static_cast<size_t>(length));
  return true;
}

// The first n bytes (n < kSlot) of the token from `at` on, zero-padded to a
// slot. `token` is the token's slot followed by a slot of zeros.
void piece_slot(const unsigned char* token, int at, int n, unsigned char* out) {
  uint64_t lo, hi;
  std::memcpy(&lo, token + at, 8);
  std::memcpy(&hi, token + at + 8, 8);
  // Little-endian words: byte k of the piece is byte k mod 8 of its word.
  if (n < 8) {
    lo &= (uint64_t{1} << (8 * n)) - 1;
    hi = 0;
  } else {
    hi &= (uint64_t{1} << (8 * (n - 8))) - 1;
  }
  std::memcpy(out, &lo, 8);
  std::memcpy(out + 8, &hi, 8);
}

// Writes the work block of a kept answer as the word call writes it (zero
// where nothing is), each byte once: the maps, every text slot with zeros
// from its end to the next field, the bytes and the zeros after them. A slot
// written at a field's start reaches at most into the fields after it,
// which are written later.
void put_block(unsigned char* w, const Entry& e, const Slot& token) {
  unsigned char padded[2 * kSlot] = {};
  const Slot* texts = nullptr;
  if (e.extra != nullptr) {
    std::memcpy(w, e.extra->maps, kMapBytes);
    texts = e.extra->texts;
  } else {
    std::memset(w, 0, kMapBytes);
    std::memcpy(padded, token.bytes, kSlot);
  }
  for (int t = 0; t < kTextCount; ++t) {
    if (texts != nullptr)
      std::memcpy(w + kTextAt[t], texts[t].bytes, kSlot);
    else if (e.pieces[t] == 0)
      std::memset(w + kTextAt[t], 0, kSlot);  // most texts are empty
    else
      piece_slot(padded, e.pieces[t] >> 4, e.pieces[t] & 15, w + kTextAt[t]);
    const int end = kTextAt[t] + kSlot;
    const int next = t + 1 < kTextCount ? kTextAt[t + 1] : kByteAt;
    if (end < next) std::memset(w + end, 0, static_cast<size_t>(next - end));
  }
  std::memcpy(w + kByteAt, e.bytes, kByteCount);
  std::memset(w + kByteAt + kByteCount, 0, kPrWorkBlockSize - kByteAt - kByteCount);
}

}  // namespace

bool answer_recall(WordAnswers* a, const unsigned char* token, int length, AnswerSetting setting,
                   _PR_WORD_IO* io, uint16_t* errorsMade) {
  Slot key;
  if (a == nullptr || !token_slot(token, length, &key)) return false;
  ++a->asked;
  follow_setting(a, setting);
  if (!consulted(a, key)) return false;
  ++a->looked;
  const uint32_t set = set_of(key, a->sets);
  for (int way = 0; way < kWays; ++way) {
    const Key& k = a->keys[set][way];
    if (k.generation != a->generation || !same_slot(k.token, key)) continue;
    const Entry& e = a->entries[set][way];
    if (e.errors != nullptr) {
      io->errorList = error_chain_copy(e.errors);
      if (io->errorList == nullptr) {
        count_recall(a, false);
        return false;
      }
    }
    *errorsMade = e.errorsMade;
    ++a->recalled;
    count_recall(a, true);
    // Of the changed spelling only the text and its NUL: the rest of the
    // field stays as it was.
    if (e.extra != nullptr) {
      io->hyphenMask = e.extra->hyphenMask;
      io->changedMask = e.extra->changedMask;
      std::memcpy(io->changedSpelling, e.extra->changed.bytes,
                  static_cast<size_t>(e.extra->changedLength) + 1);
    } else {
      io->hyphenMask = HyphenMask{};
      io->changedMask = HyphenMask{};
      io->changedSpelling[0] = 0;
    }
    if (io->workBlock != nullptr) put_block(io->workBlock, e, key);
    return true;
  }
  count_recall(a, false);
  return false;
}

void answer_keep(WordAnswers** answers, const unsigned char* token, int length,
                 AnswerSetting setting, const _PR_WORD_IO* io, uint16_t errorsMade) {
  const unsigned char* w = io->workBlock;
  Key madeKey{};
  Entry made{};
  if (w == nullptr || !token_slot(token, length, &madeKey.token)) return;
  if (*answers != nullptr && !consulted(*answers, madeKey.token)) return;
  const int changed = text_size(io->changedSpelling, sizeof io->changedSpelling - 1);
  if (changed < 0) return;
  int sizes[kTextCount];
  static_assert(sizeof(HyphenMask) % 8 == 0 && kMapBytes % 8 == 0);
  bool pieces = changed == 0 && all_zero(w, kMapBytes) &&
                all_zero(&io->hyphenMask, sizeof io->hyphenMask) &&
                all_zero(&io->changedMask, sizeof io->changedMask);
  for (int t = 0; t < kTextCount; ++t) {
    sizes[t] = text_size(w + kTextAt[t], kTextField[t] - 1);
    if (sizes[t] < 0) return;
    const int piece = pieces ? piece_of(w + kTextAt[t], sizes[t], madeKey.token, length) : -1;
    if (piece < 0)
      pieces = false;
    else
      made.pieces[t] = static_cast<uint8_t>(piece);
  }
  WordAnswers* a = *answers;
  if (a == nullptr) {
    a = static_cast<WordAnswers*>(std::calloc(1, sizeof(WordAnswers)));
    if (a == nullptr) return;  // the answer is simply not kept
    a->generation = 1;
    a->sets = kFirstSets;
    a->dictionaryChanges = pd_change_count();
    a->conversionOn = setting.conversionOn;
    *answers = a;
  }
  follow_setting(a, setting);
  grow_when_recalls_pay(a);
  // One that holds no current answer, else the one written first.
  const uint32_t set = set_of(madeKey.token, a->sets);
  Key* keys = a->keys[set];
  int way = 0;
  for (int k = 0; k < kWays; ++k) {
    if (keys[k].generation != a->generation) {
      way = k;
      break;
    }
    if (keys[k].written < keys[way].written) way = k;
  }
  Entry& old = a->entries[set][way];
  if (!pieces) {
    // The victim's extra record is used again; without one a new record
    // is made while the store holds fewer than its bound.
    made.extra = old.extra;
    if (made.extra == nullptr) {
      if (a->extras >= a->sets * kExtrasPerSet) return;  // not kept
      made.extra = static_cast<Extra*>(std::malloc(sizeof(Extra)));
      if (made.extra == nullptr) return;
      ++a->extras;
    }
  }
  if (io->errorList != nullptr) {
    made.errors = error_chain_copy(io->errorList);
    if (made.errors == nullptr) {
      // Not kept; the victim keeps its answer (and a fresh record goes).
      if (made.extra != old.extra) {
        std::free(made.extra);
        --a->extras;
      }
      return;
    }
  }
  if (old.extra != nullptr && made.extra != old.extra) {
    std::free(old.extra);
    --a->extras;
  }
  if (made.extra != nullptr) {
    Extra& x = *made.extra;
    x = Extra{};
    x.hyphenMask = io->hyphenMask;
    x.changedMask = io->changedMask;
    std::memcpy(x.maps, w, kMapBytes);
    std::memcpy(x.changed.bytes, io->changedSpelling, static_cast<size_t>(changed));
    x.changedLength = static_cast<uint8_t>(changed);
    for (int t = 0; t < kTextCount; ++t)
      std::memcpy(x.texts[t].bytes, w + kTextAt[t], static_cast<size_t>(sizes[t]));
  }
  made.errorsMade = errorsMade;
  std::memcpy(made.bytes, w + kByteAt, kByteCount);
  madeKey.generation = a->generation;
  madeKey.written = ++a->kept;
  keys[way] = madeKey;
  error_chain_free(old.errors);
  old = made;
}

void answers_forget(WordAnswers* a) {
  if (a == nullptr) return;
  ++a->generation;
  // Extra records are few: they go at once, so that the bound holds for
  // the answers of the new generation.
  if (a->extras != 0) free_extras(a);
  if (a->generation == 0) {
    // After 2^32 generations old entries could match again: clear them.
    free_error_copies(a);
    std::memset(a->keys, 0, sizeof a->keys[0] * a->sets);
    std::memset(a->entries, 0, sizeof a->entries[0] * a->sets);
    a->generation = 1;
  }
}

void answers_free(WordAnswers* a) {
  if (a == nullptr) return;
  free_error_copies(a);
  free_extras(a);
  std::free(a);
}

AnswerCounts answer_counts(const WordAnswers* a) {
  if (a == nullptr) return {0, 0, 0, 0};
  // The table's sets in use, not the ones it has room for.
  const uint64_t table = offsetof(WordAnswers, keys) +
                         uint64_t{a->sets} * (sizeof a->keys[0] + sizeof a->entries[0]);
  return {a->asked, a->recalled, table + uint64_t{a->extras} * sizeof(Extra), a->sets};
}

}  // namespace lingu::LINGU_INSTANCE_NS
