/*
 * Lists words that fit a wildcard pattern or can be spelled from given letters, by turning the
 * request into low and high index keys and decoding the blocks between them. A pattern gives one
 * key range, and so does an anagram of 25 letters or more. A shorter anagram goes through
 * SFanaqua, which walks the table of word beginnings and gathers the fitting keys in methodKeys;
 * SFanafnd then decodes them key by key and resets the count. Results collect in the state's list,
 * whose word count decides between the answers 10 and 11.
 */
#include "engine/spell/word_search.h"

#include <cstring>

#include "engine/spell/index_search.h"
#include "engine/spell/lexicon_decoder.h"
#include "engine/support/text.h"
#if LINGU_DICTIONARY_FORM
#include "engine/userdict/compressed_blocks.h"
#endif

namespace {

#if !LINGU_REFERENCE || LINGU_DICTIONARY_FORM
constexpr int kKeyListFlush = 499;  // keys collected before they are decoded

// The gap between the two ranges matters: in Shift_JIS the bytes 0xA1 to 0xDF are single-byte
// katakana and must not swallow the byte after them.
bool lead_byte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xEF); }

int key_length(const SfContext* ctx) {
  int n = ctx->indexKeyLength;
  if (n > 4) n = 4;
  if (n < 1) n = 1;
  return n;
}

// Decodes the blocks between the lowest and the highest key. The
// compressed user dictionaries decode through their own decoder, which this
// lexicon form does not reach: there it lists nothing.
void decode_range(const unsigned char* low, const unsigned char* high, const unsigned char* word,
                  int16_t length, SfContext* ctx, SfState* st) {
  const int16_t last = static_cast<int16_t>(key_length(ctx) - 1);
  uint16_t lowFurther = 0, highFurther = 0;
  int16_t lowBlock = SFbisrch(low, 0, last, &lowFurther, ctx);
  int16_t highBlock = SFbisrch(high, 0, last, &highFurther, ctx);
  int further = highFurther + highBlock - lowBlock;
  // A high key that lands before the low one would give a negative count; zero still leaves the
  // low key's own block to decode.
  if (further < 0) further = 0;
#if LINGU_DICTIONARY_FORM
  // The dictionary form decodes through the compressed-dictionary decoder.
  if (st->userDictionaryMode == 1)
    PDdecod2(word, length, lowBlock, static_cast<int16_t>(further), ctx, st);
#else
  if (st->userDictionaryMode == 1) return;
  SFdecode(word, length, lowBlock, static_cast<int16_t>(further), ctx, st);
#endif
}

void empty_list(SfState* st) {
  st->listWords = 0;
  st->listUsed = 0;
}
#endif

}  // namespace

#if !LINGU_REFERENCE || LINGU_DICTIONARY_FORM
int32_t SFwild(const unsigned char* pattern, int16_t length, SfContext* context, SfState* state) {
  if (pattern == nullptr || context == nullptr || state == nullptr) return 11;
  if (length > context->maxWordLength) return 8;
  state->requestCode = 5;
  const int n = key_length(context);
  const bool doubleByte = context->doubleByteMode == 2;

  unsigned char low[4] = {' ', ' ', ' ', ' '};
  // `pos` counts key bytes and `i` pattern bytes; they part once a star fills the rest of the key.
  // In double-byte mode the pair 0x81 0x96 acts as a star and 0x81 0x48 as a question mark that
  // takes two key bytes.
  for (int pos = 0, i = 0; pos < n; ++pos) {
    if (i >= length) {
      low[pos] = ' ';
      continue;
    }
    unsigned char c = pattern[i];
    bool twoByte = doubleByte && lead_byte(c) && i + 1 < length;
    if (c == '*' || (twoByte && pattern[i + 1] == 0x96 && c == 0x81)) {
      for (; pos < n; ++pos) low[pos] = 1;
      break;
    }
    if (twoByte) {
      if (pos + 1 >= n) {  // a two-byte character does not fit: one byte shorter
        low[pos] = ' ';
        break;
      }
      bool question = c == 0x81 && pattern[i + 1] == 0x48;
      low[pos] = question ? 1 : c;
      low[pos + 1] = question ? 1 : pattern[i + 1];
      ++pos;
      i += 2;
      continue;
    }
    low[pos] = c == '?' ? 1 : c;
    ++i;
  }

  unsigned char high[4] = {' ', ' ', ' ', ' '};
  // The high key follows the pattern no further than its end, so later bytes stay blank, but a
  // star fills up to the key length: with four key bytes `ab*` gives a, b, 255, 255, and the last
  // byte then drops to 254.
  const int span = length < n ? length : n;
  for (int pos = 0, i = 0; pos < span && i < length; ++pos) {
    unsigned char c = pattern[i];
    bool twoByte = doubleByte && lead_byte(c) && i + 1 < length;
    if (c == '*' || (twoByte && c == 0x81 && pattern[i + 1] == 0x96)) {
      for (; pos < n; ++pos) high[pos] = 255;
      break;
    }
    if (twoByte) {
      if (pos + 1 >= n) {
        high[pos] = ' ';
        break;
      }
      bool question = c == 0x81 && pattern[i + 1] == 0x48;
      high[pos] = question ? 255 : c;
      high[pos + 1] = question ? 255 : pattern[i + 1];
      ++pos;
      i += 2;
      continue;
    }
    high[pos] = c == '?' ? 255 : c;
    ++i;
  }
  // Looks at the final key byte alone: the 255 of `ab?` stands third of four and stays.
  if (high[n - 1] == 255) high[n - 1] = 254;

  empty_list(state);
  decode_range(low, high, pattern, length, context, state);
  return state->listWords == 0 ? 11 : 10;
}

int32_t SFanagrm(const unsigned char* word, int16_t length, SfState* state, SfContext* context) {
  if (word == nullptr || context == nullptr || state == nullptr) return 11;
  if (length > context->maxWordLength) return 8;
  std::memset(state->anagramLetterCounts, 0, sizeof state->anagramLetterCounts);
  unsigned char smallest = 255, largest = 0;
  for (int k = 0; k < length; ++k) {
    unsigned char c = word[k];
    if (state->anagramLetterCounts[c] < 255) ++state->anagramLetterCounts[c];
    if (c < smallest) smallest = c;
    if (c > largest) largest = c;
  }
  // The long form bounds the first byte by the smallest and largest letter and leaves the other
  // bytes open, which takes in many blocks; the short form looks up single keys instead.
  if (length >= 25) {
    unsigned char low[4] = {0, 0, 0, 0};
    unsigned char high[4] = {255, 255, 255, 255};
    low[0] = smallest;
    high[0] = largest;
    empty_list(state);
    decode_range(low, high, word, length, context, state);
  } else {
    SFanaqua(word, length, state, context);
  }
  return state->listWords == 0 ? 11 : 10;
}

// The table is stored in columns: the first letters of all leads, then their second letters, and
// likewise the high and low bytes of their entry positions. Each entry adds two more bytes to its
// lead, making a four-byte key that is kept if the word's letters can supply it.
int32_t SFanaqua(const unsigned char* word, int16_t length, SfState* state, SfContext* context) {
  if (word == nullptr || context == nullptr || state == nullptr) return 10;
  uint8_t counts[256] = {};
  for (int k = 0; k < length; ++k)
    if (counts[word[k]] < 255) ++counts[word[k]];
  state->methodKeyCount = 0;
  unsigned char remembered[2] = {' ', ' '};
  const unsigned char* q = context->quadTable;
  const unsigned size = q != nullptr ? context->quadTableSize : 0;
  const unsigned leads = state->quadCount;
  // With no table no key has been gathered, so the call decodes nothing.
  if (leads == 0 || size == 0) {
    SFanafnd(word, length, state, context);
    return 10;
  }
  const unsigned leadBase = state->quadBase;
  const unsigned offsetBase = state->quadOffsetBase;
  const unsigned pairBase = state->quadPairBase;
  // A read past the table clears `ok` and gives 0. The walk then stops, but the keys gathered up
  // to there are still decoded at the end.
  auto at = [&](unsigned offset, bool* ok) -> unsigned char {
    if (offset >= size) {
      *ok = false;
      return 0;
    }
    return q[offset];
  };
  // With 100 leads, lead 2 reads its high byte at offsetBase + 1 and its low byte at offsetBase +
  // 101; the bytes 3 and 20 give position 788, which is table offset 787.
  auto entry_position = [&](unsigned lead, bool* ok) -> unsigned {
    unsigned hi = at(offsetBase + lead - 1, ok);
    unsigned lo = at(offsetBase + leads + lead - 1, ok);
    return (hi << 8 | lo);
  };
  bool ok = true;
  for (unsigned lead = 1; lead <= leads && ok; ++lead) {
    unsigned char l1 = at(leadBase + lead - 1, &ok);
    unsigned char l2 = at(leadBase + leads + lead - 1, &ok);
    if (!ok) break;
    if (counts[l1] == 0 || counts[l2] == 0) continue;
    unsigned from = entry_position(lead, &ok);
    unsigned until = lead < leads ? entry_position(lead + 1, &ok) : from + 1;
    if (!ok || from == 0) break;
    // Positions count from 1; the end mark has a single entry.
    for (unsigned p = from - 1; p < until - 1 && ok;) {
      unsigned char c = at(p, &ok);
      unsigned char tail[2];
      // A code below 255 takes one byte and names a pair in two columns 256 bytes apart: code 5
      // reads pairBase + 4 and pairBase + 260. The value 255 announces two literal bytes instead,
      // so that entry is three bytes long.
      if (c < 255) {
        tail[0] = c == 0 ? 0 : at(pairBase + c - 1, &ok);
        tail[1] = c == 0 ? 0 : at(pairBase + 255 + c, &ok);
        p += 1;
      } else {
        tail[0] = at(p + 1, &ok);
        tail[1] = at(p + 2, &ok);
        p += 3;
      }
      if (!ok) break;
      // A zero byte repeats the last value seen in the same place. This must come before the
      // letter tests below, since an entry they reject can still supply the value that the next
      // one repeats.
      for (int k = 0; k < 2; ++k) {
        if (tail[k] == 0) {
          tail[k] = remembered[k];
        } else {
          remembered[k] = tail[k];
        }
      }
      unsigned char key[4] = {l1, l2, tail[0], tail[1]};
      // Blanks pad a short key and need no letter of the word.
      if ((key[2] != ' ' && counts[key[2]] == 0) || (key[3] != ' ' && counts[key[3]] == 0))
        continue;
      int letters = 0;
      while (letters < 4 && key[letters] != ' ') ++letters;
      // Having each letter is not enough when one repeats: for `banal` the key `anna` is dropped,
      // as it needs two n and the word has one.
      if (letters == 4 || letters == length) {
        uint8_t used[256] = {};
        bool fits = true;
        for (int k = 0; k < letters && fits; ++k)
          if (++used[key[k]] > counts[key[k]]) fits = false;
        if (!fits) continue;
      }
      // The flush sets methodKeyCount back to 0, so the new key then goes into the first slot.
      if (state->methodKeyCount >= kKeyListFlush) SFanafnd(word, length, state, context);
      std::memcpy(state->methodKeys[state->methodKeyCount], key, 4);
      ++state->methodKeyCount;
    }
  }
  SFanafnd(word, length, state, context);
  return 10;
}

int32_t SFanafnd(const unsigned char* word, int16_t length, SfState* state, SfContext* context) {
  if (state == nullptr || context == nullptr) return 10;
  int count = state->methodKeyCount;
  if (count < 0) count = 0;
  if (count > kSfMethodKeys) count = kSfMethodKeys;
  // Ends the list with a zero byte in the slot after the last key, so methodKeys needs one slot
  // more than the count allows.
  state->methodKeys[count][0] = 0;
  state->lastKey = state->methodKeys[0];
  const int n = key_length(context);
  for (int k = 0; k < count; ++k) {
    unsigned char* key = state->methodKeys[k];
    // Keys must come in ascending order; one that sorts before the last decoded key is skipped.
    // Equality has to pass, because lastKey starts out as the first key itself.
    if (SLstrncmp(state->lastKey, key, 4) > 0) continue;
    state->lastKey = key;
    unsigned char low[4], high[4];
    // Low and high are the same key, so the range is that key's own blocks; bytes beyond the
    // index's key length are zeroed.
    for (int p = 0; p < 4; ++p) low[p] = high[p] = p < n ? key[p] : 0;
    decode_range(low, high, word, length, context, state);
  }
  state->methodKeyCount = 0;
  return 10;
}
#endif

int32_t SFanachk(const unsigned char* candidate, int16_t length, const uint8_t* counts) {
  if (length <= 0) return 1;
  if (candidate == nullptr || counts == nullptr) return 0;
  int seen[256] = {};
  // Stops at the first letter used too often: `noon` against one n and two o fails at its first
  // letter, the last one reached. An empty candidate has already passed.
  for (int k = length - 1; k >= 0; --k) {
    unsigned char c = candidate[k];
    if (++seen[c] > counts[c]) return 0;
  }
  return 1;
}
