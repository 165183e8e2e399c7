#include "engine/spell/correction_common.h"

#include <cstring>

#include "engine/support/byte_order.h"
#include "engine/spell/key_compare.h"
#include "engine/support/text.h"
#include "engine/userdict/compressed_blocks.h"
#if LINGU_DICTIONARY_FORM
#include "engine/spell/index_search.h"
#else
#include "engine/spell/dictionary_spell.h"
#if LINGU_REFERENCE && !LINGU_DICTIONARY_FORM
#include "engine/spell/word_index_corrections.h"
#endif
#if !LINGU_REFERENCE
#include "engine/spell/index_search.h"
#include "engine/spell/lexicon_decoder.h"
#endif
#endif

namespace lingu::LINGU_INSTANCE_NS {

bool list_key(SfState* state, const unsigned char key[4]) {
  if (state->methodKeyCount < 0 || state->methodKeyCount >= kSfMethodKeys) return false;
  std::memcpy(state->methodKeys[state->methodKeyCount], key, 4);
  ++state->methodKeyCount;
  return true;
}

int method_word_length(const unsigned char* word, const SfState* state) {
  int n = 0;
  while (n < kSfMaxWord && word[n] != 0) ++n;
  int length = state->wordLength;
  if (length < 0) length = 0;
  return length < n ? length : n;
}

KeyOutcome test_and_list(const SfContext* ctx, SfState* state, const unsigned char key[4], int k,
                         const unsigned char* word, int length, const int16_t budgets[4]) {
  unsigned char buffer[5] = {key[0], key[1], key[2], key[3], 0};
  if (ctx == nullptr || state == nullptr || word == nullptr ||
      key_fit_answer(ctx, state, buffer, k, word, length, budgets[0], budgets[1], budgets[2], budgets[3]) != 10)
    return KeyOutcome::kRefused;
  return list_key(state, key) ? KeyOutcome::kListed : KeyOutcome::kListFull;
}

void end_key_list(SfState* state) {
  int n = state->methodKeyCount;
  if (n < 0) n = 0;
  if (n > kSfMethodKeys) n = kSfMethodKeys;
  std::memset(state->methodKeys[n], 0, 4);
}

FragmentTable::FragmentTable(const SfContext* context, const SfState* state) : ctx(context) {
  if (context->fragmentBlockSize < 8 || context->fragmentText == nullptr ||
      context->replacementText == nullptr || context->fragmentLengths == nullptr ||
      context->replacementLengths == nullptr)
    return;
  int n = context->fragmentBlockSize / 8;
  if (state->fragmentCount < n) n = state->fragmentCount;
  if (n > kMatchRecords) n = kMatchRecords;
  count = n < 0 ? 0 : n;
}

int FragmentTable::first_candidate(unsigned char first) const {
  // Searching by the first byte alone finds every record that can match: a
  // comparison over each record's own length is not monotone over records of
  // different lengths (a, aa, ab against the text ab), and would step over
  // the shorter ones.
  int lo = count >= 2 ? 1 : 0;
  int hi = count;
  while (lo < hi) {
    int mid = (lo + hi) / 2;
    if (fragment(mid)[0] < first)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

bool MatchCursor::next(FragmentMatch* match) {
  for (;;) {
    if (at_ + 1 >= kSfFragmentMatchBytes) return false;
    uint8_t fromEnd = list_[at_];
    uint8_t record = list_[at_ + 1];
    if (fromEnd == kMatchEnd || record == kMatchEnd) return false;
    if (record >= table_.count) return false;
    at_ += 2;
    // A record that would neither consume a letter nor produce one edits
    // nothing (and would let a search go round without end).
    if (table_.fragment_length(record) == 0 && table_.replacement_length(record) == 0) continue;
    match->fromEnd = fromEnd;
    match->record = record;
    return true;
  }
}

void MatchIndex::build(const SfState* state, const FragmentTable& table) {
  owner = state;
  fragments = table;
  fragmentCount = state->fragmentCount;
  count = 0;
  falling = true;
  MatchCursor cursor(state, table);
  FragmentMatch m{};
  widestMatch = 0;
  std::memset(longestFrom, 0, sizeof longestFrom);
  while (count < kMatchPairs && cursor.next(&m)) {
    if (count > 0 && m.fromEnd > fromEnd[count - 1]) falling = false;
    const int produced = table.replacement_length(m.record);
    const int letters = table.fragment_length(m.record) + produced;
    if (letters > widestMatch) widestMatch = letters;
    uint8_t& longest = longestFrom[table.replacement(m.record)[0]];
    if (produced > longest) longest = static_cast<uint8_t>(produced);
    fromEnd[count] = static_cast<uint8_t>(m.fromEnd);
    record[count] = static_cast<uint8_t>(m.record);
    ++count;
  }
  highest = 0;
  for (int k = 0; k < count; ++k)
    if (fromEnd[k] > highest) highest = fromEnd[k];
  int i = 0;
  for (int n = highest - 1; n >= 0; --n) {
    while (i < count && fromEnd[i] > n) ++i;
    firstAtMost[n] = static_cast<int16_t>(i);
  }
}

constinit thread_local const MatchIndex* t_activeMatchIndex = nullptr;

MatchIndexScope::MatchIndexScope(const SfContext* ctx, const SfState* state, const unsigned char* word,
                                 int length)
    : previous_(t_activeMatchIndex) {
  index_.build(state, FragmentTable(ctx, state));
  if (word != nullptr && length >= 0 && length <= kSfMaxWord) {
    index_.word = word;
    index_.wordLength = length;
    std::memset(index_.wordLetters, 0, sizeof index_.wordLetters);
    for (int i = 0; i < length; ++i) ++index_.wordLetters[word[i]];
    index_.wordDoubles = 0;
    for (int i = 1; i < length; ++i)
      if (word[i] == word[i - 1]) ++index_.wordDoubles;
    // Over this word a match consumes the word's own letters at its place:
    // what it changes is how those differ from the replacement.
    const FragmentTable table(ctx, state);
    int widest = 0;
    std::memset(index_.widestFrom, 0, sizeof index_.widestFrom);
    for (int k = 0; k < index_.count; ++k) {
      const int record = index_.record[k];
      const int at = length - index_.fromEnd[k];
      const int fl = table.fragment_length(record);
      const int rl = table.replacement_length(record);
      int changed = fl + rl;
      if (at >= 0 && at + fl <= length) {
        int shared = 0;
        bool used[4] = {false, false, false, false};
        for (int i = 0; i < rl; ++i)
          for (int j = 0; j < fl; ++j)
            if (!used[j] && word[at + j] == table.replacement(record)[i]) {
              used[j] = true;
              ++shared;
              break;
            }
        changed = fl + rl - 2 * shared;
      }
      if (changed > widest) widest = changed;
      uint8_t& from = index_.widestFrom[table.replacement(record)[0]];
      if (changed > from) from = static_cast<uint8_t>(changed);
    }
    index_.widestMatch = widest;
  }
  t_activeMatchIndex = &index_;
}

MatchIndexScope::~MatchIndexScope() { t_activeMatchIndex = previous_; }

bool place_allowed(const SfContext* ctx, const SfState* state, int record, int placeClass) {
  if constexpr (kReferenceInstance) {
    return true;
  } else {
    if (state->listAll != 0) return true;
    if (record < 1 || record > kSfPlaceBytes) return false;
    return (ctx->fragmentPlaces[record - 1] & placeClass) != 0;
  }
}

BeginningScan::BeginningScan(const SfContext* ctx, const SfState* state) {
  if (ctx->quadTable == nullptr || state->quadCount < 2) return;
  table_ = ctx->quadTable;
  size_ = ctx->quadTableSize;
  leads_ = state->quadCount;
  leadBase_ = state->quadBase;
  offsetBase_ = state->quadOffsetBase;
  pairBase_ = state->quadPairBase;
  // The four lead arrays must lie inside the table.
  usable_ = range_fits(size_, leadBase_, 4u * leads_) && offsetBase_ == leadBase_ + 2u * leads_;
}

bool BeginningScan::position_of(int lead, uint32_t* position) const {
  unsigned char hi = 0;
  unsigned char lo = 0;
  if (!byte_at(offsetBase_ + static_cast<uint32_t>(lead) - 1, &hi) ||
      !byte_at(offsetBase_ + leads_ + static_cast<uint32_t>(lead) - 1, &lo))
    return false;
  uint32_t counted = (uint32_t{hi} << 8) | lo;  // counted from 1
  if (counted < 17 || counted - 1 >= size_) return false;
  *position = counted - 1;
  return true;
}

bool BeginningScan::open_lead(int i, unsigned char lead[2]) {
  if (!usable_ || damaged_ || i < 1 || static_cast<uint32_t>(i) > leads_) return false;
  uint32_t at = 0;
  if (!byte_at(leadBase_ + static_cast<uint32_t>(i) - 1, &lead_[0]) ||
      !byte_at(leadBase_ + leads_ + static_cast<uint32_t>(i) - 1, &lead_[1]) ||
      !position_of(i, &at)) {
    damaged_ = true;
    return false;
  }
  last_ = static_cast<uint32_t>(i) == leads_;
  uint32_t end = at;
  if (!last_) {
    if (!position_of(i + 1, &end) || end < at) {
      damaged_ = true;
      return false;
    }
  }
  at_ = at;
  end_ = end;
  // The pair codes' tails are two rows of 255 bytes from pairBase_. The end
  // mark's one entry may stand anywhere: it keeps every check.
  inside_ = !last_ && end_ <= size_ && pairBase_ + 510u <= size_;
  lead[0] = lead_[0];
  lead[1] = lead_[1];
  return true;
}

bool BeginningScan::lead_letters(int i, unsigned char lead[2]) const {
  if (!usable_ || damaged_ || i < 1 || static_cast<uint32_t>(i) > leads_) return false;
  return byte_at(leadBase_ + static_cast<uint32_t>(i) - 1, &lead[0]) &&
         byte_at(leadBase_ + leads_ + static_cast<uint32_t>(i) - 1, &lead[1]);
}

int usable_pass_count(const SfContext* ctx) {
  if (ctx->passTable == nullptr) return 0;
  int passes = ctx->passCount;
  // A pass number is a signed byte: a longer table cannot be stepped through.
  if (passes > 127) return 0;
  if (13 * passes > ctx->passTableSize) return 0;
  return passes;
}

int load_pass_rows(const SfContext* ctx, SfState* state, int pass) {
  int n = ctx->passCount;
  const unsigned char* t = ctx->passTable;
  auto row = [&](int r) { return static_cast<int16_t>(t[r * n + pass]); };
  state->endingLevel = row(0);
  state->method = row(1);
  state->bruteLimits[1] = row(2);
  state->bruteLimits[2] = row(3);
  state->bruteLimits[3] = row(4);
  state->bruteLimits[4] = row(5);
  state->bruteLimits[0] = row(6);
  for (int k = 0; k < 4; ++k) state->keyBudgets[k] = row(7 + k);
  return row(11);
}

namespace {

// Decodes blocks `first` to `first + count` for the correction request.
// Over a compressed user dictionary (user-dictionary mode) every form
// decodes through the compressed-dictionary decoder.
int32_t decode_range(const unsigned char* word, int16_t length, int16_t first, int16_t count,
                     SfContext* ctx, SfState* state) {
  if (state->userDictionaryMode == 1) return PDdecod2(word, length, first, count, ctx, state);
#if LINGU_DICTIONARY_FORM
  // The dictionary form decodes nothing but user dictionaries.
  return 11;
#elif LINGU_REFERENCE
  // The reference instance reads its word lists through its word-index
  // decoder.
  (void)ctx;
  return word_index_decode_range(word, length, first, count, state);
#else
  return SFdecode(word, length, first, count, ctx, state);
#endif
}

// The index search of the form: the lexicon's, or a user dictionary's.
int16_t index_search(const unsigned char* key, int16_t last, uint16_t* further, const SfContext* ctx,
                     const SfState* state) {
#if LINGU_DICTIONARY_FORM
  (void)state;
  return SFbisrch(key, 0, last, further, ctx);
#elif LINGU_REFERENCE
  (void)state;
  return PDSFbisrch(key, 0, last, further, ctx);
#else
  if (state->userDictionaryMode == 1) return PDSFbisrch(key, 0, last, further, ctx);
  return SFbisrch(key, 0, last, further, ctx);
#endif
}

// The first block and the number of further blocks that can hold words
// beginning with the 4-byte key; false when there is no index to search.
bool key_range(const unsigned char key[4], const SfContext* ctx, const SfState* state,
               int16_t* first, int16_t* count) {
#if LINGU_REFERENCE && !LINGU_DICTIONARY_FORM
  // The reference instance's own word lists have an index of their own.
  if (state->userDictionaryMode != 1) return word_index_key_range(key, state, first, count);
#endif
  int keyLength = ctx->indexKeyLength;
  if (keyLength < 1 || ctx->blockKeys == nullptr || ctx->blockCount < 1) return false;
  if (keyLength > 8) keyLength = 8;
  unsigned char search[8];
  std::memset(search, 0, sizeof search);
  std::memcpy(search, key, keyLength < 4 ? static_cast<std::size_t>(keyLength) : 4u);
  uint16_t further = 0;
  int16_t block = index_search(search, static_cast<int16_t>(keyLength - 1), &further, ctx, state);
  if (keyLength > 4) {
    // The range must reach the last block whose key begins with the 4 bytes.
    std::memset(search + 4, 0xFF, static_cast<std::size_t>(keyLength - 4));
    uint16_t highFurther = 0;
    int16_t high = index_search(search, static_cast<int16_t>(keyLength - 1), &highFurther, ctx, state);
    further = static_cast<uint16_t>(highFurther + (high - block));
  }
  *first = block;
  *count = static_cast<int16_t>(further);
  return true;
}

int32_t decode_keys(const unsigned char* word, int16_t length, SfContext* ctx, SfState* state, bool stopWhenFull,
                    bool stopOnFailure) {
  int keys = state->methodKeyCount;
  if (keys > kSfMethodKeys) keys = kSfMethodKeys;
  for (int k = 0; k < keys; ++k) {
    unsigned char* key = state->methodKeys[k];
    if (state->lastKey != nullptr && SLstrncmp(state->lastKey, key, 4) > 0) continue;
    state->lastKey = key;
    int16_t first = 0;
    int16_t count = 0;
    if (!key_range(key, ctx, state, &first, &count)) continue;
    int32_t answer = decode_range(word, length, first, count, ctx, state);
    if (answer == 8 && stopOnFailure) return 8;
    if (stopWhenFull && state->listWords >= state->listMax) break;
  }
  return 10;
}

}  // namespace

int32_t decode_key_list(const unsigned char* word, int16_t length, SfContext* ctx, SfState* state,
                        bool stopWhenFull, bool stopOnFailure) {
  // The decoder compares every candidate with the word: they share one
  // reading of the word's fragment matches.
  const MatchIndex* open = active_match_index(state);
  if (open != nullptr && open->serves(ctx, state, word, length))
    return decode_keys(word, length, ctx, state, stopWhenFull, stopOnFailure);
  MatchIndexScope matches(ctx, state, word, length);
  return decode_keys(word, length, ctx, state, stopWhenFull, stopOnFailure);
}

bool decode_listed_keys(const unsigned char* word, int16_t length, SfContext* ctx, SfState* state) {
  static unsigned char kBelowEveryKey[4] = {0, 0, 0, 0};
  end_key_list(state);
  state->lastKey = kBelowEveryKey;
  const int32_t answer = decode_key_list(word, length, ctx, state, true, true);
  state->methodKeyCount = 0;
  return answer != 8;
}

}  // namespace lingu::LINGU_INSTANCE_NS
