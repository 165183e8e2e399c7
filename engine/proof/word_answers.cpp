#include "engine/proof/word_answers.h"

#include <cstdlib>
#include <cstring>

#include "engine/proof/error_copy.h"
#include "engine/userdict/change_count.h"

namespace {

// 1024 sets of four entries; a new answer replaces a set's oldest entry.
constexpr uint32_t kSets = 1024;
constexpr int kWays = 4;

// Every text of an entry (the token, the changed spelling and the five texts
// of the work block) is at most kSlot - 1 bytes long and kept zero-padded in
// a slot of its own, so that tokens compare and texts copy as whole slots.
// Longer tokens and answers are not kept: they are rare in running text.
constexpr int kSlot = 16;

// The texts of the work block: where each begins and its field size (the
// text and its NUL fit the field). The fields are in ascending order and a
// slot written at a field's start reaches at most into the fields after it,
// which are written later.
constexpr int kTextCount = 5;
constexpr int kTextAt[kTextCount] = {32, 42, 55, 122, 187};
constexpr int kTextField[kTextCount] = {10, 13, 67, 65, 65};
constexpr int kMapBytes = 32;
constexpr int kByteAt = 252;
constexpr int kByteCount = 5;
static_assert(kTextAt[0] == kMapBytes && kTextAt[kTextCount - 1] + kSlot <= kByteAt);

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

// One kept answer.
struct Entry {
  HyphenMask hyphenMask;
  HyphenMask changedMask;
  unsigned char maps[kMapBytes];
  Slot changed;
  Slot texts[kTextCount];
  uint8_t changedLength;
  uint8_t bytes[kByteCount];
  uint16_t errorsMade;
  _PR_ERROR* errors;  // the store's own copy; null for a correct answer
};

uint32_t set_of(const Slot& token) {
  uint64_t a, b;
  std::memcpy(&a, token.bytes, 8);
  std::memcpy(&b, token.bytes + 8, 8);
  const uint64_t h = (a * 0x9E3779B97F4A7C15ull) ^ (b * 0xC2B2AE3D27D4EB4Full);
  return static_cast<uint32_t>(h >> 40) % kSets;
}

bool same_slot(const Slot& x, const Slot& y) { return std::memcmp(x.bytes, y.bytes, kSlot) == 0; }

// The text of a field as a zero-padded slot, or false when it is too long.
bool slot_of(const unsigned char* text, int size, Slot* slot, int* length) {
  std::memset(slot->bytes, 0, kSlot);
  int n = 0;
  for (; n < size && text[n] != 0; ++n) {
    if (n == kSlot - 1) return false;
    slot->bytes[n] = text[n];
  }
  *length = n;
  return true;
}

}  // namespace

struct WordAnswers {
  uint32_t generation;
  uint32_t dictionaryChanges;
  uint8_t conversionOn;
  uint32_t kept;  // answers kept so far (wraps: a wrong victim only costs a recall)
  uint64_t asked;
  uint64_t recalled;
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

void free_error_copies(WordAnswers* a) {
  for (auto& set : a->entries)
    for (Entry& e : set) {
      error_chain_free(e.errors);
      e.errors = nullptr;
    }
}

bool token_slot(const unsigned char* token, int length, Slot* slot) {
  if (length < 1 || length >= kSlot) return false;
  std::memset(slot->bytes, 0, kSlot);
  std::memcpy(slot->bytes, token, static_cast<size_t>(length));
  return true;
}

}  // namespace

bool answer_recall(WordAnswers* a, const unsigned char* token, int length, AnswerSetting setting,
                   _PR_WORD_IO* io, uint16_t* errorsMade) {
  Slot key;
  if (a == nullptr || !token_slot(token, length, &key)) return false;
  ++a->asked;
  follow_setting(a, setting);
  const uint32_t set = set_of(key);
  for (int way = 0; way < kWays; ++way) {
    const Key& k = a->keys[set][way];
    if (k.generation != a->generation || !same_slot(k.token, key)) continue;
    const Entry& e = a->entries[set][way];
    if (e.errors != nullptr) {
      io->errorList = error_chain_copy(e.errors);
      if (io->errorList == nullptr) return false;
    }
    *errorsMade = e.errorsMade;
    ++a->recalled;
    io->hyphenMask = e.hyphenMask;
    io->changedMask = e.changedMask;
    // Only the text and its NUL: the rest of the field stays as it was.
    std::memcpy(io->changedSpelling, e.changed.bytes, static_cast<size_t>(e.changedLength) + 1);
    unsigned char* w = io->workBlock;
    if (w != nullptr) {
      // The block as the word call writes it (zero where nothing is), each
      // byte written once: the maps, every text slot with zeros from its
      // end to the next field, the bytes and the zeros after them.
      std::memcpy(w, e.maps, kMapBytes);
      for (int t = 0; t < kTextCount; ++t) {
        std::memcpy(w + kTextAt[t], e.texts[t].bytes, kSlot);
        const int end = kTextAt[t] + kSlot;
        const int next = t + 1 < kTextCount ? kTextAt[t + 1] : kByteAt;
        if (end < next) std::memset(w + end, 0, static_cast<size_t>(next - end));
      }
      std::memcpy(w + kByteAt, e.bytes, kByteCount);
      std::memset(w + kByteAt + kByteCount, 0, kPrWorkBlockSize - kByteAt - kByteCount);
    }
    return true;
  }
  return false;
}

void answer_keep(WordAnswers** answers, const unsigned char* token, int length,
                 AnswerSetting setting, const _PR_WORD_IO* io, uint16_t errorsMade) {
  const unsigned char* w = io->workBlock;
  Key madeKey{};
  Entry made{};
  int changed = 0;
  if (w == nullptr || !token_slot(token, length, &madeKey.token) ||
      !slot_of(io->changedSpelling, sizeof io->changedSpelling - 1, &made.changed, &changed))
    return;
  for (int t = 0; t < kTextCount; ++t) {
    int n = 0;
    if (!slot_of(w + kTextAt[t], kTextField[t] - 1, &made.texts[t], &n)) return;
  }
  WordAnswers* a = *answers;
  if (a == nullptr) {
    a = static_cast<WordAnswers*>(std::calloc(1, sizeof(WordAnswers)));
    if (a == nullptr) return;  // the answer is simply not kept
    a->generation = 1;
    a->dictionaryChanges = pd_change_count();
    a->conversionOn = setting.conversionOn;
    *answers = a;
  }
  follow_setting(a, setting);
  madeKey.generation = a->generation;
  madeKey.written = ++a->kept;
  if (io->errorList != nullptr) {
    made.errors = error_chain_copy(io->errorList);
    if (made.errors == nullptr) return;  // not kept
  }
  made.errorsMade = errorsMade;
  made.changedLength = static_cast<uint8_t>(changed);
  made.hyphenMask = io->hyphenMask;
  made.changedMask = io->changedMask;
  std::memcpy(made.maps, w, kMapBytes);
  std::memcpy(made.bytes, w + kByteAt, kByteCount);
  // One that holds no current answer, else the one written first.
  const uint32_t set = set_of(madeKey.token);
  Key* keys = a->keys[set];
  int way = 0;
  for (int k = 0; k < kWays; ++k) {
    if (keys[k].generation != a->generation) {
      way = k;
      break;
    }
    if (keys[k].written < keys[way].written) way = k;
  }
  keys[way] = madeKey;
  error_chain_free(a->entries[set][way].errors);
  a->entries[set][way] = made;
}

void answers_forget(WordAnswers* a) {
  if (a == nullptr) return;
  ++a->generation;
  if (a->generation == 0) {
    // After 2^32 generations old entries could match again: clear them.
    free_error_copies(a);
    std::memset(a->keys, 0, sizeof a->keys);
    std::memset(a->entries, 0, sizeof a->entries);
    a->generation = 1;
  }
}

void answers_free(WordAnswers* a) {
  if (a == nullptr) return;
  free_error_copies(a);
  std::free(a);
}

AnswerCounts answer_counts(const WordAnswers* a) {
  if (a == nullptr) return {0, 0};
  return {a->asked, a->recalled};
}

}  // namespace lingu::LINGU_INSTANCE_NS
