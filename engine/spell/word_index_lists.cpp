// Word lists over the reference word index: the paged wildcard list and the
// anagram list, each a range of index blocks decoded by RFdecode.
#include <cstring>

#include "engine/spell/word_index.h"

namespace {

constexpr int kKeyBytes = 4;

// Held to 1 to 4, so that the length less one is a valid last index into the four-byte keys built
// below.
int key_length(const RfContext* c) {
  return c->indexKeyLength < 1 ? 1 : c->indexKeyLength > kKeyBytes ? kKeyBytes : c->indexKeyLength;
}

// The range between the blocks of two keys: first block and further blocks.
void key_range(const unsigned char* low, const unsigned char* high, const RfContext* c,
               int16_t* first, int16_t* further) {
  const int16_t n = static_cast<int16_t>(key_length(c) - 1);
  uint16_t lowCount = 0, highCount = 0;
  int16_t lowBlock = RFbisrch(low, 0, n, &lowCount, c);
  int16_t highBlock = RFbisrch(high, 0, n, &highCount, c);
  *first = lowBlock;
  // The high key's count carries the range past its block: low block 10, high block 14 and
  // highCount 2 give 6 further blocks, 11 to 16. The sum is made in int and held at zero when the
  // high key lands before the low one.
  int f = int{highCount} + highBlock - lowBlock;
  *further = static_cast<int16_t>(f < 0 ? 0 : f);
}

void empty_list(RfState* s) {
  s->listWords = 0;
  s->listUsed = 0;
  if (s->listText != nullptr && s->listSize > 0) s->listText[0] = 0;
}

int32_t by_list(const RfState* s) { return s->listWords > 0 ? 10 : 11; }

// Decodes from `block` to the end of the wildcard range.
int32_t decode_rest(const unsigned char* pattern, int16_t length, int16_t block, RfContext* c,
                    RfState* s) {
  // With first block 10, 6 further blocks and `block` 13, three further blocks remain, 14 to 16. A
  // negative rest means that the saved point lies past the range, which is refused.
  int rest = s->wildFirstBlock + s->wildBlockCount - block;
  if (rest < 0) return 8;
  int32_t answer = RFdecode(pattern, length, block, static_cast<int16_t>(rest), c, s);
  return answer == 8 ? 8 : by_list(s);
}

}  // namespace

// Runs one step of a paged listing, chosen by wildContinuation: 0 and 470 build the block range
// from the pattern, 430 lists the next batch and 420 goes back one. The later steps take the range
// from wildFirstBlock and wildBlockCount and their starting point from the batch arrays, so the
// caller must keep the state between calls.
int32_t RFwild(const unsigned char* pattern, int16_t length, RfContext* context, RfState* state) {
  if (pattern == nullptr || context == nullptr || state == nullptr) return 8;
  if (length > context->longestWord || length < 0) return 8;
  state->requestCode = 5;
  const int keys = key_length(context);
  switch (state->wildContinuation) {
    case 0:
    case 470: {
      unsigned char low[kKeyBytes + 1] = {' ', ' ', ' ', ' ', 0};
      unsigned char high[kKeyBytes + 1] = {' ', ' ', ' ', ' ', 0};
      bool star = false;
      // The lowest key that can fit: a wildcard becomes 1, and a star also fills the bytes after
      // it, even past the pattern's end. With four key bytes `ab*` gives a, b, 1, 1.
      for (int i = 0; i < keys; ++i) {
        unsigned char c = i < length ? pattern[i] : ' ';
        if (star || c == '*') {
          star = true;
          low[i] = 1;
        } else if (c == '?') {
          low[i] = 1;
        } else {
          low[i] = c;
        }
      }
      star = false;
      // Unlike the low key, this one stops at the pattern's end: `ab*` gives a, b, 255, blank.
      for (int i = 0; i < keys && i < length; ++i) {
        unsigned char c = pattern[i];
        if (star || c == '*') {
          star = true;
          high[i] = 255;
        } else {
          high[i] = c == '?' ? 255 : c;
        }
      }
      // Looks for the last byte that is not blank and lowers just that one: `a*cd` ends as a, 255,
      // 255, 254.
      for (int i = keys - 1; i >= 0; --i) {
        if (high[i] == ' ') continue;
        if (high[i] == 255) high[i] = 254;
        break;
      }
      int16_t first = 0, further = 0;
      key_range(low, high, context, &first, &further);
      state->progressTotal = static_cast<int16_t>(further + 1);
      state->progressDone = 0;
      state->wildFirstBlock = first;
      state->wildBlockCount = further;
      state->lastBlockDone = 0;
      // A plain 0 leaves the batch history alone; 470 makes the range's start its point 0, from
      // which 420 can later tell that the first batch is reached.
      if (state->wildContinuation == 470) {
        if (state->batchTop < 0) state->batchTop = 0;
        state->batchBlocks[0] = static_cast<uint16_t>(first);
        state->batchPositions[0] = 0;
      }
      empty_list(state);
      return RFdecode(pattern, length, first, further, context, state) == 8 ? 8 : by_list(state);
    }
    case 430: {
      empty_list(state);
      if (state->batchTop < 0) return 8;
      state->progressTotal = static_cast<int16_t>(state->progressTotal + 1);
      return decode_rest(pattern, length, static_cast<int16_t>(state->batchBlocks[state->batchTop]),
                         context, state);
    }
    case 420: {
      if (state->batchTop < 0) return 8;
      state->progressTotal = static_cast<int16_t>(state->wildFirstBlock + state->wildBlockCount -
                                                  state->batchBlocks[state->batchTop] + 1);
      state->progressDone = 0;
      // The top point begins the next batch and the one below it the batch now listed, so the
      // batch before starts two down: from top 3 the listing restarts at point 1.
      if (state->batchTop >= 2) {
        state->batchTop = static_cast<int16_t>(state->batchTop - 2);
        empty_list(state);
        return decode_rest(pattern, length,
                           static_cast<int16_t>(state->batchBlocks[state->batchTop]), context, state);
      }
      if (state->batchBlocks[0] == static_cast<uint16_t>(state->wildFirstBlock) &&
          state->batchPositions[0] <= 1) {
        state->batchTop = 0;
        empty_list(state);
        // The first batch is listed again although the answer is 11, so 11 does not mean an empty
        // list here.
        int32_t answer = decode_rest(pattern, length, state->wildFirstBlock, context, state);
        return answer == 8 ? 8 : 11;  // there is no earlier batch
      }
      // The history lost its oldest points: page forward from the range's
      // beginning until the kept first point is reached again.
      const uint16_t b0 = state->batchBlocks[0], p0 = state->batchPositions[0];
      state->batchTop = 0;
      state->batchBlocks[0] = static_cast<uint16_t>(state->wildFirstBlock);
      state->batchPositions[0] = 0;
      int32_t answer = 11;
      // Progress depends on RFdecode moving the top point. The list is emptied before each pass,
      // so the last batch decoded is the one that stays; the guard bounds the loop if the kept
      // point is not reached.
      for (int guard = 0; guard < 32767; ++guard) {
        empty_list(state);
        answer = decode_rest(pattern, length, static_cast<int16_t>(state->batchBlocks[state->batchTop]),
                             context, state);
        if (answer == 8) return 8;
        uint16_t b = state->batchBlocks[state->batchTop], p = state->batchPositions[state->batchTop];
        if (b > b0 || (b == b0 && p >= p0)) break;
      }
      return answer;
    }
    default:
      return by_list(state);
  }
}

int32_t RFanagrm(const unsigned char* word, int16_t length, RfState* state, RfContext* context) {
  if (word == nullptr || context == nullptr || state == nullptr) return 8;
  if (length > context->longestWord || length < 1) return length < 1 ? 11 : 8;
  state->requestCode = 6;
  std::memset(state->anagramLetterCounts, 0, sizeof state->anagramLetterCounts);
  unsigned char smallest = 255, largest = 0;
  for (int i = 0; i < length; ++i) {
    unsigned char c = word[i];
    if (state->anagramLetterCounts[c] < 255) ++state->anagramLetterCounts[c];
    if (c < smallest) smallest = c;
    if (c > largest) largest = c;
  }
  // A word spelled from these letters begins with one of them, so the first byte bounds the range:
  // `tea` searches from a, 0, 0, 0 to t, 255, 255, 255. Words beginning with b lie inside it too,
  // so the range alone does not decide what fits.
  unsigned char low[kKeyBytes + 1] = {0, 0, 0, 0, 0}, high[kKeyBytes + 1] = {255, 255, 255, 255, 0};
  low[0] = smallest;
  high[0] = largest;
  int16_t first = 0, further = 0;
  key_range(low, high, context, &first, &further);
  empty_list(state);
  return RFdecode(word, length, first, further, context, state) == 8 ? 8 : by_list(state);
}
