#include "engine/proof/word_answers.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "engine/proof/error_copy.h"
#include "engine/proof/sampling_window.h"
#include "engine/userdict/change_count.h"

namespace {

// A short token's table has at most 4096 sets of four entries; a new answer
// replaces a set's oldest entry. The distinct tokens of a long document (a
// book, a set of manual pages: a few tens of thousands) mostly fit, so that
// a token comes back from the store the second time it is met instead of
// whenever a set forgot it. A table starts with a quarter of its sets and
// takes all of them once it is full and at least half of the calls that
// looked in it were answered from it: a caller that keeps its own answers
// (and so asks for every token only once) never pays for the larger table.
// The tables are made zeroed, so the sets not in use take no memory.
constexpr int kWays = 4;

// Every text of an entry (the token, the changed spelling and the five texts
// of the work block) is shorter than its table's slot; longer ones are not
// kept. Tokens are kept zero-padded in a slot of their own, so that they
// compare as whole slots. Most tokens are shorter than 16 bytes; the longer
// ones (compounds, names run together, paths: a few in a hundred tokens of
// some languages) have a smaller table of their own with wider slots, so
// that the short tokens' entries stay small.
constexpr int kShortSlot = 16;
constexpr uint32_t kShortSets = 4096;
constexpr int kLongSlot = lingu::LINGU_INSTANCE_NS::kAnswerTokenLimit;
constexpr uint32_t kLongSets = 1024;

// The texts of the work block: where each begins and its field size (the
// text and its NUL fit the field). The fields are in ascending order and
// follow the maps; the bytes follow the last field.
constexpr int kTextCount = 5;
constexpr int kTextAt[kTextCount] = {32, 42, 55, 122, 187};
constexpr int kTextField[kTextCount] = {10, 13, 67, 65, 65};
constexpr int kMapBytes = 32;
constexpr int kByteAt = 252;
constexpr int kByteCount = 5;
static_assert(kTextAt[0] == kMapBytes && kTextAt[kTextCount - 1] + kLongSlot <= kByteAt);

// Most answers have no maps, no masks and no changed spelling, and each text
// of their work block is a piece of the token (the word, the punctuation
// before and after it, a clitic): such an entry keeps each text as where it
// begins in the token and its length. Any other answer keeps the rest in an
// extra record of its own, and at most kExtrasPerSet entries a set in use
// hold one, so that the store's size has a bound.
constexpr uint32_t kExtrasPerSet = 1;

template <int N>
struct Slot {
  unsigned char bytes[N];
};

// What a kept answer is found by. The keys of a set lie together, apart
// from the answers, so that a look-up that finds nothing reads one or two
// cache lines instead of one per way.
template <int N>
struct Key {
  uint32_t generation;  // kept answers of older generations are dropped ones
  uint32_t written;     // when it was written, in answers kept
  Slot<N> token;
};

// What an answer that is not all pieces of its token keeps besides.
template <int N>
struct Extra {
  HyphenMask hyphenMask;
  HyphenMask changedMask;
  unsigned char maps[kMapBytes];
  Slot<N> changed;
  Slot<N> texts[kTextCount];
  uint8_t changedLength;
};

// A piece of a token: begin << kPieceShift | length. Short tokens' pieces
// fit a byte.
template <int N>
using Piece = std::conditional_t<N <= 16, uint8_t, uint16_t>;
template <int N>
constexpr int kPieceShift = N <= 16 ? 4 : 8;

// One kept answer.
template <int N>
struct Entry {
  _PR_ERROR* errors;  // the store's own copy; null for a correct answer
  Extra<N>* extra;    // null: the texts are pieces of the token
  uint16_t errorsMade;
  uint8_t bytes[kByteCount];
  Piece<N> pieces[kTextCount];  // without extra: begin << kPieceShift | length
};

// The kept answers of tokens shorter than N bytes, in at most Sets sets.
template <int N, uint32_t Sets>
struct Table {
  static constexpr int kSlot = N;
  static constexpr uint32_t kSets = Sets;
  static constexpr uint32_t kFirstSets = Sets / 4;
  uint32_t kept;    // answers kept so far (wraps: a wrong victim only costs a recall)
  uint32_t extras;  // entries holding an extra record
  uint32_t sets;    // sets in use (none before the first answer kept); the others are all zero
  uint32_t keptSinceGrowth;  // answers kept while the table had its first sets
  uint64_t looked;  // calls that looked in the table (all but the unsampled)
  uint64_t recalled;
  lingu::LINGU_INSTANCE_NS::SamplingWindow sampling;
  Key<N> keys[Sets][kWays];
  Entry<N> entries[Sets][kWays];
};

template <int N>
uint64_t token_hash(const Slot<N>& token) {
  uint64_t a, b;
  std::memcpy(&a, token.bytes, 8);
  std::memcpy(&b, token.bytes + 8, 8);
  uint64_t h = (a * 0x9E3779B97F4A7C15ull) ^ (b * 0xC2B2AE3D27D4EB4Full);
  if constexpr (N > 16) {
    static_assert(N % 16 == 0);
    for (int at = 16; at < N; at += 16) {
      std::memcpy(&a, token.bytes + at, 8);
      std::memcpy(&b, token.bytes + at + 8, 8);
      h = (h ^ a) * 0x9E3779B97F4A7C15ull ^ (b * 0xC2B2AE3D27D4EB4Full);
    }
  }
  return h;
}

// The set of a token of this hash in a table of `sets` sets (a power of
// two).
uint32_t set_of_hash(uint64_t hash, uint32_t sets) {
  return static_cast<uint32_t>(hash >> 40) & (sets - 1);
}

template <int N>
uint32_t set_of(const Slot<N>& token, uint32_t sets) {
  return set_of_hash(token_hash(token), sets);
}

// Keeping an answer costs more than looking one up, and pays only when the
// token comes back (a recall spares the word layer some thirty times what
// keeping an answer costs). After a window of calls that were hardly ever
// answered from a table (one in kFewRecalls or fewer: a caller that keeps
// its own answers, or text whose tokens do not repeat), only the tokens of
// one sample class are recalled and kept, until a window of those is
// recalled often enough (one in kEnoughRecalls) again. A token is always of the same
// class, so its recalls keep measuring how often tokens come back; a token
// that is not recalled goes through the word layer, which answers it as it
// did the first time.
constexpr uint32_t kFewRecalls = 64;
constexpr uint32_t kEnoughRecalls = 32;

// One token in eight is of the sample class.
bool sample_class_of(uint64_t hash) { return (hash >> 29 & 7) == 0; }

template <int N>
bool sample_class(const Slot<N>& token) {
  return sample_class_of(token_hash(token));
}

template <int N>
bool same_slot(const Slot<N>& x, const Slot<N>& y) {
  return std::memcmp(x.bytes, y.bytes, N) == 0;
}

// The length of a field's text, or -1 when it is N bytes or longer.
template <int N>
int text_size(const unsigned char* text, int size) {
  int n = 0;
  for (; n < size && text[n] != 0; ++n)
    if (n == N - 1) return -1;
  return n;
}

// The text of n bytes as a piece of the token, or -1 when the token does
// not hold it.
template <int N>
int piece_of(const unsigned char* text, int n, const Slot<N>& token, int tokenLength) {
  if (n == 0) return 0;
  // The word is most often the whole token.
  if (n == tokenLength && std::memcmp(token.bytes, text, static_cast<size_t>(n)) == 0) return n;
  for (int at = 0; at + n <= tokenLength; ++at) {
    int k = 0;
    while (k < n && token.bytes[at + k] == text[k]) ++k;
    if (k == n) return at << kPieceShift<N> | n;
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
  uint64_t asked;
  Table<kShortSlot, kShortSets> shortTokens;
  Table<kLongSlot, kLongSets> longTokens;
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
template <class T>
void free_error_copies(T& t) {
  for (uint32_t s = 0; s < t.sets; ++s)
    for (auto& e : t.entries[s]) {
      error_chain_free(e.errors);
      e.errors = nullptr;
    }
}

template <class T>
void free_extras(T& t) {
  for (uint32_t s = 0; s < t.sets; ++s)
    for (auto& e : t.entries[s]) {
      std::free(e.extra);
      e.extra = nullptr;
    }
  t.extras = 0;
}

// Takes every set once the first ones are full and recalls pay. Each entry
// moves to its set in the larger table: the entries of a new set all come
// from one old set (the new set's number holds the old one's bits), so a new
// set always has room for them, and every answer stays kept.
template <class T>
void grow_when_recalls_pay(T& t) {
  if (t.sets == T::kSets || ++t.keptSinceGrowth < t.sets * kWays) return;
  if (t.recalled < t.looked / 2) return;
  const uint32_t oldSets = t.sets;
  t.sets = T::kSets;
  for (uint32_t s = 0; s < oldSets; ++s) {
    Key<T::kSlot> keys[kWays];
    Entry<T::kSlot> entries[kWays];
    std::memcpy(keys, t.keys[s], sizeof keys);
    std::memcpy(entries, t.entries[s], sizeof entries);
    std::memset(t.keys[s], 0, sizeof keys);
    std::memset(t.entries[s], 0, sizeof entries);
    for (int way = 0; way < kWays; ++way) {
      if (keys[way].generation == 0) continue;  // never written
      const uint32_t to = set_of(keys[way].token, t.sets);
      int free = 0;
      while (t.keys[to][free].generation != 0) ++free;
      t.keys[to][free] = keys[way];
      t.entries[to][free] = entries[way];
    }
  }
}

template <class T>
bool consulted(const T& t, const Slot<T::kSlot>& token) {
  return !t.sampling.sampled || sample_class(token);
}

template <class T>
void count_recall(T& t, bool recalled) {
  sampling_count(&t.sampling, recalled, kFewRecalls, kEnoughRecalls);
}

// The token (1 to N - 1 bytes) zero-padded to a slot.
template <int N>
void token_slot(const unsigned char* token, int length, Slot<N>* slot) {
  std::memset(slot->bytes, 0, N);
  std::memcpy(slot->bytes, token, static_cast<size_t>(length));
}

// The first n bytes (n < N) of the token from `at` on, zero-padded to a
// slot. `token` is the token's slot followed by a slot of zeros.
template <int N>
void piece_slot(const unsigned char* token, int at, int n, unsigned char* out) {
  if constexpr (N == 16) {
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
  } else {
    std::memcpy(out, token + at, static_cast<size_t>(n));
    std::memset(out + n, 0, static_cast<size_t>(N - n));
  }
}

// Writes the work block of a kept answer as the word call writes it (zero
// where nothing is), each byte once: the maps, every text slot with zeros
// from its end to the next field, the bytes and the zeros after them. A slot
// written at a field's start reaches at most into the fields after it,
// which are written later. `padded` is the token followed by zeros to
// kAnswerTokenRoom bytes.
template <int N>
void put_block(unsigned char* w, const Entry<N>& e, const unsigned char* padded) {
  static_assert(2 * N <= kAnswerTokenRoom);
  const Slot<N>* texts = nullptr;
  if (e.extra != nullptr) {
    std::memcpy(w, e.extra->maps, kMapBytes);
    texts = e.extra->texts;
  } else {
    std::memset(w, 0, kMapBytes);
  }
  constexpr int kLengthMask = (1 << kPieceShift<N>) - 1;
  for (int t = 0; t < kTextCount; ++t) {
    if (texts != nullptr)
      std::memcpy(w + kTextAt[t], texts[t].bytes, N);
    else if (e.pieces[t] == 0) [[likely]]
      std::memset(w + kTextAt[t], 0, N);  // most texts are empty
    else
      piece_slot<N>(padded, e.pieces[t] >> kPieceShift<N>, e.pieces[t] & kLengthMask,
                    w + kTextAt[t]);
    const int end = kTextAt[t] + N;
    const int next = t + 1 < kTextCount ? kTextAt[t + 1] : kByteAt;
    if (end < next) std::memset(w + end, 0, static_cast<size_t>(next - end));
  }
  std::memcpy(w + kByteAt, e.bytes, kByteCount);
  std::memset(w + kByteAt + kByteCount, 0, kPrWorkBlockSize - kByteAt - kByteCount);
}

template <class T>
bool recall_in(WordAnswers* a, T& t, const unsigned char* padded, AnswerSetting setting,
               _PR_WORD_IO* io, uint16_t* errorsMade) {
  ++a->asked;
  follow_setting(a, setting);
  if (t.sets == 0) return false;
  Slot<T::kSlot> key;
  std::memcpy(key.bytes, padded, T::kSlot);
  const uint64_t hash = token_hash(key);
  if (t.sampling.sampled && !sample_class_of(hash)) return false;
  ++t.looked;
  const uint32_t set = set_of_hash(hash, t.sets);
  for (int way = 0; way < kWays; ++way) {
    const auto& k = t.keys[set][way];
    if (k.generation != a->generation || !same_slot(k.token, key)) continue;
    // A copy: the caller's block cannot then be taken for the entry.
    const Entry<T::kSlot> e = t.entries[set][way];
    if (e.errors != nullptr) {
      io->errorList = error_chain_copy(e.errors);
      if (io->errorList == nullptr) {
        count_recall(t, false);
        return false;
      }
    }
    *errorsMade = e.errorsMade;
    ++t.recalled;
    count_recall(t, true);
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
    if (io->workBlock != nullptr) put_block(io->workBlock, e, padded);
    return true;
  }
  count_recall(t, false);
  return false;
}

WordAnswers* make_store(AnswerSetting setting) {
  auto* a = static_cast<WordAnswers*>(std::calloc(1, sizeof(WordAnswers)));
  if (a == nullptr) return nullptr;
  a->generation = 1;
  a->dictionaryChanges = pd_change_count();
  a->conversionOn = setting.conversionOn;
  return a;
}

// Keeps the answer in the table `Member` of the store (made on first use).
template <auto Member>
void keep_in(WordAnswers** answers, const unsigned char* token, int length,
             AnswerSetting setting, const _PR_WORD_IO* io, uint16_t errorsMade) {
  using T = std::remove_reference_t<decltype((*answers)->*Member)>;
  constexpr int N = T::kSlot;
  const unsigned char* w = io->workBlock;
  Key<N> madeKey{};
  Entry<N> made{};
  if (w == nullptr) return;
  token_slot(token, length, &madeKey.token);
  if (*answers != nullptr && !consulted((*answers)->*Member, madeKey.token)) return;
  const int changed = text_size<N>(io->changedSpelling, sizeof io->changedSpelling - 1);
  if (changed < 0) return;
  int sizes[kTextCount];
  static_assert(sizeof(HyphenMask) % 8 == 0 && kMapBytes % 8 == 0);
  bool pieces = changed == 0 && all_zero(w, kMapBytes) &&
                all_zero(&io->hyphenMask, sizeof io->hyphenMask) &&
                all_zero(&io->changedMask, sizeof io->changedMask);
  for (int t = 0; t < kTextCount; ++t) {
    sizes[t] = text_size<N>(w + kTextAt[t], kTextField[t] - 1);
    if (sizes[t] < 0) return;
    const int piece = pieces ? piece_of(w + kTextAt[t], sizes[t], madeKey.token, length) : -1;
    if (piece < 0)
      pieces = false;
    else
      made.pieces[t] = static_cast<Piece<N>>(piece);
  }
  WordAnswers* a = *answers;
  if (a == nullptr) {
    a = make_store(setting);
    if (a == nullptr) return;  // the answer is simply not kept
    *answers = a;
  }
  follow_setting(a, setting);
  T& table = a->*Member;
  if (table.sets == 0) table.sets = T::kFirstSets;
  grow_when_recalls_pay(table);
  // One that holds no current answer, else the one written first.
  const uint32_t set = set_of(madeKey.token, table.sets);
  Key<N>* keys = table.keys[set];
  int way = 0;
  for (int k = 0; k < kWays; ++k) {
    if (keys[k].generation != a->generation) {
      way = k;
      break;
    }
    if (keys[k].written < keys[way].written) way = k;
  }
  Entry<N>& old = table.entries[set][way];
  if (!pieces) {
    // The victim's extra record is used again; without one a new record
    // is made while the table holds fewer than its bound.
    made.extra = old.extra;
    if (made.extra == nullptr) {
      if (table.extras >= table.sets * kExtrasPerSet) return;  // not kept
      made.extra = static_cast<Extra<N>*>(std::malloc(sizeof(Extra<N>)));
      if (made.extra == nullptr) return;
      ++table.extras;
    }
  }
  if (io->errorList != nullptr) {
    made.errors = error_chain_copy(io->errorList);
    if (made.errors == nullptr) {
      // Not kept; the victim keeps its answer (and a fresh record goes).
      if (made.extra != old.extra) {
        std::free(made.extra);
        --table.extras;
      }
      return;
    }
  }
  if (old.extra != nullptr && made.extra != old.extra) {
    std::free(old.extra);
    --table.extras;
  }
  if (made.extra != nullptr) {
    Extra<N>& x = *made.extra;
    x = Extra<N>{};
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
  madeKey.written = ++table.kept;
  keys[way] = madeKey;
  error_chain_free(old.errors);
  old = made;
}

template <class T>
void clear_table(T& t) {
  free_error_copies(t);
  std::memset(t.keys, 0, sizeof t.keys[0] * t.sets);
  std::memset(t.entries, 0, sizeof t.entries[0] * t.sets);
}

// The bytes of a table's sets in use and its extra records.
template <class T>
uint64_t table_bytes(const T& t) {
  return offsetof(T, keys) + uint64_t{t.sets} * (sizeof t.keys[0] + sizeof t.entries[0]) +
         uint64_t{t.extras} * sizeof *t.entries[0][0].extra;
}

// Tokens of 16 bytes or more are few: their look-up stays out of the short
// tokens' path.
__attribute__((noinline)) bool recall_long(WordAnswers* a, const unsigned char* padded,
                                           AnswerSetting setting, _PR_WORD_IO* io,
                                           uint16_t* errorsMade) {
  return recall_in(a, a->longTokens, padded, setting, io, errorsMade);
}

}  // namespace

bool answer_recall(WordAnswers* a, const unsigned char* padded, int length, AnswerSetting setting,
                   _PR_WORD_IO* io, uint16_t* errorsMade) {
  if (a == nullptr || length < 1) return false;
  if (length < kShortSlot) return recall_in(a, a->shortTokens, padded, setting, io, errorsMade);
  if (length < kLongSlot) return recall_long(a, padded, setting, io, errorsMade);
  return false;
}

void answer_keep(WordAnswers** answers, const unsigned char* token, int length,
                 AnswerSetting setting, const _PR_WORD_IO* io, uint16_t errorsMade) {
  if (length < 1) return;
  if (length < kShortSlot)
    keep_in<&WordAnswers::shortTokens>(answers, token, length, setting, io, errorsMade);
  else if (length < kLongSlot)
    keep_in<&WordAnswers::longTokens>(answers, token, length, setting, io, errorsMade);
}

void answers_forget(WordAnswers* a) {
  if (a == nullptr) return;
  ++a->generation;
  // Extra records are few: they go at once, so that the bound holds for
  // the answers of the new generation.
  if (a->shortTokens.extras != 0) free_extras(a->shortTokens);
  if (a->longTokens.extras != 0) free_extras(a->longTokens);
  if (a->generation == 0) {
    // After 2^32 generations old entries could match again: clear them.
    clear_table(a->shortTokens);
    clear_table(a->longTokens);
    a->generation = 1;
  }
}

void answers_free(WordAnswers* a) {
  if (a == nullptr) return;
  free_error_copies(a->shortTokens);
  free_extras(a->shortTokens);
  free_error_copies(a->longTokens);
  free_extras(a->longTokens);
  std::free(a);
}

AnswerCounts answer_counts(const WordAnswers* a) {
  if (a == nullptr) return {0, 0, 0, 0};
  // The tables' sets in use, not the ones they have room for.
  const uint64_t bytes = offsetof(WordAnswers, shortTokens) + table_bytes(a->shortTokens) +
                         (a->longTokens.sets != 0 ? table_bytes(a->longTokens) : 0);
  return {a->asked, a->shortTokens.recalled + a->longTokens.recalled, bytes,
          uint64_t{a->shortTokens.sets} + a->longTokens.sets};
}

}  // namespace lingu::LINGU_INSTANCE_NS
